/*
 * Swaps a plain layer for one that reports moves and scalings: replaceAniEx copies the state,
 * moves the children, then takes the old layer's slot, while the overridden setters apply a change
 * before calling back.
 */
#include "foundation/QXLayerEx.h"

#include <vector>

QXLayerEx* QXLayerEx::create() { return engine::createObject<QXLayerEx>(); }

QXLayerEx* QXLayerEx::replaceAniEx(QXLayer* layer) {
    if (!layer) return nullptr;
    QXLayerEx* replacement = create();
    if (!replacement) return nullptr;
    QXBase::copyProperties(layer, replacement, true);
    replacement->setContentSize(layer->getContentSize());
    replacement->setAnchorPoint(layer->getAnchorPoint());
    replacement->setPosition(layer->getPosition());
    replacement->setScaleX(layer->getScaleX());
    replacement->setScaleY(layer->getScaleY());
    replacement->setRotation(layer->getRotation());
    replacement->setVisible(layer->isVisible());
    replacement->setName(layer->getName());
    replacement->setTag(layer->getTag());
    // A copy of the list, because each removal below alters the layer's own.
    const std::vector<engine::Node*> children(layer->getChildren().begin(), layer->getChildren().end());
    for (engine::Node* child : children) {
        // Keeps the child alive between parents, as the old parent may hold its last reference.
        engine::RefPtr<engine::Node> keep(child);
        child->removeFromParentAndCleanup(false);
        replacement->addChild(child, child->getLocalZOrder(), child->getTag());
    }
    if (engine::Node* parent = layer->getParent()) {
        // Read before the removal, which may free the layer. Without a parent the replacement is
        // returned unattached.
        const int z = layer->getLocalZOrder();
        layer->removeFromParentAndCleanup(true);
        parent->addChild(replacement, z);
    }
    return replacement;
}

void QXLayerEx::changed() {
    if (_onChanged) _onChanged(this);
}

void QXLayerEx::setPosition(const engine::Vec2& position) {
    QXLayer::setPosition(position);
    changed();
}
void QXLayerEx::setScale(float scaleX, float scaleY) {
    QXLayer::setScale(scaleX, scaleY);
    changed();
}
