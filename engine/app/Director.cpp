#include "engine/app/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/app/InputDispatch.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Touch.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: what the layers below were given (scene host, scene root, touch conversion)
    // calls back into it, also from nodes released by static destructors.
    static Director* instance = new Director();
    return instance;
}

Director::Director() {
    const NodeServices& services = NodeServices::get();
    _scheduler = services.scheduler;
    _actionManager = services.actionManager;
    _eventDispatcher = services.eventDispatcher;
    // The layers below are told what they need of the director rather than asking for it.
    SceneHost::install(this);
    _eventDispatcher->setSceneRoot([this]() -> Node* { return _runningScene.get(); });
    Touch::setViewToGL([this](const Vec2& p) { return convertToGL(p); });
    // Sounds end and their finish callbacks run before the frame's game code.
    addFrameService([](float dt) { AudioEngine::update(dt); });
}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) {
    if (view == _glView) return;
    if (view) {
        view->setDesignResolutionListener([this] { onDesignResolutionChanged(); });
        view->setInputHandlers(dispatchTouchEvent, dispatchKeyEvent);
    }
    _glView.reset(view);
    onDesignResolutionChanged();
}

void Director::onDesignResolutionChanged() {
    setProjection2D();
    if (_glContext && _glView) {
        Size frame = _glView->getFrameSize();
        if (static_cast<int>(frame.width) != _glContext->getWidth() ||
            static_cast<int>(frame.height) != _glContext->getHeight())
            _glContext->resize(static_cast<int>(frame.width), static_cast<int>(frame.height));
    }
}

bool Director::initRendering(EglContext* external) {
    if (_renderer) return true;
    if (external) {
        _glContext = external;
    } else {
        Size frame = _glView ? _glView->getFrameSize() : Size(1363, 768);
        _ownedGlContext = EglContext::create(static_cast<int>(frame.width), static_cast<int>(frame.height));
        if (!_ownedGlContext) return false;
        _glContext = _ownedGlContext.get();
    }
    _glContext->makeCurrent();
    _renderer = std::make_unique<Renderer>();
    // Asynchronous texture loads finish on the main thread at the start of a frame.
    _renderingHooks.push_back(addFrameService([](float) { TextureCache::getInstance()->pumpAsyncResults(); }));
    // The caches' purge deletes GL textures, so it lives and dies with the context.
    _renderingPurgeHook = addPurgeHook([] {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        FontAtlasCache::removeUnusedAtlases();
        TextureCache::getInstance()->removeUnusedTextures();
    });
    onDesignResolutionChanged();
    return true;
}

void Director::shutdownRendering() {
    for (int id : _renderingHooks) removeFrameService(id);
    _renderingHooks.clear();
    removePurgeHook(_renderingPurgeHook);
    _renderingPurgeHook = 0;
    _renderer.reset();
    _glContext = nullptr;
    _ownedGlContext.reset();
}

void Director::destroyGLCaches() {
    AutoreleasePool::getInstance()->clear();
    SpriteFrameCache::destroyInstance();
    FontAtlasCache::removeAllAtlases();
    TextureCache::destroyInstance();
    GLProgramState::removeSharedStates();
    GLProgramCache::destroyInstance();
    AutoreleasePool::getInstance()->clear();
}

void Director::setViewport() {
    if (!_renderer || !_glView) return;
    const Rect& vp = _glView->getViewPortRect();
    _renderer->setViewport(static_cast<int>(vp.origin.x), static_cast<int>(vp.origin.y),
                           static_cast<int>(vp.size.width), static_cast<int>(vp.size.height));
}

bool Director::saveFrame(const std::string& path) const { return _glContext && _glContext->saveFrame(path); }

void Director::drawScene(Scene* scene) {
    if (_sceneDrawer) {
        _sceneDrawer(scene);
        return;
    }
    if (!_renderer) {
        scene->visit(nullptr, Mat4::IDENTITY, 0);
        return;
    }
    _glContext->bindDefaultFramebuffer();
    // The clear covers the whole frame, borders included.
    if (_glView) {
        Size frame = _glView->getFrameSize();
        _renderer->setViewport(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    }
    _renderer->clear(_clearColor);
    setViewport();
    _renderer->setProjection(_projection);
    scene->visit(_renderer.get(), Mat4::IDENTITY, 0);
    _renderer->render();
}

Size Director::getWinSize() const { return _glView ? _glView->getDesignResolutionSize() : Size::ZERO; }

Size Director::getWinSizeInPixels() const { return _glView ? _glView->getFrameSize() : Size::ZERO; }

Size Director::getVisibleSize() const { return _glView ? _glView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _glView ? _glView->getVisibleOrigin() : Vec2::ZERO; }

Vec2 Director::convertToGL(const Vec2& p) const { return Vec2(p.x, getWinSize().height - p.y); }

Vec2 Director::convertToUI(const Vec2& p) const { return Vec2(p.x, getWinSize().height - p.y); }

void Director::setProjection2D() {
    Size size = getWinSize();
    if (size.width <= 0 || size.height <= 0) return;
    _projection = Mat4::orthographic(0, size.width, 0, size.height, -1024, 1024);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene || !_sceneStack.empty()) {
        ENGINE_LOG("a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!ENGINE_ASSERT(scene, "refused: null scene")) return;
    if (_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    if (_nextScene) {
        // A scene that was about to run never entered; drop it.
        if (_nextScene->isRunning()) {
            _nextScene->onExitTransitionDidStart();
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sceneStack.back() = scene;
    _sendCleanupToScene = true;
    _nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    _sendCleanupToScene = false;
    _sceneStack.push_back(scene);
    _nextScene = scene;
}

void Director::popScene() {
    if (_sceneStack.empty()) return;
    _sceneStack.pop_back();
    if (_sceneStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _sceneStack.back().get();
}

void Director::end() { _ended = true; }

void Director::setNextScene() {
    // Back to the scene that runs (a push and a pop within one frame, a replace by itself): it
    // never left, so it neither exits nor loses its timers and actions.
    if (_nextScene == _runningScene) {
        _nextScene = nullptr;
        return;
    }
    bool nextIsTransition = _nextScene && _nextScene->isTransition();
    // A transition takes the outgoing scene down itself.
    if (_runningScene && !nextIsTransition) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    Scene* next = _nextScene;
    _nextScene = nullptr;
    _runningScene.reset(next);
    // A scene a transition already entered is not entered twice; any other scene enters here,
    // also one that replaces a transition still playing.
    if (_runningScene && !_runningScene->isRunning()) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

int Director::addFrameService(std::function<void(float)> service) {
    int id = _nextHookId++;
    _frameServices.emplace_back(id, std::move(service));
    return id;
}

void Director::removeFrameService(int id) {
    _frameServices.erase(std::remove_if(_frameServices.begin(), _frameServices.end(),
                                        [id](const auto& s) { return s.first == id; }),
                         _frameServices.end());
}

int Director::addPurgeHook(std::function<void()> hook) {
    int id = _nextHookId++;
    _purgeHooks.emplace_back(id, std::move(hook));
    return id;
}

void Director::removePurgeHook(int id) {
    std::erase_if(_purgeHooks, [id](const auto& h) { return h.first == id; });
}

void Director::purgeCachedData() {
    auto hooks = _purgeHooks;
    for (auto& [id, hook] : hooks) hook();
}

bool Director::isSceneInStack(const Scene* scene) const {
    return std::find(_sceneStack.begin(), _sceneStack.end(), scene) != _sceneStack.end();
}

void Director::stepFrame(float dt) {
    // A broken clock reading must not poison every timer and position (NaN) or make the timers
    // catch up on days of absence in one frame.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    dt = std::min(dt, kMaxFrameDelta);
    _deltaTime = dt;
    Clock::advance(dt);
    {
        auto services = _frameServices;  // a service may add or remove services
        for (auto& [id, service] : services) service(dt);
    }
    if (!_paused) _scheduler->update(dt);

    if (_ended) takeDownScenes();
    if (_nextScene) setNextScene();
    if (_runningScene) drawScene(_runningScene.get());
    ++_totalFrames;
    AutoreleasePool::getInstance()->clear();
}

void Director::mainLoop() {
    if (_animating) stepFrame(static_cast<float>(_animationInterval));
}

void Director::takeDownScenes() {
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene.reset();
    }
    _sceneStack.clear();
    _nextScene = nullptr;
}

void Director::reset() {
    takeDownScenes();
    _ended = false;
    _paused = false;
    _animating = true;
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher->removeAllEventListeners();
    // Touches still held went to listeners that are gone; a new touch may take their ids.
    if (_glView) _glView->dropAllTouches();
    AutoreleasePool::getInstance()->clear();
    _totalFrames = 0;
}

}  // namespace engine
