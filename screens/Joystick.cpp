/*
 * Turns touches into a direction and a strength, and lets the thumb picture trail behind them. The
 * touch handlers set up in init pass each point to aimAt, which stores target, direction and
 * velocity at once; release zeroes the same three when a touch ends or is cancelled. Only update
 * moves the thumb towards the target, so callers read the new aim before the picture has caught
 * up.
 */
#include "screens/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Ref.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "toolkit/QXSprite.h"

using engine::Vec2;

namespace {
constexpr float kThumbEase = 0.35f;  // part of the remaining way the thumb covers per frame
}

Joystick* Joystick::create(const Vec2& centre, float radius, const std::string& backgroundFile,
                           const std::string& thumbFile, bool followFinger) {
    return engine::createObjectWith<Joystick>(
        [&](Joystick* j) { return j->init(centre, radius, backgroundFile, thumbFile, followFinger); });
}

bool Joystick::init(const Vec2& centre, float radius, const std::string& backgroundFile, const std::string& thumbFile,
                    bool followFinger) {
    // The radius must be positive because aimAt divides by it.
    if (!QXLayer::init() || radius <= 0) return false;
    _background = QXSprite::create(backgroundFile, true);
    _thumb = QXSprite::create(thumbFile, true);
    if (!_background || !_thumb) return false;
    _centre = centre;
    _radius = radius;
    _background->setPosition(centre);
    _thumb->setPosition(centre);
    addChild(_background);
    addChild(_thumb, 1);
    setFollowFinger(followFinger);
    setOnTouchAble([this](engine::Node*, QXTouchEvent* event) {
        const Vec2 point = convertTouchToNodeSpace(event->touch);
        if (!_follow && point.distance(_centre) > _radius) return false;
        if (_follow) {
            // The centre moves before aimAt runs, so a following press starts with zero offset and
            // velocity; release leaves the centre here.
            _centre = point;
            _background->setPosition(point);
            _thumb->setPosition(point);
        }
        aimAt(point);
        return true;
    });
    // The layer never follows the finger itself; the thumb does.
    setOnWillMoveTo([this](engine::Node*, QXTouchEvent* event) {
        aimAt(convertTouchToNodeSpace(event->touch));
        return false;
    });
    setOnTouchEnded([this](engine::Node*, QXTouchEvent*) { release(); });
    setOnTouchCancelled([this](engine::Node*, QXTouchEvent*) { release(); });
    return true;
}

void Joystick::onEnter() {
    QXLayer::onEnter();
    scheduleUpdate();
}

void Joystick::setFollowFinger(bool on) {
    _follow = on;
    // Following takes touches anywhere on the window.
    if (on) {
        setCustomizeTouchRect(engine::Rect(Vec2::ZERO, engine::Director::getInstance()->getWinSize()), false);
    } else {
        cancelCustomizeTouchRect();
    }
}

// An offset beyond the radius is shortened to it, keeping its direction. With radius 100, a point
// 200 to the right gives target (100, 0), velocity 1 and direction (1, 0).
void Joystick::aimAt(const Vec2& point) {
    Vec2 offset = point - _centre;
    const float length = offset.length();
    if (length > _radius) offset = offset * (_radius / length);
    _target = offset;
    _velocity = std::min(length / _radius, 1.0f);
    // A point exactly on the centre has no direction, and the check avoids dividing by zero.
    _direction = length > 0 ? offset * (1 / offset.length()) : Vec2::ZERO;
}

void Joystick::release() {
    _target = Vec2::ZERO;
    _direction = Vec2::ZERO;
    _velocity = 0;
}

void Joystick::update(float dt) {
    const Vec2 current = _thumb->getPosition() - _centre;
    // With a target 100 away, the remaining distance goes 100, 65, 42.25 over two calls.
    _thumb->setPosition(_centre + current + (_target - current) * kThumbEase);
}
