/*
 * Keeps an action's target while it runs, turns elapsed time into progress for timed actions, and
 * lets Speed drive a retained inner action with scaled frame times.
 */
#include "engine/actions/Action.h"

#include <cmath>

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() { _target = nullptr; }

void FiniteTimeAction::advanceTo(double time) { update(progressAt(time)); }

float FiniteTimeAction::progressAt(double time) const {
    // Catches instant actions before the division below, which would otherwise divide by zero.
    if (_duration <= kActionTimeEpsilon) return 1.0f;
    // With a duration of 0.5, a time of 0.499995 already gives exactly 1, while 0.25 falls through
    // to 0.5.
    if (std::fabs(time - _duration) <= kActionTimeEpsilon) return 1.0f;
    return static_cast<float>(time / _duration);
}

// ---------------------------------------------------------------- Speed

Speed* Speed::create(Action* action, float speed) { return createObject<Speed>(action, speed); }

bool Speed::init(Action* action, float speed) {
    // Refusing before the retain leaves _inner null, which the destructor allows for.
    if (!action || !std::isfinite(speed)) return false;
    action->retain();
    _inner = action;
    _speed = speed;
    return true;
}

Speed::~Speed() {
    if (_inner) _inner->release();
}

Speed* Speed::clone() const { return create(_inner->clone(), _speed); }

Speed* Speed::reverse() const {
    Action* reversed = _inner->reverse();
    return reversed ? create(reversed, _speed) : nullptr;
}

bool Speed::isDone() const { return _inner->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    _inner->stop();
    Action::stop();
}

void Speed::step(float dt) { _inner->step(dt * _speed); }

}  // namespace engine
