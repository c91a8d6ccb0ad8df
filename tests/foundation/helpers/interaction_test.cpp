/*
 * Checks the canned show, hide, tip, idle and move animations of nodes: how long they say they
 * take, when their callbacks run and what state they leave behind. Most calls return their total
 * time, and the tests step just short of it and then just past it. Scale and rotation are saved on
 * the item beforehand, since the animations return to the saved values. Running animations are
 * recognised by tags on their actions, which the stop and query functions rely on.
 */
#include <string>
#include <vector>

#include "HelpersTest.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "foundation/Interaction.h"
#include "foundation/UnionData.h"
#include "support/LogCapture.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXSprite.h"

using namespace helpers_test;
using engine::CallFunc;
using engine::Node;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class InteractionTest : public HelpersGlTest {
protected:
    void SetUp() override {
        HelpersGlTest::SetUp();
        if (IsSkipped()) return;
        image = solid("item.png", 8, 8, engine::Color4B(255, 128, 0, 255));
        // The returned name is not kept, because the blink style finds this picture itself, by
        // adding _blink to the name of the plain one.
        solid("item_blink.png", 8, 8, engine::Color4B(0, 0, 255, 255));
    }
    // A toolkit sprite at (20, 30) with saved scale 2 and saved rotation 10, in the scene.
    QXSprite* item() {
        QXSprite* sprite = QXSprite::create(image, true);
        sprite->setPosition(Vec2(20, 30));
        sprite->setScale(2);
        sprite->setRotation(10);
        // Saved after scale and rotation are set: these are the values that the animations end on
        // and that stopping restores.
        sprite->saveCurrentProperties();
        scene->addChild(sprite);
        return sprite;
    }
    // A call action that counts its runs and notes whether the node was visible then.
    CallFunc* counter(int* runs, Node* node = nullptr, bool* visible = nullptr) {
        // The action holds plain pointers, so the counters of a test must outlive the steps in
        // which the action can run.
        return CallFunc::create([runs, node, visible] {
            ++*runs;
            if (node && visible) *visible = node->isVisible();
        });
    }
    std::string image;
};

enum Family { Show, Hide, Tip, Move };

// One call and the state expected after it. The returned duration includes the delay: the delayed
// fade-in is 0.5 + 0.3 = 0.8 s.
struct Case {
    const char* name;
    Family family;
    int style;
    // Its effect depends on the style. For show style 3 and move style 3 it stretches the time, so
    // 2 turns 0.3 s into 0.6 s for the move. For show style 4 and hide style 3 it is the scale at
    // the end.
    float k;
    float delay;
    float duration;  // returned
    float scaleX, scaleY;
    // Hiding by scale alone leaves the opacity at 255; what hides the item in the end is its
    // visible flag.
    int opacity;
    Vec2 position;
    bool visible;
    float rotation = 10;
};

// The item rests at (20, 30), scale 2, rotation 10, opaque and shown. Moves go to (40, 10) + (2, 3).
const std::vector<Case> kCases = {
    {"show pop", Show, 0, 1, 0, 0.3f, 2, 2, 255, {20, 30}, true},
    {"show fade, delayed", Show, 1, 1, 0.5f, 0.8f, 2, 2, 255, {20, 30}, true},
    {"show shrink in", Show, 2, 1, 1, 1.2f, 2, 2, 255, {20, 30}, true},
    {"show jelly, slow", Show, 3, 2, 0, 1.14f, 2, 2, 255, {20, 30}, true},
    {"show to a scale", Show, 4, 0.8f, 0, 0.3f, 0.8f, 0.8f, 255, {20, 30}, true},
    {"hide shrink in place", Hide, 0, 1, 0, 0.5f, 0, 0, 255, {20, 30}, false},
    {"hide fade, delayed", Hide, 1, 1, 0.5f, 1.0f, 2, 2, 0, {20, 30}, false},
    {"hide burst", Hide, 2, 1, 0, 0.5f, 3, 3, 0, {20, 30}, false},
    {"hide pop out", Hide, 3, 0.5f, 0, 0.3f, 0.5f, 0.5f, 255, {20, 30}, false},
    {"tip pulse", Tip, 0, 1, 0, 0.9f, 2, 2, 255, {20, 30}, true},
    {"tip fade, ends out", Tip, 1, 1, 0, 7, 2, 2, 0, {20, 30}, true},
    {"tip fade, ends in", Tip, 3, 1, 0, 7, 2, 2, 255, {20, 30}, true},
    {"tip shake", Tip, 4, 1, 0, 1.0f, 2, 2, 255, {20, 30}, true},
    {"tip swing, delayed", Tip, 5, 1, 0.5f, 9.5f, 2, 2, 255, {20, 30}, true},
    {"tip blink", Tip, 6, 1, 0, 3, 2, 2, 127, {20, 30}, true},
    {"move", Move, 0, 1, 0, 0.2f, 2, 2, 255, {42, 13}, true},
    {"move slow", Move, 1, 1, 0, 0.5f, 2, 2, 255, {42, 13}, true},
    {"move linear, delayed", Move, 2, 1, 0.5f, 0.6f, 2, 2, 255, {42, 13}, true},
    {"move mid, slow", Move, 3, 2, 0, 0.6f, 2, 2, 255, {42, 13}, true},
    {"move drop in", Move, 4, 1, 0, 0.55f, 2, 2, 255, {42, 13}, true},
};

}  // namespace

TEST_F(InteractionTest, CannedAnimationsTakeTheirTimeAndEndWhereTheyShould) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QXSprite* node = item();
        int starts = 0, ends = 0;
        float duration = 0;
        switch (c.family) {
            case Show:
                duration = Interaction::show(node, c.style, c.delay, c.k, 0.3f, counter(&starts), counter(&ends));
                break;
            case Hide:
                // With this point passed in, the item is expected to vanish where it stands, at
                // (20, 30).
                duration = Interaction::hide(node, c.style, c.delay, c.k, Vec2(-9999, -9999), false, counter(&starts),
                                             counter(&ends));
                break;
            case Tip:
                // The 5 is the pause between repeats. Without repeating it does not count: the
                // pulse returns 0.9 s.
                duration = Interaction::tip(node, c.style, c.delay, 0, false, 5, 1, counter(&starts), counter(&ends));
                break;
            case Move:
                // A duration of 0 selects the style's own time, such as 0.2 s for style 0. The
                // offset (2, 3) is added to the target, which gives (42, 13).
                duration = Interaction::move(node, c.style, Vec2(40, 10), c.delay, 0, Vec2(2, 3), c.k, counter(&starts),
                                             counter(&ends));
                break;
        }
        EXPECT_NEAR(duration, c.duration, 1e-4);
        // Stops 0.05 s before the stated end and then goes 0.05 s past it, so a duration that is
        // wrong either way makes one of the two checks of ends fail.
        stepSeconds(duration - 0.05f);
        EXPECT_EQ(ends, 0) << "not done before its time";
        stepSeconds(0.1f);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 1);
        // A leftover action could still change the node after its end callback.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(node->getScaleX(), c.scaleX, 1e-3);
        EXPECT_NEAR(node->getScaleY(), c.scaleY, 1e-3);
        EXPECT_NEAR(node->getOpacity(), c.opacity, 1);
        EXPECT_VEC2_NEAR(node->getPosition(), c.position.x, c.position.y, 1e-3);
        EXPECT_EQ(node->isVisible(), c.visible);
        EXPECT_NEAR(node->getRotation(), c.rotation, 1e-3);
        node->removeFromParent();
    }
}

TEST_F(InteractionTest, ShowShrinkInCallsItsStartBeforeTheDelayAndFadeAfterIt) {
    QXSprite* shrink = item();
    QXSprite* fade = item();
    int shrinkStarts = 0, fadeStarts = 0;
    bool visibleAtStart = true;
    Interaction::show(shrink, 2, 1, 1, 0.3f, counter(&shrinkStarts, shrink, &visibleAtStart), nullptr);
    Interaction::show(fade, 1, 1, 1, 0.3f, counter(&fadeStarts), nullptr);
    // One frame is far less than the delay of 1 s, so a start callback that has run by now was not
    // held back by the delay.
    stepFrames(1);
    EXPECT_EQ(shrinkStarts, 1);
    EXPECT_EQ(fadeStarts, 0);
    EXPECT_EQ(shrink->getOpacity(), 0) << "shown only after the delay";
    stepSeconds(1.0f);
    EXPECT_EQ(fadeStarts, 1);
    EXPECT_GT(shrink->getOpacity(), 0);
}

TEST_F(InteractionTest, ShowPopPassesThroughTenPercentAboveTheSavedScale) {
    QXSprite* node = item();
    Interaction::show(node, 0, 0, 1, 0.3f, nullptr, nullptr);
    float peak = 0;
    // The overshoot lies inside the animation, so the scale is sampled after each frame; the end
    // value alone would not show it. The expected peak is 2 * 1.1 = 2.2.
    for (int i = 0; i < 30; ++i) {
        stepFrames(1);
        peak = std::max(peak, node->getScaleX());
    }
    EXPECT_NEAR(peak, 2.2f, 0.01f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
}

TEST_F(InteractionTest, HideWithRemoveLeavesTheParentAfterTheEndCallback) {
    QXSprite* node = item();
    // Keeps the node alive after it has left the scene, so that its parent can still be read
    // below.
    engine::RefPtr<QXSprite> keep(node);
    bool hadParentAtEnd = false;
    // The callback must find the node still attached, which fixes the order: end callback first,
    // removal second.
    auto* end = CallFunc::create([&] { hadParentAtEnd = node->getParent() != nullptr; });
    const float duration = Interaction::hide(node, 1, 0, 1, Vec2(-9999, -9999), true, nullptr, end);
    stepSeconds(duration + 0.05f);
    EXPECT_TRUE(hadParentAtEnd);
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(InteractionTest, ForeverTipRepeatsWithBothCallbacksAndCountsAsRunningDuringItsDelay) {
    QXSprite* node = item();
    int starts = 0, ends = 0;
    // One pass of the pulse is 3 x 0.3 s; with the 1 s interval a cycle takes 1.9 s.
    Interaction::tip(node, 0, 0.5f, 0, true, 1, 1, counter(&starts), counter(&ends));
    EXPECT_TRUE(Interaction::isTip(node));
    // While the delay runs, the tip exists only as this waiting action, and isTip has to count it
    // as well.
    EXPECT_NE(node->getActionByTag(Interaction::kTipDelayTag), nullptr);
    // The delay, two full cycles and 0.1 s more: the third cycle has started but not ended, hence
    // 3 starts and 2 ends.
    stepSeconds(0.5f + 1.9f * 2 + 0.1f);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(Interaction::isTip(node));

    // Stopping in the middle of a pulse puts the saved scale back.
    stepSeconds(0.1f);
    Interaction::stopTip(node);
    EXPECT_FALSE(Interaction::isTip(node));
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
}

TEST_F(InteractionTest, StopTipRestoresWhatTheTipAnimates) {
    struct Row {
        int style;
        int opacity;
        float rotation;
    };
    // Fade tips end faded out (1) or in (3); rotating tips go back to the saved rotation.
    for (const Row& row : {Row{1, 0, 10}, Row{3, 255, 10}, Row{4, 255, 10}, Row{5, 255, 10}}) {
        SCOPED_TRACE(row.style);
        QXSprite* node = item();
        Interaction::tip(node, row.style, 0, 0, true, 5, 1, nullptr, nullptr);
        // Stops in the middle of an animation, where opacity or rotation can be away from its
        // resting value.
        stepSeconds(0.7f);
        Interaction::stopTip(node);
        // A further frame runs first, so that the checks also catch an action that would have gone
        // on after the stop.
        stepFrames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(node->getOpacity(), row.opacity);
        EXPECT_NEAR(node->getRotation(), row.rotation, 1e-3);
        node->removeFromParent();
    }

    // The texture blink swaps to the "_blink" picture and back, and stopping puts the plain one back.
    QXSprite* node = item();
    Interaction::tip(node, 2, 0, 0, true, 5, 1, nullptr, nullptr);
    stepSeconds(0.6f);
    EXPECT_EQ(node->getSpriteFileName(), "item_blink.png");
    Interaction::stopTip(node);
    EXPECT_EQ(node->getSpriteFileName(), "item.png");
}

TEST_F(InteractionTest, TextureBlinkOnANodeThatIsNoSpriteOnlyStopsTheRunningTip) {
    QXLayer* layer = QXLayer::create();
    scene->addChild(layer);
    Interaction::tip(layer, 0, 0, 0, true, 5, 1, nullptr, nullptr);
    ASSERT_TRUE(Interaction::isTip(layer));
    // The running tip is stopped before the style is found not to fit, so the layer ends with no
    // tip at all and the call returns 0.
    EXPECT_EQ(Interaction::tip(layer, 2, 0, 0, true, 5, 1, nullptr, nullptr), 0.0f);
    EXPECT_FALSE(Interaction::isTip(layer));
}

TEST_F(InteractionTest, IdleLoopsAboutTheCurrentScaleAndStopPutsItBack) {
    QXSprite* node = item();
    // The saved scale is 2 until now, so ending on 3 below proves that idle saved anew.
    node->setScale(3);  // idle saves the scale it starts from
    int cycles = 0;
    Interaction::idle(node, 1, 0.2f, 1, counter(&cycles));
    EXPECT_TRUE(Interaction::isIdle(node));
    // A delay of 0.2 s and two cycles of 1.6 s; the callback runs once a cycle.
    stepSeconds(0.2f + 1.6f * 2 + 0.05f);
    EXPECT_EQ(cycles, 2);
    // Now 0.45 s into the third cycle, where the scale is clearly above 3, so the stop has
    // something to undo.
    stepSeconds(0.4f);
    EXPECT_GT(node->getScaleX(), 3.1f);
    Interaction::stopIdle(node);
    EXPECT_FALSE(Interaction::isIdle(node));
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
}

TEST_F(InteractionTest, MoveStopsTheRunningMoveAndRefusesANullNode) {
    QXSprite* node = item();
    Interaction::move(node, 0, Vec2(60, 60), 0, 1, Vec2::ZERO, 1, nullptr, nullptr);
    stepSeconds(0.2f);
    EXPECT_TRUE(Interaction::isMove(node));
    // The first move still has 0.8 s to go. If it kept running beside this one, the node would not
    // come to rest at (0, 0).
    Interaction::move(node, 2, Vec2(0, 0), 0, 0.5f, Vec2::ZERO, 1, nullptr, nullptr);
    stepSeconds(0.55f);
    EXPECT_FALSE(Interaction::isMove(node));
    EXPECT_VEC2_NEAR(node->getPosition(), 0, 0, 1e-3);

    // The drop starts above the window: window height + half the content height + 10.
    Vec2 atStart;
    Interaction::move(node, 4, Vec2(30, 20), 0, 0, Vec2::ZERO, 1,
                      CallFunc::create([&] { atStart = node->getPosition(); }), nullptr);
    stepFrames(1);
    // The picture is 8 high, so half is 4 and the start is at y = 78. The item's scale of 2 does
    // not enter. The start callback already sees the node at this point.
    EXPECT_VEC2_NEAR(atStart, 30, 64 + 4 + 10, 1e-4);

    testing_support::LogCapture log;
    // A null node returns 0 and leaves a log entry that names the call.
    EXPECT_EQ(Interaction::move(nullptr, 0, Vec2(1, 1), 0, 0, Vec2::ZERO, 1, nullptr, nullptr), 0.0f);
    EXPECT_TRUE(log.contains("move"));
}

TEST_F(InteractionTest, ShortFormsTakeTaggedValuesAndFallBackToTheirDefaults) {
    QXSprite* node = item();
    UnionData* delay = UnionData::create(0.5f);
    // A value of the wrong kind counts as if none was given, so the delay falls back to 0 and the
    // fade takes just its 0.3 s.
    UnionData* wrongKind = UnionData::create(7);  // an int where a float is wanted
    EXPECT_NEAR(Interaction::showDefault(node, 1, delay), 0.5f + 0.3f, 1e-4);
    EXPECT_NEAR(Interaction::showDefault(node, 1, wrongKind), 0.3f, 1e-4);
    EXPECT_NEAR(Interaction::hideDefault(node, 1), 0.5f, 1e-4);
    EXPECT_NEAR(Interaction::moveDefault(node, 2, Vec2(5, 5)), 0.1f, 1e-4);
    EXPECT_NEAR(Interaction::moveDelayWithEndFunc(node, 2, Vec2(5, 5), delay, nullptr), 0.6f, 1e-4);
    // tipDefault repeats forever; tipNotRepeat ends.
    Interaction::tipDefault(node, 0);
    stepSeconds(3);
    // Three seconds is longer than the 0.9 s pulse, so a tip still running must be repeating.
    EXPECT_TRUE(Interaction::isTip(node));
    // Replaces the repeating tip with a single pulse of 0.9 s, which is over within the next
    // second.
    Interaction::tipNotRepeat(node, 0);
    stepSeconds(1);
    EXPECT_FALSE(Interaction::isTip(node));
    delete delay;
    delete wrongKind;

    int ends = 0;
    UnionData* end = UnionData::create(counter(&ends));
    Interaction::showWithEndFunc(node, 0, end);
    // The wrapper is deleted while the animation still runs, and the callback has to arrive all
    // the same. The animation must therefore keep the action itself and not the wrapper.
    delete end;
    stepSeconds(0.35f);
    EXPECT_EQ(ends, 1);
}

TEST_F(InteractionTest, OnlyToolkitNodesAnimateAndQueriesAreFalseForOthers) {
    Node* plain = Node::create();
    scene->addChild(plain);
    EXPECT_EQ(Interaction::show(plain, 0, 0, 1, 0.3f, nullptr, nullptr), 0.0f);
    EXPECT_EQ(Interaction::tip(plain, 0, 0, 0, true, 5, 1, nullptr, nullptr), 0.0f);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    // Queries accept a null node and answer false.
    EXPECT_FALSE(Interaction::isShow(plain) || Interaction::isTip(nullptr) || Interaction::isMove(nullptr));
    // Move works on any node.
    EXPECT_NEAR(Interaction::move(plain, 0, Vec2(1, 1), 0, 0, Vec2::ZERO, 1, nullptr, nullptr), 0.2f, 1e-4);
    // The tag is checked as well, since the stop and query functions find a move on a plain node
    // by it too.
    EXPECT_NE(plain->getActionByTag(Interaction::kMoveTag), nullptr);
}
