#pragma once
// A full-screen tutorial spotlight: a black veil of 80 % opacity with a hole cut around one point,
// and a blocker beneath it that takes every touch while it shows. beginTeach shrinks the hole from
// the whole screen onto its point over one second; taps meanwhile reach nothing. The first tap
// after that, wherever it lands, opens the hole until it covers the screen; 0.8 s later the
// spotlight hides itself and runs its end callback, once. A spotlight is used once.
//
//     GuideCircle* guide = GuideCircle::create(layout);
//     guide->setEndTechCallBack([] { ... });
//     guide->setMaskEndPos(heartCounterWorldPosition);
//     parent->addChild(guide, z);
//     guide->beginTeach();
//
// The veil is a render texture redrawn every frame: cleared to the veil colour, then the mask
// picture drawn into it with a blend that erases where the mask is opaque.
//
// The spotlight goes into the scene that holds the layout given to create (beside the layout, over
// it); it covers that scene's visible area.
//
// Main thread only.
#include <functional>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class RenderTexture;
}  // namespace engine
class QXLayer;
class QXLayerJson;
class QXSprite;
class QXTouchEvent;

class GuideCircle : public engine::Node {
public:
    static constexpr const char* kMaskFile = "game/Common/teachMask.png";
    // The hole's scale at the start, at its point, and when opened; the times between them.
    static constexpr float kStartScale = 8.0f;
    static constexpr float kPointScale = 1.0f;
    static constexpr float kOpenScale = 10.0f;
    static constexpr float kShrinkSeconds = 1.0f;
    static constexpr float kOpenSeconds = 0.8f;
    static constexpr float kVeilAlpha = 0.8f;
    // The render texture is this many pixels taller than the visible area (half above, half below).
    static constexpr int kExtraHeight = 100;

    // Null for a null layout.
    static GuideCircle* create(QXLayerJson* layout);
    bool init(QXLayerJson* layout);

    void setEndTechCallBack(std::function<void()> callback) { _endCallback = std::move(callback); }
    // Places the hole at the world point; the first call makes the mask sprite.
    void setMaskEndPos(const engine::Vec2& worldPoint);
    // Requires setMaskEndPos first.
    bool beginTeach();
    void endTeach();
    // The same closing as a first tap.
    void endTouch();
    void onExit() override;

    // Touch hooks of the mask layer (the closing tap) and of the blocker (takes every touch).
    bool onLayerTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onLayerTouchMoving(engine::Node* node, QXTouchEvent* event) { return false; }
    void onLayerTouchEnded(engine::Node* node, QXTouchEvent* event) {}
    bool onSceneTouchAble(engine::Node* node, QXTouchEvent* event) { return true; }
    bool onSceneTouchMoving(engine::Node* node, QXTouchEvent* event) { return false; }
    void onSceneTouchEnded(engine::Node* node, QXTouchEvent* event) {}

    // Draws the node once into whatever target is open, forced visible, its visibility and
    // position restored afterwards. anchorToOrigin puts the node's anchor at (0, 0) of the
    // target first; offsetIt moves it by offset.
    static void visit_node(engine::Node* node, bool anchorToOrigin, bool offsetIt, const engine::Vec2& offset);
    static void visit_node(engine::Node* node, const engine::Vec2& position);
    static void pos_offset(engine::Node* node, const engine::Vec2& offset);
    static void pos_offset_x(engine::Node* node, float dx);
    static void pos_offset_y(engine::Node* node, float dy);
    static void pos_offset(engine::Node* node, float dx, float dy);
    // (width x fx, height x fy), fx and fy clamped to 0..1.
    static engine::Vec2 size_to_vec2(const engine::Size& size, float fx, float fy);
    static engine::Vec2 size_to_vec2(const engine::Node* node, float fx, float fy);
    static float fix_between_0_to_1(float value);

    QXLayer* getMaskLayer() const { return _maskLayer; }
    QXSprite* getMaskSprite() const { return _maskSprite; }
    engine::RenderTexture* getRenderTexture() const { return _renderTexture; }

private:
    void updateRender(float dt);
    void startRedraw();
    void stopRedraw();

    QXLayerJson* _sceneLayout = nullptr;
    QXLayer* _maskLayer = nullptr;
    QXSprite* _maskSprite = nullptr;
    engine::RenderTexture* _renderTexture = nullptr;
    std::function<void()> _endCallback;
};
