#pragma once
// The colouring layer: lets the player colour one picture of a layout with a tool. It hides the
// named picture of the layout node, shows a copy of it, and puts a QXCanvas of the picture's size
// over it, painting with a hue pen. Every frame the picture copy and then the canvas (with the
// owner's blend function) are drawn into one composite render texture, the only visible part:
//   {GL_DST_ALPHA, GL_ZERO}  the paint alone, cut out by the picture's alpha;
//   {GL_ZERO, GL_SRC_ALPHA}  the picture alone, where there is paint, weighted by its alpha.
// The canvas listens to no touches itself: the owner forwards its tool's touch events, and the
// layer paints at the on-screen position of the tool's drawing node (its tip), not at the finger.
//
// Star mode (intoPaintState): the composite is no longer drawn every frame; instead a stroke
// clears, refreshes and settles two star render textures. Main thread only.
#include <string>

#include "engine/base/Ref.h"
#include "engine/renderer/RenderTypes.h"
#include "toolkit/QXLayer.h"

namespace engine {
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class QXCanvas;
class QXSprite;
class QXTouchEvent;

class DrawLayer : public QXLayer {
public:
    static constexpr int kModeColouring = 0;
    static constexpr int kModeStar = 2;
    static constexpr const char* kPenFile = "pen/001.png";
    static constexpr const char* kTapSound = "P004:022";

    // Null (logged) when the layout node has no direct child of that name that is a QXSprite.
    static DrawLayer* create(engine::Node* layout, const std::string& pictureName, const engine::BlendFunc& blend);

    // ---- virtual in this order
    virtual QXLayer* getSpriteBG() const { return _background.get(); }
    virtual void setSpriteBG(QXLayer* layer) { _background = layer; }
    virtual QXCanvas* getCanvas() const { return _canvas.get(); }
    virtual void setCanvas(QXCanvas* canvas);
    virtual engine::Node* getJson() const { return _json; }
    virtual void setJson(engine::Node* layout) { _json = layout; }
    virtual bool getIsDoneDrawed() const { return _done; }
    virtual void setIsDoneDrawed(bool done) { _done = done; }
    virtual bool init(engine::Node* layout, const std::string& pictureName, const engine::BlendFunc& blend);
    using QXLayer::init;

    // ---- strokes forwarded by the owner (from its tool's touch-able, moving and ended hooks)
    // The stroke runs at the drawing node's on-screen position; the point is not used; the bools
    // matter only in star mode.
    void doDrawTouchAble(engine::Node* drawNode, QXTouchEvent* event, const engine::Vec2& point, bool starClear);
    void doDrawTouchMoved(engine::Node* drawNode, QXTouchEvent* event, bool starRefresh);
    void doDrawTouchEnded(engine::Node* drawNode, QXTouchEvent* event, bool starSettle);
    // Stamps a sprite into the paint at its on-screen place, turned relative to the layer; the
    // sprite ends hidden with its saved rotation.
    void doDrawFlowerToDrawLayer(QXSprite* sprite);
    // Clears the canvas to transparent.
    void clearDrawLayer();

    // ---- no caller in the game
    void intoPaintState();
    // Moves the layer up by 87 points while shrinking it to 0.78, then makes it pulse when tapped.
    void turnToDeco();
    // Non-transparent pixels of the picture copy, counted at creation.
    int getPicSumAlphaCount() const { return _picPixelCount; }
    // Non-transparent pixels of the composite now (0 when it cannot be read).
    int getHasDonePicAlphaCount();
    // The eraser operation of star mode: the picture's shape is erased from the canvas.
    void erasePictureFromCanvas();
    int getMode() const { return _mode; }
    const engine::Rect& getPictureRect() const { return _picRect; }
    engine::RenderTexture* getComposite() const { return _composite.get(); }
    engine::RenderTexture* getStarRender() const { return _starRender.get(); }
    QXSprite* getPictureCopy() const { return _picCopy.get(); }

    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

private:
    bool copyData();
    int countPicturePixels();
    engine::RenderTexture* makeRender() const;
    // The picture copy and the canvas into the open target, each placed at the centre of the
    // copy's box; they end at their saved positions, hidden.
    void visitPictureAndCanvas();
    // The drawing node's on-screen position written into the event's touch as a new sample.
    engine::Touch* touchAtNode(engine::Node* drawNode, QXTouchEvent* event) const;
    void starClear();
    void starRefresh();
    void starSettle();
    void onDecoTouchEnded(QXTouchEvent* event);

    int _mode = kModeColouring;
    engine::RefPtr<QXLayer> _background;
    engine::Rect _picRect;
    std::string _picName;
    engine::RefPtr<engine::RenderTexture> _composite;
    engine::RefPtr<QXSprite> _picCopy;
    engine::RefPtr<engine::Sprite> _cover;
    engine::RefPtr<engine::RenderTexture> _starRender;
    engine::RefPtr<engine::RenderTexture> _starScratch;
    int _picPixelCount = 0;
    engine::RefPtr<QXCanvas> _canvas;
    engine::Node* _json = nullptr;  // not retained: the layer usually lives inside it
    bool _done = false;
};
