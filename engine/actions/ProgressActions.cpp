/*
 * Drives the percentage of a node that implements PercentageTarget. The interface is looked up
 * once at start and kept as a plain pointer beside _target; updates then write a linear mix of the
 * two ends through it. ProgressTo takes its first end from the node, ProgressFromTo has both fixed
 * at creation.
 */
#include "engine/actions/ProgressActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return createObject<ProgressTo>(duration, percentage);
}

bool ProgressTo::init(float duration, float percentage) {
    // NaN and infinity are refused here because they would spread through the mix into the node.
    if (!initWithDuration(duration) || !std::isfinite(percentage)) return false;
    _to = percentage;
    return true;
}

ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }
ProgressTo* ProgressTo::reverse() const { return nullptr; }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _percentageTarget = dynamic_cast<PercentageTarget*>(target);
    // Read at every start, so a repeated run continues from wherever the node then stands.
    _from = _percentageTarget ? _percentageTarget->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t 0.25 gives 35. The value is not clamped, so a t above 1 goes past the end.
    if (_target && _percentageTarget) _percentageTarget->setPercentage(t == 1 ? _to : _from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createObject<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
    if (!initWithDuration(duration) || !std::isfinite(fromPercentage) || !std::isfinite(toPercentage)) return false;
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(_duration, _from, _to); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

// _from is left as created, so the node jumps to it at the first update whatever it showed before.
void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _percentageTarget = dynamic_cast<PercentageTarget*>(target);
}

void ProgressFromTo::update(float t) {
    if (_target && _percentageTarget) _percentageTarget->setPercentage(t == 1 ? _to : _from + (_to - _from) * t);
}

}  // namespace engine
