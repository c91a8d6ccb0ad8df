/*
 * Moves, jumps, scales, rotates and skews a node over time. Starting an action reads the node's
 * current state, and updates compute the value for t from it. The position actions also remember
 * the position they last set, so movement by others is added to their path instead of being
 * overwritten; the scale, rotation and skew actions write values computed from the start alone.
 * Most absolute variants build on the relative one, or the reverse, and derive the missing delta
 * or end in startWithTarget, after the base class has read the start.
 */
#include "engine/actions/TransformActions.h"

#include <cmath>

#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// a to b; exactly b at the end.
float lerpTo(float a, float b, float t) { return t == 1 ? b : a + (b - a) * t; }

// Used by the init methods to refuse NaN and infinite coordinates, which would otherwise end up in
// the node's position.
bool isFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// ---------------------------------------------------------------- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createObject<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    if (!initWithDuration(duration) || !isFinite(delta)) return false;
    _delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
    _end = _start + _delta;
}

// Shifts start and end by any outside movement before placing the node. With a delta of (100, 0)
// from the origin, the node is at (50, 0) at t 0.5; if other code then moves it by (0, 20), the
// action ends at (100, 20). Two moves on one node add up in this way.
void MoveBy::update(float t) {
    if (!_target) return;
    Vec2 moved = _target->getPosition() - _previous;  // what others did since the last step
    _start += moved;
    _end += moved;
    Vec2 position = t == 1 ? _end : _start + _delta * t;
    _target->setPosition(position);
    // Must be exactly what was just set, or the next update would take the action's own step for
    // an outside movement.
    _previous = position;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createObject<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    // The zero delta is a placeholder, as the real one depends on where the node is when the
    // action starts.
    if (!MoveBy::init(duration, Vec2::ZERO) || !isFinite(position)) return false;
    _position = position;
    return true;
}

MoveTo* MoveTo::clone() const { return create(_duration, _position); }
MoveTo* MoveTo::reverse() const { return nullptr; }

// The delta is worked out again at every start: from (30, 0) to (100, 0) it is (70, 0). _end is
// the given position itself, so the last step carries no rounding from the subtraction. Movement
// by others still shifts it, as in MoveBy.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _delta = _position - _start;
    _end = _position;
}

// ---------------------------------------------------------------- JumpBy / JumpTo

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createObject<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    if (!initWithDuration(duration) || !isFinite(delta) || !std::isfinite(height) || jumps < 0) return false;
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
// The height keeps its sign, so the way back also jumps upwards if the way there did.
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
    _end = _start + _delta;
}

void JumpBy::update(float t) {
    if (!_target) return;
    Vec2 moved = _target->getPosition() - _previous;
    _start += moved;
    _end += moved;
    Vec2 position;
    if (t == 1) {
        position = _end;
    } else {
        // The fraction within the current jump. With two jumps, t 0.25 and 0.75 both give 0.5, and
        // t 0.5 gives 0, between the jumps. With zero jumps it stays 0 and the action is a plain
        // move.
        float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
        // A parabola that is 0 at both ends of a jump and equals _height in the middle, where 4 *
        // 0.5 * 0.5 is 1.
        float arc = _height * 4 * frac * (1 - frac);
        position = _start + Vec2(_delta.x * t, arc + _delta.y * t);
    }
    _target->setPosition(position);
    _previous = position;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createObject<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    if (!JumpBy::init(duration, Vec2::ZERO, height, jumps) || !isFinite(position)) return false;
    _position = position;
    return true;
}

JumpTo* JumpTo::clone() const { return create(_duration, _position, _height, _jumps); }
JumpTo* JumpTo::reverse() const { return nullptr; }

// Turns the destination into a delta from the current position, which the jump arcs are then added
// to.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    _delta = _position - _start;
    _end = _position;
}

// ---------------------------------------------------------------- BezierBy / BezierTo

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createObject<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    if (!initWithDuration(duration) || !isFinite(config.endPosition) || !isFinite(config.controlPoint1) ||
        !isFinite(config.controlPoint2))
        return false;
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

// Runs the same curve backwards: the control points swap places and are measured from the old end.
// On one axis, an end of 100 with controls 20 and 70 becomes an end of -100 with controls -30 and
// -80.
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint1 = _config.controlPoint2 - _config.endPosition;
    r.controlPoint2 = _config.controlPoint1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
    _end = _start + _config.endPosition;
}

void BezierBy::update(float t) {
    if (!_target) return;
    Vec2 moved = _target->getPosition() - _previous;
    _start += moved;
    _end += moved;
    Vec2 position;
    if (t == 1) {
        position = _end;
    } else {
        const BezierConfig& c = _config;
        // The curve starts at 0 because the config holds offsets from _start, so an outside
        // movement shifts the whole curve without changing its shape.
        position = _start + Vec2(tween::bezierAt(0, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t),
                                 tween::bezierAt(0, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t));
    }
    _target->setPosition(position);
    _previous = position;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createObject<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    if (!BezierBy::init(duration, config)) return false;
    // Kept apart from _config, which each start overwrites with offsets; clone() and later starts
    // need the original points.
    _absolute = config;
    return true;
}

BezierTo* BezierTo::clone() const { return create(_duration, _absolute); }
BezierTo* BezierTo::reverse() const { return nullptr; }

// The base must run first, since it reads _start. For a node at (10, 10), an end point of (110,
// 10) becomes the offset (100, 0).
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    _config.endPosition = _absolute.endPosition - _start;
    _config.controlPoint1 = _absolute.controlPoint1 - _start;
    _config.controlPoint2 = _absolute.controlPoint2 - _start;
    _end = _absolute.endPosition;
}

// ---------------------------------------------------------------- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float scale) { return createObject<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createObject<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    if (!initWithDuration(duration) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return false;
    _endX = scaleX;
    _endY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }
ScaleTo* ScaleTo::reverse() const { return nullptr; }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScaleX(lerpTo(_startX, _endX, t));
    _target->setScaleY(lerpTo(_startY, _endY, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return createObject<ScaleBy>(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createObject<ScaleBy>(duration, scaleX, scaleY);
}

bool ScaleBy::init(float duration, float scaleX, float scaleY) {
    // The factors go through ScaleTo for its checks; the end values it stores are replaced at
    // start.
    if (!ScaleTo::init(duration, scaleX, scaleY)) return false;
    _byX = scaleX;
    _byY = scaleY;
    return true;
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _byX, _byY); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so there is no reverse action; a factor of 2 is reversed by
    // 0.5.
    if (_byX == 0 || _byY == 0) return nullptr;
    return create(_duration, 1 / _byX, 1 / _byY);
}

// Multiplies the scale found at start: 1.5 with a factor of 2 ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    _endX = _startX * _byX;
    _endY = _startY * _byY;
}

// ---------------------------------------------------------------- RotateTo / RotateBy

RotateTo* RotateTo::create(float duration, float angle) { return createObject<RotateTo>(duration, angle, angle, true); }
RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    return createObject<RotateTo>(duration, angleX, angleY, false);
}

bool RotateTo::init(float duration, float angleX, float angleY, bool uniform) {
    if (!initWithDuration(duration) || !std::isfinite(angleX) || !std::isfinite(angleY)) return false;
    _endX = angleX;
    _endY = angleY;
    _uniform = uniform;
    return true;
}

// Picks the overload by _uniform, not by comparing the angles: two equal angles given separately
// must still drive the two skew rotations.
RotateTo* RotateTo::clone() const {
    return _uniform ? create(_duration, _endX) : create(_duration, _endX, _endY);
}
RotateTo* RotateTo::reverse() const { return nullptr; }

// Finds the shorter way round. From 350 to 10 the difference is -340, whose remainder by 360 is
// 20, so the node turns forward by 20 and not back by 340. In uniform mode one rotation is read
// and serves both axes.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float startX = _uniform ? target->getRotation() : target->getRotationSkewX();
    float startY = _uniform ? startX : target->getRotationSkewY();
    // The signed turn of at most half a circle that leads to the end angle.
    _diffX = static_cast<float>(std::remainder(static_cast<double>(_endX) - startX, 360.0));
    _diffY = static_cast<float>(std::remainder(static_cast<double>(_endY) - startY, 360.0));
}

void RotateTo::update(float t) {
    if (!_target) return;
    // Counted back from the end angle: the start differs from the node's by whole turns only.
    float x = t == 1 ? _endX : _endX - _diffX * (1 - t);
    // From 350 to 10 the values run from -10 through 0 to 10, so the first step may change the
    // stored number by a whole turn while the node looks the same.
    if (_uniform) {
        _target->setRotation(x);
    } else {
        float y = t == 1 ? _endY : _endY - _diffY * (1 - t);
        _target->setRotationSkewX(x);
        _target->setRotationSkewY(y);
    }
}

// Unlike RotateTo, the delta is used in full: 720 makes two whole turns.
RotateBy* RotateBy::create(float duration, float delta) { return createObject<RotateBy>(duration, delta, delta, true); }
RotateBy* RotateBy::create(float duration, float deltaX, float deltaY) {
    return createObject<RotateBy>(duration, deltaX, deltaY, false);
}

bool RotateBy::init(float duration, float deltaX, float deltaY, bool uniform) {
    if (!initWithDuration(duration) || !std::isfinite(deltaX) || !std::isfinite(deltaY)) return false;
    _deltaX = deltaX;
    _deltaY = deltaY;
    _uniform = uniform;
    return true;
}

RotateBy* RotateBy::clone() const {
    return _uniform ? create(_duration, _deltaX) : create(_duration, _deltaX, _deltaY);
}
RotateBy* RotateBy::reverse() const {
    return _uniform ? create(_duration, -_deltaX) : create(_duration, -_deltaX, -_deltaY);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read once, so every step is start plus a share of the delta, and errors do not
    // build up from step to step.
    _startX = _uniform ? target->getRotation() : target->getRotationSkewX();
    _startY = _uniform ? _startX : target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!_target) return;
    if (_uniform) {
        _target->setRotation(_startX + _deltaX * t);
    } else {
        _target->setRotationSkewX(_startX + _deltaX * t);
        _target->setRotationSkewY(_startY + _deltaY * t);
    }
}

// ---------------------------------------------------------------- SkewTo / SkewBy

SkewTo* SkewTo::create(float duration, float skewX, float skewY) { return createObject<SkewTo>(duration, skewX, skewY); }

bool SkewTo::init(float duration, float skewX, float skewY) {
    if (!initWithDuration(duration) || !std::isfinite(skewX) || !std::isfinite(skewY)) return false;
    _endX = skewX;
    _endY = skewY;
    return true;
}

SkewTo* SkewTo::clone() const { return create(_duration, _endX, _endY); }
SkewTo* SkewTo::reverse() const { return nullptr; }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
}

// Uses lerpTo, so the last step sets the end values exactly; SkewBy shares this and differs only
// in how the ends are found.
void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(lerpTo(_startX, _endX, t));
    _target->setSkewY(lerpTo(_startY, _endY, t));
}

SkewBy* SkewBy::create(float duration, float deltaX, float deltaY) {
    return createObject<SkewBy>(duration, deltaX, deltaY);
}

bool SkewBy::init(float duration, float deltaX, float deltaY) {
    // Zeros stand in for the ends, which are known only at start; the deltas therefore need their
    // own check here.
    if (!SkewTo::init(duration, 0, 0) || !std::isfinite(deltaX) || !std::isfinite(deltaY)) return false;
    _deltaX = deltaX;
    _deltaY = deltaY;
    return true;
}

SkewBy* SkewBy::clone() const { return create(_duration, _deltaX, _deltaY); }
SkewBy* SkewBy::reverse() const { return create(_duration, -_deltaX, -_deltaY); }

// The ends are derived from the skew the base has just read: 5 with a delta of 20 ends at 25. They
// are recomputed at each start, so a repeated run adds the delta again.
void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    _endX = _startX + _deltaX;
    _endY = _startY + _deltaY;
}

}  // namespace engine
