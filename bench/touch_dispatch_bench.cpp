// Cost of one touch-move event reaching the listeners of a busy screen: a scene of 2,000 nodes
// (nested layers of sprites, as the layout loader builds them) of which 200 listen for touches.
// Every finger move pays this, so it must not grow with the whole tree.
#include <benchmark/benchmark.h>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/app/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

void BM_TouchMoveDispatch(benchmark::State& state) {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("bench"));
    const int nodeCount = static_cast<int>(state.range(0));
    const int listenerCount = static_cast<int>(state.range(1));

    Scene* scene = Scene::create();
    // 20 layers of equal size; children get mixed local z so the draw order needs sorting.
    const int layers = 20;
    std::vector<Node*> parents;
    for (int i = 0; i < layers; ++i) {
        Node* layer = Node::create();
        scene->addChild(layer, i % 3);
        parents.push_back(layer);
    }
    int moves = 0;
    int listenersLeft = listenerCount;
    const int every = (nodeCount - layers) / listenerCount;
    for (int i = layers; i < nodeCount; ++i) {
        Node* node = Node::create();
        node->setContentSize({40, 40});
        node->setPosition({static_cast<float>((i * 37) % 1300), static_cast<float>((i * 53) % 740)});
        parents[i % layers]->addChild(node, (i * 7) % 5 - 2);
        if ((i - layers) % every == 0 && listenersLeft-- > 0) {
            auto* listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [](Touch*, Event*) { return true; };  // every listener claims
            listener->onTouchMoved = [&moves](Touch*, Event*) { ++moves; };
            director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        }
    }
    director->runWithScene(scene);
    director->stepFrame(1.0f / 60.0f);

    GLView* view = director->getOpenGLView();
    view->touchBegin(0, 600, 400);
    float x = 600;
    for (auto _ : state) {
        x = x > 700 ? 600 : x + 1;
        view->touchMove(0, x, 400);
    }
    view->touchEnd(0, x, 400);
    state.counters["listeners_called"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    director->reset();
}
BENCHMARK(BM_TouchMoveDispatch)->Args({2000, 200})->Unit(benchmark::kMicrosecond);

}  // namespace
