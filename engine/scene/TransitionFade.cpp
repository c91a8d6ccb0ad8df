#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SceneHost.h"

namespace engine {

namespace {
// Ahead of every other touch listener.
constexpr int kTouchBlockerPriority = -(1 << 30);
}  // namespace

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new (std::nothrow) TransitionFade();
    if (t && t->initWithDuration(duration, scene, color)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

TransitionFade::TransitionFade() = default;

TransitionFade::~TransitionFade() = default;

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!ENGINE_ASSERT(scene, "refused: null scene")) return false;
    Scene* running = SceneHost::get()->getRunningScene();
    if (scene == running) {
        ENGINE_LOG("refused: the scene is already running");
        return false;
    }
    if (!Scene::init()) return false;
    _duration = std::max(duration, 0.0f);
    _color = color;
    _inScene.reset(scene);
    _outScene.reset(running);
    _layer = LayerColor::create(Color4B(color, 0));
    if (!_layer) return false;
    addChild(_layer);
    return true;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    auto* blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](Touch*, Event*) { return true; };
    _touchBlocker.reset(blocker);
    getEventDispatcher()->addEventListenerWithFixedPriority(blocker, kTouchBlockerPriority);

    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->setVisible(false);
    _inScene->onEnter();

    float half = _duration / 2;
    _layer->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                       FadeOut::create(half), CallFunc::create([this] { finish(); })));
}

void TransitionFade::hideOutShowIn() {
    _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
}

void TransitionFade::finish() {
    // A switch started while this one played has taken over, also one asked for in this very
    // frame (it already holds this transition's place on the stack); it takes this transition down.
    SceneHost* host = SceneHost::get();
    if (host->getRunningScene() != this || !host->isSceneInStack(this)) return;
    _finished = true;
    _inScene->setVisible(true);
    // The Director switches at the end of this frame's scheduler step; onExit then hands over.
    SceneHost::get()->replaceScene(_inScene.get());
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (_touchBlocker) {
        getEventDispatcher()->removeEventListener(_touchBlocker.get());
        _touchBlocker.reset();
    }
    if (_outScene) {
        _outScene->onExit();
        _outScene->setVisible(true);
    }
    if (_finished) {
        // A switch asked for later in the frame of the hand-over takes the incoming scene down
        // before it ran on its own: it has left already and must not start anything now.
        if (_inScene->isRunning()) _inScene->onEnterTransitionDidFinish();
    } else {
        // Replaced before the end: the incoming scene never runs on its own and leaves with it.
        _inScene->onExitTransitionDidStart();
        _inScene->onExit();
    }
}

void TransitionFade::cleanup() {
    Scene::cleanup();
    // An outgoing scene that stays on the stack (the fade was pushed) comes back with a pop and
    // keeps its timers and actions for then.
    if (_outScene && !SceneHost::get()->isSceneInStack(_outScene.get())) _outScene->cleanup();
    if (!_finished) _inScene->cleanup();
}

void TransitionFade::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Both scenes are drawn as roots, as the Director draws a running scene; the colour goes over.
    if (_outScene) _outScene->visit(renderer, Mat4::IDENTITY, parentFlags);
    _inScene->visit(renderer, Mat4::IDENTITY, parentFlags);
    Scene::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
