#pragma once
// The game's canned node animations: show, hide, idle, tip (attention) and move, plus the press
// change and floating score. Each builds one action sequence from a style number and a few timing
// values and runs it under a fixed action tag, so the family can be tested and stopped by tag.
// Except for move, they act on toolkit nodes only (run on QXBase::nodeInstance) and leave other
// nodes alone. Callbacks are engine call actions; a null one is replaced by an empty call so the
// sequence keeps its shape. Durations are in seconds and include the delay. Main thread only.
//
//   Interaction::show(button, 3, 0.5f, 1, 0.3f, nullptr, CallFunc::create([] { ... }));
//   Interaction::tip(button, 0, 0, 0, true, 5, 1, nullptr, nullptr);   // pulse forever
//   Interaction::stopTip(button);
//
// Starting a family again: idle and tip stop the running one first, move stops the running move
// first, show and hide stop nothing. A delayed start counts as running for the queries.
#include "engine/base/Types.h"

namespace engine {
class CallFunc;
class Node;
}  // namespace engine

class UnionData;

// Style numbers.
enum HVAniTypeShow : int { HVAniShowPop = 0, HVAniShowFade = 1, HVAniShowShrinkIn = 2, HVAniShowJelly = 3, HVAniShowPopToScale = 4 };
enum HVAniTypeHide : int { HVAniHideShrink = 0, HVAniHideFade = 1, HVAniHideBurst = 2, HVAniHidePopOut = 3 };
enum HVAniTypeIdle : int { HVAniIdleBreathe = 0, HVAniIdlePulse = 1, HVAniIdleJelly = 2 };
enum HVAniTypeTip : int {
    HVAniTipPulse = 0,
    HVAniTipFadeOut = 1,
    HVAniTipTextureBlink = 2,
    HVAniTipFadeIn = 3,
    HVAniTipShake = 4,
    HVAniTipSwing = 5,
    HVAniTipBlink = 6,
};
enum HVAniTypeMove : int { HVAniMoveEase = 0, HVAniMoveEaseSlow = 1, HVAniMoveLinear = 2, HVAniMoveEaseMid = 3, HVAniMoveDropIn = 4 };
enum HVAniTypeChange : int { HVAniChangePress = 0, HVAniChangeBounce = 1 };
enum HVAniTypeScore : int { HVAniScoreRise = 0, HVAniScorePopRise = 1 };

class Interaction {
public:
    Interaction() = delete;

    static constexpr int kChangeTag = 100000;
    static constexpr int kIdleDelayTag = 99999;
    static constexpr int kIdleTag = 99998;
    static constexpr int kShowTag = 99997;
    static constexpr int kHideTag = 99996;
    static constexpr int kTipDelayTag = 99995;
    static constexpr int kTipPulseTag = 99994;
    static constexpr int kTipFadeOutTag = 99993;
    static constexpr int kTipTextureTag = 99992;
    static constexpr int kTipFadeInTag = 99991;
    static constexpr int kTipRotateTag = 99990;
    static constexpr int kMoveTag = 99989;
    static constexpr int kTipBlinkTag = 99988;
    // The hide target that means "where the node is".
    static constexpr float kInPlace = -9999;

    // ---- Full forms ----
    // factor scales the times (styles 0-3) or is the target scale (style 4). 0 for other nodes.
    static float show(engine::Node* node, int style, float delay, float factor, float fadeTime,
                      engine::CallFunc* start, engine::CallFunc* end);
    // Ends hidden, and removed from its parent when remove is set.
    static float hide(engine::Node* node, int style, float delay, float factor, const engine::Vec2& target,
                      bool remove, engine::CallFunc* start, engine::CallFunc* end);
    // A loop about the current scale (saved first); the callback ends every cycle.
    static void idle(engine::Node* node, int style, float delay, float factor, engine::CallFunc* callback);
    static void stopIdle(engine::Node* node);
    // count below 1: 3 cycles (4 for styles 4 and 5). With forever the whole repeats after the
    // interval, callbacks included. Gives the delay plus one pass; 0 when nothing runs.
    static float tip(engine::Node* node, int style, float delay, int count, bool forever, float interval,
                     float duration, engine::CallFunc* start, engine::CallFunc* end);
    // Stops the tip and puts back what it animates.
    static void stopTip(engine::Node* node);
    // Any node. Moves to target + offset. A null node is refused (logged) and gives 0.
    static float move(engine::Node* node, int style, const engine::Vec2& target, float delay, float duration,
                      const engine::Vec2& offset, float factor, engine::CallFunc* start, engine::CallFunc* end);
    // A press squash (style 0) or bounce (style 1) about the saved scale (tag 100000).
    static float change(engine::Node* node, int style, float delay, float factor, engine::CallFunc* start,
                        engine::CallFunc* end);
    // A floating signed number ("+5", "-3") at the position in parent that rises and fades, then
    // leaves. Gives its duration.
    static float score(engine::Node* parent, int value, const engine::Vec2& position, int style, float delay,
                       float factor);

    // ---- Queries (false for null and for nodes that are no toolkit nodes) ----
    static bool isShow(engine::Node* node);
    static bool isHide(engine::Node* node);
    static bool isIdle(engine::Node* node);
    static bool isTip(engine::Node* node);
    static bool isMove(engine::Node* node);
    static bool isChange(engine::Node* node);

    // ---- Short forms: a null value, or one of another kind, gives the default ----
    static float showDefault(engine::Node* node, int style, UnionData* delay = nullptr, UnionData* factor = nullptr,
                             UnionData* fadeTime = nullptr, UnionData* start = nullptr, UnionData* end = nullptr);
    static float showWithStartFunc(engine::Node* node, int style, UnionData* start);
    static float showWithEndFunc(engine::Node* node, int style, UnionData* end);
    static float hideDefault(engine::Node* node, int style, UnionData* delay = nullptr, UnionData* factor = nullptr,
                             UnionData* target = nullptr, UnionData* remove = nullptr, UnionData* start = nullptr,
                             UnionData* end = nullptr);
    static float hideWithStartFunc(engine::Node* node, int style, UnionData* start);
    static float hideWithEndFunc(engine::Node* node, int style, UnionData* end);
    static void idleDefault(engine::Node* node, int style, UnionData* delay = nullptr, UnionData* factor = nullptr,
                            UnionData* callback = nullptr);
    static float tipDefault(engine::Node* node, int style, UnionData* delay = nullptr, UnionData* count = nullptr,
                            UnionData* forever = nullptr, UnionData* interval = nullptr,
                            UnionData* duration = nullptr, UnionData* start = nullptr, UnionData* end = nullptr);
    static float tipNotRepeat(engine::Node* node, int style, UnionData* delay = nullptr, UnionData* count = nullptr,
                              UnionData* interval = nullptr, UnionData* duration = nullptr,
                              UnionData* start = nullptr, UnionData* end = nullptr);
    static float tipWithStartFunc(engine::Node* node, int style, UnionData* start);
    static float tipWithEndFunc(engine::Node* node, int style, UnionData* end);
    static float moveDefault(engine::Node* node, int style, const engine::Vec2& target, UnionData* delay = nullptr,
                             UnionData* duration = nullptr, UnionData* offset = nullptr,
                             UnionData* factor = nullptr, UnionData* start = nullptr, UnionData* end = nullptr);
    static float moveWithStartFunc(engine::Node* node, int style, const engine::Vec2& target, UnionData* start);
    static float moveWithEndFunc(engine::Node* node, int style, const engine::Vec2& target, UnionData* end);
    static float moveDelayWithEndFunc(engine::Node* node, int style, const engine::Vec2& target, UnionData* delay,
                                      UnionData* end);
    static float changeDefault(engine::Node* node, int style, UnionData* delay = nullptr, UnionData* factor = nullptr,
                               UnionData* start = nullptr, UnionData* end = nullptr);
    static float scoreDefault(engine::Node* parent, int value, const engine::Vec2& position, int style,
                              UnionData* delay = nullptr, UnionData* factor = nullptr);
};
