/*
 * Paints strokes into a render texture that holds the picture, driven by touches or by direct
 * drawing calls. A touch is converted to a canvas point, then each step runs beginDraw, a pen call
 * and endDraw, which have to stay paired because beginDraw picks the target that endDraw closes.
 * Smooth, kept and double-pen strokes build up on a temporary line layer above the picture, and
 * the end of the stroke merges, redraws or hides that layer. Undo keeps whole-picture images taken
 * before each touch stroke. Most methods do nothing until there is a picture, which needs a canvas
 * size above zero.
 */
#include "toolkit/QXCanvas.h"

#include <limits>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "toolkit/QXGraphics.h"
#include "toolkit/QXPen.h"

using engine::RenderTexture;
using engine::Vec2;

// Shared by all canvases. When true, endDraw flushes the renderer after each step; when false,
// clear flushes first instead.
bool QXCanvas::s_useRenderQueueMode = true;

namespace {

// The picture sits at z 0, so a running stroke on the line layer shows above it, with the double
// pen's layers and the pen node higher still.
constexpr int kLineLayerZ = 10;
constexpr int kPenLayerAZ = 98;
constexpr int kPenLayerBZ = 99;
constexpr int kPenZ = 100;

engine::Renderer* renderer() { return engine::Director::getInstance()->getRenderer(); }

// The identity parent transform draws the node in the target's own coordinates, so the canvas's
// place and scale on screen do not matter; only the node's own transform counts.
void visitInto(engine::Node* node) { node->visit(renderer(), engine::Mat4::IDENTITY, engine::kFlagTransformDirty); }

}  // namespace

// ==================================================================== set-up

QXCanvas* QXCanvas::create() { return engine::createObject<QXCanvas>(); }

QXCanvas* QXCanvas::create(float width, float height) {
    QXCanvas* canvas = create();
    // The casts drop fractions, so a width of 100.9 gives 100.
    if (canvas) canvas->setCanvasSize(static_cast<int>(width), static_cast<int>(height));
    return canvas;
}

QXCanvas::QXCanvas() = default;

QXCanvas::~QXCanvas() {
    // Both lists hold Vec2 objects made with new, so they are emptied through the helper and not
    // by the vectors alone.
    QXUtilsHelpers::clearCcpArray(_points);
    QXUtilsHelpers::clearCcpArray(_smoothPoints);
}

bool QXCanvas::init() {
    if (!QXLayer::init()) return false;
    QXUtilsHelpers::randomize();
    return true;
}

// Makes one texture of the canvas size, centred on the canvas; picture, line layer and pen layers
// come from here and so line up exactly. Null when it cannot be made.
RenderTexture* QXCanvas::makeRender() const {
    RenderTexture* render = RenderTexture::create(_width, _height);
    if (!render) return nullptr;
    if (engine::Sprite* sprite = render->getSprite()) sprite->getTexture()->setAntiAliasTexParameters();
    render->setAnchorPoint(Vec2(0.5f, 0.5f));
    render->setIgnoreAnchorPointForPosition(false);
    // Integer halves: a width of 101 gives x 50, the same rounding as in drawPictureTexture.
    render->setPosition(Vec2(static_cast<float>(_width / 2), static_cast<float>(_height / 2)));
    return render;
}

void QXCanvas::setCanvasSize(int width, int height) {
    // An unchanged size returns early and keeps the existing textures. A new size also resets the
    // touch area to the whole canvas.
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    _touchRect = engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    setContentSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    recreateRender(true);
}

engine::Size QXCanvas::getCanvasSize() const {
    return engine::Size(static_cast<float>(_width), static_cast<float>(_height));
}

void QXCanvas::recreateRender(bool flip) {
    engine::RefPtr<engine::Texture2D> old;
    if (_render) {
        // Holds the old texture past the removal of its render, so that it can be copied into the
        // new one below.
        old = _render->getSprite()->getTexture();
        removeChild(_render.get(), true);
        _render.reset();
    }
    if (_lineLayer) {
        removeChild(_lineLayer.get(), true);
        _lineLayer.reset();
    }
    if (_width <= 0 || _height <= 0) return;  // no picture until the canvas has a size
    _render = makeRender();
    if (!_render) return;
    addChild(_render.get(), 0);
    // The old picture is centred and not scaled: going from 100 to 200 wide puts it at x 50 to
    // 150, and a smaller canvas cuts off its edges.
    if (old) drawPictureTexture(old.get(), flip);
    ensureLineLayer();
}

// Draws a texture centred into the picture, blending over what is there. Pass bottomUp for a
// render texture, whose rows are stored bottom first; a texture made from an image is upright
// already.
void QXCanvas::drawPictureTexture(engine::Texture2D* texture, bool bottomUp) {
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    if (!sprite || !_render) return;
    if (bottomUp) sprite->setScaleY(-1.0f);
    sprite->setPosition(Vec2(static_cast<float>(_width / 2), static_cast<float>(_height / 2)));
    _render->begin();
    visitInto(sprite);
    _render->end();
    // begin, visit and end only queue commands; running them now means the temporary sprite and
    // its texture still exist when they are drawn.
    renderNow();
}

void QXCanvas::ensureLineLayer() {
    if (_lineLayer || !_render) return;
    _lineLayer = makeRender();
    if (!_lineLayer) return;
    _lineLayer->setVisible(false);
    addChild(_lineLayer.get(), kLineLayerZ);
}

void QXCanvas::ensurePenLayers() {
    // Testing one layer is enough, since the failure branch below drops both: either both exist or
    // neither does.
    if (_penLayerA || !_render) return;
    _penLayerA = makeRender();
    _penLayerB = makeRender();
    if (!_penLayerA || !_penLayerB) {
        _penLayerA.reset();
        _penLayerB.reset();
        return;
    }
    _penLayerA->setVisible(false);
    _penLayerB->setVisible(false);
    addChild(_penLayerA.get(), kPenLayerAZ);
    addChild(_penLayerB.get(), kPenLayerBZ);
}

// Rebuilds the double pen's layers at the current canvas size; recreateRender replaces only the
// picture and the line layer.
void QXCanvas::recreatePenRender() {
    if (_penLayerA) removeChild(_penLayerA.get(), true);
    if (_penLayerB) removeChild(_penLayerB.get(), true);
    _penLayerA.reset();
    _penLayerB.reset();
    ensurePenLayers();
}

// ==================================================================== picture

engine::Sprite* QXCanvas::getCanvasSprite() const { return _render ? _render->getSprite() : nullptr; }

// The caller owns the returned image and has to release it, as readCanvasImage and pushUndo do.
engine::Image* QXCanvas::getCanvasImageNew() { return _render ? _render->newImage() : nullptr; }

bool QXCanvas::readCanvasImage(engine::Image* image) {
    if (!image) return false;
    engine::Image* picture = getCanvasImageNew();
    if (!picture) return false;
    const bool ok = image->initWithRawData(picture->getData(), picture->getWidth(), picture->getHeight(), true);
    picture->release();
    return ok;
}

QXPixelCount QXCanvas::countPaintedPixels() { return QXGraphics::countNotAlphaPixels(_render.get()); }

void QXCanvas::renderNow() { renderer()->render(); }

void QXCanvas::clear(float r, float g, float b, float a) {
    if (!_render) return;
    // Without the flush in endDraw, earlier drawing may still be queued; it has to run before the
    // clear, not after it.
    if (!s_useRenderQueueMode) renderNow();
    _render->clear(r, g, b, a);
}

// The clear is finished before beginDraw opens a target; the caller closes that target with
// endDraw.
void QXCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    beginDraw();
}

void QXCanvas::setRandomCanvasColorArray(const std::vector<engine::Color3B>& colors) { _randomColors = colors; }

void QXCanvas::clearWithRandomColor() {
    engine::Color3B c;
    if (_randomColors.empty()) {
        c.r = static_cast<uint8_t>(QXUtilsHelpers::randomInt(256));
        c.g = static_cast<uint8_t>(QXUtilsHelpers::randomInt(256));
        c.b = static_cast<uint8_t>(QXUtilsHelpers::randomInt(256));
    } else {
        c = _randomColors[QXUtilsHelpers::randomInt(static_cast<int>(_randomColors.size()))];
    }
    // Channels from 0 to 255 become 0 to 1, so 51 gives 0.2. The alpha of 1 makes the canvas
    // opaque.
    clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
}

void QXCanvas::beginRenderVisit() {
    if (_render) _render->begin();
}

// Unlike drawSprite this does not flush, so several visits can be queued before one renderNow.
void QXCanvas::endRenderVisit(bool) {
    if (_render) _render->end();
}

void QXCanvas::drawSprite(engine::Sprite* sprite, const Vec2& position) {
    if (!sprite || !_render) return;
    // The sprite keeps this position after the call.
    sprite->setPosition(position);
    _render->begin();
    visitInto(sprite);
    _render->end();
    renderNow();
}

// ==================================================================== pen and drawing steps

void QXCanvas::setPen(QXPen* pen) {
    if (pen == _pen.get()) return;
    // The old pen is removed while _pen still points to it. A null pen leaves the canvas without
    // one, and strokes are then ignored.
    if (_pen) removeChild(_pen.get(), true);
    _pen = pen;
    if (pen) addChild(pen, kPenZ);
}

void QXCanvas::beginDraw() {
    if (!_pen || !_render) return;
    if (_pen->isDoublePen() && _pen->isDrawContinuousLine() && _penLayerA) {
        // The double pen opens its own two layers around each step.
        _penLayerA->setVisible(true);
        _penLayerB->setVisible(true);
        // The null target tells endDraw to merge the pen layers instead of closing a single
        // target.
        _target = nullptr;
        return;
    }
    // Outside a continuous line, drawing goes straight into the picture even when smoothing is on.
    const bool onLineLayer = (_smooth || _keepOnLineLayer) && _pen->isDrawContinuousLine() && _lineLayer;
    _target = onLineLayer ? _lineLayer.get() : _render.get();
    _target->begin();
}

void QXCanvas::endDraw() {
    if (!_pen || !_render) return;
    if (_target) {
        _target->end();
        _target = nullptr;
    } else if (_penLayerA && _lineLayer) {
        // Both pens' layers merge into the temporary line layer.
        _lineLayer->beginWithClear(0, 0, 0, 0);
        visitInto(_penLayerA.get());
        visitInto(_penLayerB.get());
        _lineLayer->end();
        _penLayerA->setVisible(false);
        _penLayerB->setVisible(false);
    }
    if (s_useRenderQueueMode) {
        // The flush comes first, so the queued drawing has run before the pen's batch index is
        // reset.
        renderNow();
        _pen->resetBatchIndex();
    }
}

void QXCanvas::drawLine(const Vec2& from, const Vec2& to) {
    if (_pen) _pen->drawLine(from, to);
}

// A point is a line of zero length, so it goes through the same pen code.
void QXCanvas::drawPoint(const Vec2& point) { drawLine(point, point); }

void QXCanvas::drawBezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3) {
    if (_pen) _pen->drawBezier(p0, c1, c2, p3);
}

void QXCanvas::drawSmoothLine(const std::vector<Vec2*>& points, float smoothness) {
    if (_pen) _pen->drawSmoothLine(points, smoothness);
}

// ==================================================================== strokes

void QXCanvas::setTouchDrawEnabled(bool enabled, bool keepOnTemporaryLayer, bool smooth, bool movesDoNotDraw) {
    _touchDrawEnabled = enabled;
    _keepOnLineLayer = keepOnTemporaryLayer;
    _smooth = smooth;
    _movesDoNotDraw = movesDoNotDraw;
}

void QXCanvas::setTouchDrawOffset(const Vec2& offset, bool inNodeSpace) {
    _touchOffset = offset;
    _offsetInNodeSpace = inNodeSpace;
}

// A node-space offset is added after conversion and so scales with the canvas. On a canvas shown
// at double size, an offset of 20 moves the point by 20 canvas units in node space but by 10
// otherwise.
Vec2 QXCanvas::touchToCanvasPoint(engine::Touch* touch) const {
    Vec2 point = _offsetInNodeSpace ? convertTouchToNodeSpace(touch) + _touchOffset
                                    : convertToNodeSpace(touch->getLocation() + _touchOffset);
    // With a height of 100, y 30 becomes 70.
    if (_flipY) point.y = static_cast<float>(_height) - point.y;
    return point;
}

// Prepares the layers a stroke needs, emptied of the previous stroke, before the pen starts its
// line. Needs a pen; the caller checks for one.
void QXCanvas::beginContinuousLine(bool) {
    if (_pen->isDoublePen()) {
        ensurePenLayers();
        if (_penLayerA) {
            _penLayerA->clear(0, 0, 0, 0);
            _penLayerB->clear(0, 0, 0, 0);
            // The cast relies on isDoublePen being true only for a QXPenDouble.
            static_cast<QXPenDouble*>(_pen.get())->setPenRender(_penLayerA.get(), _penLayerB.get());
        }
    }
    if (_pen->isDoublePen() || _smooth || _keepOnLineLayer) {
        ensureLineLayer();
        if (_lineLayer) {
            _lineLayer->clear(0, 0, 0, 0);
            _lineLayer->setVisible(true);
        }
    }
    _pen->beginDrawContinuousLine();
}

// Needs both the picture and the line layer. The layer is hidden only after the visit, because an
// invisible node draws nothing.
void QXCanvas::mergeLineLayer() {
    _render->begin();
    visitInto(_lineLayer.get());
    _render->end();
    renderNow();
    _lineLayer->setVisible(false);
}

void QXCanvas::endContinuousLine(bool merge) {
    // A visible line layer is the sign that this stroke was painted there and not directly into
    // the picture.
    if (_lineLayer && _lineLayer->isVisible() && _render) {
        if (merge && _smooth && !_keepOnLineLayer) {
            // The recorded stroke is drawn again as one smooth curve through its key points.
            _pen->restorePenColor();
            QXUtilsHelpers::clearCcpArray(_smoothPoints);
            _smoothPoints = computeBezierCurveKeyPoint(_points);
            // Ending and restarting the line lets the pen begin the curve afresh; the layers are
            // then wiped so that the live stroke does not show beneath it.
            _pen->endDrawContinuousLine();
            _pen->beginDrawContinuousLine();
            if (_penLayerA) {
                _penLayerA->clear(0, 0, 0, 0);
                _penLayerB->clear(0, 0, 0, 0);
            }
            _lineLayer->clear(0, 0, 0, 0);
            beginDraw();
            _pen->drawSmoothLine(_smoothPoints, 0.0f);
            endDraw();
            mergeLineLayer();
        } else if (merge && _keepOnLineLayer) {
            _lineLayer->setVisible(false);
        } else {
            mergeLineLayer();
        }
    }
    if (_pen->isPenAutoRotate()) {
        beginDraw();  // the pen may stamp once more
        _pen->endDrawContinuousLine();
        endDraw();
    } else {
        _pen->endDrawContinuousLine();
    }
    // Takes the layers away from the pen; beginContinuousLine hands them over again for the next
    // stroke.
    if (_pen->isDoublePen()) static_cast<QXPenDouble*>(_pen.get())->setPenRender(nullptr, nullptr);
}

void QXCanvas::doTouchBegan(engine::Touch* touch) {
    if (!_pen || !_render || !touch) return;  // nothing to paint with, or on
    // Keeps the canvas alive until this method returns, even if a callback gives up the last other
    // reference.
    engine::RefPtr<QXCanvas> keep(this);
    _drawing = true;
    const Vec2 point = touchToCanvasPoint(touch);
    if (_onBegan) _onBegan(this, touch);
    // Taken before the first mark, so that undo returns to the picture without this stroke.
    // Anything the callback above has painted is part of the snapshot.
    if (_undoOn) pushUndo();
    _lastPoint = point;
    if (_smooth) {
        QXUtilsHelpers::clearCcpArray(_points);
        QXUtilsHelpers::clearCcpArray(_smoothPoints);
        _points.push_back(new Vec2(point));
        _pen->backupPenColor();
    }
    // Has to precede beginDraw, which chooses its target by the line layer and the pen's
    // continuous-line state.
    beginContinuousLine(true);
    beginDraw();
    // The zero-length line leaves a mark even when the finger never moves.
    _pen->drawLine(_lastPoint, _lastPoint);
    endDraw();
    if (_onBeganAfter) _onBeganAfter(this, touch);
}

void QXCanvas::doTouchMoved(engine::Touch* touch) {
    if (!_pen || !_render || _movesDoNotDraw || !touch) return;
    engine::RefPtr<QXCanvas> keep(this);
    const Vec2 point = touchToCanvasPoint(touch);
    if (_smooth) {
        // Skipped moves leave _lastPoint alone, so slow movement adds up: at distances of 2, 4 and
        // 6 from it, the third move is taken.
        if (point.distance(_lastPoint) < 5.0f) return;
        _points.push_back(new Vec2(point));
    }
    beginDraw();
    _pen->drawLine(_lastPoint, point);
    endDraw();
    _lastPoint = point;
    if (_onDrawing) _onDrawing(this, touch);
}

void QXCanvas::doTouchEnded(engine::Touch* touch) {
    if (!_pen || !_render) return;
    engine::RefPtr<QXCanvas> keep(this);
    // The stroke is merged before the callback, which therefore sees the finished picture.
    // _drawing is cleared last, so a new stroke cannot start from within the callback.
    endContinuousLine(true);
    if (_onEnd) _onEnd(this, touch);
    _drawing = false;
}

// Reduces a recorded stroke to its ends and its turning points. The points returned are new
// objects that the caller has to free; fewer than three input points are simply copied.
std::vector<Vec2*> QXCanvas::computeBezierCurveKeyPoint(const std::vector<Vec2*>& points) {
    std::vector<Vec2*> keys;
    const size_t n = points.size();
    if (n < 3) {
        for (const Vec2* p : points) keys.push_back(new Vec2(*p));
        return keys;
    }
    auto direction = [](const Vec2* to, const Vec2* from) { return QXUtilsHelpers::twoPointDegreeNormal(to, from); };
    keys.push_back(new Vec2(*points[0]));
    size_t origin = 0;
    float length = 0.0f;
    bool hasReference = false;
    float reference = 0.0f;
    for (size_t i = 1; i + 1 < n; ++i) {
        length += points[i]->distance(*points[i - 1]);
        const float dir = direction(points[i], points[origin]);
        // The first point after an origin sets the direction that later points are compared with.
        if (!hasReference) {
            reference = dir;
            hasReference = true;
            continue;
        }
        // A key needs a turn of more than 5 degrees and a path longer than 10 since the origin. A
        // turn of 12 degrees after 8 units is passed over for now; after 14 units it counts.
        if (QXUtilsHelpers::subDegree(dir, reference) <= 5.0f || length <= 10.0f) continue;
        // The sharpest corner since the origin, or the current point when there is none.
        const Vec2* key = points[i];
        float sharpest = std::numeric_limits<float>::max();
        // Compares the directions from each point to its two neighbours; the smallest difference
        // is the sharpest corner. With origin 0, i 2 leaves the loop empty and point 2 is the key,
        // while i 4 tests points 2 and 3.
        for (size_t j = origin + 2; j < i; ++j) {
            const float angle = QXUtilsHelpers::subDegree(direction(points[j - 1], points[j]),
                                                          direction(points[j + 1], points[j]));
            if (angle < sharpest) {
                sharpest = angle;
                key = points[j];
            }
        }
        keys.push_back(new Vec2(*key));
        // The search goes on from the current point, not from the chosen key, so keys stay in
        // stroke order.
        origin = i;
        length = 0.0f;
        hasReference = false;
    }
    keys.push_back(new Vec2(*points[n - 1]));
    return keys;
}

// ==================================================================== own touches

bool QXCanvas::touchBegan(engine::Touch* touch, engine::Event* event) {
    if (!_touchDrawEnabled || !isEnabled() || !touch) return false;
    if (_drawing) return false;  // one stroke at a time
    const Vec2 point = touchToCanvasPoint(touch);
    // Tests the converted point, offset included, and not the place under the finger. Returning
    // false declines the touch.
    if (!_drawOutside && !_touchRect.containsPoint(point)) return false;
    QXBase::touchBegan(touch, event);
    doTouchBegan(touch);
    return true;
}

void QXCanvas::touchMoved(engine::Touch* touch, engine::Event* event) {
    if (!_touchDrawEnabled) return;
    QXBase::touchMoved(touch, event);
    doTouchMoved(touch);
}

void QXCanvas::touchEnded(engine::Touch* touch, engine::Event* event) {
    if (!_touchDrawEnabled) return;
    QXBase::touchEnded(touch, event);
    doTouchEnded(touch);
}

// The touch listener lives from enter to exit; onExit removes it before the base class leaves.
void QXCanvas::onEnter() {
    QXLayer::onEnter();
    addTouchEventListener(true, false);
}

void QXCanvas::onExit() {
    removeTouchEventListener();
    QXLayer::onExit();
}

// ==================================================================== undo

void QXCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (_onUndoChanged) _onUndoChanged(this, type);
}

// Switching undo off drops the stored pictures and reports it. Ready images are added in their
// given order, so the last one is undone first. A maximum of zero or less means no limit.
void QXCanvas::setEnableUndo(bool on, int maxLength, std::vector<engine::Image*>* ready) {
    _undoOn = on;
    _undoMax = maxLength;
    if (!on) {
        clearUndo(true);
        return;
    }
    if (ready)
        for (engine::Image* image : *ready) _undoImages.emplace_back(image);
}

void QXCanvas::pushUndo() {
    engine::Image* image = getCanvasImageNew();
    // On failure the stroke still goes ahead, but without an undo step.
    if (!image) {
        qxBridgeLog("pushUndo", "get render image failed.");
        return;
    }
    CanvasUndoType type = CanvasUndoPushed;
    // With a maximum of 3 and 3 pictures stored, the oldest goes and the new one brings the count
    // back to 3.
    if (_undoMax > 0 && static_cast<int>(_undoImages.size()) >= _undoMax) {
        _undoImages.erase(_undoImages.begin());
        type = CanvasUndoPushedDroppingOldest;
        qxBridgeLog("pushUndo", engine::stringFormat("%s %d", "pop first:", getUndoSize()));
    }
    _undoImages.emplace_back(image);
    image->release();  // the list holds it now
    qxBridgeLog("pushUndo", engine::stringFormat("%s %d", "push undo:", getUndoSize()));
    doEventUndoChanged(type);
}

void QXCanvas::undo() {
    if (_undoImages.empty() || !_render) return;
    // The extra reference keeps the image alive after pop_back removes the list's own.
    engine::RefPtr<engine::Image> image = _undoImages.back();
    _undoImages.pop_back();
    auto* texture = new engine::Texture2D();
    // The picture is cleared only once the texture is ready, so a failure leaves it as it was,
    // though the step is used up. The clear is needed because the old picture is blended in and
    // would not cover newer paint where it is transparent.
    if (texture->initWithImage(image.get())) {
        _render->clear(0, 0, 0, 0);
        drawPictureTexture(texture, false);
    }
    texture->release();
    qxBridgeLog("undo", engine::stringFormat("%s %d", "undo:", getUndoSize()));
    doEventUndoChanged(CanvasUndoUndone);
}

void QXCanvas::clearUndo(bool notify) {
    _undoImages.clear();
    if (notify) doEventUndoChanged(CanvasUndoCleared);
}

// ==================================================================== clone

QXBase* QXCanvas::clone(bool copyCallbacks, bool cloneOtherChildren) {
    QXCanvas* copy = QXCanvas::create(static_cast<float>(_width), static_cast<float>(_height));
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, copyCallbacks);
    if (_render && copy->_render) {
        // The copy gets its own pixels, so painting on one canvas does not change the other.
        copy->_render->clear(0, 0, 0, 0);
        copy->drawPictureTexture(_render->getSprite()->getTexture(), true);
    }
    // The pen is a child node and can have only one parent, so the copy gets its own clone.
    if (_pen) copy->setPen(_pen->clone());
    copy->setTouchDrawEnabled(_touchDrawEnabled, _keepOnLineLayer, _smooth, _movesDoNotDraw);
    copy->setTouchDrawOffset(_touchOffset, true);
    copy->_flipY = _flipY;
    copy->_drawOutside = _drawOutside;
    // The undo switch and limit are copied, the stored pictures are not: the copy starts without
    // history. Setting the fields directly also sends no undo callback.
    copy->_undoOn = _undoOn;
    copy->_undoMax = _undoMax;
    // Replaces the full-size touch area that create has set for the copy.
    copy->_touchRect = _touchRect;
    if (copyCallbacks) {
        copy->_onBegan = _onBegan;
        copy->_onBeganAfter = _onBeganAfter;
        copy->_onEnd = _onEnd;
        copy->_onDrawing = _onDrawing;
        copy->_onUndoChanged = _onUndoChanged;
    }
    cloneSubNodes(this, copy, copyCallbacks, cloneOtherChildren);
    return copy;
}
