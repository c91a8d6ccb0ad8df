/*
 * Runs engine actions on nodes in fixed time steps and checks how long they take, which values
 * they pass through and where they end. The tests share one pattern: make a node, hand it one or
 * more actions with runAction, advance the clock, then read the node, a counter or a
 * RecordingAction. A default step is a sixtieth of a second, so 30 frames stand for 0.5 s. Some
 * tests pass a longer dt to force several children or passes into one step. End values are mostly
 * compared exactly, while midway values get a small tolerance for summed float steps.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "ActionTestSupport.h"

using namespace engine;
using namespace actions_test;

namespace {

// The three fixtures add nothing to ActionsTest. Their separate names group the tests, so that a
// gtest filter such as ActionTiming.* can pick out one group.
class ActionTiming : public ActionsTest {};
class IntervalActions : public ActionsTest {};
class InstantActions : public ActionsTest {};

// A node that shows a percentage, as the progress timer does.
class Meter : public Node, public PercentageTarget {
public:
    static Meter* create() { return createObject<Meter>(); }
    void setPercentage(float p) override { percentage = p; }
    float getPercentage() const override { return percentage; }
    // Public so that a test can set the starting percentage and read the result directly, while an
    // action goes through the PercentageTarget interface.
    float percentage = 0;
};

// Angles equal up to whole turns.
::testing::AssertionResult sameAngle(float a, float b) {
    // std::remainder rounds to the nearest whole turn, so the result lies between -180 and 180.
    // For 359.9999 against 0 it gives about -0.0001, which passes, where fmod would leave 359.9999
    // and fail.
    float d = std::remainder(a - b, 360.0f);
    if (std::fabs(d) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d;
}

}  // namespace

// Each row pairs a duration with the number of frames it must take: 0.15 s at 60 frames a second
// is 9. A duration of 0 still needs one frame, since actions are carried out by a step and not by
// runAction itself.
TEST_F(ActionTiming, ActionsEndOnTheFrameTheirDurationIsReached) {
    const struct {
        float duration;
        int frames;
    } cases[] = {{0.1f, 6}, {0.15f, 9}, {0.3f, 18}, {0.5f, 30}, {0.7f, 42}, {1.0f, 60}, {2.5f, 150}, {0, 1}};
    for (const auto& c : cases) {
        Node* node = makeNode();
        int endFrame = 0, frame = 0;
        node->runAction(Sequence::create(DelayTime::create(c.duration), CallFunc::create([&] { endFrame = frame; }),
                                         nullptr));
        // Runs beside the sequence for the same duration, so the end seen by a callback and the
        // end seen by update values are both measured.
        RecordingAction* rec = RecordingAction::create(c.duration);
        node->runAction(rec);
        // The limit of 200 lies above the longest row, 150 frames, so an action that never ends
        // fails the checks below instead of hanging the test.
        while (frame < 200 && node->getNumberOfRunningActions() > 0) {
            // Counted before the step is run, so the callback stores the number of the frame it
            // runs in, starting from 1.
            ++frame;
            frames(1);
        }
        EXPECT_EQ(endFrame, c.frames) << c.duration;
        // One update per frame is expected, with no extra one at the end, and the last must be
        // exactly 1 even though the summed steps may not be.
        EXPECT_EQ(rec->updates.size(), static_cast<size_t>(c.frames)) << c.duration;
        EXPECT_EQ(rec->updates.back(), 1.0f) << c.duration;
        // The first step already counts its dt.
        if (c.frames > 1) {
            // Rows with a single frame are left out: the sole update there is the final 1, and for
            // a duration of 0 this quotient would divide by zero.
            EXPECT_NEAR(rec->updates.front(), kDt / c.duration, 1e-5f) << c.duration;
        }
    }
}

// Checks that time left over when a child ends is passed on within the same step. If it were
// dropped, each boundary would delay the rest of a sequence by part of a frame.
TEST_F(ActionTiming, ASequenceBoundaryFinishesOneChildAndStartsTheNextInTheSameStep) {
    Node* node = makeNode();
    RecordingAction* a = RecordingAction::create(0.1f);
    RecordingAction* b = RecordingAction::create(0.1f);
    node->runAction(Sequence::create(a, b, nullptr));
    frames(1, 0.15f);
    // The child is given 1 and not 0.15 / 0.1 = 1.5, so progress does not run past the end.
    EXPECT_EQ(a->updates, std::vector<float>{1.0f});
    EXPECT_EQ(a->stops, 1);
    ASSERT_EQ(b->updates.size(), 1u);
    EXPECT_NEAR(b->updates[0], 0.5f, 1e-5f);  // what is left of the dt goes to the next child
    // The second child has used 0.05 s, and another 0.15 s takes it beyond its 0.1 s, so it ends
    // on 1 in this step.
    frames(1, 0.15f);
    EXPECT_EQ(b->updates.back(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // One dt over several children, instant ones among them: each runs exactly once.
    int calls = 0;
    RecordingAction* c = RecordingAction::create(0.1f);
    RecordingAction* d = RecordingAction::create(0.1f);
    node->runAction(Sequence::create(c, CallFunc::create([&] { ++calls; }), DelayTime::create(0), d,
                                     CallFunc::create([&] { ++calls; }), nullptr));
    // The timed children need 0.2 s in total, so a step of 0.25 s goes through the whole sequence,
    // including both calls and the delay of length zero.
    frames(1, 0.25f);
    EXPECT_EQ(c->updates, std::vector<float>{1.0f});
    EXPECT_EQ(d->updates, std::vector<float>{1.0f});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Moves meet exactly at the boundary frame.
    node->setPosition(Vec2::ZERO);
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(30, 0)), MoveBy::create(0.5f, Vec2(0, 60)), nullptr));
    frames(30);
    EXPECT_EQ(node->getPositionX(), 30);
    // A tolerance is used here because rounding in the 30 summed steps may already have given the
    // second move a sliver of time.
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3f);
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(30, 60));
}

// With UINT_MAX passes of 0.1 s the total is about 4.3e8 s, where neighbouring floats lie 32 s
// apart. A pass could not be told from the next by a fraction of that total, so this test holds
// the repeat to counting its passes.
TEST_F(ActionTiming, RepeatCountsEachIterationOfTheLargestCount) {
    Node* node = makeNode();
    int calls = 0;
    Repeat* repeat = Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr),
                                    UINT_MAX);
    ASSERT_NE(repeat, nullptr);
    node->runAction(repeat);
    // 60 frames are one second, which holds ten passes of 0.1 s. The repeat then stays running, as
    // its count is far from used up.
    frames(60);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(repeat->getIterationsDone(), 10u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // A finite repeat of a move ends exactly where five moves end.
    Node* mover = makeNode();
    mover->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(1, 2)), 5));
    // Five moves of 0.1 s need 30 frames. After 29 the action must still be there, and the next
    // frame must both end it and land on 5 x (1, 2).
    frames(29);
    EXPECT_EQ(mover->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(mover->getPosition(), Vec2(5, 10));
    EXPECT_EQ(mover->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, LongCompositesEndWhereTheirChildrenEnd) {
    // 100000 x 0.1 s adds up to more than the float duration holds (10000 s exactly): the repeat
    // must still finish, and so must a sequence waiting on it.
    Node* node = makeNode();
    int after = 0;
    Repeat* repeat = Repeat::create(DelayTime::create(0.1f), 100000);
    // Makes sure the case is the one meant: 0.1f is slightly above 0.1, so 100000 of them make
    // about 10000.00015, while the nearest float is 10000. The gap has to exceed the epsilon, or
    // the test would prove nothing.
    ASSERT_LT(static_cast<double>(repeat->getDuration()), static_cast<double>(0.1f) * 100000 - kActionTimeEpsilon);
    node->runAction(Sequence::create(repeat, CallFunc::create([&] { ++after; }), nullptr));
    // Long frames: each step works off at most kMaxRepeatIterationsPerStep iterations.
    for (int i = 0; i < 200 && node->getNumberOfRunningActions() > 0; ++i) manager->update(100.0f);
    // At most 200 steps were given for 100000 passes, so kMaxRepeatIterationsPerStep has to be 500
    // or more for this to hold.
    EXPECT_EQ(repeat->getIterationsDone(), 100000u);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A sequence of children whose float sum rounds down ends too.
    std::vector<FiniteTimeAction*> steps;
    // Kept in double as the more precise reference against which the sequence's float duration is
    // compared below.
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        steps.push_back(DelayTime::create(0.1f));
        sum += static_cast<double>(0.1f);
    }
    steps.push_back(CallFunc::create([&] { ++after; }));
    Sequence* longSequence = Sequence::create(steps);
    ASSERT_LT(static_cast<double>(longSequence->getDuration()), sum - kActionTimeEpsilon);
    node->runAction(longSequence);
    // About 1000 s of delays need some 21 steps of 50 s. The bound of 100 leaves ample room and
    // stops the loop if the sequence never ends.
    for (int i = 0; i < 100 && node->getNumberOfRunningActions() > 0; ++i) manager->update(50.0f);
    // The counter carries on from the first half of the test, where it reached 1.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Actions whose passes take no time could loop without end inside one step. The table fixes how
// many calls a step may make and whether the action is still running afterwards.
TEST_F(ActionTiming, ZeroLengthRepeatsAreBoundedInEachStep) {
    const unsigned int cap = kMaxRepeatIterationsPerStep;
    struct Case {
        const char* name;
        // Receives the counting callback, so each row can place it anywhere in the action it
        // builds.
        std::function<Action*(std::function<void()>)> make;
        int frames;
        float dt;
        long expectedCalls;
        bool stillRunning;
    };
    auto call = [](std::function<void()> f) { return CallFunc::create(std::move(f)); };
    // Where the cap applies, the expected calls follow from it. A body of 0.001 s fits about 10000
    // times into a 10 s frame but is held to cap passes. A repeat of cap + 10 inside a sequence
    // makes cap calls in the first frame and 10 in the second, after which the sequence's own last
    // call brings the total to cap + 11.
    const Case cases[] = {
        {"forever of a call: once per frame", [&](auto f) { return RepeatForever::create(call(f)); }, 5, kDt, 5, true},
        {"forever of two calls", [&](auto f) { return RepeatForever::create(Sequence::create(call(f), call(f), nullptr)); },
         5, kDt, 10, true},
        {"forever of a huge zero-length repeat",
         [&](auto f) { return RepeatForever::create(Repeat::create(call(f), UINT_MAX)); }, 2, kDt, 2L * cap, true},
        {"forever of a tiny body in a long frame",
         [&](auto f) { return RepeatForever::create(Sequence::create(DelayTime::create(0.001f), call(f), nullptr)); }, 1,
         10.0f, cap, true},
        {"huge zero-length repeat", [&](auto f) { return Repeat::create(call(f), UINT_MAX); }, 3, kDt, 3L * cap, true},
        {"small zero-length repeat: all at once", [&](auto f) { return Repeat::create(call(f), 3); }, 1, kDt, 3, false},
        {"repeat of nothing", [&](auto f) { return Repeat::create(call(f), 0); }, 1, kDt, 0, false},
        {"zero-length repeat in a sequence holds the sequence until it is done",
         [&](auto f) { return Sequence::create(Repeat::create(call(f), cap + 10), call(f), nullptr); }, 2, kDt,
         cap + 11, false},
    };
    for (const Case& c : cases) {
        Node* node = makeNode();
        long calls = 0;
        node->runAction(c.make([&calls] { ++calls; }));
        frames(c.frames, c.dt);
        EXPECT_EQ(calls, c.expectedCalls) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), c.stillRunning ? 1u : 0u) << c.name;
        // The callbacks refer to the local counter, which is gone after this pass of the loop. An
        // endless action left running would write to it when the next case steps its frames.
        node->stopAllActions();
    }
}

TEST_F(ActionTiming, SpeedScalesTheTimeOfItsAction) {
    Node* node = makeNode();
    // At speed 2 the one-second move is over after half a second, which is 30 frames, and still
    // covers its full distance.
    node->runAction(Speed::create(MoveBy::create(1, Vec2(60, 0)), 2));
    frames(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Start and end values are chosen so that many have no exact float form. The exact comparisons
// therefore require an action to finish on the end value itself and not on an interpolation that
// comes close.
TEST_F(IntervalActions, EveryActionSetsItsExactEndValue) {
    struct Case {
        const char* name;
        // Puts the node into its starting state. It has to run before runAction, because relative
        // actions and interpolations start from the values found on the node.
        std::function<void(Node*)> prepare;
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    const Case cases[] = {
        {"MoveTo", [](Node* n) { n->setPosition(3.3f, 7.1f); }, [] { return MoveTo::create(0.7f, Vec2(33.3f, -12.1f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(33.3f, -12.1f)); }},
        {"JumpTo", [](Node* n) { n->setPosition(0.1f, 0.7f); }, [] { return JumpTo::create(0.3f, Vec2(9.9f, 1.3f), 5, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9.9f, 1.3f)); }},
        {"BezierTo", [](Node* n) { n->setPosition(1.1f, 2.2f); },
         [] { return BezierTo::create(0.3f, BezierConfig{Vec2(7.7f, 8.8f), Vec2(0, 50), Vec2(50, 0)}); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7.7f, 8.8f)); }},
        {"ScaleTo", [](Node* n) { n->setScale(0.7f); }, [] { return ScaleTo::create(0.3f, 0.1f, 0.05f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.1f);  // 0.7 + (0.1 - 0.7) x 1 would miss it by a rounding
             EXPECT_EQ(n->getScaleY(), 0.05f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(0.7f); }, [] { return ScaleBy::create(0.3f, 2); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 0.7f * 2); }},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(0.5f, 370); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 380); }},
        {"RotateBy per axis", [](Node*) {}, [] { return RotateBy::create(0.5f, 30, -60); },
         [](Node* n) {
             // The node starts unrotated, and the two axes turn by different amounts, so a mix-up
             // or a shared value would show.
             EXPECT_EQ(n->getRotationSkewX(), 30);
             EXPECT_EQ(n->getRotationSkewY(), -60);
         }},
        {"RotateTo per axis", [](Node* n) { n->setRotation(5); }, [] { return RotateTo::create(0.5f, 90.5f, -90.5f); },
         [](Node* n) {
             EXPECT_EQ(n->getRotationSkewX(), 90.5f);
             EXPECT_EQ(n->getRotationSkewY(), -90.5f);
         }},
        {"SkewTo", [](Node* n) { n->setSkewX(3); }, [] { return SkewTo::create(0.2f, 12.3f, -4.5f); },
         [](Node* n) {
             EXPECT_EQ(n->getSkewX(), 12.3f);
             EXPECT_EQ(n->getSkewY(), -4.5f);
         }},
        {"SkewBy", [](Node* n) { n->setSkewY(1); }, [] { return SkewBy::create(0.2f, 5, 5); },
         [](Node* n) {
             EXPECT_EQ(n->getSkewX(), 5);
             // The start of 1 on this axis is kept and 5 is added, while the other axis starts at
             // 0.
             EXPECT_EQ(n->getSkewY(), 6);
         }},
        {"FadeTo", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.5f, 76); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 76); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.3f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(0.3f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [](Node*) {}, [] { return TintTo::create(0.5f, 10, 20, 30); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(10, 20, 30)); }},
        {"TintBy", [](Node* n) { n->setColor(Color3B(200, 100, 0)); }, [] { return TintBy::create(0.5f, -100, 50, 0); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(100, 150, 0)); }},
        {"Spawn", [](Node* n) { n->setPosition(0, 0); },
         [] { return Spawn::create(MoveBy::create(0.5f, Vec2(30, 0)), FadeTo::create(1, 9), nullptr); },
         [](Node* n) {
             // The move ends at 0.5 s and its result must stay put while the fade runs on for the
             // rest of the second.
             EXPECT_EQ(n->getPosition(), Vec2(30, 0));
             EXPECT_EQ(n->getOpacity(), 9);
         }},
    };
    for (const Case& c : cases) {
        Node* node = makeNode();
        c.prepare(node);
        Action* action = c.make();
        ASSERT_NE(action, nullptr) << c.name;
        node->runAction(action);
        // The longest row lasts one second, 60 frames, and one more shows that a finished action
        // leaves the values alone.
        frames(61);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
        // The checks inside the row's function do not name the row, so the trace adds it to their
        // failure messages.
        SCOPED_TRACE(c.name);
        c.check(node);
    }
}

TEST_F(IntervalActions, SpawnRunsItsChildrenTogether) {
    Node* node = makeNode();
    int calls = 0;
    Spawn* spawn = Spawn::create(MoveBy::create(0.5f, Vec2(30, 0)), MoveBy::create(1, Vec2(0, 60)),
                                 CallFunc::create([&] { ++calls; }), nullptr);
    // A spawn lasts as long as its longest child, here 1 s against 0.5 s and 0.
    EXPECT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    frames(1);
    // The instant child runs in the first frame. The check at the end makes sure that it does not
    // run again while the longer move goes on.
    EXPECT_EQ(calls, 1);
    frames(29);
    EXPECT_EQ(node->getPositionX(), 30);  // the shorter move has ended exactly
    EXPECT_NEAR(node->getPositionY(), 30, 1e-3f);
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(30, 60));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Four actions on different properties run side by side, and all are read at half time.
TEST_F(IntervalActions, MidwayValues) {
    Node* node = makeNode();
    node->setOpacity(255);
    node->runAction(FadeTo::create(1, 76));
    node->runAction(TintTo::create(1, 10, 20, 30));
    node->runAction(ScaleTo::create(1, 3, 0));
    node->runAction(BezierBy::create(1, BezierConfig{Vec2(40, 0), Vec2(0, 40), Vec2(40, 40)}));
    // Two steps of 0.25 are exact in binary, so progress is exactly 0.5 and the halves below are
    // true ties.
    frames(2, 0.25f);
    EXPECT_EQ(node->getOpacity(), 166);  // 165.5 rounded
    // From white the halves are 132.5, 137.5 and 142.5, each rounded up, so a cut-off fraction
    // would give 132, 137 and 142.
    EXPECT_EQ(node->getColor(), Color3B(133, 138, 143));
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
    // The first point of the config is the end and the other two are the control points. At half
    // time each control point weighs 0.375 and the end 0.125, which gives x = 20 and y = 30.
    EXPECT_NEAR(node->getPositionX(), 0.375f * 40 + 0.125f * 40, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 0.375f * 40 + 0.375f * 40, 1e-3f);
}

TEST_F(IntervalActions, AnOvershootingEaseNeverWrapsOpacity) {
    Node* node = makeNode();
    node->setOpacity(0);
    // The target is close to 255 so that the overshoot leaves the range. An overshoot of 10
    // percent would ask for 275, which wraps to 19 in eight bits.
    node->runAction(EaseBackOut::create(FadeTo::create(1, 250)));
    int lowestAfterHalf = 255;
    for (int i = 1; i <= 60; ++i) {
        frames(1);
        // From half time on, the eased value is near or above its target, so a reading below 200
        // would mean that it had wrapped.
        if (i >= 30) lowestAfterHalf = std::min<int>(lowestAfterHalf, node->getOpacity());
    }
    EXPECT_GE(lowestAfterHalf, 200);
    EXPECT_EQ(node->getOpacity(), 250);
}

TEST_F(IntervalActions, JumpByFollowsItsArcs) {
    Node* node = makeNode();
    node->setPosition(10, 20);
    // Two jumps share the second, so each lasts half of it. The peaks come at 0.25 s and 0.75 s at
    // y = 20 + 50, with landings at 0.5 s and 1 s, while x gains 25 per quarter.
    node->runAction(JumpBy::create(1, Vec2(100, 0), 50, 2));
    const struct {
        Vec2 position;  // after each quarter second
    } quarters[] = {{Vec2(35, 70)}, {Vec2(60, 20)}, {Vec2(85, 70)}, {Vec2(110, 20)}};
    for (const auto& q : quarters) {
        frames(1, 0.25f);
        EXPECT_NEAR(node->getPositionX(), q.position.x, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), q.position.y, 1e-3f);
    }
    EXPECT_EQ(node->getPosition(), Vec2(110, 20));

    // One jump to a point: half-way it is at the top of the arc.
    node->runAction(JumpTo::create(1, Vec2(140, 20), 30, 1));
    frames(1, 0.5f);
    // The second jump starts where the first ended, at x = 110, so half-way to 140 is 125, and the
    // peak is 20 + 30.
    EXPECT_NEAR(node->getPositionX(), 125, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-3f);
}

// Position actions add their change to the current position instead of writing an absolute one.
// With another move or an outside change in play, a MoveTo therefore ends at its target plus those
// changes.
TEST_F(IntervalActions, PositionActionsAddUpWithOtherMoves) {
    Node* node = makeNode();
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    node->runAction(MoveTo::create(1, Vec2(0, 60)));  // from (0, 0): adds (0, 60) over the second
    frames(30);
    node->setPosition(node->getPosition() + Vec2(0, 100));  // the player drags it
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    // 60 from the MoveTo plus 100 from the drag. Writing absolute positions would have lost the
    // drag.
    EXPECT_NEAR(node->getPositionY(), 160, 1e-3f);
}

TEST_F(IntervalActions, RotateToTakesTheShorterWayAndEndsOnTheAngle) {
    const struct {
        float from, to, halfway;
    } cases[] = {
        {0, 90, 45}, {350, 10, 0}, {10, 350, 0}, {0, 270, 315}, {720, 30, 15}, {-170, 170, 180}, {45, 45, 45},
    };
    for (const auto& c : cases) {
        Node* node = makeNode();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1, c.to));
        frames(30);
        // Compared up to whole turns, as the path may run through -45 or 360 where the table says
        // 315 or 0.
        EXPECT_TRUE(sameAngle(node->getRotation(), c.halfway)) << c.from << " -> " << c.to;
        frames(30);
        // At the end the number itself has to match: going from 720 to 30 must read 30 and not
        // 750.
        EXPECT_EQ(node->getRotation(), c.to) << c.from << " -> " << c.to;
        EXPECT_EQ(node->getRotationSkewY(), c.to);
    }
}

TEST_F(IntervalActions, ProgressActionsDriveAPercentageTarget) {
    Meter* meter = Meter::create();
    // makeNode supplies a plain node, so a node of another type is handed to the fixture here
    // instead.
    adopt(meter);
    meter->percentage = 20;
    meter->runAction(ProgressTo::create(1, 100));
    frames(30);
    EXPECT_NEAR(meter->percentage, 60, 1e-3f);
    frames(30);
    EXPECT_EQ(meter->percentage, 100);

    ProgressFromTo* fromTo = ProgressFromTo::create(0.5f, 10, 40);
    // Reversed, it runs from 40 to 10. The start comes from the action and not from the meter,
    // which still shows 100.
    meter->runAction(fromTo->reverse());
    frames(30);
    EXPECT_EQ(meter->percentage, 10);

    Node* plain = makeNode();  // not a percentage target: nothing happens
    plain->runAction(ProgressTo::create(0.1f, 50));
    frames(6);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(IntervalActions, CreateRefusesBadArguments) {
    MoveBy* move = MoveBy::create(1, Vec2(1, 0));
    // A null held in a typed variable stands for a child that could not be created. It has to be
    // told apart from the literal nullptr that closes the list, or the sequence would quietly end
    // early.
    MoveBy* failed = nullptr;
    const struct {
        const char* name;
        // An untyped pointer lets results of many action classes share one table, as they are
        // compared with null and nothing else.
        const void* result;
    } refused[] = {
        {"negative duration", MoveBy::create(-1, Vec2(1, 1))},
        {"NaN position", MoveTo::create(1, Vec2(NAN, 0))},
        {"infinite duration", DelayTime::create(INFINITY)},
        {"negative jump count", JumpBy::create(1, Vec2(1, 1), 5, -1)},
        {"null in a sequence's list", Sequence::create(move, failed, nullptr)},
        {"null first in a sequence", Sequence::create(failed, move, nullptr)},
        {"null in a vector", Sequence::create(std::vector<FiniteTimeAction*>{move, nullptr})},
        {"null in a spawn", Spawn::create({move, nullptr})},
        {"repeat of nothing", Repeat::create(nullptr, 3)},
        {"forever of nothing", RepeatForever::create(nullptr)},
        {"speed of nothing", Speed::create(nullptr, 2)},
        {"ease of nothing", EaseIn::create(nullptr, 2)},
        {"reverse of a move-to", MoveTo::create(1, Vec2(1, 1))->reverse()},
        {"reverse of a sequence with a move-to", Sequence::create(move, MoveTo::create(1, Vec2::ZERO), nullptr)->reverse()},
        {"reverse of a scale by 0", ScaleBy::create(1, 0)->reverse()},
    };
    // The reverses are refused where no opposite exists: a move-to does not know where it came
    // from, a scale by 0 has no inverse factor, and one such child is enough to refuse a whole
    // sequence.
    for (const auto& r : refused) EXPECT_EQ(r.result, nullptr) << r.name;

    // The accepted forms, with their durations: a sequence adds its children (1 + 1), a spawn
    // takes the longest (3), and a repeat multiplies (1 x 4).
    EXPECT_EQ(Sequence::create(move, DelayTime::create(1), nullptr)->getDuration(), 2.0f);
    EXPECT_EQ(Sequence::create({move, DelayTime::create(0.5f)})->getActions().size(), 2u);
    EXPECT_EQ(Sequence::create(move)->getDuration(), 1.0f);
    EXPECT_EQ(Spawn::create(move, DelayTime::create(3), nullptr)->getDuration(), 3.0f);
    EXPECT_EQ(Repeat::create(move, 4)->getDuration(), 4.0f);
    EXPECT_NE(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);  // empty: does nothing
}

TEST_F(IntervalActions, ReversesAndClonesRunOnTheirOwn) {
    Node* a = makeNode();
    Node* b = makeNode();
    Sequence* seq = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), JumpBy::create(0.1f, Vec2(0, 5), 3, 1),
                                     RotateBy::create(0.1f, 45), ScaleBy::create(0.1f, 2), TintBy::create(0.1f, -5, 0, 0),
                                     nullptr);
    a->runAction(seq);
    // The clone is taken while the original is already running on another node, so neither may
    // share progress or a target with the other.
    b->runAction(seq->clone());
    // Five children of 0.1 s each take 30 frames.
    frames(30);
    // Both nodes went through the same steps, so the positions must agree to the last bit.
    EXPECT_EQ(b->getPosition(), a->getPosition());
    EXPECT_EQ(b->getRotation(), 45);
    // The reverse undoes the children from last to first. The tint goes from 255 to 250 and back,
    // so it stays within the colour range and can return to pure white.
    a->runAction(seq->reverse());
    frames(30);
    EXPECT_NEAR(a->getPositionX(), 0, 1e-4f);
    EXPECT_NEAR(a->getPositionY(), 0, 1e-4f);
    EXPECT_NEAR(a->getRotation(), 0, 1e-4f);
    EXPECT_NEAR(a->getScale(), 1, 1e-6f);
    EXPECT_EQ(a->getColor(), Color3B::WHITE);
}

TEST_F(InstantActions, ChangeTheTargetAtOnce) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    // A new node is visible, so one toggle hides it and two show it again. The row with the empty
    // CallFunc has nothing to check beyond ending without trouble.
    const Case cases[] = {
        {"Hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show after Hide", [] { return Sequence::create(Hide::create(), Show::create(), nullptr); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Toggle twice", [] { return Sequence::create(ToggleVisibility::create(), ToggleVisibility::create(), nullptr); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Toggle", [] { return ToggleVisibility::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Hide reversed", [] { return Hide::create()->reverse(); }, [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Place", [] { return Place::create(Vec2(4, 5)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(4, 5)); }},
        {"empty CallFunc", [] { return CallFunc::create(nullptr); }, [](Node*) {}},
        {"CallFuncN gets the target", [] { return CallFuncN::create([](Node* n) { n->setTag(77); }); },
         [](Node* n) { EXPECT_EQ(n->getTag(), 77); }},
    };
    for (const Case& c : cases) {
        Node* node = makeNode();
        node->runAction(c.make());
        // One frame is enough for the sequences too, since children without length are all worked
        // off in the same step.
        frames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
        SCOPED_TRACE(c.name);
        c.check(node);
    }
}
