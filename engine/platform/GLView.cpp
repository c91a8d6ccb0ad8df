/*
 * Maps between frame pixels and design points and tracks the fingers that are down. Setting a
 * policy, or changing the frame once one is set, runs updateDesignResolution, which derives the
 * scales, the effective design size and the centred viewport that the conversions read. The touch
 * entry points meet in handleTouches, which converts the points, updates the retained list and
 * hands one batch to the installed handler.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Touch.h"

namespace engine {

GLView* GLView::create(const std::string& viewName) { return createWithRect(viewName, Rect(0, 0, 1363, 768)); }

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    return createObject<GLView>(viewName, rect.size);
}

bool GLView::init(const std::string& viewName, const Size& frameSize) {
    _viewName = viewName;
    _frameSize = frameSize;
    // Until a policy is set the design size equals this frame and the scales stay 1, so a pixel is
    // a point.
    _requestedDesignSize = _designResolutionSize = frameSize;
    _viewPortRect = Rect(0, 0, frameSize.width, frameSize.height);
    return frameSize.width > 0 && frameSize.height > 0;
}

GLView::~GLView() { dropAllTouches(); }

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    if (_policy != ResolutionPolicy::UNKNOWN) updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A zero side would be divided by in updateDesignResolution. A refused call leaves the earlier
    // size and policy in force.
    if (width <= 0 || height <= 0 || policy == ResolutionPolicy::UNKNOWN) {
        ENGINE_LOG("refused design resolution %.1f x %.1f", width, height);
        return;
    }
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // Starts from the asked size, not the last result: FIXED_HEIGHT and FIXED_WIDTH alter one
    // side, and repeated frame changes would otherwise build on altered values.
    Size design = _requestedDesignSize;
    float sx = _frameSize.width / design.width;
    float sy = _frameSize.height / design.height;
    // For a 1920x1080 frame and a 960x640 design, sx is 2 and sy 1.6875. NO_BORDER takes 2, giving
    // a 1920x1280 viewport that starts at y -100; SHOW_ALL takes 1.6875, giving 1620x1080 with
    // bars of 150 at the sides.
    switch (_policy) {
        case ResolutionPolicy::NO_BORDER: sx = sy = std::max(sx, sy); break;
        case ResolutionPolicy::SHOW_ALL: sx = sy = std::min(sx, sy); break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            // Rounded up so the viewport is not narrower than the frame: 1920 / 1.6875 is 1137.8,
            // so the width becomes 1138.
            design.width = std::ceil(_frameSize.width / sx);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            design.height = std::ceil(_frameSize.height / sy);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN: break;
    }
    _scaleX = sx;
    _scaleY = sy;
    _designResolutionSize = design;
    float vpW = design.width * sx, vpH = design.height * sy;
    _viewPortRect = Rect((_frameSize.width - vpW) / 2, (_frameSize.height - vpH) / 2, vpW, vpH);
    // Called last, so the listener reads the new scales, size and viewport.
    if (_designResolutionListener) _designResolutionListener();
}

Size GLView::getVisibleSize() const {
    // The design may overflow the frame here: a 1920x1080 frame at scale 2 shows 960x540 of a
    // 960x640 design.
    if (_policy == ResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        // Half the cropped part lies on either side: a design height of 640 with 540 visible gives
        // y 50.
        return Vec2((_designResolutionSize.width - visible.width) / 2,
                    (_designResolutionSize.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::viewportForDesignRect(const Rect& r) const {
    return Rect(r.origin.x * _scaleX + _viewPortRect.origin.x, r.origin.y * _scaleY + _viewPortRect.origin.y,
                r.size.width * _scaleX, r.size.height * _scaleY);
}

Vec2 GLView::screenToView(const Vec2& s) const {
    // The viewport is centred, so its top margin equals its bottom one.
    return Vec2((s.x - _viewPortRect.origin.x) / _scaleX, (s.y - _viewPortRect.origin.y) / _scaleY);
}

Vec2 GLView::viewToScreen(const Vec2& v) const {
    return Vec2(v.x * _scaleX + _viewPortRect.origin.x, v.y * _scaleY + _viewPortRect.origin.y);
}

// The pointers are not retained for the caller, who must retain a touch to keep it after it leaves
// the list.
std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> out;
    out.reserve(_touches.size());
    for (const auto& [id, t] : _touches) out.push_back(t);
    return out;
}

void GLView::handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::Began, num, ids, xs, ys);
}
void GLView::handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::Moved, num, ids, xs, ys);
}
void GLView::handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::Ended, num, ids, xs, ys);
}
void GLView::handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::Cancelled, num, ids, xs, ys);
}

void GLView::handleTouches(TouchPhase phase, int num, const int ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> batch;
    for (int i = 0; i < num; ++i) {
        auto it = std::find_if(_touches.begin(), _touches.end(), [&](const auto& p) { return p.first == ids[i]; });
        Vec2 view = screenToView(Vec2(xs[i], ys[i]));
        if (phase == TouchPhase::Began) {
            if (it != _touches.end()) continue;  // a second begin for a finger that is down
            // The list takes over the reference that comes with new and releases it when the touch
            // leaves.
            auto* touch = new Touch();
            touch->setTouchInfo(ids[i], view.x, view.y);
            _touches.emplace_back(ids[i], touch);
            batch.push_back(touch);
        } else {
            if (it == _touches.end()) continue;  // an unknown finger
            it->second->setTouchInfo(ids[i], view.x, view.y);
            batch.push_back(it->second);
        }
    }
    if (batch.empty()) return;
    // Keep the touches alive through the dispatch even though ended ones leave the list.
    for (Touch* t : batch) t->retain();
    // Finished touches leave the list before the handler runs, so getAllTouches called from there
    // gives only fingers still down.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* t : batch) {
            auto it = std::find_if(_touches.begin(), _touches.end(), [&](const auto& p) { return p.second == t; });
            // An id given twice in one batch is in it twice; the second pass finds nothing and
            // must not release again.
            if (it != _touches.end()) {
                it->second->release();
                _touches.erase(it);
            }
        }
    }
    int code = phase == TouchPhase::Began ? 0 : phase == TouchPhase::Moved ? 1 : phase == TouchPhase::Ended ? 2 : 3;
    if (_touchHandler) _touchHandler(code, batch);
    for (Touch* t : batch) t->release();
}

void GLView::cancelAllTouches() {
    // Copied out first because handleTouches erases from _touches. The points go back to screen
    // pixels since handleTouches converts them to view points again.
    std::vector<int> ids;
    std::vector<float> xs, ys;
    for (const auto& [id, t] : _touches) {
        Vec2 s = viewToScreen(t->getLocationInView());
        ids.push_back(id);
        xs.push_back(s.x);
        ys.push_back(s.y);
    }
    if (!ids.empty()) handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

void GLView::dropAllTouches() {
    for (const auto& [id, t] : _touches) t->release();
    _touches.clear();
}

void GLView::handleBackKey(bool pressed) {
    if (_keyHandler) _keyHandler(InputKey::Back, pressed);
}
void GLView::handleMenuKey(bool pressed) {
    if (_keyHandler) _keyHandler(InputKey::Menu, pressed);
}

}  // namespace engine
