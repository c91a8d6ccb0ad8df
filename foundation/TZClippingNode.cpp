/*
 * Builds a clip from a stencil picture and an empty content layer, and copies such a clip for
 * another sprite: cloneToNode goes through create, then exchanges the copy's empty layer for a
 * clone of this node's layer.
 */
#include "foundation/TZClippingNode.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXSprite.h"

TZClippingNode* TZClippingNode::create(const std::string& stencilImage, bool inverted) {
    return engine::createObjectWith<TZClippingNode>(
        [&](TZClippingNode* node) { return node->init(stencilImage, inverted); });
}

bool TZClippingNode::init(const std::string& stencilImage, bool inverted) {
    if (!engine::ClippingNode::init()) return false;
    engine::Sprite* stencil = engine::Sprite::create(stencilImage);
    if (!stencil) {
        engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: no stencil picture %s", __func__,
                          stencilImage.c_str());
        return false;
    }
    _stencilImage = stencilImage;
    setStencil(stencil);
    QXLayer* content = QXLayer::create();
    if (!content) return false;
    _contentLayer.reset(content);
    addChild(content);
    setInverted(inverted);
    setAlphaThreshold(0);
    return true;
}

// The picture, and so the shape, comes from the sprite; the inversion and the content come from
// this node.
TZClippingNode* TZClippingNode::cloneToNode(engine::Node* parent, QXSprite* sprite, int z) {
    if (!parent || !sprite) return nullptr;
    TZClippingNode* copy = create(sprite->getSpriteFileName(), isInverted());
    if (!copy) return nullptr;
    copy->setPosition(sprite->getPosition());
    if (_contentLayer) {
        if (auto* content = dynamic_cast<QXLayer*>(_contentLayer->clone(true, true))) {
            // The empty layer leaves the tree while _contentLayer still points to it; otherwise it
            // would stay behind as a second child. When cloning gives no QXLayer, the copy keeps
            // its empty layer.
            copy->_contentLayer->removeFromParentAndCleanup(true);
            copy->_contentLayer.reset(content);
            copy->addChild(content);
        }
    }
    parent->addChild(copy, z);
    return copy;
}
