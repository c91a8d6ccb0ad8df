/*
 * Runs a wrapped interval action with its progress bent by a curve. The ease keeps the clock
 * itself: ActionInterval turns elapsed time into a progress t, update passes it through the
 * subclass's ease(), and the inner action gets the result. The subclasses differ in the tween
 * function they call and in the class they create as their reverse. Starting, stopping and
 * updating use the inner action without a null test, so init must have succeeded first.
 */
#include "engine/actions/ActionEase.h"

#include "engine/actions/Tween.h"

namespace engine {

ActionEase::~ActionEase() = default;

// The null test has to come before getDuration(). The pointer is stored last, so a refused
// duration leaves _inner unset.
bool ActionEase::init(ActionInterval* action) {
    if (!action || !initWithDuration(action->getDuration())) return false;
    _inner.reset(action);
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started once per run of the ease and receives no step() of its own from
    // here; its progress comes through update().
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Stops in the opposite order to the start: inner action first, then the ease itself.
    _inner->stop();
    ActionInterval::stop();
}

// The eased value is not clamped, so a curve may send the inner action below 0 or beyond 1. If
// ease(0.5) returns 0.25, a wrapped 4 s Sequence moves to its 1 s mark. With nested eases the
// outer curve is applied first and its result is the t of the inner one.
void ActionEase::update(float t) { _inner->update(ease(t)); }

bool EaseRateAction::init(ActionInterval* action, float rate) {
    // The rate is stored unchecked; success depends on the action alone.
    _rate = rate;
    return ActionEase::init(action);
}

bool EaseElastic::init(ActionInterval* action, float period) {
    // The period is stored as given, so getPeriod() returns a value of 0 or less unchanged.
    _period = period;
    return ActionEase::init(action);
}

namespace {
// The reverse of an ease: `make` wraps the reversed inner action; null when it has none.
template <class Make>
ActionEase* reverseWith(const ActionInterval* inner, Make make) {
    // A composite with one irreversible child returns null here, and the null is passed on instead
    // of an ease around nothing.
    ActionInterval* reversed = inner->reverse();
    return reversed ? make(reversed) : nullptr;
}
}  // namespace

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createObject<EaseIn>(action, rate); }
// The inner action is cloned as well, because it holds running state that two eases must not
// share. The rate copied is the current one, including a change made by setRate().
EaseIn* EaseIn::clone() const { return create(_inner->clone(), _rate); }
ActionEase* EaseIn::reverse() const {
    // Capturing `this` is sound because reverseWith calls the lambda before it returns and does
    // not store it.
    return reverseWith(_inner.get(), [this](ActionInterval* r) { return EaseOut::create(r, _rate); });
}
// The rate is read at every update, so setRate() on a running ease takes effect from the next one.
float EaseIn::ease(float t) const { return tween::easeIn(t, _rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createObject<EaseOut>(action, rate); }
EaseOut* EaseOut::clone() const { return create(_inner->clone(), _rate); }
ActionEase* EaseOut::reverse() const {
    return reverseWith(_inner.get(), [this](ActionInterval* r) { return EaseIn::create(r, _rate); });
}
float EaseOut::ease(float t) const { return tween::easeOut(t, _rate); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return createObject<EaseInOut>(action, rate); }
EaseInOut* EaseInOut::clone() const { return create(_inner->clone(), _rate); }
ActionEase* EaseInOut::reverse() const {
    return reverseWith(_inner.get(), [this](ActionInterval* r) { return EaseInOut::create(r, _rate); });
}
float EaseInOut::ease(float t) const { return tween::easeInOut(t, _rate); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    return createObject<EaseElasticIn>(action, period);
}
EaseElasticIn* EaseElasticIn::clone() const { return create(_inner->clone(), _period); }
ActionEase* EaseElasticIn::reverse() const {
    // The period carries over, so reversing twice gives the same class with the same period again.
    return reverseWith(_inner.get(), [this](ActionInterval* r) { return EaseElasticOut::create(r, _period); });
}
float EaseElasticIn::ease(float t) const { return tween::elasticEaseIn(t, _period); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return createObject<EaseElasticOut>(action, period);
}
EaseElasticOut* EaseElasticOut::clone() const { return create(_inner->clone(), _period); }
ActionEase* EaseElasticOut::reverse() const {
    return reverseWith(_inner.get(), [this](ActionInterval* r) { return EaseElasticIn::create(r, _period); });
}
float EaseElasticOut::ease(float t) const { return tween::elasticEaseOut(t, _period); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    return createObject<EaseElasticInOut>(action, period);
}
EaseElasticInOut* EaseElasticInOut::clone() const { return create(_inner->clone(), _period); }
ActionEase* EaseElasticInOut::reverse() const {
    return reverseWith(_inner.get(), [this](ActionInterval* r) { return EaseElasticInOut::create(r, _period); });
}
float EaseElasticInOut::ease(float t) const { return tween::elasticEaseInOut(t, _period); }

// Defines the members that ENGINE_DECLARE_EASE declares in the header, so a name in one list needs
// its row in the other. Curve is a function in the tween namespace, and Reverse is the class that
// reverse() creates. The lambda captures nothing since these eases have no parameter to hand over.
#define ENGINE_DEFINE_EASE(Name, Curve, Reverse)                                                  \
    Name* Name::create(ActionInterval* action) { return createObject<Name>(action); }           \
    Name* Name::clone() const { return create(_inner->clone()); }                               \
    ActionEase* Name::reverse() const {                                                          \
        return reverseWith(_inner.get(), [](ActionInterval* r) { return Reverse::create(r); });       \
    }                                                                                            \
    float Name::ease(float t) const { return tween::Curve(t); }

// In and Out rows must name each other and InOut rows themselves. For example, EaseSineIn reverses
// to EaseSineOut around the reversed action, and reversing that leads back to EaseSineIn.
ENGINE_DEFINE_EASE(EaseSineIn, sineEaseIn, EaseSineOut)
ENGINE_DEFINE_EASE(EaseSineOut, sineEaseOut, EaseSineIn)
ENGINE_DEFINE_EASE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
ENGINE_DEFINE_EASE(EaseQuadraticActionIn, quadEaseIn, EaseQuadraticActionOut)
ENGINE_DEFINE_EASE(EaseQuadraticActionOut, quadEaseOut, EaseQuadraticActionIn)
ENGINE_DEFINE_EASE(EaseQuadraticActionInOut, quadEaseInOut, EaseQuadraticActionInOut)
ENGINE_DEFINE_EASE(EaseCubicActionIn, cubicEaseIn, EaseCubicActionOut)
ENGINE_DEFINE_EASE(EaseCubicActionOut, cubicEaseOut, EaseCubicActionIn)
ENGINE_DEFINE_EASE(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut)
ENGINE_DEFINE_EASE(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionOut)
ENGINE_DEFINE_EASE(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionIn)
ENGINE_DEFINE_EASE(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut)
ENGINE_DEFINE_EASE(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionOut)
ENGINE_DEFINE_EASE(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionIn)
ENGINE_DEFINE_EASE(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut)
ENGINE_DEFINE_EASE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
ENGINE_DEFINE_EASE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
ENGINE_DEFINE_EASE(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut)
ENGINE_DEFINE_EASE(EaseCircleActionIn, circEaseIn, EaseCircleActionOut)
ENGINE_DEFINE_EASE(EaseCircleActionOut, circEaseOut, EaseCircleActionIn)
ENGINE_DEFINE_EASE(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut)
ENGINE_DEFINE_EASE(EaseBackIn, backEaseIn, EaseBackOut)
ENGINE_DEFINE_EASE(EaseBackOut, backEaseOut, EaseBackIn)
ENGINE_DEFINE_EASE(EaseBackInOut, backEaseInOut, EaseBackInOut)
ENGINE_DEFINE_EASE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
ENGINE_DEFINE_EASE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
ENGINE_DEFINE_EASE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)

#undef ENGINE_DEFINE_EASE

}  // namespace engine
