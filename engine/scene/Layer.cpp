/*
 * Sizes the layer to the window at init and centres its anchor, so scaling and rotation pivot
 * about the middle.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/SceneHost.h"

namespace engine {

Layer* Layer::create() { return createObject<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(SceneHost::get()->getWinSize());
    return true;
}

}  // namespace engine
