/*
 * Turns a style number and a few timing values into a list of engine actions, joins them into one
 * sequence and runs it under a tag. The full forms find the engine node through toolkitTarget,
 * except move and score, which work on the node they are given. Scales are mostly multiples of the
 * scale saved in the QXBase, so a restart does not build on a half-finished animation. The tags
 * are the only record of what is running: the stop methods and the queries look actions up by
 * them. The short forms at the end unpack UnionData values and call the full forms.
 */
#include "foundation/Interaction.h"

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "foundation/DelayedRun.h"
#include "foundation/UnionData.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXSprite.h"

using engine::CallFunc;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

namespace act = engine;

FiniteTimeAction* orEmpty(CallFunc* callback) { return callback ? callback : CallFunc::create(nullptr); }

act::ActionInterval* scaleTo(float t, float x, float y) { return act::ScaleTo::create(t, x, y); }
act::ActionInterval* easeOut(act::ActionInterval* a) { return act::EaseOut::create(a, 1); }
act::ActionInterval* easeIn(act::ActionInterval* a) { return act::EaseIn::create(a, 1); }
act::ActionInterval* easeInOut(act::ActionInterval* a) { return act::EaseInOut::create(a, 1); }

act::Sequence* sequence(const std::vector<FiniteTimeAction*>& steps) { return act::Sequence::create(steps); }

// The engine node behind a toolkit node, null for anything else.
Node* toolkitTarget(Node* node, QXBase** base = nullptr) {
    // base is written even when the result is null. Callers test only the returned node, which is
    // enough: it can be non-null only when qx is, so base may then be used without a check of its
    // own.
    QXBase* qx = QXBase::convertToQXBase(node);
    if (base) *base = qx;
    return qx ? qx->nodeInstance() : nullptr;
}

// True when at least one of the tags is found on the engine node, the same node that the toolkit
// animations are run on.
bool runs(Node* node, std::initializer_list<int> tags) {
    Node* target = toolkitTarget(node);
    if (!target) return false;
    for (int tag : tags) {
        if (target->getActionByTag(tag)) return true;
    }
    return false;
}

// Tags the action and runs it, after the delay from a wrapper tagged wrapperTag when above 0.
void runTagged(Node* target, act::Action* action, int tag, float delay, int wrapperTag) {
    // The action gets its own tag before it is handed over, so it can be found once the delay is
    // past. While it waits, only the wrapper can be found. A caller that passes the same tag twice
    // needs one lookup for both states; idle and tip use a separate delay tag and need two.
    action->setTag(tag);
    foundation::runAfterDelay(target, action, delay, wrapperTag);
}

// These helpers do not convert: a value whose kind test fails gives the fallback, just as a null
// pointer does.
float floatOr(const UnionData* v, float fallback) { return v && v->isFloat() ? v->getFloat() : fallback; }
int intOr(const UnionData* v, int fallback) { return v && v->isInt() ? v->getInt() : fallback; }
bool boolOr(const UnionData* v, bool fallback) { return v && v->isBool() ? v->getBool() : fallback; }
Vec2 pointOr(const UnionData* v, const Vec2& fallback) { return v && v->isVec2() ? v->getVec2() : fallback; }
// A null result is fine for the full forms, which pass it through orEmpty.
CallFunc* callOr(const UnionData* v) { return v && v->isCallFunc() ? v->getCallFunc() : nullptr; }

void logRefused(const char* function, const char* what) {
    engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s", function, what);
}

}  // namespace

// ---------------------------------------------------------------- show

float Interaction::show(Node* node, int style, float delay, float k, float fadeTime, CallFunc* start, CallFunc* end) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return 0;
    // The saved scale is used, not the current one, because the node may be at scale 0 or halfway
    // through another animation when it is shown.
    const float sx = base->getSavedScaleX(), sy = base->getSavedScaleY();
    std::vector<FiniteTimeAction*> steps;
    // The pop-in styles start from nothing, fully opaque.
    auto fromNothing = [&] {
        // The zero-length steps come before the delay, so the node already has scale 0 while it
        // waits. Show comes after the start callback, which therefore runs before the node is made
        // visible.
        steps.insert(steps.end(), {act::ScaleTo::create(0, 0), act::FadeIn::create(0), act::DelayTime::create(delay),
                                   orEmpty(start), act::Show::create()});
    };
    switch (style) {
        case HVAniShowPop:
            fromNothing();
            // Overshoots to 1.1 times the saved scale and settles on it. With k = 1 and a delay of
            // 0.5 the whole takes 0.5 + 0.15 + 0.15 = 0.8 seconds.
            steps.insert(steps.end(), {easeOut(scaleTo(0.15f * k, 1.1f * sx, 1.1f * sy)),
                                       easeOut(scaleTo(0.15f * k, sx, sy))});
            break;
        case HVAniShowFade:
            // The only style that reads fadeTime. It leaves the scale alone, so the node appears
            // at whatever scale it has.
            steps.insert(steps.end(), {act::FadeOut::create(0), act::DelayTime::create(delay), orEmpty(start),
                                       act::Show::create(), act::FadeIn::create(fadeTime * k)});
            break;
        case HVAniShowShrinkIn:
            // The start callback comes before the delay in this style.
            steps.insert(steps.end(), {scaleTo(0, 1.5f * sx, 1.5f * sy), act::FadeOut::create(0), orEmpty(start),
                                       act::DelayTime::create(delay), act::Show::create(),
                                       act::Spawn::create(easeIn(scaleTo(0.2f * k, sx, sy)), act::FadeIn::create(0.2f * k))});
            break;
        case HVAniShowJelly:
            fromNothing();
            // The axes are stretched by turns, wide then tall then wide, before both reach the
            // saved scale. The four steps take 0.57 * k seconds together.
            steps.insert(steps.end(), {act::EaseSineOut::create(scaleTo(0.25f * k, 1.2f * sx, 1.1f * sy)),
                                       act::EaseSineOut::create(scaleTo(0.1f * k, 0.9f * sx, 1.2f * sy)),
                                       act::EaseSineOut::create(scaleTo(0.12f * k, 1.1f * sx, 0.9f * sy)),
                                       act::EaseSineOut::create(scaleTo(0.1f * k, sx, sy))});
            break;
        case HVAniShowPopToScale:
            fromNothing();
            // Here k is the final scale for both axes and the saved scale plays no part; the times
            // are fixed. k = 2 grows the node to 2.2 and settles at 2.
            steps.insert(steps.end(), {easeOut(act::ScaleTo::create(0.15f, 1.1f * k)),
                                       easeOut(act::ScaleTo::create(0.15f, k))});
            break;
        default:
            // Refused before anything has been run, so the node is untouched.
            logRefused(__func__, "unknown style");
            return 0;
    }
    steps.push_back(orEmpty(end));
    act::Sequence* seq = sequence(steps);
    // The delay is already a step of the sequence, so 0 is passed here; passing it again would
    // wait twice. For the same reason getDuration() includes it and isShow is true during the
    // wait.
    runTagged(target, seq, kShowTag, 0, kShowTag);
    return seq->getDuration();
}

// ---------------------------------------------------------------- hide

float Interaction::hide(Node* node, int style, float delay, float k, const Vec2& targetPoint, bool remove,
                        CallFunc* start, CallFunc* end) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return 0;
    const float sx = base->getSavedScaleX(), sy = base->getSavedScaleY();
    const float e = 0.5f * k;
    FiniteTimeAction* action = nullptr;
    switch (style) {
        case HVAniHideShrink: {
            // Exact comparison works because the constant is passed through unchanged. Both
            // coordinates must hold it; a point with only one of them at -9999 is taken as a real
            // target.
            const bool inPlace = targetPoint.x == kInPlace && targetPoint.y == kInPlace;
            // For the in-place case the position is read now, not when the delay ends. A node
            // moved during the delay is brought back to where it was at the call.
            action = act::Spawn::create(act::ScaleTo::create(e, 0),
                                        act::MoveTo::create(e, inPlace ? target->getPosition() : targetPoint));
            break;
        }
        case HVAniHideFade:
            action = act::FadeOut::create(e);
            break;
        case HVAniHideBurst:
            action = act::Spawn::create(easeOut(scaleTo(e, 1.5f * sx, 1.5f * sy)), act::FadeOut::create(e));
            break;
        case HVAniHidePopOut:
            // As in the show style that pops to a scale, k is a scale here and the times are fixed
            // at 0.15 seconds each. The node is hidden inside this action, so in this style the
            // end callback finds it already invisible.
            action = act::Sequence::create(easeIn(act::ScaleTo::create(0.15f, 1.1f * k)),
                                           easeIn(act::ScaleTo::create(0.15f, k)), act::Hide::create());
            break;
        default:
            logRefused(__func__, "unknown style");
            return 0;
    }
    // The end callback runs before the final Hide and before RemoveSelf, so it can still use the
    // node in its parent. Hide is needed after a fade or shrink too, since those change opacity or
    // scale but not the visible flag. Neither is reset afterwards: a faded node stays transparent
    // as well as hidden.
    std::vector<FiniteTimeAction*> steps{act::DelayTime::create(delay), orEmpty(start), action, orEmpty(end),
                                         act::Hide::create()};
    if (remove) steps.push_back(act::RemoveSelf::create(true));
    act::Sequence* seq = sequence(steps);
    runTagged(target, seq, kHideTag, 0, kHideTag);
    return seq->getDuration();
}

// ---------------------------------------------------------------- idle

void Interaction::idle(Node* node, int style, float delay, float k, CallFunc* callback) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return;
    // The order matters. stopIdle puts the saved scale back, and only then is the current scale
    // saved as the new base. Saving first would take a scale from mid-cycle: a pulse caught at
    // 1.08 would become the base and the next one would peak at 1.188. An unknown style is refused
    // only after both steps, so it still ends the old loop.
    stopIdle(node);
    base->saveCurrentScale();
    const float sx = base->getSavedScaleX(), sy = base->getSavedScaleY();
    std::vector<FiniteTimeAction*> cycle;
    switch (style) {
        case HVAniIdleBreathe:
            // Swings between 1.05 and 0.95 without stopping at the saved scale; a full cycle takes
            // 3 * k seconds.
            cycle = {scaleTo(1.5f * k, 1.05f * sx, 1.05f * sy), scaleTo(1.5f * k, 0.95f * sx, 0.95f * sy)};
            break;
        case HVAniIdlePulse:
            cycle = {scaleTo(0.8f * k, 1.1f * sx, 1.1f * sy), scaleTo(0.8f * k, sx, sy)};
            break;
        case HVAniIdleJelly: {
            // Pairs of x and y factors, each reached in 0.5 * k seconds, so a cycle lasts 3 * k.
            // The last pair leads back to the first, so the loop has no jump.
            static constexpr float kSteps[6][2] = {{1, 1.04f},    {1.04f, 0.99f}, {1.05f, 0.95f},
                                                   {1, 0.96f},    {0.96f, 1.01f}, {0.95f, 1.05f}};
            for (const auto& s : kSteps) cycle.push_back(scaleTo(0.5f * k, s[0] * sx, s[1] * sy));
            break;
        }
        default:
            logRefused(__func__, "unknown style");
            return;
    }
    cycle.push_back(orEmpty(callback));
    // The loop carries kIdleTag and its delay wrapper kIdleDelayTag; stopIdle and isIdle have to
    // look for both.
    runTagged(target, act::RepeatForever::create(sequence(cycle)), kIdleTag, delay, kIdleDelayTag);
}

void Interaction::stopIdle(Node* node) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return;
    for (int tag : {kIdleTag, kIdleDelayTag}) {
        // The scale is restored only when something was stopped. On a node without an idle loop
        // the call changes nothing, so a scale set elsewhere survives.
        if (target->getActionByTag(tag)) {
            target->stopActionByTag(tag);
            target->setScaleX(base->getSavedScaleX());
            target->setScaleY(base->getSavedScaleY());
        }
    }
}

// ---------------------------------------------------------------- tip

float Interaction::tip(Node* node, int style, float delay, int count, bool forever, float interval, float t,
                       CallFunc* start, CallFunc* end) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return 0;
    // Runs before the style is checked, so a refused style or a texture blink on a node that is no
    // QXSprite still ends the tip that was running.
    stopTip(node);
    const float sx = base->getSavedScaleX(), sy = base->getSavedScaleY();
    const float h = t / 2;
    const bool rotating = style == HVAniTipShake || style == HVAniTipSwing;
    // A count of 2 gives 2 cycles in every style; a count of 0 gives 4 for shake and swing and 3
    // for the others.
    const unsigned n = static_cast<unsigned>(count >= 1 ? count : rotating ? 4 : 3);
    auto times = [n](std::initializer_list<FiniteTimeAction*> cycle) {
        return act::Repeat::create(act::Sequence::create(cycle), n);
    };
    std::vector<FiniteTimeAction*> body;
    int tag = 0;
    switch (style) {
        case HVAniTipPulse:
            // Both axes take the x value first and the y value on the way back.
            body = {times({act::ScaleTo::create(0.15f * t, 1.1f * sx), act::ScaleTo::create(0.15f * t, sy)})};
            tag = kTipPulseTag;
            break;
        case HVAniTipFadeOut:
            // Fades up from nothing to 76, moves between 204 and 76 on the 0 to 255 opacity scale,
            // and ends transparent. With t = 1 and 3 cycles that is 0.5 + 3 * 2 + 0.5 = 7 seconds.
            body = {act::FadeOut::create(0), act::Show::create(), act::FadeTo::create(h, 76),
                    times({act::FadeTo::create(t, 204), act::FadeTo::create(t, 76)}), act::FadeOut::create(h)};
            tag = kTipFadeOutTag;
            break;
        case HVAniTipTextureBlink: {
            auto* sprite = dynamic_cast<QXSprite*>(node);
            // Texture suffixes exist only on the toolkit sprite, so this style needs a QXSprite
            // and not just any toolkit node.
            if (!sprite) return 0;
            // Both callbacks copy this reference, so the sprite stays alive as long as the action
            // does; with forever, that is until the tip is stopped.
            engine::RefPtr<QXSprite> keep(sprite);
            // Each cycle shows the plain texture for half of t and the "blink" one for the other
            // half, and ends by removing the suffix, so a finished pass leaves the plain texture.
            body = {times({act::DelayTime::create(h),
                           CallFunc::create([keep] { keep->loadSpriteTextureAddSuffix("_", "blink", false); }),
                           act::DelayTime::create(h),
                           CallFunc::create([keep] { keep->loadSpriteTextureRemoveSuffix("_", false); })})};
            tag = kTipTextureTag;
            break;
        }
        case HVAniTipFadeIn:
            // The mirror image of the fade-out tip: starts opaque, moves between 204 and 76, and
            // ends opaque.
            body = {act::FadeIn::create(0), act::FadeTo::create(h, 204),
                    times({act::FadeTo::create(t, 76), act::FadeTo::create(t, 204)}), act::FadeIn::create(h)};
            tag = kTipFadeInTag;
            break;
        case HVAniTipShake:
            // The turns are relative and must add up to zero: +8, then -16 and +16 per cycle, then
            // -8. A change to one angle needs the matching change in the others, or the node ends
            // tilted after each pass. With t = 1 and 4 cycles the pass takes 0.06 + 4 * 0.22 +
            // 0.06 = 1 second.
            body = {act::RotateBy::create(0.06f * t, 8),
                    times({act::RotateBy::create(0.11f * t, -16), act::RotateBy::create(0.11f * t, 16)}),
                    act::RotateBy::create(0.06f * t, -8)};
            tag = kTipRotateTag;
            break;
        case HVAniTipSwing: {
            auto turn = [](float d, float angle) { return act::EaseSineInOut::create(act::RotateBy::create(d, angle)); };
            // Same scheme as the shake with 15 and 30 degrees, but slower: t = 1 and 4 cycles take
            // 0.5 + 8 + 0.5 = 9 seconds.
            body = {turn(h, 15), times({turn(t, -30), turn(t, 30)}), turn(h, -15)};
            tag = kTipRotateTag;
            break;
        }
        case HVAniTipBlink:
            // Show opens every cycle because a repeated blink is hidden at the end of each pass.
            body = {times({act::Show::create(), act::FadeTo::create(h, 255), act::FadeTo::create(h, 127)})};
            tag = kTipBlinkTag;
            break;
        default:
            logRefused(__func__, "unknown style");
            return 0;
    }
    std::vector<FiniteTimeAction*> pass{orEmpty(start)};
    pass.insert(pass.end(), body.begin(), body.end());
    // Keeps the node hidden during the interval; the Show of the next pass brings it back. A
    // single pass has no later Show, so the step is left out there.
    if (forever && style == HVAniTipBlink) pass.push_back(act::Hide::create());
    pass.push_back(orEmpty(end));
    act::Sequence* once = sequence(pass);
    // Taken from one pass before it is wrapped, because the repeated action has no end. The
    // interval is not part of the result: a pulse with delay 0.5, t = 1 and 3 cycles gives 0.5 + 3
    // * 0.3 = 1.4.
    const float duration = once->getDuration();
    act::Action* action = once;
    // The interval follows the pass, so the first pass starts as soon as the delay is over.
    if (forever) action = act::RepeatForever::create(act::Sequence::create(once, act::DelayTime::create(interval)));
    runTagged(target, action, tag, delay, kTipDelayTag);
    return (delay > 0 ? delay : 0) + duration;
}

void Interaction::stopTip(Node* node) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return;
    // A tip that is still waiting has not changed the node yet, so there is nothing to restore for
    // it.
    if (target->getActionByTag(kTipDelayTag)) target->stopActionByTag(kTipDelayTag);
    // One branch is enough: tip calls stopTip before it starts another, so at most one style tag
    // is in use. Each branch puts back just the property its style animates.
    if (target->getActionByTag(kTipPulseTag)) {
        target->stopActionByTag(kTipPulseTag);
        target->setScaleX(base->getSavedScaleX());
        target->setScaleY(base->getSavedScaleY());
    } else if (target->getActionByTag(kTipFadeOutTag)) {
        target->stopActionByTag(kTipFadeOutTag);
        base->runActionFadeOut(0, 0, false, 0, false);
    } else if (auto* sprite = dynamic_cast<QXSprite*>(node); sprite && target->getActionByTag(kTipTextureTag)) {
        // The action may be stopped between its two callbacks, which would leave the "blink"
        // texture loaded; the suffix is therefore removed here.
        target->stopActionByTag(kTipTextureTag);
        sprite->loadSpriteTextureRemoveSuffix("_", false);
    } else if (target->getActionByTag(kTipFadeInTag)) {
        target->stopActionByTag(kTipFadeInTag);
        base->runActionFadeIn(0, 0, false, 0, false);
    } else if (target->getActionByTag(kTipRotateTag)) {
        target->stopActionByTag(kTipRotateTag);
        // The turns cancel out only in a completed pass. A stop partway leaves an angle behind, so
        // the saved rotation is put back.
        base->restoreSavedRotation(0);
    } else if (target->getActionByTag(kTipBlinkTag)) {
        // The blink only animates opacity and visibility: back to the saved opacity, shown.
        target->stopActionByTag(kTipBlinkTag);
        target->setOpacity(base->getSavedOpacity());
        target->setVisible(true);
    }
}

// ---------------------------------------------------------------- move

float Interaction::move(Node* node, int style, const Vec2& targetPoint, float delay, float t, const Vec2& offset,
                        float k, CallFunc* start, CallFunc* end) {
    if (!node) {
        logRefused(__func__, "no node to move");
        return 0;
    }
    // The delay wrapper carries the same tag, so this also cancels a move that has not started
    // yet. It happens before the style is checked: an unknown style still stops the old move.
    node->stopActionByTag(kMoveTag);
    const Vec2 q = targetPoint + offset;
    std::vector<FiniteTimeAction*> steps;
    // A t of 0 or less picks the style's own time, and k scales either one: style 0 with t = 0 and
    // k = 2 moves for 0.4 seconds.
    auto easedMove = [&](float fallback) {
        steps = {orEmpty(start), easeInOut(act::MoveTo::create((t > 0 ? t : fallback) * k, q)), orEmpty(end)};
    };
    switch (style) {
        case HVAniMoveEase: easedMove(0.2f); break;
        case HVAniMoveEaseSlow: easedMove(0.5f); break;
        case HVAniMoveEaseMid: easedMove(0.3f); break;
        case HVAniMoveLinear:
            steps = {orEmpty(start), act::MoveTo::create((t > 0 ? t : 0.1f) * k, q), orEmpty(end)};
            break;
        case HVAniMoveDropIn: {
            const float T = t > 0 ? t : 1;
            // Half the height plus 10 puts a node anchored at its middle fully above the window: a
            // window height of 640 and a node 100 high give 640 + 50 + 10 = 700. The value is used
            // as a position in the parent, so it fits a parent whose origin is the window's.
            const float top = engine::Director::getInstance()->getWinSize().height + node->getContentSize().height / 2 + 10;
            // Falls to 20 below q, rises by 30 to 10 above it and drops by 10 onto it. The offsets
            // -20, +30 and -10 must add up to zero for the node to land on q. The three parts take
            // 0.55 * T * k seconds. Place is part of the sequence, so the node stays where it is
            // until the delay is over.
            steps = {act::Place::create(Vec2(q.x, top)), orEmpty(start),
                     easeInOut(act::MoveTo::create(0.24f * T * k, q + Vec2(0, -20))),
                     easeInOut(act::MoveBy::create(0.18f * T * k, Vec2(0, 30))),
                     easeInOut(act::MoveBy::create(0.13f * T * k, Vec2(0, -10))), orEmpty(end)};
            break;
        }
        default:
            logRefused(__func__, "unknown style");
            return 0;
    }
    act::Sequence* seq = sequence(steps);
    const float duration = seq->getDuration();
    // Unlike show and hide, the delay is no step of this sequence but goes to the wrapper, so it
    // is added to the result by hand; a negative one counts as 0.
    runTagged(node, seq, kMoveTag, delay, kMoveTag);
    return (delay > 0 ? delay : 0) + duration;
}

// ---------------------------------------------------------------- change and score

float Interaction::change(Node* node, int style, float delay, float k, CallFunc* start, CallFunc* end) {
    QXBase* base = nullptr;
    Node* target = toolkitTarget(node, &base);
    if (!target) return 0;
    // The three tables are read by the same index: step i scales to factor i of the chosen style
    // in kTimes[i] * k seconds. The press ends at 0.9 of the saved scale and the node stays that
    // size until something else scales it; the bounce ends at the saved scale.
    static constexpr float kPress[4] = {0.85f, 0.95f, 0.87f, 0.9f};
    static constexpr float kBounce[4] = {1.05f, 0.95f, 1.03f, 1.0f};
    static constexpr float kTimes[4] = {0.15f, 0.1f, 0.07f, 0.05f};
    if (style != HVAniChangePress && style != HVAniChangeBounce) {
        logRefused(__func__, "unknown style");
        return 0;
    }
    const float* factors = style == HVAniChangePress ? kPress : kBounce;
    const float sx = base->getSavedScaleX(), sy = base->getSavedScaleY();
    std::vector<FiniteTimeAction*> steps{act::DelayTime::create(delay), orEmpty(start)};
    // The four times add up to 0.37 * k, so k = 1 with a delay of 0.2 gives 0.57 seconds.
    for (int i = 0; i < 4; ++i) steps.push_back(scaleTo(kTimes[i] * k, factors[i] * sx, factors[i] * sy));
    steps.push_back(orEmpty(end));
    // A running change is stopped only now, so a refused style leaves it going. The new one starts
    // from the scale the node has at that moment.
    target->stopActionByTag(kChangeTag);
    act::Sequence* seq = sequence(steps);
    runTagged(target, seq, kChangeTag, 0, kChangeTag);
    return seq->getDuration();
}

float Interaction::score(Node* parent, int value, const Vec2& position, int style, float delay, float k) {
    if (!parent) return 0;
    // std::to_string writes the minus itself, so only the plus is added: 5 gives "+5", -3 gives
    // "-3" and 0 gives "+0".
    const std::string text = (value >= 0 ? "+" : "") + std::to_string(value);
    engine::Label* label = engine::Label::createWithSystemFont(text, "", 40);
    if (!label) return 0;
    label->setPosition(position);
    // The label joins the parent at once but stays invisible until the Show step after the delay.
    label->setVisible(false);
    parent->addChild(label);
    std::vector<FiniteTimeAction*> steps{act::DelayTime::create(delay), act::Show::create()};
    // Any other style number gives the plain rise; none is refused here.
    if (style == HVAniScorePopRise) {
        label->setScale(0);
        steps.push_back(easeOut(act::ScaleTo::create(0.15f * k, 1.2f)));
        steps.push_back(act::ScaleTo::create(0.1f * k, 1.0f));
    }
    // The rise lasts 1.0 * k and the fade fills its second half, so both end together. With k = 1
    // and a delay of 0.5, the pop style takes 0.5 + 0.15 + 0.1 + 1 = 1.75 seconds.
    steps.push_back(act::Spawn::create(act::MoveBy::create(1.0f * k, Vec2(0, 60)),
                                       act::Sequence::create(act::DelayTime::create(0.5f * k), act::FadeOut::create(0.5f * k))));
    steps.push_back(act::RemoveSelf::create(true));
    act::Sequence* seq = sequence(steps);
    // Run without a tag on a label of its own, so several scores can float at once and none stops
    // another.
    label->runAction(seq);
    return seq->getDuration();
}

// ---------------------------------------------------------------- queries

bool Interaction::isShow(Node* node) { return runs(node, {kShowTag}); }
bool Interaction::isHide(Node* node) { return runs(node, {kHideTag}); }
// The loop and its delay wrapper have different tags, so a waiting idle is found by the second
// one.
bool Interaction::isIdle(Node* node) { return runs(node, {kIdleTag, kIdleDelayTag}); }
bool Interaction::isTip(Node* node) {
    // Shake and swing share kTipRotateTag, so six style tags cover the seven styles; the delay tag
    // covers the wait. A new style with a tag of its own has to be added here and in stopTip.
    return runs(node, {kTipDelayTag, kTipPulseTag, kTipFadeOutTag, kTipTextureTag, kTipFadeInTag, kTipRotateTag,
                       kTipBlinkTag});
}
bool Interaction::isMove(Node* node) { return runs(node, {kMoveTag}); }
bool Interaction::isChange(Node* node) { return runs(node, {kChangeTag}); }

// ---------------------------------------------------------------- short forms

float Interaction::showDefault(Node* node, int style, UnionData* delay, UnionData* factor, UnionData* fadeTime,
                               UnionData* start, UnionData* end) {
    // The default factor of 1 keeps the normal speed in styles 0 to 3, but in style 4 it means a
    // final scale of 1, whatever the saved scale is.
    return show(node, style, floatOr(delay, 0), floatOr(factor, 1), floatOr(fadeTime, 0.3f), callOr(start), callOr(end));
}
float Interaction::showWithStartFunc(Node* node, int style, UnionData* start) {
    return showDefault(node, style, nullptr, nullptr, nullptr, start, nullptr);
}
float Interaction::showWithEndFunc(Node* node, int style, UnionData* end) {
    return showDefault(node, style, nullptr, nullptr, nullptr, nullptr, end);
}

float Interaction::hideDefault(Node* node, int style, UnionData* delay, UnionData* factor, UnionData* target,
                               UnionData* remove, UnionData* start, UnionData* end) {
    // Without a point both coordinates become kInPlace, so the shrink style stays where the node
    // is.
    return hide(node, style, floatOr(delay, 0), floatOr(factor, 1), pointOr(target, Vec2(kInPlace, kInPlace)),
                boolOr(remove, false), callOr(start), callOr(end));
}
float Interaction::hideWithStartFunc(Node* node, int style, UnionData* start) {
    return hideDefault(node, style, nullptr, nullptr, nullptr, nullptr, start, nullptr);
}
float Interaction::hideWithEndFunc(Node* node, int style, UnionData* end) {
    return hideDefault(node, style, nullptr, nullptr, nullptr, nullptr, nullptr, end);
}

void Interaction::idleDefault(Node* node, int style, UnionData* delay, UnionData* factor, UnionData* callback) {
    idle(node, style, floatOr(delay, 0), floatOr(factor, 1), callOr(callback));
}

float Interaction::tipDefault(Node* node, int style, UnionData* delay, UnionData* count, UnionData* forever,
                              UnionData* interval, UnionData* duration, UnionData* start, UnionData* end) {
    // A count of 0 lets tip choose 3 or 4 cycles. Without a forever value the tip repeats until
    // stopped, with 5 seconds between passes.
    return tip(node, style, floatOr(delay, 0), intOr(count, 0), boolOr(forever, true), floatOr(interval, 5),
               floatOr(duration, 1), callOr(start), callOr(end));
}
float Interaction::tipNotRepeat(Node* node, int style, UnionData* delay, UnionData* count, UnionData* interval,
                                UnionData* duration, UnionData* start, UnionData* end) {
    // The interval is accepted but has no effect, since tip reads it only when forever is set.
    return tip(node, style, floatOr(delay, 0), intOr(count, 0), false, floatOr(interval, 5), floatOr(duration, 1),
               callOr(start), callOr(end));
}
float Interaction::tipWithStartFunc(Node* node, int style, UnionData* start) {
    // Uses the repeating default, so the callback runs at the start of every pass.
    return tipDefault(node, style, nullptr, nullptr, nullptr, nullptr, nullptr, start, nullptr);
}
float Interaction::tipWithEndFunc(Node* node, int style, UnionData* end) {
    // Repeats as well: the callback runs after every pass, not once. tipNotRepeat gives a single
    // call.
    return tipDefault(node, style, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, end);
}

float Interaction::moveDefault(Node* node, int style, const Vec2& target, UnionData* delay, UnionData* duration,
                               UnionData* offset, UnionData* factor, UnionData* start, UnionData* end) {
    // The default duration of 0 is no instant move: it makes move use the time of the style, such
    // as 0.5 seconds for style 1.
    return move(node, style, target, floatOr(delay, 0), floatOr(duration, 0), pointOr(offset, Vec2::ZERO),
                floatOr(factor, 1), callOr(start), callOr(end));
}
float Interaction::moveWithStartFunc(Node* node, int style, const Vec2& target, UnionData* start) {
    return moveDefault(node, style, target, nullptr, nullptr, nullptr, nullptr, start, nullptr);
}
float Interaction::moveWithEndFunc(Node* node, int style, const Vec2& target, UnionData* end) {
    return moveDefault(node, style, target, nullptr, nullptr, nullptr, nullptr, nullptr, end);
}
float Interaction::moveDelayWithEndFunc(Node* node, int style, const Vec2& target, UnionData* delay, UnionData* end) {
    return moveDefault(node, style, target, delay, nullptr, nullptr, nullptr, nullptr, end);
}

float Interaction::changeDefault(Node* node, int style, UnionData* delay, UnionData* factor, UnionData* start,
                                 UnionData* end) {
    return change(node, style, floatOr(delay, 0), floatOr(factor, 1), callOr(start), callOr(end));
}
float Interaction::scoreDefault(Node* parent, int value, const Vec2& position, int style, UnionData* delay,
                                UnionData* factor) {
    return score(parent, value, position, style, floatOr(delay, 0), floatOr(factor, 1));
}
