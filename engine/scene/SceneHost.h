#pragma once
// What the scene layer needs of the one that runs it, a layer up (the Director), so that nothing
// here reaches up for it. The services every node is built with are made here, on first use, so a
// node can be built before anything runs; the rest the installed host answers.
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// The scheduler, action manager and event dispatcher every node is built with and the Director
// drives. The action manager ticks first on the scheduler: actions move nodes before node updates
// and timers read them. Never destroyed: nodes released by static destructors still reach them.
struct NodeServices {
    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;

    static const NodeServices& get();
};

class SceneHost {
public:
    // The installed host; before one is, a host without a window, renderer or scene.
    static SceneHost* get();
    static void install(SceneHost* host);

    // The design resolution after its policy: the size new scenes and full-screen layers take.
    virtual Size getWinSize() const = 0;
    // What render textures draw with; null while rendering is off.
    virtual Renderer* getRenderer() const = 0;
    virtual Scene* getRunningScene() const = 0;
    // Whether the scene is on the scene stack (the running one or one pushed under it).
    virtual bool isSceneInStack(const Scene* scene) const = 0;
    // Runs the scene in place of the running one once the frame's scheduler step is over.
    virtual void replaceScene(Scene* scene) = 0;

protected:
    ~SceneHost() = default;
};

}  // namespace engine
