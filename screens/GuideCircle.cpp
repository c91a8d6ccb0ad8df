#include "screens/GuideCircle.h"

#include <algorithm>
#include <new>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/TransformActions.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using engine::Vec2;

namespace {

constexpr const char* kRedrawKey = "guide_circle_redraw";
// The once-only marks kept in the user tags.
constexpr float kUnused = 0, kUsed = 1;

engine::Renderer* renderer() { return engine::Director::getInstance()->getRenderer(); }

// A full-screen layer of the spotlight: at o, of size s, without press feedback.
QXLayer* fullScreenLayer(const Vec2& origin, const engine::Size& size) {
    QXLayer* layer = QXLayer::create();
    layer->setPosition(origin);
    layer->setContentSize(size);
    layer->noClickMoveEffect();
    // Its toolkit children (the mask) must not shrink its hit area to theirs: a tap anywhere counts.
    layer->setCustomizeTouchRect(engine::Rect(0, 0, size.width, size.height), true);
    return layer;
}

}  // namespace

GuideCircle* GuideCircle::create(QXLayerJson* layout) {
    auto* guide = new (std::nothrow) GuideCircle();
    if (!guide) return nullptr;
    if (!guide->init(layout)) {
        guide->release();
        return nullptr;
    }
    guide->autorelease();
    return guide;
}

bool GuideCircle::init(QXLayerJson* layout) {
    if (!layout || !Node::init()) return false;
    _sceneLayout = layout;
    engine::Director* director = engine::Director::getInstance();
    // The spotlight is placed beside the layout, in the scene that holds it, and that scene may
    // hold the layout off its origin (a screen wider than the design centres it): the visible
    // origin is taken in the scene's space, or the veil and the blocker would leave a strip of the
    // screen uncovered, and taps there would reach the map.
    const Node* space = layout->getParent() ? layout->getParent() : static_cast<const Node*>(layout);
    const Vec2 origin = space->convertToNodeSpace(director->getVisibleOrigin());
    const engine::Size size = director->getVisibleSize();

    _maskLayer = fullScreenLayer(origin, size);
    _maskLayer->setUserTag(kUnused);
    _maskLayer->setOnTouchAble([this](Node* node, QXTouchEvent* event) { return onLayerTouchAble(node, event); });
    _maskLayer->setOnWillMoveTo([this](Node* node, QXTouchEvent* event) { return onLayerTouchMoving(node, event); });
    _maskLayer->setOnTouchEnded([this](Node* node, QXTouchEvent* event) { onLayerTouchEnded(node, event); });
    addChild(_maskLayer, 1);

    QXLayer* blocker = fullScreenLayer(origin, size);
    blocker->setOnTouchAble([this](Node* node, QXTouchEvent* event) { return onSceneTouchAble(node, event); });
    blocker->setOnWillMoveTo([this](Node* node, QXTouchEvent* event) { return onSceneTouchMoving(node, event); });
    blocker->setOnTouchEnded([this](Node* node, QXTouchEvent* event) { onSceneTouchEnded(node, event); });
    addChild(blocker, 0);

    _renderTexture = engine::RenderTexture::create(static_cast<int>(size.width),
                                                   static_cast<int>(size.height) + kExtraHeight);
    if (!_renderTexture) return false;
    _renderTexture->setPosition(size_to_vec2(size, 0.5f, 0.5f));
    _renderTexture->setVisible(false);
    _maskLayer->addChild(_renderTexture);
    return true;
}

void GuideCircle::setMaskEndPos(const Vec2& worldPoint) {
    if (!_maskSprite) {
        _maskSprite = QXSprite::create(kMaskFile, true);
        if (!_maskSprite) return;
        _maskLayer->addChild(_maskSprite);
        _maskSprite->setVisible(false);
        _maskSprite->setScale(kStartScale);
        _maskSprite->setUserTag(kUnused);
        // Where the mask is opaque it erases the veil.
        _maskSprite->setBlendFunc(engine::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    }
    _maskSprite->setPosition(_maskSprite->getParent()->convertToNodeSpace(worldPoint));
}

bool GuideCircle::beginTeach() {
    if (!ENGINE_ASSERT(_maskSprite, "setMaskEndPos must come before beginTeach")) return false;
    // Taps during the shrinking fall through to the blocker.
    _maskLayer->setEnabled(false, true);
    startRedraw();
    _maskSprite->stopAllActions();
    updateRender(0);
    _renderTexture->setVisible(true);
    _maskSprite->runAction(engine::Sequence::create(
        engine::EaseSineOut::create(engine::ScaleTo::create(kShrinkSeconds, kPointScale)),
        engine::CallFunc::create([this] { _maskLayer->setEnabled(true, true); })));
    return true;
}

void GuideCircle::startRedraw() {
    schedule([this](float dt) { updateRender(dt); }, kRedrawKey);
}

void GuideCircle::stopRedraw() { unschedule(kRedrawKey); }

void GuideCircle::updateRender(float) {
    _renderTexture->beginWithClear(0, 0, 0, kVeilAlpha);
    // The texture reaches half its extra height below the layer, so the mask is drawn that much
    // higher to sit on its point.
    if (_maskSprite) visit_node(_maskSprite, false, true, Vec2(0, kExtraHeight * 0.5f));
    _renderTexture->end();
    renderer()->render();
    _renderTexture->getSprite()->setOpacityModifyRGB(true);
}

bool GuideCircle::onLayerTouchAble(Node* node, QXTouchEvent*) {
    auto* layer = dynamic_cast<QXLayer*>(node);
    if (!layer || layer->getUserTag() != kUnused) return false;
    layer->setUserTag(kUsed);
    layer->setEnabled(false, true);
    if (_maskSprite && _maskSprite->getUserTag() == kUnused) {
        _maskSprite->setUserTag(kUsed);
        _maskSprite->runAction(engine::Sequence::create(engine::ScaleTo::create(kOpenSeconds, kOpenScale),
                                                        engine::CallFunc::create([this] { endTeach(); })));
    }
    // Not claimed: the blocker beneath takes the tap, so it never reaches the screen below.
    return false;
}

void GuideCircle::endTouch() { onLayerTouchAble(_maskLayer, nullptr); }

void GuideCircle::endTeach() {
    stopRedraw();
    renderer()->render();
    _renderTexture->setVisible(false);
    if (_maskSprite) _maskSprite->setVisible(false);
    if (_endCallback) {
        // Cleared before it runs: a callback that ends the spotlight again finds nothing to run.
        std::function<void()> callback = std::move(_endCallback);
        _endCallback = nullptr;
        callback();
    }
    setVisible(false);
}

void GuideCircle::onExit() {
    stopRedraw();
    renderer()->render();
    Node::onExit();
}

// ------------------------------------------------------------------ helpers

void GuideCircle::visit_node(Node* node, bool anchorToOrigin, bool offsetIt, const Vec2& offset) {
    if (!node) return;
    const bool visible = node->isVisible();
    const Vec2 position = node->getPosition();
    if (anchorToOrigin) {
        node->setPosition(node->isIgnoreAnchorPointForPosition() ? Vec2(0, 0)
                                                                 : size_to_vec2(node->getContentSize(), node->getAnchorPoint().x,
                                                                                node->getAnchorPoint().y));
    }
    if (offsetIt) pos_offset(node, offset);
    node->setVisible(true);
    node->visit(renderer(), engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
    node->setVisible(visible);
    node->setPosition(position);
}

void GuideCircle::visit_node(Node* node, const Vec2& position) {
    if (!node) return;
    const Vec2 saved = node->getPosition();
    node->setPosition(position);
    visit_node(node, false, false, Vec2(0, 0));
    node->setPosition(saved);
}

void GuideCircle::pos_offset(Node* node, const Vec2& offset) {
    if (node) node->setPosition(node->getPosition() + offset);
}
void GuideCircle::pos_offset_x(Node* node, float dx) { pos_offset(node, Vec2(dx, 0)); }
void GuideCircle::pos_offset_y(Node* node, float dy) { pos_offset(node, Vec2(0, dy)); }
void GuideCircle::pos_offset(Node* node, float dx, float dy) { pos_offset(node, Vec2(dx, dy)); }

float GuideCircle::fix_between_0_to_1(float value) { return std::clamp(value, 0.0f, 1.0f); }

Vec2 GuideCircle::size_to_vec2(const engine::Size& size, float fx, float fy) {
    return Vec2(size.width * fix_between_0_to_1(fx), size.height * fix_between_0_to_1(fy));
}

Vec2 GuideCircle::size_to_vec2(const Node* node, float fx, float fy) {
    return node ? size_to_vec2(node->getContentSize(), fx, fy) : Vec2(0, 0);
}
