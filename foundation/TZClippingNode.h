#pragma once
// A clipping node whose stencil is a picture and whose content is an empty toolkit layer: what the
// caller adds to the content layer shows only where the picture has a pixel that is not fully
// transparent (alpha threshold 0), or, inverted, only where it has none. Stencil and content sit
// at the node's origin with their engine defaults, so the picture is centred on the node's
// position. Main thread only.
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/ClippingNode.h"

class QXLayer;
class QXSprite;

class TZClippingNode : public engine::ClippingNode {
public:
    // Null when the stencil picture cannot be loaded (a clip without a shape would hide everything).
    static TZClippingNode* create(const std::string& stencilImage, bool inverted);

    virtual bool init(const std::string& stencilImage, bool inverted);
    virtual QXLayer* getContentLayer() const { return _contentLayer.get(); }
    virtual void setContentLayer(QXLayer* layer) { _contentLayer.reset(layer); }

    // A clipping node of the sprite's picture at the sprite's position, added to the parent at z,
    // with a clone of this node's content layer as its content. Null when it cannot be made.
    TZClippingNode* cloneToNode(engine::Node* parent, QXSprite* sprite, int z);

    const std::string& getStencilImage() const { return _stencilImage; }

private:
    using engine::ClippingNode::init;

    engine::RefPtr<QXLayer> _contentLayer;
    std::string _stencilImage;
};
