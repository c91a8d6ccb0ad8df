/*
 * Builds the scene node: init takes the size from the installed SceneHost, createWithSize takes
 * the caller's, and both end in initWithSize.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneHost.h"

namespace engine {

Scene* Scene::create() { return createObject<Scene>(); }

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new Scene();
    if (scene->initWithSize(size)) {
        // Autoreleased only once initialised, so the failure path below can delete it directly.
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() { return initWithSize(SceneHost::get()->getWinSize()); }

bool Scene::initWithSize(const Size& size) {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(size);
    return true;
}

}  // namespace engine
