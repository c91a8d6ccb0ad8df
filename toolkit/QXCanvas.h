#pragma once
// The painting canvas: a toolkit layer that holds a picture in a render texture and paints into
// it with a pen (QXPen or a subclass). Painting is driven by touches, either through the
// canvas's own one-finger listener (setTouchDrawEnabled) or by an owner that forwards touches to
// doTouchBegan / doTouchMoved / doTouchEnded (feeding, say, the position of a tool's tip). A
// stroke is a dot at the touch start followed by one pen line per move.
//
// Every drawing step is rendered at once (Renderer::render() in the middle of the frame), so the
// picture is complete when a stroke call returns and the pen's pooled stamps can be reused by the
// next step.
//
// Children: the main render texture (local z 0), the hidden temporary line layer (10), the two
// pen layers of a double pen (98, 99), the pen (100). Each render texture has the canvas's size
// and sits at its centre. Main thread only.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "toolkit/QXLayer.h"

namespace engine {
class Image;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class QXPen;

enum CanvasUndoType : int {
    CanvasUndoCleared = 0,
    CanvasUndoPushed = 1,
    CanvasUndoUndone = 2,
    CanvasUndoPushedDroppingOldest = 3,
};

// A pixel count of a picture: pixels with any non-zero byte, of all its pixels. An empty or
// unreadable picture counts 0 of 0, and its share is 0.
struct QXPixelCount {
    int painted = 0;
    int total = 0;
    float share() const { return total > 0 ? static_cast<float>(painted) / static_cast<float>(total) : 0.0f; }
};

class QXCanvas : public QXLayer {
public:
    using TouchDrawCallback = std::function<void(QXCanvas*, engine::Touch*)>;
    using UndoCallback = std::function<void(QXCanvas*, CanvasUndoType)>;

    // A canvas of 0 x 0 with no pen; its owner calls setCanvasSize.
    static QXCanvas* create();
    // The sizes are truncated to whole pixels.
    static QXCanvas* create(float width, float height);

    QXCanvas();
    ~QXCanvas() override;
    // The layer's init, then the game's random generator is reseeded from the clock.
    bool init() override;

    // ---- picture
    // Nothing when unchanged; else the touch rectangle becomes the whole canvas and the render
    // textures are rebuilt, keeping the picture centred and upright.
    void setCanvasSize(int width, int height);
    engine::Size getCanvasSize() const;
    engine::RenderTexture* getRender() const { return _render.get(); }
    // The sprite that shows the picture; owners set its blend function.
    engine::Sprite* getCanvasSprite() const;
    // A new upright image of the picture (the caller releases it); null when it cannot be read.
    engine::Image* getCanvasImageNew();
    // The picture into an existing image; false when it cannot be read.
    bool readCanvasImage(engine::Image* image);
    // Pixels of the picture with any non-zero byte (0 of 0 without a picture).
    QXPixelCount countPaintedPixels();
    // Clears the picture (queued with the frame's rendering).
    void clear(float r, float g, float b, float a);
    // clear, then a drawing step begins.
    void beginDrawWithClear(float r, float g, float b, float a);
    void clearWithRandomColor();
    void setRandomCanvasColorArray(const std::vector<engine::Color3B>& colors);
    // Around an owner's own visits into the picture.
    void beginRenderVisit();
    void endRenderVisit(bool unused = false);
    // Places the sprite and draws it into the picture at once.
    void drawSprite(engine::Sprite* sprite, const engine::Vec2& position);
    void recreatePenRender();

    // ---- pen
    void setPen(QXPen* pen);
    QXPen* getPen() const { return _pen.get(); }
    void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void drawPoint(const engine::Vec2& point);
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2, const engine::Vec2& p3);
    void drawSmoothLine(const std::vector<engine::Vec2*>& points, float smoothness);
    // A drawing step: the pen's stamps between the two go into the current target; the end
    // renders them at once.
    void beginDraw();
    void endDraw();

    // ---- strokes from touches
    void setTouchDrawEnabled(bool enabled, bool keepOnTemporaryLayer = false, bool smooth = false,
                             bool movesDoNotDraw = false);
    bool isTouchDrawEnabled() const { return _touchDrawEnabled; }
    void setTouchDrawOutside(bool outside) { _drawOutside = outside; }
    void setTouchDrawOffset(const engine::Vec2& offset, bool inNodeSpace = true);
    const engine::Vec2& getTouchDrawOffset() const { return _touchOffset; }
    void setTouchDrawFlipY(bool flip) { _flipY = flip; }
    bool isTouchDrawFlipY() const { return _flipY; }
    // The rectangle (canvas space) strokes from the canvas's own touches must begin in.
    void setCustomizeTouchRect(const engine::Rect& rect) { _touchRect = rect; }
    using QXBase::setCustomizeTouchRect;
    const engine::Rect& getTouchDrawRect() const { return _touchRect; }
    bool isTouchDrawing() const { return _drawing; }
    const std::vector<engine::Vec2*>& getTouchDrawPoints() const { return _points; }
    const std::vector<engine::Vec2*>& getTouchDrawSmoothPoints() const { return _smoothPoints; }
    // The canvas point of a touch: in node space plus the offset, mirrored with flip-Y.
    engine::Vec2 touchToCanvasPoint(engine::Touch* touch) const;

    void doTouchBegan(engine::Touch* touch);
    void doTouchMoved(engine::Touch* touch);
    void doTouchEnded(engine::Touch* touch);

    void setOnTouchDrawBegan(TouchDrawCallback cb) { _onBegan = std::move(cb); }
    void setOnTouchDrawBeganAfter(TouchDrawCallback cb) { _onBeganAfter = std::move(cb); }
    void setOnTouchDrawEnd(TouchDrawCallback cb) { _onEnd = std::move(cb); }
    void setOnTouchDrawing(TouchDrawCallback cb) { _onDrawing = std::move(cb); }

    // ---- undo (pictures read back before each stroke)
    void setEnableUndo(bool on, int maxLength, std::vector<engine::Image*>* ready = nullptr);
    bool isEnableUndo() const { return _undoOn; }
    void pushUndo();
    void undo();
    bool isUndoAble() const { return !_undoImages.empty(); }
    int getUndoSize() const { return static_cast<int>(_undoImages.size()); }
    void clearUndo(bool notify = true);
    void setOnUndoChanged(UndoCallback cb) { _onUndoChanged = std::move(cb); }
    virtual void doEventUndoChanged(CanvasUndoType type);

    // Smooth mode's key points: the sharpest corner of every run that turns by more than 5
    // degrees over more than 10 pixels, with the first and last points. New copies.
    static std::vector<engine::Vec2*> computeBezierCurveKeyPoint(const std::vector<engine::Vec2*>& points);

    // Whether stamps queue as render commands (always, in this program).
    static void setUseRenderQueueMode(bool on) { s_useRenderQueueMode = on; }
    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }
    static bool s_useRenderQueueMode;

    // ---- mix-in and engine hooks
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void onEnter() override;
    void onExit() override;
    // Same size, picture, pen (cloned), touch-draw settings and touch rectangle; callbacks with
    // copyCallbacks.
    QXBase* clone(bool copyCallbacks, bool cloneOtherChildren) override;

private:
    engine::RenderTexture* makeRender() const;
    void recreateRender(bool flip);
    // Draws a texture of a picture (as a render texture holds it, bottom row first, when
    // bottomUp) upright into the main render texture and renders at once.
    void drawPictureTexture(engine::Texture2D* texture, bool bottomUp);
    void ensureLineLayer();
    void ensurePenLayers();
    void beginContinuousLine(bool clearLayers);
    void endContinuousLine(bool merge);
    // The temporary line layer into the picture, then hidden.
    void mergeLineLayer();
    void renderNow();

    engine::Vec2 _lastPoint;
    int _width = 0;
    int _height = 0;
    engine::RefPtr<engine::RenderTexture> _render;
    engine::RefPtr<engine::RenderTexture> _lineLayer;
    engine::RefPtr<engine::RenderTexture> _penLayerA;
    engine::RefPtr<engine::RenderTexture> _penLayerB;
    engine::RefPtr<QXPen> _pen;
    engine::RenderTexture* _target = nullptr;  // of the open drawing step
    bool _drawing = false;
    bool _touchDrawEnabled = false;
    bool _smooth = false;
    bool _keepOnLineLayer = false;
    bool _movesDoNotDraw = false;
    bool _drawOutside = false;
    engine::Rect _touchRect;
    engine::Vec2 _touchOffset;
    bool _offsetInNodeSpace = true;
    bool _flipY = false;
    std::vector<engine::Color3B> _randomColors;
    TouchDrawCallback _onBegan, _onBeganAfter, _onEnd, _onDrawing;
    bool _undoOn = false;
    int _undoMax = 0;
    std::vector<engine::RefPtr<engine::Image>> _undoImages;
    UndoCallback _onUndoChanged;
    std::vector<engine::Vec2*> _points;
    std::vector<engine::Vec2*> _smoothPoints;
};
