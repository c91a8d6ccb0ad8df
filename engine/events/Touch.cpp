/*
 * Keeps a finger's points as given and converts them through the Director at each read.
 */
#include "engine/events/Touch.h"

#include "engine/platform/Director.h"

namespace engine {

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point = Vec2(x, y);
    // On the first call all three points coincide, so getDelta gives zero, not a jump from the
    // initial _point.
    if (!_started) {
        _started = true;
        _startPoint = _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(_point); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(_prevPoint); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(_startPoint); }
Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace engine
