// Cost of a screen's node tree entering the stage, leaving it and being freed, as a scene switch
// does: every node pauses or resumes its timers, actions and listeners, and a freed node drops
// them. Each step must stay constant time per node, or big layouts make scene switches stutter.
#include <benchmark/benchmark.h>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

Node* makeTree(int count) {
    Node* root = Node::create();
    for (int i = 0; i < count; ++i) {
        Node* child = Node::create();
        root->addChild(child);
        if (i % 10 == 0) child->schedule([](float) {}, 1.0f, "blink");  // some nodes have timers
    }
    return root;
}

void BM_EnterExitAndFreeATree(benchmark::State& state) {
    if (!Director::getInstance()->getOpenGLView()) Director::getInstance()->setOpenGLView(GLView::create("bench"));
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Node* root = makeTree(count);
        root->retain();
        AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
        root->onEnter();
        root->onExit();
        root->release();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EnterExitAndFreeATree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
