/*
 * Exercises nodes inside a live engine: coordinate conversion, child order, entering and leaving a
 * scene, inherited opacity and colour, and the timers, actions and touches tied to a node. A test
 * builds a small tree, steps frames where time matters, and compares the outcome with figures
 * worked out by hand. Nodes added under the scene from runEmptyScene start running at once; two
 * tests call onEnter themselves and need no scene. The lifetime tests turn on who holds the last
 * reference, so they clear the autorelease pool or release by hand before the step that must
 * destroy the node.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <limits>

#include "engine/actions/TransformActions.h"
#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/TouchInjector.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Uses EXPECT, so a mismatch does not stop the test, and the failure is reported at these lines
// rather than at the caller's. The tolerance absorbs the float rounding of sines and cosines.
void expectNear(const Vec2& a, const Vec2& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

class NodeTest : public EngineTest {};

}  // namespace

// The child's anchor lies at (20, 10) in its content, and the parent doubles lengths and then adds
// (100, 50). The content's corner therefore lands at (80, 50) and the anchor at (120, 70). The AR
// conversions measure from the anchor, the plain ones from the corner.
TEST_F(NodeTest, WorldConversionsUnderAnchorScaleRotationAndSkew) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // Anchor in the middle: the content's bottom-left sits half a size left and down of the position.
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(100 + 2 * (10 - 20), 50 + 2 * (10 - 10)));
    expectNear(child->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(120, 70));

    // Rotation is clockwise in degrees.
    child->setRotation(90);
    // A quarter turn clockwise takes (10, 0) to (0, -10); the parent's scale makes it (0, -20),
    // and from the anchor at (120, 70) that gives (120, 50).
    expectNear(child->convertToWorldSpaceAR(Vec2(10, 0)), Vec2(120, 50));
    // Each conversion undoes the other.
    Vec2 world(133, 77);
    expectNear(child->convertToWorldSpace(child->convertToNodeSpace(world)), world);
    expectNear(child->convertToWorldSpaceAR(child->convertToNodeSpaceAR(world)), world);

    // A skew of 45 degrees along x moves points right by their height.
    Node* skewed = Node::create();
    skewed->setSkewX(45);
    expectNear(skewed->convertToWorldSpace(Vec2(0, 10)), Vec2(10, 10));

    // Rotation skews turn one axis each, clockwise: X the y axis (a horizontal skew), Y the x axis.
    Node* rotSkew = Node::create();
    rotSkew->setRotationSkewX(90);
    expectNear(rotSkew->convertToWorldSpace(Vec2(1, 0)), Vec2(1, 0));
    expectNear(rotSkew->convertToWorldSpace(Vec2(0, 1)), Vec2(1, 0));
    // Cleared first so that the next two checks see the Y skew alone.
    rotSkew->setRotationSkewX(0);
    rotSkew->setRotationSkewY(90);
    expectNear(rotSkew->convertToWorldSpace(Vec2(1, 0)), Vec2(0, -1));
    expectNear(rotSkew->convertToWorldSpace(Vec2(0, 1)), Vec2(0, 1));
}

TEST_F(NodeTest, IgnoreAnchorPlacesTheBottomLeftCornerAtThePosition) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(10, 20);
    // The corner is the position less half the size: 10 - 50 and 20 - 25.
    EXPECT_EQ(n->getBoundingBox(), Rect(-40, -5, 100, 50));
    n->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(n->getBoundingBox(), Rect(10, 20, 100, 50));
    // Scale still turns around the anchor point.
    n->setScale(2);
    // With the anchor ignored, the anchor point itself sits at (10 + 50, 20 + 25) = (60, 45).
    // Doubling the box around it puts the corner at (60 - 100, 45 - 50), which only happens to
    // match the first box's corner.
    EXPECT_EQ(n->getBoundingBox(), Rect(-40, -5, 200, 100));
}

TEST_F(NodeTest, ChildrenSortByLocalZThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    parent->sortAllChildren();
    // a and c share z 1 and keep the order in which they were added.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    // Reordering to the same z puts the child after its peers.
    a->setLocalZOrder(1);
    // Needed even though the z does not change: a moves from before c to after it.
    parent->reorderChild(a, 1);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
}

TEST_F(NodeTest, NamesTagsAndUserObject) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 0, "tool");
    parent->addChild(second, 0, "tool");
    second->setTag(7);
    // Two children share the name, and the one added first is found.
    EXPECT_EQ(parent->getChildByName("tool"), first);
    EXPECT_EQ(parent->getChildByTag(7), second);
    EXPECT_EQ(parent->getChildByName(""), nullptr);

    Node* object = Node::create();
    unsigned before = object->getReferenceCount();
    first->setUserObject(object);
    // Compared with the count taken before, so the check is about the one reference the user
    // object slot takes and later gives back.
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    first->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
}

TEST_F(NodeTest, RunningStateFollowsTheSceneAndHooksRun) {
    // Logs before calling the base hook, which passes the call on to the children; that is why the
    // outer node appears ahead of the inner one on entering and on leaving. The log is the test's
    // local vector, so the nodes must leave the scene while it still exists.
    struct Probe : Node {
        std::vector<std::string>* log;
        std::string id;
        void onEnter() override { log->push_back("enter " + id); Node::onEnter(); }
        void onExit() override { log->push_back("exit " + id); Node::onExit(); }
    };
    Scene* scene = runEmptyScene();
    std::vector<std::string> log;
    auto* outer = new Probe();
    outer->log = &log;
    outer->id = "outer";
    outer->autorelease();
    auto* inner = new Probe();
    inner->log = &log;
    inner->id = "inner";
    inner->autorelease();
    // Joined before either node runs, so the inner node can only start through the outer one's
    // entry.
    outer->addChild(inner);
    scene->addChild(outer);
    EXPECT_TRUE(outer->isRunning());
    EXPECT_TRUE(inner->isRunning());
    outer->removeFromParent();
    EXPECT_FALSE(inner->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner", "exit outer", "exit inner"}));
}

TEST_F(NodeTest, CascadingOpacityAndColour) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // Own and parent opacity multiply: 128 * 128 / 255 is about 64.3, stored as 64. Colours do the
    // same for each channel, so the parent's zero blue wipes out the child's 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    parent->setCascadeOpacityEnabled(false);
    // Switching the cascade off takes effect on the child at once, without another setOpacity.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, ANodeFreedWhileScheduledNeverFires) {
    int fired = 0;
    {
        Node* n = new Node();
        n->init();
        n->onEnter();
        // An interval of 0 means once a frame, so a timer that outlived the node would show up
        // within the three frames below.
        n->schedule([&](float) { ++fired; }, 0, "tick");
        n->onExit();
        n->release();
    }
    stepFrames(3);
    EXPECT_EQ(fired, 0);
}

TEST_F(NodeTest, ANodeFreedWhileRunningNeverFiresAgain) {
    // Still running when freed (no onExit pauses it first): only the destructor stands between
    // the scheduler and the freed node. The callback touches only the test's counter, so a timer
    // left behind shows as a count rather than as a crash.
    int fired = 0;
    Node* n = new Node();
    n->init();
    n->onEnter();
    n->schedule([&](float) { ++fired; }, 0, "tick");
    stepFrames(2);
    EXPECT_EQ(fired, 2);
    // Guards the premise: had the node stopped running, the release below would test the paused
    // case again.
    ASSERT_TRUE(n->isRunning());
    n->release();
    stepFrames(3);
    EXPECT_EQ(fired, 2);
}

namespace {
// Removes itself from its parent (dropping the last reference) and then touches its own state.
class SelfRemovingNode : public Node {
public:
    static SelfRemovingNode* create() { return createObject<SelfRemovingNode>(); }
    // The counters are static because the count of destroyed nodes has to outlive the nodes
    // themselves.
    ~SelfRemovingNode() override { ++freed; }
    void update(float) override { leave(); }
    void tick(float) { leave(); }
    // Shared by the three kinds of timer. The caller must keep the node alive until this returns,
    // since the counters are written after the parent has let go.
    void leave() {
        removeFromParent();
        ++calls;  // still this node's memory
        ++total;
    }
    int calls = 0;
    static inline int freed = 0;
    static inline int total = 0;
};
}  // namespace

TEST_F(NodeTest, ANodeMayRemoveAndFreeItselfInsideItsOwnScheduledCall) {
    Scene* scene = runEmptyScene();
    // Statics last for the whole process, so a repeated run would otherwise start from the old
    // totals.
    SelfRemovingNode::freed = SelfRemovingNode::total = 0;
    auto add = [&] {
        auto* n = SelfRemovingNode::create();
        scene->addChild(n);
        return n;
    };
    SelfRemovingNode* byUpdate = add();
    SelfRemovingNode* bySelector = add();
    SelfRemovingNode* byKey = add();
    add();  // a control that stays
    AutoreleasePool::getInstance()->clear();  // the scene now holds the last references
    byUpdate->scheduleUpdate();
    bySelector->schedule(schedule_selector(SelfRemovingNode::tick), 0.0f);
    byKey->schedule([byKey](float) { byKey->leave(); }, "leave");
    // In the first frame each of the three leaves; a timer still firing in the second would push
    // the total past 3.
    stepFrames(2);
    EXPECT_EQ(SelfRemovingNode::total, 3);
    EXPECT_EQ(SelfRemovingNode::freed, 3);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(NodeTest, ScenesAndLayersTakeTheWindowSize) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    EXPECT_EQ(scene->getContentSize(), Size(1363, 768));
    EXPECT_EQ(layer->getContentSize(), Size(1363, 768));
    layer->setPosition(5, 6);
    // The box starts at the position itself, so the layer's anchor point does not shift it.
    EXPECT_EQ(layer->getBoundingBox(), Rect(5, 6, 1363, 768));
}

TEST_F(NodeTest, ReplaceSceneSwitchesAtTheNextFrame) {
    Scene* first = runEmptyScene();
    // Keeps the old scene alive past the switch, so that its running state can still be asked for.
    first->retain();
    Scene* second = Scene::create();
    Director::getInstance()->replaceScene(second);
    EXPECT_TRUE(first->isRunning());
    stepFrames(1);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    first->release();
}

TEST_F(NodeTest, AFrameDeltaThatIsNotANumberOrTooLongIsTamed) {
    Scene* scene = runEmptyScene();
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.125f, "tick");
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    Director* director = Director::getInstance();

    // Each unusable delta counts as no time at all, so neither the timer nor the move advances
    // here.
    for (float broken : {std::nanf(""), std::numeric_limits<float>::infinity(), -1.0f}) {
        director->stepFrame(broken);
        EXPECT_EQ(director->getDeltaTime(), 0.0f) << broken;
    }
    for (int i = 0; i < 2; ++i) {
        director->stepFrame(1e6f);  // an app resumed after days, with a real-clock delta
        EXPECT_EQ(director->getDeltaTime(), Director::kMaxFrameDelta);
    }
    // Each capped frame lasts 0.25 s: two timer intervals, and 25 of the move's 100 points. Two of
    // them give 4 ticks and x = 50.
    EXPECT_EQ(ticks, 4) << "two capped frames of 0.125 s intervals";
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);
    stepFrames(9);  // timers and actions still run afterwards
    // Nine frames at 60 a second add 0.15 s: one more interval of 0.125 s, and 15 more points for
    // the move.
    EXPECT_EQ(ticks, 5);
    EXPECT_NEAR(node->getPositionX(), 65, 1e-3f);
}

TEST_F(NodeTest, APausedNodesLaterActionsAndListenersStartPaused) {
    Scene* scene = runEmptyScene();
    Node* node = Node::create();
    node->setContentSize(Size(100, 100));
    scene->addChild(node);
    node->pause();  // no actions or listeners yet
    node->runAction(MoveBy::create(0.1f, Vec2(100, 0)));
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // The count is already above 0 when compared, so the listener claims the touch as well as
    // counting it.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++touches > 0; };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    testing_support::TouchInjector finger;
    // Ten frames last longer than the 0.1 s move, so an action that was not paused would have
    // finished.
    stepFrames(10);
    finger.tap(finger.screenOfNode(node));
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(touches, 0);

    node->resume();
    stepFrames(10);
    // The place is worked out again because the node has moved by 100 since the first tap.
    finger.tap(finger.screenOfNode(node));
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3f);
    EXPECT_EQ(touches, 1);
}

namespace {
// Leaves its parent from its own exit hook, before or after the base hook runs.
class LeavesOnExit : public Node {
public:
    // The counter belongs to the caller and must outlive the node's last exit.
    static LeavesOnExit* create(bool leaveFirst, int* exits) {
        auto* n = createObject<LeavesOnExit>();
        n->_leaveFirst = leaveFirst;
        n->_exits = exits;
        return n;
    }
    // Counts first, so a second run of the hook is seen whichever path caused it. Leaving before
    // the base hook means removal starts while the node still counts as running; leaving after it
    // means removal meets a node that has already exited.
    void onExit() override {
        ++*_exits;
        if (_leaveFirst) removeFromParent();
        Node::onExit();
        if (!_leaveFirst) removeFromParent();
    }

private:
    bool _leaveFirst = false;
    int* _exits = nullptr;
};
}  // namespace

TEST_F(NodeTest, AnExitHookThatRemovesItsOwnNodeExitsOnce) {
    Scene* scene = runEmptyScene();
    for (bool leaveFirst : {true, false}) {
        int exits = 0;
        // Held by the test, because the parent has to survive both the pool being cleared and its
        // own removal from the scene.
        RefPtr<Node> parent(Node::create());
        scene->addChild(parent.get());
        parent->addChild(LeavesOnExit::create(leaveFirst, &exits));
        parent->addChild(Node::create());
        AutoreleasePool::getInstance()->clear();  // the parent holds the last reference
        // Index 0 is the self-removing child, added before the plain one. It is taken out from
        // outside while its hook takes it out from inside.
        parent->removeChild(parent->getChildren()[0]);
        EXPECT_EQ(exits, 1) << leaveFirst;
        EXPECT_EQ(parent->getChildrenCount(), 1u) << leaveFirst;

        parent->addChild(LeavesOnExit::create(leaveFirst, &exits));
        // Here the child drops out of the parent's list while the parent is passing the exit on to
        // its children. The plain sibling must still be there afterwards, and the counter carries
        // on from 1 to 2.
        parent->removeFromParent();  // leaves with its parent
        EXPECT_EQ(exits, 2) << leaveFirst;
        EXPECT_EQ(parent->getChildrenCount(), 1u) << leaveFirst;
    }
}
