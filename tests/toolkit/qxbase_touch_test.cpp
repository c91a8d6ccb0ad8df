// The touch mix-in driven through the window in screen pixels: clicks, double clicks, drags,
// forced ends, refusals, the advertisement event, pinches, and nodes that go away mid-touch.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ToolkitTestNodes.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Touch.h"
#include "support/EngineFixture.h"
#include "toolkit/QXBase.h"

using namespace toolkit_test;
using engine::Node;
using engine::Vec2;
using testing_support::stepFrames;

namespace {

// Every hook's callback, recorded in order.
struct Recorder {
    // Names are kept in call order, so comparing the whole vector checks the order and the number
    // of callbacks at once.
    std::vector<std::string> events;
    std::vector<QXTouchEvent> moves;  // records seen by the moving callback (touch not kept)

    // The lambdas hold this recorder's address, so it must stay alive and in place for as long as
    // the node can still call them. Passing false leaves the double-click hook unset, which
    // changes how quick taps are reported.
    void attach(QXBase* node, bool withDoubleClick = true) {
        node->setOnClick([this](Node*, QXTouchEvent*) { events.push_back("click"); });
        if (withDoubleClick) node->setOnDoubleClick([this](Node*, QXTouchEvent*) { events.push_back("double"); });
        node->setOnTouchEnded([this](Node*, QXTouchEvent*) { events.push_back("ended"); });
        node->setOnTouchCancelled([this](Node*, QXTouchEvent*) { events.push_back("cancelled"); });
    }
    // Sets no click hook, so the exact event lists in the drag tests hold nothing but moving,
    // moveEnded and ended.
    void attachDrag(QXBase* node) {
        node->setOnMoving([this](Node*, QXTouchEvent* e) {
            events.push_back("moving");
            // Copied by value, so the figures of one step can still be checked after later steps
            // have run.
            moves.push_back(*e);
        });
        node->setOnMoveEnded([this](Node*, QXTouchEvent*) { events.push_back("moveEnded"); });
        node->setOnTouchEnded([this](Node*, QXTouchEvent*) { events.push_back("ended"); });
    }
    // A name that was never recorded counts as 0, and so does a misspelt one, so a check for 0
    // passes quietly on a typing error.
    int count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
};

class QXBaseTouchTest : public ToolkitTest {};

}  // namespace

// Each axis is compared on its own: {14, 14} still clicks although it lies about 19.8 points from
// the press, while 15 on a single axis already loses the click. The ended hook runs once in both
// outcomes.
TEST_F(QXBaseTouchTest, ClickNeedsTheFingerStrictlyWithin15PointsOnBothWorldAxes) {
    struct Case {
        std::vector<Vec2> path;  // finger positions after the press, relative to it
        bool clicks;
    };
    const Case cases[] = {
        {{{14, 0}}, true},
        {{{0, -14}}, true},
        {{{14, 14}}, true},
        {{{15, 0}}, false},
        {{{0, 15}}, false},
        {{{-15, 3}}, false},
        {{{15, 0}, {0, 0}}, false},  // once lost, coming back does not restore it
    };
    const Vec2 at(400, 300);
    for (const Case& c : cases) {
        auto* node = addNode(at);
        Recorder r;
        r.attach(node);
        down(at);
        for (const Vec2& p : c.path) move(at + p);
        // The finger lifts where the path stopped, so the release adds no movement of its own to
        // the case.
        up(at + c.path.back());
        EXPECT_EQ(r.count("click"), c.clicks ? 1 : 0) << "path ends at " << c.path.back().x << "," << c.path.back().y;
        EXPECT_EQ(r.count("ended"), 1);
        // The next case presses the same spot, so the old node has to be gone before its
        // replacement is added.
        node->removeFromParent();
    }
}

// The limit is inclusive: a gap of 250 ms makes a double click and 251 ms makes two single ones. A
// double click does not end the chain, so a third tap 250 ms later is a double again. With no
// double-click hook the second tap is reported as a plain click.
TEST_F(QXBaseTouchTest, DoubleClickWithinTheSpeedOnlyWithADoubleClickCallback) {
    struct Case {
        int64_t gapMs;
        bool withDoubleClick;
        int taps;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {250, true, 2, {"click", "double"}},
        {251, true, 2, {"click", "click"}},
        {250, false, 2, {"click", "click"}},
        {250, true, 3, {"click", "double", "double"}},
    };
    const Vec2 at(400, 300);
    for (const Case& c : cases) {
        auto* node = addNode(at);
        Recorder r;
        r.attach(node, c.withDoubleClick);
        for (int i = 0; i < c.taps; ++i) {
            // The clock is stepped by hand, which makes the gap between two taps exact to the
            // millisecond.
            if (i > 0) engine::Clock::advanceMs(c.gapMs);
            tap(at);
        }
        std::vector<std::string> clicks;
        // Each tap also records an ended event; these are dropped so that the table needs to list
        // just the kinds of click.
        for (const std::string& e : r.events)
            if (e != "ended") clicks.push_back(e);
        EXPECT_EQ(clicks, c.clicks) << "gap " << c.gapMs << " double callback " << c.withDoubleClick;
        node->removeFromParent();
        // Puts the last tap of this case far outside the 250 ms limit before the first tap of the
        // next one.
        engine::Clock::advanceMs(1000);
    }
}

// The parent sits at (100, 100) with scale 2, so world (230, 190) becomes (65, 45) in its space.
// The world offset (30, -10) likewise halves to (15, -5). A scale other than 1 is what lets the
// test tell the two spaces apart.
TEST_F(QXBaseTouchTest, TouchRecordMeasuresInParentAndWorldSpace) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    scene->addChild(parent);
    auto* node = addNode(Vec2(50, 50), parent);  // world (200, 200)
    Recorder r;
    r.attachDrag(node);
    // With both axes locked the node stays at (50, 50) while the moving hook still runs, so the
    // records can be read without the node following the finger.
    node->setHorizontalMove(false);
    node->setVerticalMove(false);

    down({200, 200});
    engine::Clock::advanceMs(40);
    move({230, 190});
    move({220, 200});
    up({220, 200});

    ASSERT_EQ(r.moves.size(), 2u);
    const QXTouchEvent& first = r.moves[0];
    EXPECT_EQ(first.point, Vec2(65, 45));
    EXPECT_EQ(first.offset, Vec2(15, -5));
    EXPECT_EQ(first.offsetWorld, Vec2(30, -10));
    EXPECT_EQ(first.deltaWorld, Vec2(30, -10));
    // The maximum is kept as a magnitude: the y offset of -10 is stored as 10.
    EXPECT_EQ(first.maxOffsetWorld, Vec2(30, 10));
    EXPECT_EQ(first.elapsedMs, 40);
    EXPECT_EQ(first.owner, node);
    const QXTouchEvent& second = r.moves[1];
    // The delta is taken from the previous sample, not from the press: (220, 200) minus (230, 190)
    // is (-10, 10). The offset from the press is now just (20, 0), yet the maximum below keeps its
    // earlier values.
    EXPECT_EQ(second.deltaWorld, Vec2(-10, 10));
    EXPECT_EQ(second.maxOffsetWorld, Vec2(30, 10));  // the largest so far, per axis
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));
}

// Returning false drops the step and its moving callback, but the drag still finishes with one
// moveEnded. Returning true accepts whatever point the hook has left in the record, so a hook can
// redirect the node by writing to it.
TEST_F(QXBaseTouchTest, WillMoveHookVetoesAStepOrChangesThePoint) {
    auto* vetoed = addNode({300, 300});
    Recorder r;
    r.attachDrag(vetoed);
    vetoed->setOnWillMoveTo([](Node*, QXTouchEvent*) { return false; });
    touches().drag(screen({300, 300}), screen({350, 320}));
    EXPECT_EQ(vetoed->getPosition(), Vec2(300, 300));
    EXPECT_EQ(r.count("moving"), 0);
    EXPECT_EQ(r.count("moveEnded"), 1);

    auto* steered = addNode({700, 300});
    Recorder s;
    s.attachDrag(steered);
    std::vector<Vec2> proposals;
    steered->setOnWillMoveTo([&](Node*, QXTouchEvent* e) {
        proposals.push_back(e->point);
        e->point = Vec2(10, 20);
        return true;
    });
    down({700, 300});
    move({730, 290});
    EXPECT_EQ(proposals.at(0), Vec2(730, 290));  // position plus the finger's movement
    // The node lands on the point written by the hook and not on the proposed (730, 290).
    EXPECT_EQ(steered->getPosition(), Vec2(10, 20));
    EXPECT_EQ(s.count("moving"), 1);
    up({730, 290});
}

// A rect of height 0 still counts as a limit: y is pinned to 300 while x may run from 0 to 100.
// The first drag asks for x = 50 + 100 = 150 and stops at 100; the second asks for 100 - 180 = -80
// and stops at 0.
TEST_F(QXBaseTouchTest, DragsAreClampedToTheMoveRectIncludingAZeroHeightOne) {
    auto* node = addNode({50, 300});
    // The hook accepts each step unchanged, so the rect alone decides where the node ends up.
    node->setOnWillMoveTo([](Node*, QXTouchEvent*) { return true; });
    node->setMoveAbleRect(engine::Rect(0, 300, 100, 0));
    touches().drag(screen({50, 300}), screen({150, 340}));
    EXPECT_EQ(node->getPosition(), Vec2(100, 300));

    // The press has to land on the node, so this drag starts from where the first one left it.
    touches().drag(screen({100, 300}), screen({-80, 250}));
    EXPECT_EQ(node->getPosition(), Vec2(0, 300));
}

TEST_F(QXBaseTouchTest, AxisLocksKeepTheLockedCoordinate) {
    auto* vertical = addNode({300, 300});
    vertical->setOnWillMoveTo([](Node*, QXTouchEvent*) { return true; });
    vertical->setHorizontalMove(false);
    touches().drag(screen({300, 300}), screen({360, 340}));
    EXPECT_EQ(vertical->getPosition(), Vec2(300, 340));

    auto* fixed = addNode({800, 300});
    Recorder r;
    r.attachDrag(fixed);
    fixed->setHorizontalMove(false);
    fixed->setVerticalMove(false);
    // The drag is made in three steps, and each one reaches the moving hook even though both axes
    // are locked.
    touches().drag(screen({800, 300}), screen({860, 340}), 3);
    EXPECT_EQ(fixed->getPosition(), Vec2(800, 300));
    ASSERT_EQ(r.moves.size(), 3u);
    EXPECT_EQ(r.moves.back().point, Vec2(860, 340));  // the touch point, in the parent's space
}

// Traced from a press at x = 400. In the first case the finger visits 421, 400 and 390; the step
// of -21 reverses the drag, so the anchor becomes 421 and the last value is 390 - 421 = -31. In
// the second it visits 421, 401 and 391; a step of -20 is not enough, so the anchor stays at 400
// and the value is -9. In the last, 430 is still measured from 421, which gives 9.
TEST_F(QXBaseTouchTest, TurnAnchorMovesWhenAStepBeyond20PointsReversesTheDrag) {
    struct Case {
        std::vector<float> steps;  // x steps after the press
        float fromTurnAtLastStep;
    };
    const Case cases[] = {
        {{21, -21, -10}, -31},  // reversed: measured from where the drag turned (421)
        {{21, -20, -10}, -9},   // a 20-point step keeps the direction
        {{20, -20, -10}, -10},
        {{21, -21, 20, 10}, 9},  // a 20-point step does not reverse it back
    };
    for (const Case& c : cases) {
        auto* node = addNode({400, 300});
        Recorder r;
        r.attachDrag(node);
        node->setHorizontalMove(false);
        node->setVerticalMove(false);
        Vec2 at(400, 300);
        down(at);
        // The steps add up in at, so each dx is relative to the previous finger position and the
        // release below happens at the final one.
        for (float dx : c.steps) move(at += Vec2(dx, 0));
        up(at);
        ASSERT_EQ(r.moves.size(), c.steps.size());
        EXPECT_FLOAT_EQ(r.moves.back().offsetWorldFromTurn.x, c.fromTurnAtLastStep) << c.steps[0] << "," << c.steps[1];
        node->removeFromParent();
    }
}

// The shared id names the touch that is currently owned, and -1 means none. While finger 0 holds
// the first node, the second node refuses finger 1 until its own one-node rule is switched off.
TEST_F(QXBaseTouchTest, OnlyOneToolkitNodeOwnsATouchUnlessTheNodeAllowsMore) {
    auto* a = addNode({200, 300});
    auto* b = addNode({600, 300});
    Recorder ra, rb;
    ra.attach(a);
    rb.attach(b);

    down({200, 300}, 0);
    tap({600, 300}, 1);
    EXPECT_EQ(rb.count("click"), 0);
    EXPECT_EQ(QXBase::globalMovingTouchId, 0);

    b->setTouchOneNodeOnce(false);
    tap({600, 300}, 1);
    EXPECT_EQ(rb.count("click"), 1);
    up({200, 300}, 0);
    // The second finger's click in between has not disturbed the first touch, which still ends as
    // a click of its own.
    EXPECT_EQ(ra.count("click"), 1);
    EXPECT_EQ(QXBase::globalMovingTouchId, -1);
}

// The offset is measured from the press. At 415 it is 15 and the step is taken; at 430 it is 30
// and the hook ends the touch. The later move and the release are ignored, and the end hooks wait
// for the next frame instead of running inside the hook.
TEST_F(QXBaseTouchTest, EndThisTouchMidDragEndsOnceOnTheNextFrame) {
    auto* node = addNode({400, 300});
    Recorder r;
    r.attachDrag(node);
    node->setOnWillMoveTo([&](Node*, QXTouchEvent* e) {
        if (e->offsetWorld.x >= 30) node->endThisTouch(e->touch);
        return true;
    });
    down({400, 300});
    move({415, 300});
    move({430, 300});  // ends the touch inside the hook: this step is not taken
    move({460, 300});
    up({460, 300});
    EXPECT_EQ(node->getPosition(), Vec2(415, 300));
    // Not even the release has run the end hooks; the pending end is left to the frame below.
    EXPECT_EQ(r.events, (std::vector<std::string>{"moving"}));

    stepFrames(1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"moving", "moveEnded", "ended"}));
    // Further frames show that the forced end is delivered once and does not repeat.
    stepFrames(3);
    EXPECT_EQ(r.count("ended"), 1);
    EXPECT_EQ(QXBase::globalMovingTouchId, -1);

    // The next touch starts afresh.
    touches().drag(screen({415, 300}), screen({435, 300}));
    // This drag covers 20 points, less than the 30 at which the hook ends a touch, so it is
    // carried out in full from 415.
    EXPECT_EQ(node->getPosition(), Vec2(435, 300));
}

TEST_F(QXBaseTouchTest, TouchAbleHookRefusesOrClaimsWithoutFurtherEvents) {
    auto* below = addNode({400, 300});
    Recorder rb;
    rb.attach(below);
    // Added after the other node at the same place, so it is asked about the touch first.
    auto* top = addNode({400, 300});
    Recorder rt;
    rt.attach(top);
    top->setOnWillMoveTo([](Node*, QXTouchEvent*) { return true; });

    top->setOnTouchAble([](Node*, QXTouchEvent*) { return false; });
    down({400, 300});
    EXPECT_EQ(top->getColor(), engine::Color3B::WHITE);  // no press feedback
    EXPECT_EQ(top->getOpacity(), 255);
    move({440, 300});
    up({440, 300});
    EXPECT_EQ(top->getPosition(), Vec2(400, 300));
    EXPECT_TRUE(rt.events.empty());
    EXPECT_EQ(rb.count("ended"), 1);  // given back: the node below took it

    // Ending the touch inside this hook and then returning true still claims it: no callback runs
    // on the top node, and the node below does not receive the touch either.
    top->setOnTouchAble([&](Node*, QXTouchEvent* e) {
        top->endThisTouch(e->touch);
        return true;
    });
    rb.events.clear();
    down({400, 300});
    move({440, 300});
    up({440, 300});
    // A forced end can report on the next frame, so frames are run before checking that nothing
    // was reported.
    stepFrames(2);
    EXPECT_TRUE(rt.events.empty());
    EXPECT_TRUE(rb.events.empty());  // claimed and swallowed
    EXPECT_EQ(top->getPosition(), Vec2(400, 300));
}

// A node is refused touches when it is hidden itself and also when an ancestor is. The
// invisible-touch setting lifts this, as the click under a hidden holder shows. Disabling blocks
// new touches, while a touch already begun still gets its end.
TEST_F(QXBaseTouchTest, InvisibleAndDisabledNodesRefuseTouches) {
    Node* holder = Node::create();
    scene->addChild(holder);
    auto* node = addNode({400, 300}, holder);
    Recorder r;
    r.attach(node);

    node->setVisible(false);
    tap({400, 300});
    node->setVisible(true);
    holder->setVisible(false);
    tap({400, 300});
    EXPECT_TRUE(r.events.empty());

    node->setInvisibleTouchAble(true);
    tap({400, 300});
    EXPECT_EQ(r.count("click"), 1);
    holder->setVisible(true);

    r.events.clear();
    node->setEnabled(false);
    tap({400, 300});
    EXPECT_TRUE(r.events.empty());

    node->setEnabled(true);
    down({400, 300});
    // Disabled between press and release: the touch must still finish so that its owner is freed,
    // but it no longer counts as a click.
    node->setEnabled(false);
    up({400, 300});
    EXPECT_EQ(r.events, (std::vector<std::string>{"ended"}));
}

// The event acts like a forced end: the move to 380 is no longer followed, and moveEnded and ended
// come with the next frame. The release that follows must not report them a second time.
TEST_F(QXBaseTouchTest, FullScreenAdvertisementEndsADragOnTheNextTick) {
    auto* dragged = addNode({300, 300});
    Recorder rd;
    rd.attachDrag(dragged);
    auto* idle = addNode({800, 300});
    Recorder ri;
    ri.attach(idle);

    down({300, 300});
    move({340, 300});
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(QXBase::kFullScreenAdStartedEvent);
    move({380, 300});
    EXPECT_EQ(dragged->getPosition(), Vec2(340, 300));
    stepFrames(1);
    EXPECT_EQ(rd.events, (std::vector<std::string>{"moving", "moveEnded", "ended"}));
    up({380, 300});
    EXPECT_EQ(rd.count("ended"), 1);

    EXPECT_TRUE(ri.events.empty());  // not touching: untouched, and still takes touches
    tap({800, 300});
    EXPECT_EQ(ri.count("click"), 1);
}

// The node has a click hook and no drag, so a finger 20 points away can no longer achieve
// anything, and the pressed look is dropped before the release.
TEST_F(QXBaseTouchTest, PressFeedbackShowsWhilePressedAndLeavesAClickOnlyNodeOutsideTheSlop) {
    auto* node = addNode({400, 300});
    node->setOnClick([](Node*, QXTouchEvent*) {});
    node->setSelectedSpriteSuffix("_", "click");
    down({400, 300});
    EXPECT_EQ(node->getColor(), engine::Color3B::GRAY);
    EXPECT_EQ(node->getOpacity(), 200);
    move({420, 300});  // outside the slop: the pressed look goes at once
    EXPECT_EQ(node->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(node->getOpacity(), 255);
    up({420, 300});
    // The suffix is put on once and taken off twice during this touch, so taking it off has to
    // work on a texture that is already back to normal.
    EXPECT_EQ(node->textureLog, (std::vector<std::string>{"+_click", "-_", "-_"}));

    node->noClickMoveEffect();
    node->setSelectedSpriteSuffix(nullptr);
    // Red differs from both the pressed gray and the normal white, so a press effect that still
    // ran would show up in the check below.
    node->setColor(engine::Color3B::RED);
    down({400, 300});
    EXPECT_EQ(node->getColor(), engine::Color3B::RED);
    up({400, 300});
}

TEST_F(QXBaseTouchTest, PinchZoomsFromTheSecondSampleRotatesFromTheThirdAndClamps) {
    auto* node = QXBase::convertToQXBase(TestSprite::create());
    Node* n = node->nodeInstance();
    n->setPosition(400, 300);
    node->setZoomAble(true);
    node->setRotateAble(true);
    node->setOnWillMoveTo([](Node*, QXTouchEvent*) { return true; });
    scene->addChild(n);
    // Zoom is measured against the window width: the scale grows by twice the change in finger
    // distance divided by this width.
    const double width = engine::Director::getInstance()->getWinSize().width;

    down({400, 300}, 0);
    down({500, 400}, 1);  // 45 degrees; the first sample records the distance only
    move({500, 400}, 1);
    EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
    const double d1 = std::sqrt(2.0) * 100, d2 = std::sqrt(2.0) * 150;
    // The distance between the fingers grows from about 141.4 to 212.1, so the scale rises by 2 *
    // 70.7 / width. The rotation stays 0 because there is no earlier angle to compare with.
    move({550, 450}, 1);  // zooms; records the angle
    const float s1 = static_cast<float>(1 + 2 * (d2 - d1) / width);
    EXPECT_FLOAT_EQ(n->getScale(), s1);
    EXPECT_FLOAT_EQ(n->getRotation(), 0);
    // The second finger is now straight above the first. Positive rotation is clockwise, so a turn
    // of 45 degrees the other way reads as 315.
    move({400, 450}, 1);  // 90 degrees: turned 45 counter-clockwise
    EXPECT_NEAR(n->getRotation(), 315, 1e-3);

    // Spreads the fingers until the scale meets its upper limit of 2; the loop further down closes
    // them until it meets 0.5.
    for (float x : {1000.f, 1300.f, 1360.f}) move({x, 450}, 1);
    EXPECT_FLOAT_EQ(n->getScale(), 2.0f);
    for (float x : {1000.f, 700.f, 560.f, 480.f, 440.f}) move({x, 300}, 1);
    EXPECT_FLOAT_EQ(n->getScale(), 0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(400, 300));  // the first finger's drag waits meanwhile

    up({440, 300}, 1);
    // The first finger moves by (20, 10) and the node follows by the same amount, without a jump
    // left over from the pinch.
    move({420, 310}, 0);  // the drag is active again
    EXPECT_EQ(n->getPosition(), Vec2(420, 310));
    down({600, 300}, 2);  // another second finger is ignored until the next touch
    move({700, 300}, 2);
    move({800, 300}, 2);
    EXPECT_FLOAT_EQ(n->getScale(), 0.5f);
    up({800, 300}, 2);
    up({420, 310}, 0);
}

// The limit of 2 applies to the size of the scale and the sign is put back afterwards, so a node
// mirrored in x ends at -2 and 2 rather than flipping over.
TEST_F(QXBaseTouchTest, PinchKeepsTheSignOfAMirroredNode) {
    auto* node = TestSprite::create();
    node->setPosition(400, 300);
    node->setScaleX(-1);
    node->setZoomAble(true);
    scene->addChild(node);
    down({400, 300}, 0);
    down({500, 300}, 1);
    for (float x : {500.f, 900.f, 1300.f, 1360.f}) move({x, 300}, 1);
    EXPECT_FLOAT_EQ(node->getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
    up({1360, 300}, 1);
    up({400, 300}, 0);
}

TEST_F(QXBaseTouchTest, PinchReanchorPivotsBetweenTheFingersWithoutMovingThePicture) {
    auto* node = TestSprite::create();
    node->setPosition(400, 300);
    // A quarter turn makes the test fail if the new anchor were worked out without regard to the
    // node's rotation.
    node->setRotation(90);
    node->setRotateAble(true, true);
    scene->addChild(node);
    // Taken before the fingers land; the same local corner is compared afterwards to show that the
    // picture has stayed in place.
    const Vec2 corner = node->convertToWorldSpace(Vec2::ZERO);
    down({380, 290}, 0);
    down({480, 390}, 1);
    // Both fingers are converted to the node's own space; their midpoint divided by the size of
    // 100 is the expected anchor. In world space the midpoint of (380, 290) and (480, 390) is
    // (430, 340), which becomes the position.
    const Vec2 a = node->convertToNodeSpace({380, 290}), b = node->convertToNodeSpace({480, 390});
    EXPECT_TRUE(node->getAnchorPoint().fuzzyEquals((a + b) * 0.5f / 100.0f, 1e-5f));
    EXPECT_TRUE(node->convertToWorldSpace(Vec2::ZERO).fuzzyEquals(corner, 1e-3f));
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(430, 340), 1e-3f));
    up({480, 390}, 1);
    up({380, 290}, 0);
}

// ---------------------------------------------------------------- nodes that go away mid-touch

TEST_F(QXBaseTouchTest, NodeRemovedAndFreedInsideItsOwnClickStillEndsItsTouch) {
    for (int priority : {0, -5}) {  // scene-graph and fixed priority
        auto* node = TestSprite::create();
        node->setTouchPriority(priority);
        node->setPosition(400, 300);
        scene->addChild(node);
        // Without this the pool would still hold a reference, the node would outlive its removal,
        // and the case being tested would not arise.
        engine::AutoreleasePool::getInstance()->clear();  // the scene holds the only reference
        int ended = 0;
        node->setOnClick([](Node* n, QXTouchEvent*) { n->removeFromParent(); });  // the last reference
        node->setOnTouchEnded([&](Node*, QXTouchEvent*) { ++ended; });
        // The node is freed during this call, so its pointer must not be used afterwards; the
        // checks read just the local counter and the shared id.
        tap({400, 300});
        EXPECT_EQ(ended, 1) << "priority " << priority;
        EXPECT_EQ(QXBase::globalMovingTouchId, -1);
    }
}

TEST_F(QXBaseTouchTest, FreedNodeLeavesNoTimerListenerOrTouchBehind) {
    // Freed while a forced end is pending.
    auto* pending = addNode({300, 300});
    engine::AutoreleasePool::getInstance()->clear();  // removal frees it at once
    pending->setOnWillMoveTo([&](Node*, QXTouchEvent* e) {
        pending->endThisTouch(e->touch);
        return true;
    });
    down({300, 300});
    move({320, 300});
    // The forced end is still waiting for the next frame here. Freeing the node has to cancel it,
    // or the frames below would call into freed memory.
    pending->removeFromParent();
    stepFrames(2);
    up({320, 300});

    // Freed while it owns the touch, its listeners left registered (auto register off).
    auto* owner = addNode({300, 300});
    engine::AutoreleasePool::getInstance()->clear();
    owner->setOnClick([](Node*, QXTouchEvent*) {});
    // Leaving the stage no longer removes the listeners by itself, so destroying the node has to
    // do it.
    owner->setAutoRegisterTouchEventListener(false);
    down({300, 300}, 3);
    EXPECT_EQ(QXBase::globalMovingTouchId, 3);
    owner->removeFromParent();
    // If the id stayed at 3, the one-node rule would make later nodes refuse their touches.
    EXPECT_EQ(QXBase::globalMovingTouchId, -1);
    // Sent after the node is gone: a listener left behind would be called on a freed object.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(QXBase::kFullScreenAdStartedEvent);
    up({300, 300}, 3);

    auto* other = addNode({700, 300});
    Recorder r;
    r.attach(other);
    tap({700, 300}, 4);
    EXPECT_EQ(r.count("click"), 1);
}

TEST_F(QXBaseTouchTest, ListenersFollowAbilitiesAndTheStage) {
    auto* node = TestSprite::create();
    node->setPosition(400, 300);
    scene->addChild(node);
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    EXPECT_FALSE(dispatcher->hasEventListener(QXBase::kFullScreenAdStartedEvent));  // nothing to touch yet

    Recorder r;
    r.attach(node);  // click-able while running: registers at once
    EXPECT_TRUE(dispatcher->hasEventListener(QXBase::kFullScreenAdStartedEvent));
    tap({400, 300});
    EXPECT_EQ(r.count("click"), 1);

    // Holds the node through its removal from the scene, so that the same object can be added
    // again; the matching release comes once the scene owns it.
    node->retain();
    node->removeFromParent();
    EXPECT_FALSE(dispatcher->hasEventListener(QXBase::kFullScreenAdStartedEvent));
    scene->addChild(node);
    node->release();
    for (int i = 0; i < 2; ++i) {
        // Keeps each tap clear of the double-click limit, so the total is 1 + 2 = 3 single clicks.
        engine::Clock::advanceMs(1000);
        tap({400, 300});
    }
    EXPECT_EQ(r.count("click"), 3);

    node->setTouchSwallowsTouches(false);  // applied to the live listener
    auto* below = addNode({400, 300});
    below->setLocalZOrder(-1);
    Recorder rb;
    rb.attach(below);
    // The upper node already owns this same touch, so the lower one must allow shared ownership as
    // well; letting the touch pass through is not enough.
    below->setTouchOneNodeOnce(false);
    tap({400, 300}, 1);
    EXPECT_EQ(rb.count("ended"), 1);
}

// A cancelled touch reports the cancel and then takes the ended path (a touch still within the
// slop clicks); a silent cancel runs no hook, removes the press look and frees the touch.
TEST_F(QXBaseTouchTest, CancelledTouchEndsThroughTheEndedPathAndSilentCancelRunsNoHook) {
    auto* node = addNode({400, 300});
    Recorder r;
    // With no double-click hook, the final tap counts as a click no matter how soon it follows the
    // earlier one.
    r.attach(node, false);
    down({400, 300});
    // The cancel comes 5 points from the press, inside the slop, and therefore still clicks.
    touches().cancel(0, screen({405, 300}));
    EXPECT_EQ(r.events, (std::vector<std::string>{"cancelled", "click", "ended"}));
    EXPECT_EQ(QXBase::globalMovingTouchId, -1);

    r.events.clear();
    engine::Touch* held = nullptr;
    node->setOnTouchAble([&](Node*, QXTouchEvent* e) {
        // Keeps the touch object seen at the press, because the silent cancel below has to be told
        // which touch to drop.
        held = e->touch;
        return true;
    });
    down({400, 300});
    EXPECT_NE(node->getColor(), engine::Color3B::WHITE);  // pressed
    node->cancelThisTouch(held);
    EXPECT_EQ(node->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(QXBase::globalMovingTouchId, -1);
    // The finger is still down as far as the screen is concerned; its later move and release must
    // not revive the dropped touch.
    move({430, 300});
    up({400, 300});
    stepFrames(2);
    EXPECT_TRUE(r.events.empty());

    tap({400, 300});  // the next touch starts afresh
    EXPECT_EQ(r.count("click"), 1);
}
