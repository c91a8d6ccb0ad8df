/*
 * Checks how an ActionTimeline read from content JSON binds to nodes, interpolates between key
 * frames, plays, loops, pauses and calls back. The usual path is to build JSON with the support
 * helpers, read it, start it with a root whose descendants carry action tags, then go to a frame
 * and step. startWithTarget comes before playback because it binds tags to nodes. At speed 1 a
 * step of kDt is one frame, so step counts double as frame numbers. Two tests run the timeline as
 * an action in a scene instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TimelineTestSupport.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/InnerActionFrame.h"
#include "engine/timeline/NodeTimeline.h"

using namespace engine;
using namespace timeline_test;

namespace {

class TimelineBinding : public TimelineTest {};
class TimelineTween : public TimelineTest {};
class TimelinePlayback : public TimelineTest {};

// A position track on tag 1 from x = 0 at frame 0 to x = 100 at frame 10 (y = 2x).
std::string rampJson(const std::string& firstFrameExtras = "", int endFrame = 10) {
    // firstFrameExtras is pasted in behind Y, so it has to bring its own leading comma. It goes on
    // key frame 0 because a key frame's easing governs the stretch up to the next one. Moving
    // endFrame changes the slope: 10 frames give 10 units of x per frame, 40 give 2.5.
    return timelineJson(1, "Position",
                        R"({"FrameIndex": 0, "X": 0, "Y": 0)" + firstFrameExtras + R"(},
                           {"FrameIndex": )" + std::to_string(endFrame) + R"(, "X": 100, "Y": 200})");
}

}  // namespace

TEST_F(TimelineBinding, BindsByTagLastNodeWinsAndStopsAtNestedTimelines) {
    RefPtr<Node> root(Node::create());
    // Tag 1 is given out twice, to the first and the last child, so the result shows which one the
    // search keeps. The node tagged 0 checks that this tag counts as no tag at all.
    Node* first = tagged(root.get(), 1);
    Node* b = tagged(root.get(), 2);
    Node* c = tagged(b, 3);
    // nested itself can be animated from outside, but its child with tag 5 must stay out of reach.
    // Without that stop, tags of nested content could collide with those of the outer one.
    NestedProbe* nested = NestedProbe::create();
    ActionTimeline::setUserDataActionTag(nested, 4);
    root->addChild(nested);
    Node* insideNested = tagged(nested, 5);
    Node* untagged = tagged(root.get(), 0);
    Node* last = tagged(root.get(), 1);

    std::string timelines;
    for (int tag : {1, 2, 3, 4, 5, 0}) {
        if (!timelines.empty()) timelines += ",";
        timelines += timelineJson(tag, "Position", R"({"FrameIndex": 0, "X": 7, "Y": 7})");
    }
    auto timeline = readContent(contentJson(timelines));
    timeline->startWithTarget(root.get());

    std::vector<Node*> bound;
    for (NodeTimeline* t : timeline->getTimelines()) bound.push_back(t->getNode());
    EXPECT_EQ(bound, (std::vector<Node*>{last, b, c, nested, nullptr, nullptr}));

    timeline->gotoFrameAndPause(0);
    EXPECT_EQ(last->getPosition(), Vec2(7, 7));
    EXPECT_EQ(first->getPosition(), Vec2::ZERO);
    EXPECT_EQ(insideNested->getPosition(), Vec2::ZERO);
    EXPECT_EQ(untagged->getPosition(), Vec2::ZERO);
    EXPECT_EQ(nested->getPosition(), Vec2(7, 7));
}

TEST_F(TimelineBinding, BoundNodeOutlivesItsRemovalWhileAnimated) {
    RefPtr<Node> root(Node::create());
    Node* child = tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson()));
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPlay(0, false);
    child->removeFromParent();
    // Emptying the pool drops autoreleased references that would otherwise keep child alive and
    // hide a missing one in the timeline. From here on the node is reached through the timeline,
    // not through the raw pointer.
    AutoreleasePool::getInstance()->clear();
    steps(timeline.get(), 5);  // the timeline keeps its node until it lets go
    EXPECT_FLOAT_EQ(timeline->getTimelines()[0]->getNode()->getPositionX(), 50);
}

TEST_F(TimelineTween, PositionTrackSampledAtFrames) {
    // Halfway, quadratic in gives 0.5 * 0.5 = 0.25 and cubic out gives 1 - 0.5 * 0.5 * 0.5 =
    // 0.875, which the ramp turns into 25 and 87.5.
    const struct {
        const char* easing;
        int frame;
        float x;
    } cases[] = {
        {"", 5, 50},                                       // linear by default
        {R"(, "EasingData": {"Type": 0})", 3, 30},
        {R"(, "EasingData": {"Type": 4})", 5, 25},         // quadratic in
        {R"(, "EasingData": {"Type": 8})", 5, 87.5f},      // cubic out
        {R"(, "EasingData": {"Type": 1})", 10, 100},       // any ease lands on the next key frame
        {R"(, "Tween": false)", 9, 0},                     // no tween: holds until the next key frame
        {R"(, "Tween": false)", 10, 100},
        {"", 25, 100},                                     // after the last key frame it holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.easing) + " at frame " + std::to_string(c.frame));
        RefPtr<Node> root(Node::create());
        Node* node = tagged(root.get(), 1);
        auto timeline = readContent(contentJson(rampJson(c.easing)));
        timeline->startWithTarget(root.get());
        timeline->gotoFrameAndPlay(0, false);
        steps(timeline.get(), c.frame);
        EXPECT_EQ(timeline->getCurrentFrame(), std::min(c.frame, 60));
        EXPECT_NEAR(node->getPositionX(), c.x, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), 2 * c.x, 1e-3f);
    }
}

TEST_F(TimelineTween, CustomBezierEasingThroughPoints) {
    // Points of a cubic Bezier whose y runs 0, 1, 1, 1: at t = 0.5 it gives 0.875.
    const std::string bezier = R"([{"X": 0, "Y": 0}, {"X": 0.3, "Y": 1}, {"X": 0.7, "Y": 1}, {"X": 1, "Y": 1}])";
    // x of this curve is symmetric, so time 0.5 falls on the parameter 0.5: 0.375 * 0.3 + 0.375 *
    // 0.7 + 0.125 = 0.5. y there is 0.375 + 0.375 + 0.125 = 0.875, hence 87.5 on the ramp, against
    // 50 for the linear fallback.
    const struct {
        std::string extras;
        float x;
    } cases[] = {
        {R"(, "EasingData": {"Type": -1}, "Points": )" + bezier, 87.5f},
        // Points belong next to EasingData, not inside it: no points, so linear.
        {R"(, "EasingData": {"Type": -1, "Points": )" + bezier + "}", 50},
        // Too few points for a cubic curve: linear.
        {R"(, "EasingData": {"Type": -1}, "Points": [{"X": 0, "Y": 0}, {"X": 1, "Y": 1}])", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extras);
        RefPtr<Node> root(Node::create());
        Node* node = tagged(root.get(), 1);
        auto timeline = readContent(contentJson(rampJson(c.extras)));
        timeline->startWithTarget(root.get());
        timeline->gotoFrameAndPlay(0, false);
        steps(timeline.get(), 5);
        EXPECT_NEAR(node->getPositionX(), c.x, 1e-3f);
    }
}

TEST_F(TimelineTween, CustomBezierSolvesTimeOnTheCurvesX) {
    // The editor's curve maps time (x) to progress (y). Expected values come from solving the cubic
    // x(s) = t in closed form and taking y(s); taking y at s = t instead misses them all.
    const float times[] = {0.1f, 0.25f, 0.45f, 0.5f, 0.75f, 0.9f};
    // In the first curve, time 0.1 is reached near s = 0.04, where y is about 0.0153; reading y at
    // s = 0.1 would give 0.0496. The points are flat x, y pairs, and y is left unclamped, so the
    // overshooting curve dips below 0 early on.
    const struct {
        const char* name;
        std::vector<float> points;
        float expected[6];
    } curves[] = {
        {"late control points", {0, 0, 0.9f, 0.1f, 0.1f, 0.9f, 1, 1},
         {0.015259f, 0.060925f, 0.257379f, 0.5f, 0.939075f, 0.984741f}},
        {"ease in", {0, 0, 0.42f, 0, 1, 1, 1, 1}, {0.017027f, 0.093465f, 0.263345f, 0.315357f, 0.621862f, 0.839428f}},
        {"early control points", {0, 0, 0.05f, 0.7f, 0.1f, 1, 1, 1},
         {0.621384f, 0.831530f, 0.935665f, 0.950247f, 0.990511f, 0.998666f}},
        // x stands still at s = 0.5: Newton meets a zero slope there.
        {"flat middle", {0, 0, 1, 0, 0, 1, 1, 1}, {0.003762f, 0.029725f, 0.176881f, 0.5f, 0.970275f, 0.996238f}},
        // Control x outside [0, 1] is clamped to it (here to 1 and 0), keeping x monotonic.
        {"clamped x", {0, 0, 1.5f, 0.2f, -0.5f, 0.8f, 1, 1},
         {0.023009f, 0.073780f, 0.231505f, 0.5f, 0.926220f, 0.976991f}},
        {"overshooting y", {0, 0, 0.8f, -0.5f, 0.95f, 1.5f, 1, 1},
         {-0.051173f, -0.080929f, -0.013049f, 0.027418f, 0.422267f, 0.864602f}},
    };
    for (const auto& curve : curves) {
        SCOPED_TRACE(curve.name);
        RefPtr<PositionFrame> frame(PositionFrame::create());
        frame->setTweenType(-1);
        frame->setEasingParams(curve.points);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(frame->tweenPercent(times[i]), curve.expected[i], 2e-5f) << times[i];
        // The ends have to come out as 0 and 1 to float precision, or a track would miss its key
        // frame values.
        EXPECT_FLOAT_EQ(frame->tweenPercent(0), 0);
        EXPECT_FLOAT_EQ(frame->tweenPercent(1), 1);
    }
    // Fewer than four points: linear.
    RefPtr<PositionFrame> frame(PositionFrame::create());
    frame->setTweenType(-1);
    frame->setEasingParams({0, 0, 0.9f, 0.1f, 1, 1});
    EXPECT_FLOAT_EQ(frame->tweenPercent(0.25f), 0.25f);
}

TEST_F(TimelineTween, EveryFrameKindSetsItsProperty) {
    RefPtr<Node> root(Node::create());
    TextureProbe* sprite = TextureProbe::create();
    ActionTimeline::setUserDataActionTag(sprite, 1);
    root->addChild(sprite);
    Node* sibling = tagged(root.get(), 2);
    auto timeline = readContent(contentJson(
        timelineJson(1, "Scale", R"({"FrameIndex": 0, "X": 1, "Y": 1}, {"FrameIndex": 10, "X": 2, "Y": 3})") + "," +
        timelineJson(1, "RotationSkew", R"({"FrameIndex": 0, "X": 0, "Y": 0}, {"FrameIndex": 10, "X": 90, "Y": 45})") +
        "," +
        timelineJson(1, "AnchorPoint",
                     R"({"FrameIndex": 0, "X": 0.5, "Y": 0.5}, {"FrameIndex": 10, "X": 1, "Y": 0})") +
        "," +
        timelineJson(1, "CColor",
                     R"({"FrameIndex": 0, "Color": {"R": 0, "G": 0, "B": 0}},
                        {"FrameIndex": 10, "Color": {"R": 200, "G": 100, "B": 50}})") +
        "," +
        timelineJson(1, "Alpha", R"({"FrameIndex": 0, "Value": 0}, {"FrameIndex": 10, "Value": 200})") + "," +
        timelineJson(1, "VisibleForFrame", R"({"FrameIndex": 0, "Value": true}, {"FrameIndex": 4, "Value": false})") +
        "," + timelineJson(1, "FileData", R"({"FrameIndex": 0, "TextureFile": {"Plist": "a.png"}},
                                                {"FrameIndex": 5, "TextureFile": {"Plist": "b.png"}})") +
        "," + timelineJson(2, "ZOrder", R"({"FrameIndex": 0, "Value": 3}, {"FrameIndex": 5, "Value": 9})")));
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPlay(0, false);
    // Frame 5 is the middle of the ten-frame tracks, so the tweened values come out at their mean:
    // scale 1.5 and 2, colour half of (200, 100, 50). Visibility does not blend; it switched at
    // frame 4 and holds.
    steps(timeline.get(), 5);

    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getRotationSkewX(), 45);
    EXPECT_FLOAT_EQ(sprite->getRotationSkewY(), 22.5f);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.75f, 0.25f));
    EXPECT_EQ(sprite->getColor(), Color3B(100, 50, 25));
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_FALSE(sprite->isVisible());
    // Playback went from frame 0 to 5 but only two names were recorded: a texture is set when its
    // key frame is entered, not again on each step.
    EXPECT_EQ(sprite->textures, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(sibling->getLocalZOrder(), 9);
}

TEST_F(TimelineTween, OvershootingEasesKeepColourAndOpacityInRange) {
    RefPtr<Node> root(Node::create());
    Node* node = tagged(root.get(), 1);
    // Back ease out runs past its end (about 1.1 at t = 0.6) before it settles.
    auto timeline = readContent(contentJson(
        timelineJson(1, "Alpha", R"({"FrameIndex": 0, "Value": 0, "EasingData": {"Type": 26}},
                                    {"FrameIndex": 10, "Value": 255})") +
        "," +
        timelineJson(1, "CColor", R"({"FrameIndex": 0, "Color": {"R": 255, "G": 0, "B": 0}, "EasingData": {"Type": 26}},
                                     {"FrameIndex": 10, "Color": {"R": 0, "G": 255, "B": 0}})")));
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPlay(0, false);
    steps(timeline.get(), 6);
    // At 0.6 the ease gives about 1.1, so the raw opacity would be near 280 and red near -25.
    // Stored in a byte without a limit these would wrap to about 24 and 231, a visible flicker in
    // place of full and none.
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getColor(), Color3B(0, 255, 0));
}

TEST_F(TimelinePlayback, NamedRangeWithoutLoopStopsAtItsEndOnce) {
    RefPtr<Node> root(Node::create());
    Node* node = tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson("", 30), 60, 1,
                                            R"([{"Name": "walk", "StartIndex": 10, "EndIndex": 20}])"));
    int lastFrames = 0;
    timeline->setLastFrameCallFunc([&] { ++lastFrames; });
    timeline->startWithTarget(root.get());

    timeline->play("walk", false);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f / 3);  // the first frame shows at once
    steps(timeline.get(), 9);
    EXPECT_EQ(timeline->getCurrentFrame(), 19);
    EXPECT_EQ(lastFrames, 0);
    // The tenth step arrives at the end frame and does all of it together: shows frame 20, calls
    // back and stops playing. The time is set to the end exactly, so no fraction of a step is left
    // over.
    steps(timeline.get(), 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 20);
    EXPECT_FLOAT_EQ(node->getPositionX(), 200.0f / 3);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_DOUBLE_EQ(timeline->getTime(), 20 * ActionTimeline::kFrameInterval);
    steps(timeline.get(), 30);
    EXPECT_EQ(timeline->getCurrentFrame(), 20);
    EXPECT_EQ(lastFrames, 1);

    timeline->play("no such animation", true);  // changes nothing
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelinePlayback, LoopWrapsExactlyWithOneLastFramePerPass) {
    // A 9-frame loop stepped 2 frames at a time: after n steps it stands on (2n mod 9), having
    // ended (2n / 9) passes.
    RefPtr<Node> root(Node::create());
    Node* node = tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson("", 9)));
    int lastFrames = 0;
    timeline->setLastFrameCallFunc([&] { ++lastFrames; });
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPlay(0, 9, true);
    // Frames 0 and 9 are the same moment of the loop: reaching 9 ends the pass and shows frame 0.
    // Step 5 has covered 10 frames, so it stands on frame 1 with one pass ended. The remainder has
    // to be carried over the wrap, or the position would drift from pass to pass.
    for (int n = 1; n <= 30; ++n) {
        timeline->step(2 * kDt);
        ASSERT_EQ(timeline->getCurrentFrame(), 2 * n % 9) << "step " << n;
        ASSERT_EQ(lastFrames, 2 * n / 9) << "step " << n;
        ASSERT_NEAR(node->getPositionX(), 100.0f * (2 * n % 9) / 9, 1e-3f);
    }
    EXPECT_TRUE(timeline->isPlaying());

    // A step longer than several passes ends each of them.
    lastFrames = 0;
    timeline->gotoFrameAndPlay(0, 4, true);
    timeline->step(10 * kDt);
    EXPECT_EQ(lastFrames, 2);
    EXPECT_EQ(timeline->getCurrentFrame(), 2);
}

TEST_F(TimelinePlayback, FrameEventsFireAtTheirFramesEvenWhenStepsSkipThem) {
    // In the first pass steps of 3 land on 3, 6 and 9 and skip both 5 and 10, yet the log has to
    // match that of single steps.
    for (int framesPerStep : {1, 3}) {
        SCOPED_TRACE(framesPerStep);
        RefPtr<Node> root(Node::create());
        Node* node = tagged(root.get(), 1);
        auto timeline = readContent(contentJson(timelineJson(1, "FrameEvent", R"(
            {"FrameIndex": 0, "Value": "start"}, {"FrameIndex": 5, "Value": "mid"},
            {"FrameIndex": 10, "Value": "end"}, {"FrameIndex": 40, "Value": "outside"})")));
        std::vector<std::string> log;
        timeline->setFrameEventCallFunc([&](Frame* frame) {
            auto* event = dynamic_cast<EventFrame*>(frame);
            ASSERT_TRUE(event);
            EXPECT_EQ(event->getNode(), node);
            log.push_back(event->getEvent());
        });
        timeline->setLastFrameCallFunc([&] { log.push_back("#last"); });
        timeline->startWithTarget(root.get());
        timeline->gotoFrameAndPlay(0, 10, true);
        // Two passes of 10 frames, a little into the third.
        for (int frames = 0; frames < 22; frames += framesPerStep) timeline->step(framesPerStep * kDt);
        // At the wrap the order is fixed: the event on the end frame, then the last-frame call,
        // then the event at frame 0 of the new pass. The event at 40 lies outside the range of 0
        // to 10 and does not fire. Steps of 3 stop after 24 frames, at frame 4 of the third pass,
        // still short of mid.
        EXPECT_EQ(log, (std::vector<std::string>{"start", "mid", "end", "#last", "start", "mid", "end", "#last",
                                                 "start"}));
    }
}

TEST_F(TimelinePlayback, EventsDoNotFireWhenAJumpLandsInsideTheirSpan) {
    RefPtr<Node> root(Node::create());
    tagged(root.get(), 1);
    auto timeline = readContent(contentJson(timelineJson(1, "FrameEvent", R"({"FrameIndex": 5, "Value": "e"})")));
    int events = 0;
    timeline->setFrameEventCallFunc([&](Frame*) { ++events; });
    timeline->startWithTarget(root.get());
    // Frame 8 is within the span that starts at key frame 5, but the event belongs to reaching
    // frame 5 in playback, and a jump does not count as that.
    timeline->gotoFrameAndPause(8);
    timeline->gotoFrameAndPause(2);  // before the first key frame
    EXPECT_EQ(events, 0);
    timeline->gotoFrameAndPlay(2, false);
    steps(timeline.get(), 3);  // reaches frame 5 while playing
    EXPECT_EQ(events, 1);
}

TEST_F(TimelinePlayback, PauseAtAFrameAndResume) {
    RefPtr<Node> root(Node::create());
    Node* node = tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson()));
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPause(7);
    EXPECT_FLOAT_EQ(node->getPositionX(), 70);
    steps(timeline.get(), 10);
    EXPECT_EQ(timeline->getCurrentFrame(), 7);
    EXPECT_FALSE(timeline->isPlaying());

    // While paused, steps have no effect and no time builds up: the single step after resume goes
    // to 8, not further.
    timeline->resume();
    steps(timeline.get(), 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 8);
    EXPECT_FLOAT_EQ(node->getPositionX(), 80);
    timeline->pause();
    steps(timeline.get(), 5);
    EXPECT_EQ(timeline->getCurrentFrame(), 8);
}

TEST_F(TimelinePlayback, SpeedScalesFramesPerStep) {
    RefPtr<Node> root(Node::create());
    Node* node = tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson("", 40), 60, 2));
    EXPECT_FLOAT_EQ(timeline->getTimeSpeed(), 2);
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPlay(0, false);
    steps(timeline.get(), 5);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    // The half frame must not be lost between steps: 10 + 3 * 0.5 = 11.5 shows as frame 11, and
    // the next half completes 12, where the 40-frame ramp gives 12 * 2.5 = 30.
    timeline->setTimeSpeed(0.5f);
    steps(timeline.get(), 3);  // 1.5 frames: frame 11
    EXPECT_EQ(timeline->getCurrentFrame(), 11);
    steps(timeline.get(), 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 12);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(TimelinePlayback, CallbacksMayReplayTheTimeline) {
    RefPtr<Node> root(Node::create());
    Node* node = tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson("", 40)));
    int lastFrames = 0;
    timeline->setLastFrameCallFunc([&] {
        // This runs in the middle of a step, while the looping range is at its end. The guard
        // limits the replay to the first call. Anything the step still does afterwards must
        // respect the new range and loop flag.
        if (++lastFrames == 1) timeline->gotoFrameAndPlay(20, 30, false);
    });
    timeline->startWithTarget(root.get());
    timeline->gotoFrameAndPlay(0, 10, true);
    steps(timeline.get(), 10);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 20);  // the replay won over the loop's wrap
    EXPECT_FALSE(timeline->isLoop());
    steps(timeline.get(), 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 21);
    EXPECT_FLOAT_EQ(node->getPositionX(), 52.5f);
}

TEST_F(TimelinePlayback, NodeRemovedByItsOwnLastFrameCallbackIsSafe) {
    Scene* scene = runEmptyScene();
    Node* root = Node::create();
    tagged(root, 1);
    scene->addChild(root);
    ActionTimeline* timeline = readContent(contentJson(rampJson())).get();
    // Removing with cleanup also ends the actions running on root, and that includes the timeline
    // whose step is making this call. Since playback loops, the timeline then has to get through
    // the rest of that step, and the frames after it, with its node gone.
    timeline->setLastFrameCallFunc([root] { root->removeFromParentAndCleanup(true); });
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 10, true);
    testing_support::stepFrames(12);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TimelinePlayback, CloneIsIndependentAndUnbound) {
    RefPtr<Node> root(Node::create());
    tagged(root.get(), 1);
    auto timeline = readContent(contentJson(rampJson(), 48, 1.5f, R"([{"Name": "a", "StartIndex": 1, "EndIndex": 9}])"));
    timeline->setTag(77);
    timeline->startWithTarget(root.get());
    RefPtr<ActionTimeline> copy(timeline->clone());
    EXPECT_EQ(copy->getDuration(), 48);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 1.5f);
    ASSERT_TRUE(copy->getAnimationInfo("a"));
    EXPECT_EQ(copy->getAnimationInfo("a")->endIndex, 9);
    EXPECT_EQ(copy->getTag(), Action::INVALID_TAG);
    ASSERT_EQ(copy->getTimelines().size(), 1u);
    NodeTimeline* copied = copy->getTimelines()[0];
    EXPECT_EQ(copied->getActionTag(), 1);
    EXPECT_EQ(copied->getNode(), nullptr);
    ASSERT_EQ(copied->getFrames().size(), 2u);
    // Writing through the copy's second key frame and finding 100 unchanged in the original shows
    // that the frames are duplicated, not shared.
    static_cast<PositionFrame*>(copied->getFrames()[1])->setX(-1);
    EXPECT_FLOAT_EQ(static_cast<PositionFrame*>(timeline->getTimelines()[0]->getFrames()[1])->getX(), 100);
}

TEST_F(TimelinePlayback, InnerActionFramePlaysTheNestedTimelineInPlace) {
    Scene* scene = runEmptyScene();
    Node* root = Node::create();
    scene->addChild(root);
    NestedProbe* nested = NestedProbe::create();
    ActionTimeline::setUserDataActionTag(nested, 7);
    root->addChild(nested);
    Node* inner = tagged(nested, 1);
    // The test does not start this timeline or step it directly; the frame in the outer timeline
    // has to bind it to nested and set it playing. Its track uses tag 1, which belongs to the
    // nested content and not to the outer timeline.
    nested->timeline = readContent(contentJson(rampJson(), 10));

    auto outer = readContent(contentJson(timelineJson(7, "ActionValue", R"(
        {"FrameIndex": 4, "InnerActionType": "NoLoopAction", "CurrentAniamtionName": "-- ALL --"})"), 20));
    root->runAction(outer.get());
    outer->gotoFrameAndPlay(0, false);
    testing_support::stepFrames(4);  // the outer timeline reaches frame 4 and starts the nested one
    EXPECT_TRUE(nested->timeline->isPlaying());
    testing_support::stepFrames(5);
    // Five more frames bring the nested timeline to exactly frame 5, so it is neither advanced in
    // the frame that started it nor late by one afterwards.
    EXPECT_EQ(nested->timeline->getCurrentFrame(), 5);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 50);
}
