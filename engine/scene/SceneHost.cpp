#include "engine/scene/SceneHost.h"

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

const NodeServices& NodeServices::get() {
    // The lambda runs once, on the first call.
    static const NodeServices* services = [] {
        auto* made = new NodeServices{new Scheduler(), new ActionManager(), new EventDispatcher()};
        made->scheduler->scheduleUpdate(made->actionManager, Scheduler::PRIORITY_SYSTEM, false);
        return made;
    }();
    return *services;
}

namespace {

class NoHost final : public SceneHost {
public:
    Size getWinSize() const override { return Size::ZERO; }
    Renderer* getRenderer() const override { return nullptr; }
    Scene* getRunningScene() const override { return nullptr; }
    bool isSceneInStack(const Scene*) const override { return false; }
    void replaceScene(Scene*) override {}
};

NoHost s_noHost;
SceneHost* s_host = &s_noHost;

}  // namespace

SceneHost* SceneHost::get() { return s_host; }

void SceneHost::install(SceneHost* host) { s_host = host ? host : &s_noHost; }

}  // namespace engine
