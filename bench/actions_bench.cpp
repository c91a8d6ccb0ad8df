// Cost of the action manager's frame: many nodes each running a typical eased sequence, and the
// churn of starting and stopping tagged actions as buttons and tools do.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// One loop lasts a second: half a second out, half a second back. The moves of +10 and -10 cancel,
// so a node doesn't drift however long the loop runs. Each nullptr closing a list ends its
// variable arguments.
Action* typicalAnimation() {
    return RepeatForever::create(Sequence::create(
        EaseSineInOut::create(Spawn::create(MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(0.5f, 1.1f),
                                            FadeTo::create(0.5f, 128), nullptr)),
        CallFunc::create(nullptr),
        EaseBackOut::create(Spawn::create(MoveBy::create(0.5f, Vec2(-10, 0)), ScaleTo::create(0.5f, 1.0f),
                                          FadeTo::create(0.5f, 255), nullptr)),
        nullptr));
}

void BM_UpdateManyAnimatedNodes(benchmark::State& state) {
    RefPtr<ActionManager> manager(new ActionManager());
    // Gives up the reference that new created, leaving the RefPtr as sole owner.
    manager->release();
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < state.range(0); ++i) {
        Node* node = Node::create();
        node->setActionManager(manager.get());
        // Called by hand because no running scene holds these nodes; entering is what resumes a
        // node's actions.
        node->onEnter();
        node->runAction(typicalAnimation());
        nodes.emplace_back(node);
    }
    // Drops the setup's pooled references before timing; the vector keeps the nodes alive.
    AutoreleasePool::getInstance()->clear();
    for (auto _ : state) manager->update(1.0f / 60.0f);
    // Counts node updates: with 1000 nodes, one iteration adds 1000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    manager->removeAllActions();
}
BENCHMARK(BM_UpdateManyAnimatedNodes)->Arg(100)->Arg(1000);

void BM_StartAndStopTaggedActions(benchmark::State& state) {
    RefPtr<ActionManager> manager(new ActionManager());
    manager->release();
    RefPtr<Node> node(Node::create());
    node->setActionManager(manager.get());
    node->onEnter();
    // Tags 0 to 7 never match 6388, so these actions keep running beside the one being replaced.
    for (int i = 0; i < 8; ++i) node->runAction(RepeatForever::create(DelayTime::create(1)))->setTag(i);
    for (auto _ : state) {
        // Finds nothing on the first pass. Later it stops the previous pass's action, still
        // unfinished after one 1/60 s update of its 0.1 s.
        node->stopActionByTag(6388);
        node->runAction(ScaleTo::create(0.1f, 1.2f))->setTag(6388);
        manager->update(1.0f / 60.0f);
        // Inside the timed loop, so freeing counts towards the cost and the pool doesn't grow with
        // the iterations.
        AutoreleasePool::getInstance()->clear();
    }
    manager->removeAllActions();
}
BENCHMARK(BM_StartAndStopTaggedActions);

}  // namespace
