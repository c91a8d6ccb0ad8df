#include "engine/scene/Layer.h"

#include "engine/platform/Director.h"

namespace engine {

Layer* Layer::create() { return createObject<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
