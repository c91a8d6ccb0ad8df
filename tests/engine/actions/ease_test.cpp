/*
 * Checks the easing functions first as plain functions of time and then as the actions built on
 * them. One table holds expected values for each curve, and another pairs each ease action with
 * the curve it should follow and the curve of its reverse. The ease tests either feed chosen times
 * straight to update(), with a RecordingAction inside to show what arrives, or step real moves
 * through the fixture's manager. A recurring theme is eased time outside 0..1, which must stay
 * finite, reach only the child that is last to end, and still finish exactly on the target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ActionTestSupport.h"

using namespace engine;
using namespace actions_test;
namespace tw = engine::tween;

namespace {

using Curve = std::function<float(float)>;

// A curve with its expected values; the name serves only to label failures.
struct CurveCase {
    const char* name;
    Curve curve;
    float at25;  // value at t = 0.25
    float at50;  // value at t = 0.5
};

// Values worked out from the closed forms, independently of the code under test.
const std::vector<CurveCase>& curveCases() {
    // Built once and returned by reference. Elastic curves are wrapped in lambdas because a
    // function pointer would lose their default period. As an example of the values, quadOut at
    // 0.25 is 1 - 0.75 * 0.75 = 0.4375, and easeOut with rate 2 is the square root of t, 0.5.
    static const std::vector<CurveCase> cases = {
        {"linear", tw::linear, 0.25f, 0.5f},
        {"easeIn2", [](float t) { return tw::easeIn(t, 2); }, 0.0625f, 0.25f},
        {"easeOut2", [](float t) { return tw::easeOut(t, 2); }, 0.5f, 0.70710678f},
        {"easeInOut2", [](float t) { return tw::easeInOut(t, 2); }, 0.125f, 0.5f},
        {"sineIn", tw::sineEaseIn, 0.07612047f, 0.29289322f},
        {"sineOut", tw::sineEaseOut, 0.38268343f, 0.70710678f},
        {"sineInOut", tw::sineEaseInOut, 0.14644661f, 0.5f},
        {"quadIn", tw::quadEaseIn, 0.0625f, 0.25f},
        {"quadOut", tw::quadEaseOut, 0.4375f, 0.75f},
        {"quadInOut", tw::quadEaseInOut, 0.125f, 0.5f},
        {"cubicIn", tw::cubicEaseIn, 0.015625f, 0.125f},
        {"cubicOut", tw::cubicEaseOut, 0.578125f, 0.875f},
        {"cubicInOut", tw::cubicEaseInOut, 0.0625f, 0.5f},
        {"quartIn", tw::quartEaseIn, 0.00390625f, 0.0625f},
        {"quartOut", tw::quartEaseOut, 0.68359375f, 0.9375f},
        {"quartInOut", tw::quartEaseInOut, 0.03125f, 0.5f},
        {"quintIn", tw::quintEaseIn, 0.0009765625f, 0.03125f},
        {"quintOut", tw::quintEaseOut, 0.7626953125f, 0.96875f},
        {"quintInOut", tw::quintEaseInOut, 0.015625f, 0.5f},
        {"expoIn", tw::expoEaseIn, 0.00552427f, 0.03125f},
        {"expoOut", tw::expoEaseOut, 0.82322330f, 0.96875f},
        {"expoInOut", tw::expoEaseInOut, 0.015625f, 0.5f},
        {"circIn", tw::circEaseIn, 0.03175416f, 0.13397460f},
        {"circOut", tw::circEaseOut, 0.66143783f, 0.86602540f},
        {"circInOut", tw::circEaseInOut, 0.0669873f, 0.5f},
        {"elasticIn", [](float t) { return tw::elasticEaseIn(t); }, -0.00552427f, -0.015625f},
        {"elasticOut", [](float t) { return tw::elasticEaseOut(t); }, 0.91161165f, 1.015625f},
        {"elasticInOut", [](float t) { return tw::elasticEaseInOut(t); }, -0.0078125f, 0.5f},
        {"backIn", tw::backEaseIn, -0.06413656f, -0.0876975f},
        {"backOut", tw::backEaseOut, 0.81740969f, 1.0876975f},
        {"backInOut", tw::backEaseInOut, -0.09968184f, 0.5f},
        {"bounceIn", tw::bounceEaseIn, 0.02734375f, 0.234375f},
        {"bounceOut", tw::bounceEaseOut, 0.47265625f, 0.765625f},
        {"bounceInOut", tw::bounceEaseInOut, 0.1171875f, 0.5f},
    };
    return cases;
}

}  // namespace

TEST(Tween, EveryCurveIsExactlyZeroAndOneAtItsEnds) {
    // Parameters outside the table: a rate below 1, which bends the curve the other way, and
    // several elastic periods. The usual elastic formula divides by the period, so a period of 0
    // must not spoil the ends.
    std::vector<Curve> extra = {
        [](float t) { return tw::easeIn(t, 0.4f); },       [](float t) { return tw::easeOut(t, 3.0f); },
        [](float t) { return tw::elasticEaseIn(t, 0.45f); }, [](float t) { return tw::elasticEaseOut(t, 0.0f); },
        [](float t) { return tw::elasticEaseInOut(t, 1.0f); },
    };
    for (const CurveCase& c : curveCases()) {
        // Compared exactly, because the last update decides where a target comes to rest. A bare
        // formula is not enough here: the exponential 2^(10(t - 1)) gives about 0.00098 at t = 0,
        // not 0.
        EXPECT_EQ(c.curve(0.0f), 0.0f) << c.name;
        EXPECT_EQ(c.curve(1.0f), 1.0f) << c.name;
    }
    for (const Curve& c : extra) {
        EXPECT_EQ(c(0.0f), 0.0f);
        EXPECT_EQ(c(1.0f), 1.0f);
    }
}

TEST(Tween, QuarterAndMidpointValues) {
    for (const CurveCase& c : curveCases()) {
        // The tolerance leaves room for float rounding and for the digits the table was cut to.
        EXPECT_NEAR(c.curve(0.25f), c.at25, 2e-6f) << c.name;
        EXPECT_NEAR(c.curve(0.5f), c.at50, 2e-6f) << c.name;
    }
}

TEST(Tween, CurvesStayFiniteOutsideTheUnitRange) {
    // An ease applied to an overshooting ease sees t a little below 0 or above 1.
    for (const CurveCase& c : curveCases()) {
        // Formulas with roots are the risky ones: easeOut with rate 2 takes the square root of t,
        // which is NaN at -0.2, and a circular ease takes the root of 1 - t * t, negative at 1.2.
        for (float t : {-0.2f, 1.2f}) EXPECT_TRUE(std::isfinite(c.curve(t))) << c.name << " at " << t;
    }
}

TEST(Tween, TimelineTweenNumbersSelectTheCurves) {
    // 1..30: In, Out, InOut of sine, quad, cubic, quart, quint, expo, circ, elastic, back, bounce.
    const std::vector<Curve> byNumber = {
        tw::linear,         tw::sineEaseIn,     tw::sineEaseOut,    tw::sineEaseInOut,
        tw::quadEaseIn,     tw::quadEaseOut,    tw::quadEaseInOut,  tw::cubicEaseIn,
        tw::cubicEaseOut,   tw::cubicEaseInOut, tw::quartEaseIn,    tw::quartEaseOut,
        tw::quartEaseInOut, tw::quintEaseIn,    tw::quintEaseOut,   tw::quintEaseInOut,
        tw::expoEaseIn,     tw::expoEaseOut,    tw::expoEaseInOut,  tw::circEaseIn,
        tw::circEaseOut,    tw::circEaseInOut,  [](float t) { return tw::elasticEaseIn(t); },
        [](float t) { return tw::elasticEaseOut(t); }, [](float t) { return tw::elasticEaseInOut(t); },
        tw::backEaseIn,     tw::backEaseOut,    tw::backEaseInOut,  tw::bounceEaseIn,
        tw::bounceEaseOut,  tw::bounceEaseInOut,
    };
    // Linear at 0 plus ten families of three. The assertion must stop the test here, since the
    // loop below indexes the list up to 30.
    ASSERT_EQ(byNumber.size(), 31u);
    // For a number from 1, (type - 1) / 3 picks the family and (type - 1) % 3 the form: 5 gives 1
    // and 1, quad Out. The same functions are called on both sides, so the results must be equal
    // to the last bit.
    for (int type = 0; type <= 30; ++type)
        for (float t : {0.0f, 0.3f, 0.5f, 0.85f, 1.0f})
            EXPECT_EQ(tw::tweenTo(type, t, nullptr), byNumber[type](t)) << "tween " << type << " at " << t;
    // A number without a curve leaves the time as it is, which amounts to linear.
    for (int unknown : {31, 99, -2}) EXPECT_EQ(tw::tweenTo(unknown, 0.3f, nullptr), 0.3f);

    // Custom: a curve from time (x) to progress (y); at t = 0.5 the curve's x is 0.5 where its
    // parameter is about 0.6996, not 0.5 (x controls far from 1/3 and 2/3).
    const float points[8] = {0, 0, 0.25f, 0.1f, 0.25f, 1.0f, 1, 1};
    // The eight floats are four x, y control points. Solving x = 0.5 gives the parameter 0.6996
    // and there y = 0.8024. Using the time directly as the parameter would give y = 0.5375, so
    // this value tells the two apart.
    EXPECT_NEAR(tw::tweenTo(tw::CUSTOM_EASING, 0.5f, points), 0.802403f, 1e-5f);
    EXPECT_FLOAT_EQ(tw::tweenTo(tw::CUSTOM_EASING, 1.0f, points), 1.0f);
    // Without points the time comes back unchanged.
    EXPECT_EQ(tw::tweenTo(tw::CUSTOM_EASING, 0.4f, nullptr), 0.4f);
}

namespace {

using EaseFactory = std::function<ActionEase*(ActionInterval*)>;

// An ease action under test: make wraps the given action, and curve is what the wrapped action
// should be driven by.
struct EaseCase {
    const char* name;
    EaseFactory make;
    Curve curve;
    Curve reverseCurve;  // the curve of reverse()
};

// Pairs each ease with its curves. Reversing swaps In and Out of the same family, while each InOut
// is its own reverse.
std::vector<EaseCase> easeCases() {
    // These bind a period into a curve of one argument. EaseElasticIn and EaseElasticInOut are
    // created without a period and compared with 0.3, which pins their default; EaseElasticOut
    // gets 0.45 to show that its reverse keeps a period that was set.
    auto el = [](float p) { return [p](float t) { return tw::elasticEaseIn(t, p); }; };
    auto eo = [](float p) { return [p](float t) { return tw::elasticEaseOut(t, p); }; };
    auto eio = [](float p) { return [p](float t) { return tw::elasticEaseInOut(t, p); }; };
    // The rate eases keep their rate when reversed: with 2.5, EaseIn gives t^2.5 and its reverse
    // t^(1/2.5), so at 0.3 about 0.049 turns into about 0.618.
    return {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2.5f); }, [](float t) { return tw::easeIn(t, 2.5f); },
         [](float t) { return tw::easeOut(t, 2.5f); }},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 2.5f); }, [](float t) { return tw::easeOut(t, 2.5f); },
         [](float t) { return tw::easeIn(t, 2.5f); }},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 3); },
         [](float t) { return tw::easeInOut(t, 3); }, [](float t) { return tw::easeInOut(t, 3); }},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, tw::sineEaseIn, tw::sineEaseOut},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, tw::sineEaseOut, tw::sineEaseIn},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, tw::sineEaseInOut, tw::sineEaseInOut},
        {"EaseQuadraticActionIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }, tw::quadEaseIn,
         tw::quadEaseOut},
        {"EaseQuadraticActionOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }, tw::quadEaseOut,
         tw::quadEaseIn},
        {"EaseQuadraticActionInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); },
         tw::quadEaseInOut, tw::quadEaseInOut},
        {"EaseCubicActionIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }, tw::cubicEaseIn,
         tw::cubicEaseOut},
        {"EaseCubicActionOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, tw::cubicEaseOut,
         tw::cubicEaseIn},
        {"EaseCubicActionInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); }, tw::cubicEaseInOut,
         tw::cubicEaseInOut},
        {"EaseQuarticActionIn", [](ActionInterval* a) { return EaseQuarticActionIn::create(a); }, tw::quartEaseIn,
         tw::quartEaseOut},
        {"EaseQuarticActionOut", [](ActionInterval* a) { return EaseQuarticActionOut::create(a); }, tw::quartEaseOut,
         tw::quartEaseIn},
        {"EaseQuarticActionInOut", [](ActionInterval* a) { return EaseQuarticActionInOut::create(a); },
         tw::quartEaseInOut, tw::quartEaseInOut},
        {"EaseQuinticActionIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); }, tw::quintEaseIn,
         tw::quintEaseOut},
        {"EaseQuinticActionOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); }, tw::quintEaseOut,
         tw::quintEaseIn},
        {"EaseQuinticActionInOut", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); },
         tw::quintEaseInOut, tw::quintEaseInOut},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, tw::expoEaseIn,
         tw::expoEaseOut},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, tw::expoEaseOut,
         tw::expoEaseIn},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, tw::expoEaseInOut,
         tw::expoEaseInOut},
        {"EaseCircleActionIn", [](ActionInterval* a) { return EaseCircleActionIn::create(a); }, tw::circEaseIn,
         tw::circEaseOut},
        {"EaseCircleActionOut", [](ActionInterval* a) { return EaseCircleActionOut::create(a); }, tw::circEaseOut,
         tw::circEaseIn},
        {"EaseCircleActionInOut", [](ActionInterval* a) { return EaseCircleActionInOut::create(a); }, tw::circEaseInOut,
         tw::circEaseInOut},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }, el(0.3f), eo(0.3f)},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.45f); }, eo(0.45f), el(0.45f)},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); }, eio(0.3f), eio(0.3f)},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, tw::backEaseIn, tw::backEaseOut},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, tw::backEaseOut, tw::backEaseIn},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, tw::backEaseInOut,
         tw::backEaseInOut},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, tw::bounceEaseIn, tw::bounceEaseOut},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, tw::bounceEaseOut,
         tw::bounceEaseIn},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, tw::bounceEaseInOut,
         tw::bounceEaseInOut},
    };
}

class EasesTest : public ActionsTest {};

}  // namespace

TEST_F(EasesTest, EachEaseDrivesItsActionAlongItsCurve) {
    Node* node = makeNode();
    for (const EaseCase& c : easeCases()) {
        // A new inner action for each case, so that its counters and recorded times start empty.
        RecordingAction* inner = RecordingAction::create(2.0f);
        ActionEase* ease = c.make(inner);
        ASSERT_NE(ease, nullptr) << c.name;
        EXPECT_EQ(ease->getDuration(), 2.0f) << c.name;
        // Started and updated by hand, without the manager, so that the test picks the exact
        // times.
        ease->startWithTarget(node);
        EXPECT_EQ(inner->starts, 1) << c.name;
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            ease->update(t);
            // The inner action records the time it is given, so this compares the eased time
            // itself and not some effect of it.
            EXPECT_EQ(inner->updates.back(), c.curve(t)) << c.name << " at " << t;
        }
        EXPECT_EQ(inner->updates.front(), 0.0f) << c.name;
        EXPECT_EQ(inner->updates.back(), 1.0f) << c.name;
        ease->stop();
        // The ease has to pass stop() on, or the inner action would keep its target.
        EXPECT_EQ(inner->stops, 1) << c.name;

        ActionEase* copy = ease->clone();
        // Dereferencing makes typeid look at the dynamic type: the copy must be of the same ease
        // class, not just some ActionEase.
        EXPECT_EQ(typeid(*copy), typeid(*ease)) << c.name;
        // Equal values at 0.3 show that the copy took over the rate or period too.
        EXPECT_EQ(copy->ease(0.3f), ease->ease(0.3f)) << c.name;
        ActionEase* back = ease->reverse();
        // The reverse also needs a reversed inner action, which RecordingAction provides.
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->ease(0.3f), c.reverseCurve(0.3f)) << c.name;
    }
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    // MoveTo has no reverse, as it knows only its end point. The ease must then return null as
    // well and not wrap a null action.
    EXPECT_EQ(EaseBackOut::create(MoveTo::create(1, Vec2(1, 1)))->reverse(), nullptr);
}

TEST_F(EasesTest, AnEaseCanWrapAnotherEase) {
    Node* node = makeNode();
    RecordingAction* inner = RecordingAction::create(1.0f);
    ActionEase* outer = EaseSineOut::create(EaseBackIn::create(inner));
    outer->startWithTarget(node);
    outer->update(0.5f);
    // The outer curve is applied first and its result goes into the inner one: backIn(0.7071) is
    // about 0.104. The opposite order would give about -0.137.
    EXPECT_FLOAT_EQ(inner->updates.back(), tw::backEaseIn(tw::sineEaseOut(0.5f)));

    // A rate ease of an ease that dips below 0 stays finite.
    RecordingAction* dipping = RecordingAction::create(1.0f);
    ActionEase* rateOfBack = EaseBackIn::create(EaseIn::create(dipping, 1.5f));
    rateOfBack->startWithTarget(node);
    // backIn(0.2) is about -0.046, and a negative number to the power 1.5 is NaN. The result has
    // to be finite and still below 0, so the dip is not cut off.
    rateOfBack->update(0.2f);
    EXPECT_LT(dipping->updates.back(), 0.0f);
    EXPECT_TRUE(std::isfinite(dipping->updates.back()));

    // Stepped for real: ends exactly on the target.
    node->runAction(EaseQuadraticActionInOut::create(EaseElasticOut::create(MoveTo::create(1, Vec2(100, -40)))));
    // 60 frames make up the 1 s duration. The position is compared without a tolerance because
    // both eases map 1 to exactly 1.
    frames(60);
    EXPECT_EQ(node->getPosition(), Vec2(100, -40));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EasesTest, AnEasedSequenceOvershootsInItsLastChildAndRunsItsCallsOnce) {
    Node* node = makeNode();
    int calls = 0, endCalls = 0;
    float highest = 0;
    // The first move has the eased time from 0 to 0.5, the second the rest. Overshoot therefore
    // goes to the second: halfway through, the eased time is 1.015625, which puts y at 10 *
    // (1.015625 - 0.5) / 0.5 = 10.3125.
    node->runAction(EaseElasticOut::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                                            CallFunc::create([&] { ++calls; }),
                                                            MoveBy::create(0.5f, Vec2(0, 10)), nullptr)));
    // The eased time passes 1 and comes back several times; the call at the end runs once.
    node->runAction(EaseElasticOut::create(
        Sequence::create(DelayTime::create(1), CallFunc::create([&] { ++endCalls; }), nullptr)));
    // Stepped one frame at a time because the overshoot is gone again by the end and shows only in
    // the running maximum.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        highest = std::max(highest, node->getPositionY());
    }
    EXPECT_GT(highest, 10.0f);  // the elastic overshoot reaches the last move
    // The calls lie at 0.5 and 1 of eased time. Neither the swings around 1 nor the final update
    // may run them again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(EasesTest, AnEasedSpawnOvershootsInItsLongestChildOnly) {
    Node* node = makeNode();
    float highestX = 0, highestY = 0;
    // The spawn lasts as long as its longer child, 1 s. The 0.5 s move therefore reaches its end
    // when the eased time passes 0.5, long before the overshoot.
    node->runAction(EaseBackOut::create(
        Spawn::create(MoveBy::create(1, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10)), nullptr)));
    for (int i = 0; i < 60; ++i) {
        frames(1);
        highestX = std::max(highestX, node->getPositionX());
        highestY = std::max(highestY, node->getPositionY());
    }
    // At half time the eased time is about 1.0877, which alone puts x near 10.88, clear of the
    // 10.5 limit.
    EXPECT_GT(highestX, 10.5f);
    EXPECT_EQ(highestY, 10.0f);  // the shorter child ends at its end
    // The last update is exactly 1, so the overshoot in x is taken back in full.
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}
