/*
 * Builds the visible picture from two hidden nodes, a copy of the picture and a canvas of paint,
 * by visiting them by hand into offscreen textures. Stroke calls move the event's touch to the
 * tool's tip and pass it to the canvas; the next update() redraws the composite from both nodes.
 * In star mode update() leaves the composite alone and the stroke calls rebuild the star textures
 * themselves. init() must have succeeded first, because later steps rely on the picture copy and
 * the composite. Each offscreen pass ends by running the renderer, so its pixels are ready for the
 * next step.
 */
#include "foundation/DrawLayer.h"

#include <GLES2/gl2.h>

#include "bridge/QXJavaBridge.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "foundation/Common.h"
#include "foundation/QXPenHue.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXGraphics.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::RenderTexture;
using engine::Vec2;

namespace {

// The star textures use the higher order, so they cover the composite, which stays a visible child
// in star mode.
constexpr int kChildZ = 100;
constexpr int kStarZ = 105;
constexpr const char* kLogTag = "DrawLayer";

engine::Renderer* renderer() { return engine::Director::getInstance()->getRenderer(); }

// Starts from the identity matrix instead of the parent's transform, so the node's position counts
// from the corner of the open target. The dirty flag makes the node recompute its transform for
// this.
void visitInto(engine::Node* node) { node->visit(renderer(), engine::Mat4::IDENTITY, engine::kFlagTransformDirty); }

// Shows the node at a point for one visit into the open target, then puts back its visibility
// and position.
void visitAt(engine::Node* node, QXBase* base, const Vec2& position) {
    // The values must be saved before they are overwritten below; the callers do the restoring
    // once the visit is over.
    base->saveCurrentVisible();
    base->saveCurrentPosition();
    node->setVisible(true);
    node->setPosition(position);
    visitInto(node);
}

}  // namespace

DrawLayer* DrawLayer::create(engine::Node* layout, const std::string& pictureName, const engine::BlendFunc& blend) {
    return engine::createObjectWith<DrawLayer>(
        [&](DrawLayer* layer) { return layer->init(layout, pictureName, blend); });
}

// The size is cut to whole pixels, so a box of 200.7 by 99.9 gives a texture of 200 by 99. The
// result is null when the texture cannot be made, and it is not yet anyone's child.
RenderTexture* DrawLayer::makeRender() const {
    RenderTexture* render =
        RenderTexture::create(static_cast<int>(_picRect.size.width), static_cast<int>(_picRect.size.height));
    if (!render) return nullptr;
    render->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Makes the anchor count in positioning, so the position below means the texture's centre.
    render->setIgnoreAnchorPointForPosition(false);
    render->setPosition(Vec2(_picRect.size.width / 2, _picRect.size.height / 2));
    render->getSprite()->getTexture()->setAntiAliasTexParameters();
    return render;
}

// The order matters: copyData() supplies the picture copy, its box fixes _picRect, and the
// composite, the content size and the canvas all take their size from that. A false return can
// come after some children were already added.
bool DrawLayer::init(engine::Node* layout, const std::string& pictureName, const engine::BlendFunc& blend) {
    if (!QXLayer::init()) return false;
    _picName = pictureName;
    _json = layout;
    if (!copyData()) return false;

    _picRect = _picCopy->getBoundingBox();
    addChild(_picCopy.get(), kChildZ);
    // A side below 1 would be cut to 0 pixels when the textures are made.
    if (_picRect.size.width < 1 || _picRect.size.height < 1) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "the picture %s is empty", pictureName.c_str());
        return false;
    }

    _composite = makeRender();
    if (!_composite) return false;
    _composite->setVisible(true);
    addChild(_composite.get(), kChildZ);

    setContentSize(_picRect.size);
    noClickMoveEffect();
    setAnchorPoint(Vec2::ZERO);

    _picPixelCount = countPicturePixels();

    QXCanvas* canvas = QXCanvas::create();
    if (!canvas) return false;
    canvas->setTouchSwallowsTouches(false);
    canvas->setCanvasSize(static_cast<int>(_picRect.size.width), static_cast<int>(_picRect.size.height));
    canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
    canvas->setIgnoreAnchorPointForPosition(false);
    const engine::Size box = _picCopy->getBoundingBox().size;
    canvas->setPosition(Vec2(box.width / 2, box.height / 2));
    if (engine::Sprite* sprite = canvas->getCanvasSprite()) {
        // Set on the canvas's sprite, so it governs how finished paint lands on the picture in the
        // composite, not how the pen paints. With {GL_DST_ALPHA, GL_ZERO}, paint over picture
        // alpha 0.5 comes out at half strength, and over alpha 0 it vanishes.
        sprite->setBlendFunc(blend);
        sprite->getTexture()->setAntiAliasTexParameters();
    }
    canvas->setVisible(false);
    canvas->setTouchDrawEnabled(false, false, false, false);
    canvas->setTouchDrawOutside(false);
    addChild(canvas, kChildZ);
    // Comes after the canvas is centred and hidden, so that this is the state being saved.
    canvas->saveCurrentProperties();
    _canvas = canvas;

    // Without its brush the layer still shows the picture; strokes then paint nothing.
    canvas->setPen(QXPenHue::create(kPenFile));
    return true;
}

bool DrawLayer::copyData() {
    // A missing layout, a missing child and a child of another type all end up as null here and
    // fail the same way.
    auto* picture = _json ? dynamic_cast<QXSprite*>(_json->getChildByName(_picName)) : nullptr;
    if (!picture) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "no picture %s to colour", _picName.c_str());
        return false;
    }
    picture->setVisible(false);
    QXSprite* copy = QXSprite::create(picture->getSpriteFileName(), true);
    if (!copy) return false;
    copy->setScale(picture->getScale());
    copy->setAnchorPoint(Vec2(0.5f, 0.5f));
    copy->setIgnoreAnchorPointForPosition(false);
    const engine::Size box = picture->getBoundingBox().size;
    copy->setPosition(Vec2(box.width / 2, box.height / 2));
    _picCopy = copy;
    return true;
}

// Draws the copy alone into a temporary texture and counts there. It gives 0 when that texture
// cannot be made.
int DrawLayer::countPicturePixels() {
    const engine::Rect box = _picCopy->getBoundingBox();
    RenderTexture* scratch = RenderTexture::create(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
    if (!scratch) return 0;
    scratch->begin();
    // Subtracting the box's origin moves its lower left corner to (0, 0) of the texture: with
    // origin (10, 20) and position (60, 70) the copy is drawn at (50, 50).
    visitAt(_picCopy.get(), _picCopy.get(), _picCopy->getPosition() - box.origin);
    scratch->end();
    // The visit only queues drawing; it has to be carried out before the pixels are read below.
    renderer()->render();
    _picCopy->restoreSavedVisible();
    _picCopy->restoreSavedPosition(0);
    return QXGraphics::countNotAlphaPixels(scratch).painted;
}

// Swaps the held reference only. Children stay as they are, so adding and setting up the new
// canvas is left to the caller; null is accepted and turns the stroke calls into no-ops.
void DrawLayer::setCanvas(QXCanvas* canvas) { _canvas = canvas; }

// ---------------------------------------------------------------- every frame

void DrawLayer::onEnterTransitionDidFinish() {
    QXLayer::onEnterTransitionDidFinish();
    // Updates begin only now, so the composite is not redrawn while the scene transition is still
    // running.
    scheduleUpdate();
}

void DrawLayer::visitPictureAndCanvas() {
    const engine::Size box = _picCopy->getBoundingBox().size;
    const Vec2 centre(box.width / 2, box.height / 2);
    // The picture must go first: the canvas's blend function works on the picture's pixels already
    // in the target.
    visitAt(_picCopy.get(), _picCopy.get(), centre);
    if (_canvas) visitAt(_canvas.get(), _canvas.get(), centre);
    _picCopy->restoreSavedPosition(0);
    // Hidden outright instead of restored, so the scene's own pass does not draw the raw picture
    // or paint beside the composite.
    _picCopy->setVisible(false);
    if (_canvas) {
        _canvas->restoreSavedPosition(0);
        _canvas->setVisible(false);
    }
}

void DrawLayer::update(float dt) {
    QXLayer::update(dt);
    // In star mode the composite keeps whatever was drawn into it last.
    if (_mode != kModeColouring) return;
    _composite->beginWithClear(0, 0, 0, 0);
    visitPictureAndCanvas();
    _composite->end();
    // What the frame queued before this update is rendered in order with the composite; the
    // scene's own drawing is queued after the updates, so it is untouched.
    renderer()->render();
}

// ---------------------------------------------------------------- strokes

engine::Touch* DrawLayer::touchAtNode(engine::Node* drawNode, QXTouchEvent* event) const {
    engine::Touch* touch = event ? event->touch : nullptr;
    if (!touch || !drawNode) return nullptr;
    engine::Node* parent = drawNode->getParent();
    // A node's position is in its parent's space, so the parent does the conversion; without a
    // parent the position is taken as a world point.
    const Vec2 world = parent ? parent->convertToWorldSpace(drawNode->getPosition()) : drawNode->getPosition();
    const Vec2 view = engine::Director::getInstance()->convertToUI(world);
    // A new sample: previous = current, current = the tip; a touch without a start takes it as start.
    touch->setTouchInfo(touch->getID(), view.x, view.y);
    return touch;
}

void DrawLayer::doDrawTouchAble(engine::Node* drawNode, QXTouchEvent* event, const Vec2&, bool clearStars) {
    engine::Touch* touch = touchAtNode(drawNode, event);
    if (!touch || !_canvas) return;
    // Clearing also drops the strokes settled earlier. An owner that passes false adds the new
    // stroke to them.
    if (_mode == kModeStar && clearStars) starClear();
    _canvas->doTouchBegan(touch);
}

void DrawLayer::doDrawTouchMoved(engine::Node* drawNode, QXTouchEvent* event, bool refreshStars) {
    engine::Touch* touch = touchAtNode(drawNode, event);
    if (!touch || !_canvas) return;
    // Paint goes down before the refresh, so the star picture already includes this piece of the
    // stroke.
    _canvas->doTouchMoved(touch);
    if (_mode == kModeStar && refreshStars) starRefresh();
}

void DrawLayer::doDrawTouchEnded(engine::Node* drawNode, QXTouchEvent* event, bool settleStars) {
    engine::Touch* touch = touchAtNode(drawNode, event);
    if (!touch || !_canvas) return;
    _canvas->doTouchEnded(touch);
    if (_mode == kModeStar && settleStars) starSettle();
}

// The sprite's world position is taken before anything on it changes, then converted into the
// layer's space, which the paint texture shares. In star mode nothing is stamped and the sprite is
// left untouched.
void DrawLayer::doDrawFlowerToDrawLayer(QXSprite* sprite) {
    if (!sprite || !_canvas || !_canvas->getRender()) return;
    engine::Node* parent = sprite->getParent();
    const Vec2 world = parent ? parent->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    const Vec2 inLayer = convertToNodeSpace(world);
    if (_mode == kModeStar) return;
    engine::RefPtr<QXSprite> keep(sprite);
    const Vec2 remembered = sprite->getPosition();
    // The texture is shown turned with the layer, so the layer's angle is taken off first: a
    // sprite at 30 degrees on a layer at 10 is stamped at 20 and appears at 30.
    sprite->setRotation(sprite->getRotation() - getRotation());
    RenderTexture* paint = _canvas->getRender();
    // Opened without clearing, so the stamp is added to the paint already there.
    paint->begin();
    sprite->setVisible(true);
    sprite->setPosition(inLayer);
    visitInto(sprite);
    paint->end();
    renderer()->render();
    _canvas->restoreSavedPosition(0);
    _canvas->setVisible(false);
    sprite->setPosition(remembered);
    sprite->setVisible(false);
    sprite->setRotation(sprite->getSavedRotation());
}

void DrawLayer::clearDrawLayer() {
    if (_canvas) _canvas->clear(0, 0, 0, 0);
}

// The composite and the texture used for the creation count have the same pixel size, so the two
// counts can be compared.
int DrawLayer::getHasDonePicAlphaCount() { return QXGraphics::countNotAlphaPixels(_composite.get()).painted; }

// ---------------------------------------------------------------- star mode

void DrawLayer::intoPaintState() {
    clearDrawLayer();
    _mode = kModeStar;
    if (!_starRender) {
        _starRender = makeRender();
        _starScratch = makeRender();
        // Both are dropped if either fails, which is why the star methods need to test only
        // _starRender.
        if (!_starRender || !_starScratch) {
            _starRender.reset();
            _starScratch.reset();
            return;
        }
        addChild(_starRender.get(), kStarZ);
        _starScratch->setVisible(false);
        addChild(_starScratch.get(), kStarZ);
    }
    if (!_cover) {
        engine::Sprite* cover = engine::Sprite::create(kPenFile);
        if (cover) {
            cover->setPosition(Vec2(_picRect.size.width / 2, _picRect.size.height / 2));
            // Replaces what lies under the cover with the cover's own pixels times the alpha found
            // there: alpha 0.5 gives the cover at half strength, alpha 0 gives nothing.
            cover->setBlendFunc({GL_DST_ALPHA, GL_ZERO});
            cover->setVisible(false);
            addChild(cover, kChildZ);
            _cover = cover;
        }
    }
}

void DrawLayer::starClear() {
    if (!_starRender) return;
    _starRender->clear(0, 0, 0, 0);
    _starScratch->clear(0, 0, 0, 0);
}

void DrawLayer::starRefresh() {
    // The star picture: what earlier strokes settled, with the picture and the current paint on top.
    if (!_starRender) return;
    // Rebuilt from empty each time, so repeated refreshes during a stroke do not pile the same
    // paint up.
    _starRender->beginWithClear(0, 0, 0, 0);
    // The scratch texture is shown just for this visit, since a hidden node draws nothing and the
    // scene must not show it.
    _starScratch->setVisible(true);
    visitInto(_starScratch.get());
    _starScratch->setVisible(false);
    visitPictureAndCanvas();
    _starRender->end();
    renderer()->render();
}

void DrawLayer::starSettle() {
    // The stroke is kept in the scratch picture, masked by the cover, and the canvas starts afresh.
    if (!_starRender) return;
    // Brings in the last piece of the stroke before the star picture is copied. Two textures are
    // needed because OpenGL ES cannot reliably sample a texture while drawing into it.
    starRefresh();
    _starScratch->beginWithClear(0, 0, 0, 0);
    visitInto(_starRender.get());
    if (_cover) {
        _cover->setVisible(true);
        visitInto(_cover.get());
        _cover->setVisible(false);
    }
    _starScratch->end();
    renderer()->render();
    // The paint now lives in the scratch texture; left on the canvas it would be drawn a second
    // time by the next refresh.
    clearDrawLayer();
}

void DrawLayer::erasePictureFromCanvas() {
    if (!_canvas || !_canvas->getRender()) return;
    QXPen* pen = _canvas->getPen();
    if (pen) pen->setPenEraserMode(true);
    const engine::BlendFunc saved = _picCopy->getBlendFunc();
    // Keeps the canvas's pixels times one minus the picture's alpha: alpha 1 erases fully, 0.25
    // leaves three quarters, 0 changes nothing.
    _picCopy->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    _canvas->getRender()->begin();
    const engine::Size box = _picCopy->getBoundingBox().size;
    visitAt(_picCopy.get(), _picCopy.get(), Vec2(box.width / 2, box.height / 2));
    _canvas->getRender()->end();
    renderer()->render();
    _picCopy->restoreSavedPosition(0);
    _picCopy->restoreSavedVisible();
    _picCopy->setBlendFunc(saved);
    if (pen) pen->setPenEraserMode(false);
}

// ---------------------------------------------------------------- decoration

void DrawLayer::turnToDeco() {
    // Touches stay off during the half-second move, and the tap handler is installed only when it
    // ends.
    setEnabled(false);
    stopAllActions();
    runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(0.5f, Vec2(0, 87)), engine::ScaleTo::create(0.5f, 0.78f)),
        engine::CallFunc::create([this] {
            setEnabled(true);
            setClickAble(true);
            setOnTouchEnded([this](engine::Node*, QXTouchEvent* event) { onDecoTouchEnded(event); });
        })));
}

void DrawLayer::onDecoTouchEnded(QXTouchEvent* event) {
    // A tap: the finger stayed within 5 points of where it landed.
    if (!event || event->maxOffsetWorld.x > 5 || event->maxOffsetWorld.y > 5) return;
    if (!QXJavaBridge::canClick("click", 1000)) return;
    Common::sound.play(kTapSound);
    // The pulse returns to the scale found at the tap: from 0.78 it grows to 0.858 and back in 0.3
    // seconds, three times over.
    const float scale = getScale();
    auto* pulse = engine::Sequence::create(engine::ScaleTo::create(0.15f, scale * 1.1f),
                                           engine::ScaleTo::create(0.15f, scale));
    runAction(engine::Repeat::create(pulse, 3));
}
