/*
 * Runs actions on nodes and checks what happens when a callback removes its node, or stops,
 * restarts or adds actions, in the middle of a manager's update. All but the last test use the
 * fixture's private manager, where time passes only through frames(), so expected positions follow
 * from counting frames of 1/60 s. Lifetimes are read from ProbeNode::alive, which is telling only
 * once drain() has dropped the autorelease pool's own reference. The last test repeats the
 * remove-and-call case through the director's frames, where no manual drain is needed.
 */
#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace actions_test;

namespace {
class ActionManagerTest : public ActionsTest {
protected:
    // A child of a running parent, held by nothing but the parent.
    ProbeNode* addProbeChild(Node* parent) {
        ProbeNode* child = ProbeNode::create();
        child->setActionManager(manager);
        parent->addChild(child);
        // The pool's reference goes here, which leaves the parent as the only owner. The returned
        // pointer is raw and dangles as soon as the parent and the manager have both let go.
        drain();
        return child;
    }
};
}  // namespace

TEST_F(ActionManagerTest, CallAfterRemoveSelfInOneSequenceRunsWhileTheNodeIsAlive) {
    for (bool cleanup : {true, false}) {
        Node* parent = makeNode();
        ProbeNode* child = addProbeChild(parent);
        bool ran = false;
        // Starts as a non-null value, so the null seen later must have been written by the
        // callback.
        Node* parentAtCall = parent;
        int aliveAtCall = 0;
        // Both actions are instant and run in the same step. The removal takes away the parent's
        // reference, so during the callback the node lives on only because the manager still holds
        // it as a target.
        child->runAction(Sequence::create(RemoveSelf::create(cleanup), CallFuncN::create([&](Node* n) {
                                              ran = true;
                                              parentAtCall = n->getParent();
                                              aliveAtCall = ProbeNode::alive;
                                          }),
                                          nullptr));
        frames(1);
        EXPECT_TRUE(ran) << cleanup;
        EXPECT_EQ(parentAtCall, nullptr) << cleanup;
        EXPECT_EQ(aliveAtCall, 1) << cleanup;
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        // There is no drain() after the frame: the count reaches 0 by the manager's release alone.
        EXPECT_EQ(ProbeNode::alive, 0) << "freed once its last action ended, cleanup " << cleanup;
    }
}

TEST_F(ActionManagerTest, RemoveSelfWithCleanupStopsWhatComesInLaterFrames) {
    Node* parent = makeNode();
    ProbeNode* child = addProbeChild(parent);
    bool ran = false;
    // The delay puts the callback into a later frame than the removal. That is the difference from
    // a callback placed directly after RemoveSelf, which still runs in the same step.
    child->runAction(Sequence::create(RemoveSelf::create(), DelayTime::create(0.1f),
                                      CallFunc::create([&] { ran = true; }), nullptr));
    frames(1);
    EXPECT_EQ(ProbeNode::alive, 0);
    // Ten more frames are about 0.17 s, longer than the 0.1 s delay, so a sequence that was still
    // alive would have reached its callback.
    frames(10);
    EXPECT_FALSE(ran);
}

TEST_F(ActionManagerTest, CallbackRestartsTheActionsOfItsOwnNode) {
    Node* node = makeNode();
    // The delay of six frames makes the callback fall in frame 6. The sequence is added before the
    // long move, so it also steps before it in that frame.
    Action* seq = Sequence::create(DelayTime::create(6 * kDt), CallFunc::create([&] {
                                       node->stopAllActions();  // this sequence and the move below
                                       node->runAction(MoveBy::create(6 * kDt, Vec2(6, 0)))->setTag(2);
                                   }),
                                   nullptr);
    node->runAction(seq)->setTag(1);
    node->runAction(MoveBy::create(1, Vec2(60, 0)))->setTag(3);
    frames(5);
    // The long move covers 60 units in 1 s, one unit a frame.
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    frames(1);  // the callback stops the move before its step in this frame; the new move waits
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    ASSERT_NE(node->getActionByTag(2), nullptr);
    EXPECT_EQ(seq->getTarget(), nullptr);  // stopped once its step returned
    frames(1);
    // The new move also makes one unit a frame, starting from the 5 where the old one was stopped.
    EXPECT_FLOAT_EQ(node->getPositionX(), 6);
    frames(5);
    // Six frames of the new move in all: 5 + 6 = 11, and with it the last action has ended.
    EXPECT_FLOAT_EQ(node->getPositionX(), 11);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CallbackStopsActionsBeforeAndAfterItsOwn) {
    Node* node = makeNode();
    RecordingAction* before = RecordingAction::create(1);
    RecordingAction* after = RecordingAction::create(1);
    node->runAction(before);
    // Actions of a node step in the order they were added, so the callback sits between one action
    // that has already stepped in frame 3 and one that has not.
    node->runAction(Sequence::create(DelayTime::create(3 * kDt), CallFunc::create([&] {
                                         node->stopAction(before);
                                         node->stopAction(after);
                                     }),
                                     nullptr));
    node->runAction(after);
    frames(10);
    EXPECT_EQ(before->updates.size(), 3u);  // stepped in frame 3 before the callback ran
    EXPECT_EQ(after->updates.size(), 2u);   // stopped before its step in frame 3
    // Ten frames are far short of the 1 s duration, so the one stop comes from stopAction() and
    // not from a natural end.
    EXPECT_EQ(before->stops, 1);
    EXPECT_EQ(after->stops, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StoppingTheSteppedActionLetsItsStepFinish) {
    Node* node = makeNode();
    int sameStep = 0, later = 0;
    RecordingAction* inner = RecordingAction::create(0.05f);
    // Declared before it is assigned because the first callback captures it by reference and reads
    // it only when it runs.
    Action* seq = nullptr;
    seq = Sequence::create(CallFunc::create([&] { node->stopAction(seq); }), CallFunc::create([&] { ++sameStep; }),
                           inner, CallFunc::create([&] { ++later; }), nullptr);
    node->runAction(seq);
    // The inner action lasts 0.05 s, three frames, so ten would be enough to reach the last
    // callback if the sequence went on.
    frames(10);
    EXPECT_EQ(sameStep, 1);
    // This single update belongs to the step in which the sequence was stopped; no further step
    // follows.
    EXPECT_EQ(inner->updates.size(), 1u);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(inner->stops, 1);  // stopping the sequence stopped its running child, once
    EXPECT_EQ(seq->getTarget(), nullptr);
}

TEST_F(ActionManagerTest, ActionsAddedDuringAnUpdateFirstStepInTheNext) {
    Node* a = makeNode();
    Node* b = makeNode();
    b->runAction(DelayTime::create(1));  // b's actions come after a's
    Node* c = nullptr;
    a->runAction(CallFunc::create([&] {
        // Two cases in one callback: a new action for a target the manager already has, and one
        // for a node made during the update itself.
        b->runAction(MoveBy::create(1, Vec2(60, 0)));
        c = makeNode();
        c->runAction(MoveBy::create(1, Vec2(0, 60)));
    }));
    frames(1);
    EXPECT_EQ(b->getPosition(), Vec2::ZERO);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getPosition(), Vec2::ZERO);
    frames(1);
    // 60 units in 1 s give one unit for the first step, so neither action lost or gained a frame.
    EXPECT_FLOAT_EQ(b->getPositionX(), 1);
    EXPECT_FLOAT_EQ(c->getPositionY(), 1);
}

TEST_F(ActionManagerTest, TagsFindAndStopActions) {
    // Zero and negative numbers are ordinary tags. The cast gives -2147483647, so tag + 1 below
    // stays in range.
    const int tags[] = {6387, 99997, 100000, static_cast<int>(0x80000001u), 0};
    for (int tag : tags) {
        Node* node = makeNode();
        Action* first = node->runAction(DelayTime::create(1));
        first->setTag(tag);
        node->runAction(DelayTime::create(1))->setTag(tag);
        Action* other = node->runAction(DelayTime::create(1));
        other->setTag(tag + 1);
        node->runAction(DelayTime::create(1));  // untagged
        EXPECT_EQ(node->getNumberOfRunningActionsByTag(tag), 2u) << tag;
        EXPECT_EQ(node->getActionByTag(tag), first) << tag;
        // Stops a single match, the one added first; the second action with the same tag stays.
        node->stopActionByTag(tag);
        EXPECT_EQ(node->getNumberOfRunningActionsByTag(tag), 1u) << tag;
        EXPECT_NE(node->getActionByTag(tag), first) << tag;
        node->stopAllActionsByTag(tag);
        EXPECT_EQ(node->getActionByTag(tag), nullptr) << tag;
        EXPECT_EQ(node->getActionByTag(tag + 1), other) << tag;
        // The untagged action is never found or stopped by the invalid tag.
        EXPECT_EQ(node->getActionByTag(Action::INVALID_TAG), nullptr);
        node->stopActionByTag(Action::INVALID_TAG);
        node->stopAllActionsByTag(Action::INVALID_TAG);
        // Left are the action with tag + 1 and the untagged one.
        EXPECT_EQ(node->getNumberOfRunningActions(), 2u) << tag;
    }
}

TEST_F(ActionManagerTest, FlagsStopTheActionsThatShareABit) {
    Node* node = makeNode();
    node->runAction(DelayTime::create(1))->setFlags(0b01);
    node->runAction(DelayTime::create(1))->setFlags(0b11);
    node->runAction(DelayTime::create(1))->setFlags(0b10);
    // 0b01 shares a bit with 0b01 and 0b11 but not with 0b10, so one action stays.
    manager->removeActionsByFlags(0b01, node);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, ARetainedActionRunsAgainOnceItFinished) {
    testing_support::LogCapture log;
    Node* node = makeNode();
    int calls = 0;
    // The RefPtr keeps the sequence alive after it ends, which is what allows it to be run again.
    // The move takes six frames, and the call falls in the sixth.
    RefPtr<Action> seq(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }), nullptr));
    node->runAction(seq.get());
    node->runAction(seq.get());  // still running: refused
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(log.contains("already running"));
    frames(6);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(calls, 1);

    // Drops the pool's reference, so that the count at the end shows only who still holds the
    // sequence.
    drain();
    node->runAction(seq.get());
    frames(6);
    // MoveBy starts from where the node is now, so the second run goes from 10 to 20.
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    EXPECT_EQ(calls, 2);

    Node* other = makeNode();
    other->runAction(seq.get());
    // Half of the six frames: the sequence is stopped before its call.
    frames(3);
    other->stopAllActions();  // a removed action is free again too
    EXPECT_EQ(calls, 2);
    node->runAction(seq.get());
    frames(6);
    EXPECT_EQ(calls, 3);
    // Only the RefPtr is left; neither the manager nor a node kept a reference.
    EXPECT_EQ(seq->getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, TargetsAreRetainedWhileTheyHaveActions) {
    ProbeNode* node = ProbeNode::create();
    // adopt() and not makeNode(), which would keep the node in the fixture's list and hide its
    // release.
    adopt(node);
    node->runAction(DelayTime::create(0.1f));
    drain();
    EXPECT_EQ(ProbeNode::alive, 1);
    // 0.1 s is six frames: after five the action still runs and holds its node, and the sixth ends
    // it.
    frames(5);
    EXPECT_EQ(ProbeNode::alive, 1);
    frames(1);
    EXPECT_EQ(ProbeNode::alive, 0);

    ProbeNode* stopped = ProbeNode::create();
    adopt(stopped);
    stopped->runAction(RepeatForever::create(DelayTime::create(1)));
    drain();
    EXPECT_EQ(ProbeNode::alive, 1);
    // A RepeatForever has no end of its own, so only the removal can free this node.
    manager->removeAllActions();
    EXPECT_EQ(ProbeNode::alive, 0);
}

TEST_F(ActionManagerTest, PausedTargetsDoNotStep) {
    Node* node = makeNode(/*running=*/false);
    node->runAction(MoveBy::create(10 * kDt, Vec2(10, 0)));
    frames(3);
    EXPECT_EQ(node->getPositionX(), 0);  // not running yet
    node->onEnter();
    frames(3);
    // One unit a frame, counted from onEnter(): the three frames before it are not made up for.
    EXPECT_FLOAT_EQ(node->getPositionX(), 3);
    manager->pauseTarget(node);
    EXPECT_TRUE(manager->isTargetPaused(node));
    frames(3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 3);

    Node* other = makeNode();
    other->runAction(MoveBy::create(10 * kDt, Vec2(10, 0)));
    auto paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1u);  // the node paused before is not reported again
    EXPECT_EQ(paused[0], other);
    frames(2);
    EXPECT_EQ(other->getPositionX(), 0);
    manager->resumeTargets(paused);
    // The node paused by hand is not in the returned list and has to be resumed on its own.
    manager->resumeTarget(node);
    frames(7);
    // The 3 units made before the pause plus 7 frames complete the move; the other node has only
    // the 7.
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_FLOAT_EQ(other->getPositionX(), 7);
}

TEST_F(ActionManagerTest, PausedTargetsAreHeldUntilTheyAreResumed) {
    ProbeNode* node = ProbeNode::create();
    adopt(node);
    node->runAction(RepeatForever::create(DelayTime::create(1)));
    drain();
    auto paused = manager->pauseAllRunningActions();
    node->stopAllActions();  // the manager lets go; the list still holds the node
    EXPECT_EQ(ProbeNode::alive, 1) << "no other node can take its address before the resume";
    // The node has no actions any more, and resuming it must cope with that. Clearing the list
    // then drops the last reference.
    manager->resumeTargets(paused);
    paused.clear();
    EXPECT_EQ(ProbeNode::alive, 0);
}

// Through the director's frame loop: the manager runs first in every frame, and the autorelease
// pool is drained between frames.
class ActionManagerFrameLoop : public testing_support::EngineTest {};

TEST_F(ActionManagerFrameLoop, ASequenceMovesRemovesAndCallsBackThroughRealFrames) {
    Scene* scene = runEmptyScene();
    ProbeNode* node = ProbeNode::create();
    scene->addChild(node);
    bool called = false;
    node->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(30, 40)), RemoveSelf::create(),
                                     CallFunc::create([&] { called = true; }), nullptr));
    // The move takes 30 frames: after 29 nothing has been removed or called. The 30th finishes the
    // move and runs the removal and the call in the same step.
    testing_support::stepFrames(29);
    EXPECT_EQ(ProbeNode::alive, 1);
    EXPECT_FALSE(called);
    testing_support::stepFrames(1);
    EXPECT_TRUE(called);
    EXPECT_EQ(ProbeNode::alive, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
