#pragma once
// Runs the scenes and the frame loop. One frame (stepFrame): advance the virtual clock, run the
// per-frame services (asynchronous texture results, audio), tick the scheduler (action manager
// first, then node updates by priority, then timers), switch to a pending scene, visit and render
// the running scene, then drain the autorelease pool.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Transform.h"
#include "engine/base/Types.h"
#include "engine/scene/SceneHost.h"

namespace engine {

class ActionManager;
class EglContext;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director final : public SceneHost {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    GLView* getOpenGLView() const { return _glView.get(); }
    void setOpenGLView(GLView* view);
    // Called by GLView when its design resolution or frame size changed.
    void onDesignResolutionChanged();

    // The design resolution after its policy; the frame in pixels; what part of it shows.
    Size getWinSize() const override;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // View points (origin top-left) to GL points (origin bottom-left) and back.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // Scenes.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene) override;
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const override { return _runningScene.get(); }
    bool isSceneInStack(const Scene* scene) const override;
    // Asks the frame loop to finish: the running scene is taken down at the next frame.
    void end();
    bool isEnded() const { return _ended; }

    // The frame loop. While stopped the host steps no frames (stepFrame still works, for tests).
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }
    // Paused: frames are drawn but the scheduler does not tick.
    void pause() { _paused = true; }
    void resume() { _paused = false; }
    bool isPaused() const { return _paused; }

    // The longest time one frame advances the world; a longer dt (an app resumed after a long
    // pause) counts as this much.
    static constexpr float kMaxFrameDelta = 0.25f;
    // One frame with the given dt (seconds); a negative or non-finite dt counts as 0.
    void stepFrame(float dt);
    // The host's loop body: one frame of the animation interval when the loop runs.
    void mainLoop();
    uint64_t getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    // Services run at the start of every frame, before the scheduler (registration order).
    int addFrameService(std::function<void(float)> service);
    void removeFrameService(int id);
    // What drawing the running scene means; by default, with rendering on: clear, visit, render.
    void setSceneDrawer(std::function<void(Scene*)> drawer) { _sceneDrawer = std::move(drawer); }

    // Rendering. initRendering creates the headless GL context at the window's frame size (or
    // adopts a context the caller keeps) and the renderer; without it frames are visited, not drawn.
    bool initRendering(EglContext* external = nullptr);
    void shutdownRendering();
    // Destroys every cache that holds GL objects (sprite frames, textures, shared program states,
    // programs), with the autoreleased objects pending. The GL context must still be current:
    // call it at the very end, before the context goes.
    static void destroyGLCaches();
    Renderer* getRenderer() const override { return _renderer.get(); }
    EglContext* getGLContext() const { return _glContext; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    // Writes the default framebuffer (the last frame drawn) as a PNG.
    bool saveFrame(const std::string& path) const;
    // Sets the GL viewport of the whole design area (the window's viewport rectangle).
    void setViewport();
    // Hooks run by purgeCachedData (texture cache, sprite frames, ...).
    int addPurgeHook(std::function<void()> hook);
    void removePurgeHook(int id);
    void purgeCachedData();

    void setProjection2D();
    const Mat4& getProjectionMatrix() const { return _projection; }

    // Takes down the scene, clears the scheduler, actions and listeners and forgets the touches
    // still held. Tests call it between cases.
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();
    void drawScene(Scene* scene);
    void takeDownScenes();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    RefPtr<GLView> _glView;

    RefPtr<Scene> _runningScene;
    Scene* _nextScene = nullptr;
    std::vector<RefPtr<Scene>> _sceneStack;  // the running scene is the last
    bool _sendCleanupToScene = false;
    bool _ended = false;
    bool _purgePending = false;

    bool _animating = true;
    bool _paused = false;
    bool _displayStats = false;
    double _animationInterval = 1.0 / 60.0;
    uint64_t _totalFrames = 0;
    float _deltaTime = 0;

    std::vector<std::pair<int, std::function<void(float)>>> _frameServices;
    std::vector<std::pair<int, std::function<void()>>> _purgeHooks;
    int _nextHookId = 1;
    std::function<void(Scene*)> _sceneDrawer;
    Mat4 _projection;

    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<EglContext> _ownedGlContext;
    EglContext* _glContext = nullptr;
    Color4F _clearColor{0, 0, 0, 1};
    std::vector<int> _renderingHooks;  // frame services
    int _renderingPurgeHook = 0;
};

}  // namespace engine
