/*
 * Keeps the points of a finger in view space and converts them only when asked, through one
 * converter shared by all touches, so installing another changes what existing touches report.
 */
#include "engine/platform/Touch.h"

namespace engine {

namespace {

// Never destroyed: touches released by static destructors may still be asked for their points.
std::function<Vec2(const Vec2&)>& viewToGL() {
    static auto* convert = new std::function<Vec2(const Vec2&)>([](const Vec2& p) { return Vec2(p.x, -p.y); });
    return *convert;
}

}  // namespace

void Touch::setViewToGL(std::function<Vec2(const Vec2&)> convert) { viewToGL() = std::move(convert); }

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    // Must come before _point is overwritten, or the delta would be lost.
    _prevPoint = _point;
    _point = Vec2(x, y);
    if (!_started) {
        _started = true;
        _startPoint = _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const { return viewToGL()(_point); }
Vec2 Touch::getPreviousLocation() const { return viewToGL()(_prevPoint); }
Vec2 Touch::getStartLocation() const { return viewToGL()(_startPoint); }
// Uses converted points: with the default flip, moving 10 down gives y -10.
Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace engine
