#pragma once
// The protected node of the toolkit's sprites and layers, written once for both: an optional plain
// node that the owner draws right after its own picture, between its children below z 0 and the
// others (children below z 0, the owner's draw, the protected node, the other children). It is
// not one of the owner's children (getChildren does not list it) but its parent is the owner, so
// it follows the owner's transform and world conversions inside it are right; it also follows the
// owner's running state, camera mask and cascaded colour and opacity. The touch dispatcher ranks
// listeners inside it where it is drawn (appendOwnContentNodes).
//
//     class QXSprite : public QXProtectedNodeHost<engine::Sprite>, public QXBase { ... };
//
// NodeBase is the owner's engine node class; the host stands between it and the toolkit class,
// so the toolkit class still derives from its engine node first. Toolkit classes that call the
// mix-in's doOnEnter/doOnExit first do so and then call the host's onEnter/onExit. Main thread
// only.
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

template <class NodeBase>
class QXProtectedNodeHost : public NodeBase {
public:
    bool hasProtectedNode() const { return _protectedNode.get() != nullptr; }

    // Created on first use: a plain node with cascading colour and opacity. Made on a running
    // owner (a title set on a shown button), its content runs at once.
    engine::Node* getProtectedNode() {
        if (_protectedNode) return _protectedNode.get();
        engine::Node* node = engine::Node::create();
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
        node->setParent(this);
        _protectedNode.reset(node);
        if (this->_cascadeOpacityEnabled) node->updateDisplayedOpacity(this->_displayedOpacity);
        if (this->_cascadeColorEnabled) node->updateDisplayedColor(this->_displayedColor);
        node->setCameraMask(this->getCameraMask(), true);
        if (this->_running) {
            node->onEnter();
            node->onEnterTransitionDidFinish();
        }
        return node;
    }

    // Each runs the engine's version, then the same on the protected node.
    void onEnter() override {
        NodeBase::onEnter();
        if (_protectedNode) _protectedNode->onEnter();
    }
    void onEnterTransitionDidFinish() override {
        NodeBase::onEnterTransitionDidFinish();
        if (_protectedNode) _protectedNode->onEnterTransitionDidFinish();
    }
    void onExit() override {
        NodeBase::onExit();
        if (_protectedNode) _protectedNode->onExit();
    }
    void onExitTransitionDidStart() override {
        NodeBase::onExitTransitionDidStart();
        if (_protectedNode) _protectedNode->onExitTransitionDidStart();
    }
    void cleanup() override {
        NodeBase::cleanup();
        if (_protectedNode) _protectedNode->cleanup();
    }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override {
        NodeBase::setCameraMask(mask, applyChildren);
        if (_protectedNode) _protectedNode->setCameraMask(mask, applyChildren);
    }

    // The owner's displayed opacity and colour reach the protected node while they cascade;
    // switching a cascade off resets its displayed value (255, white).
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        NodeBase::updateDisplayedOpacity(parentOpacity);
        if (_protectedNode && this->_cascadeOpacityEnabled) _protectedNode->updateDisplayedOpacity(this->_displayedOpacity);
    }
    void updateDisplayedColor(const engine::Color3B& parentColor) override {
        NodeBase::updateDisplayedColor(parentColor);
        if (_protectedNode && this->_cascadeColorEnabled) _protectedNode->updateDisplayedColor(this->_displayedColor);
    }
    void setCascadeOpacityEnabled(bool enabled) override {
        NodeBase::setCascadeOpacityEnabled(enabled);
        if (!enabled && _protectedNode) _protectedNode->updateDisplayedOpacity(255);
    }
    void setCascadeColorEnabled(bool enabled) override {
        NodeBase::setCascadeColorEnabled(enabled);
        if (!enabled && _protectedNode) _protectedNode->updateDisplayedColor(engine::Color3B::WHITE);
    }

    // The owner's own drawing, then the protected node.
    void visitOwnContent(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override {
        this->draw(renderer, transform, flags);
        if (_protectedNode) _protectedNode->visit(renderer, transform, flags);
    }
    void appendOwnContentNodes(std::vector<engine::Node*>& out) const override {
        if (_protectedNode) out.push_back(_protectedNode.get());
    }

protected:
    ~QXProtectedNodeHost() override {
        if (_protectedNode) _protectedNode->setParent(nullptr);
    }

    engine::RefPtr<engine::Node> _protectedNode;
};
