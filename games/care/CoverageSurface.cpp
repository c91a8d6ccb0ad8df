/*
 * Lets a tool rub a picture away or paint it in, and decides when enough of it has changed.
 * CoverageStep turns a tool's grab, drag and release into strokes on its CoverageSurface, which
 * draws them on a hidden canvas and composes that canvas into a render texture shown in place of
 * the layout sprite. A separate test counts the texture's pixels and sets a done flag; the release
 * reads that flag to move the scene's _step on or send the tool back. init has to succeed before
 * touches are forwarded, because the rectangle and start count taken there serve the later drawing
 * and counting.
 */
#include "games/care/CoverageSurface.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Touch.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "games/care/TreatmentScene.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXGraphics.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXPen.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::RenderTexture;
using engine::Vec2;

namespace {

constexpr const char* kLogTag = "CoverageSurface";

engine::Renderer* renderer() { return engine::Director::getInstance()->getRenderer(); }

// Ends the drawing into the texture and has the renderer run what is queued, so the texture
// holds the result before anything reads it back.
void endAndRender(RenderTexture* render) {
    render->end();
    renderer()->render();
}

// Counterpart of visitNode: puts back the visibility and position it saved. Each TZrender form
// calls this after endAndRender, so the node stays shown and shifted until the queued drawing has
// run.
void restoreVisited(engine::Node* node) {
    if (QXBase* base = QXBase::convertToQXBase(node)) {
        base->restoreSavedVisible();
        base->restoreSavedPosition(0);
    }
}

}  // namespace

// ================================================================ the pixel-count family

int CoverageSurface::traverseNotAlphaPixel(const engine::Image* image) {
    return QXGraphics::traverseNotAlphaPixel(image).painted;
}

// An unreadable texture gives 0 here, the same as an empty one. The done test therefore goes
// through countPixels, which tells the two apart.
int CoverageSurface::getNotAlphaPixelCount(RenderTexture* render) {
    return QXGraphics::countNotAlphaPixels(render).painted;
}

// Fractions of the bounding box are cut off, so 120.8 x 64.3 is counted in a 120 x 64 texture, and
// a box under one pixel either way gives 0. The scratch texture goes when its RefPtr leaves scope.
int CoverageSurface::getNotAlphaPixelCount(QXSprite* sprite) {
    if (!sprite) return 0;
    const engine::Rect box = sprite->getBoundingBox();
    const int width = static_cast<int>(box.size.width);
    const int height = static_cast<int>(box.size.height);
    if (width <= 0 || height <= 0) return 0;
    engine::RefPtr<RenderTexture> scratch = RenderTexture::create(width, height);
    if (!scratch) return 0;
    TZrender(scratch.get(), sprite, box);
    return getNotAlphaPixelCount(scratch.get());
}

// Has to run between begin and end of a render texture, and leaves the node shown and moved. The
// caller undoes that with restoreVisited once the drawing has been rendered.
void CoverageSurface::visitNode(engine::Node* node, const engine::Rect& rect) {
    if (!node) return;
    QXBase* base = QXBase::convertToQXBase(node);
    const int kind = QXBase::nodeQXInstanceType(node);
    if (base && (kind == 1 || kind == 2)) {  // QXSprite or QXLayer (a canvas is a layer)
        base->saveCurrentVisible();
        base->saveCurrentPosition();
    }
    node->setVisible(true);
    // Shifts from parent space to texture space: with a rect origin of (100, 50), a node at (150,
    // 80) is drawn at (50, 30), so the rectangle's lower left corner lands on the texture's
    // origin.
    node->setPosition(node->getPosition() - rect.origin);
    // The identity matrix leaves out the parents' transforms, and the dirty flag makes the node
    // rebuild its own transform from the shifted position instead of reusing a cached one.
    node->visit(renderer(), engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
}

void CoverageSurface::TZrender(RenderTexture* render, QXSprite* sprite, const engine::Rect& rect) {
    if (!render || !sprite) return;
    render->begin();
    visitNode(sprite, rect);
    endAndRender(render);
    restoreVisited(sprite);
}

// Uses the sprite's own bounding box as the rectangle, so the picture starts at the texture's
// origin. build relies on this to fill an erase surface with a box equal to _rect.
void CoverageSurface::TZrender(RenderTexture* render, QXSprite* sprite) {
    if (sprite) TZrender(render, sprite, sprite->getBoundingBox());
}

// The erase composition. The canvas sprite carries the erasing blend set in build, so drawing the
// canvas removes colour and alpha from the texture instead of adding to it.
void CoverageSurface::TZrender(RenderTexture* render, QXCanvas* canvas, const engine::Rect& rect) {
    if (!render || !canvas) return;
    render->begin();
    visitNode(canvas, rect);
    endAndRender(render);
    restoreVisited(canvas);
}

// The reveal composition. The order matters: the canvas has to lay down alpha first, because the
// sprite's blend reads the alpha already in the texture.
void CoverageSurface::TZrender(RenderTexture* render, QXCanvas* canvas, QXSprite* sprite, const engine::Rect& rect) {
    if (!render || !canvas || !sprite) return;
    render->begin();
    visitNode(canvas, rect);
    const engine::BlendFunc saved = sprite->getBlendFunc();
    // Source times destination alpha, with the old colour dropped: where the texture's alpha is 0
    // the sprite leaves nothing, at 0.5 it leaves half its colour, at 1 its full colour.
    sprite->setBlendFunc({GL_DST_ALPHA, GL_ZERO});
    visitNode(sprite, rect);
    endAndRender(render);
    // Put back only after the render, so the queued sprite is drawn while the special blend is
    // still set.
    sprite->setBlendFunc(saved);
    restoreVisited(canvas);
    restoreVisited(sprite);
}

// Strokes follow the probe and not the finger, so a touch is made up at the probe's place. The
// position is in the parent's space, hence the step to world space before the conversion to screen
// coordinates.
engine::RefPtr<engine::Touch> CoverageSurface::probeTouch(engine::Node* probe) {
    auto* touch = new engine::Touch();
    engine::RefPtr<engine::Touch> held(touch);
    // held has taken its own reference by now, so this gives up the one from new and leaves the
    // RefPtr as sole owner. Releasing before held exists would destroy the touch.
    touch->release();
    Vec2 world = probe->getPosition();
    if (engine::Node* parent = probe->getParent()) world = parent->convertToWorldSpace(world);
    const Vec2 screen = engine::Director::getInstance()->convertToUI(world);
    touch->setTouchInfo(0, screen.x, screen.y);
    return held;
}

// ================================================================ the surface

CoverageSurface::CoverageSurface() = default;

// Defined here and not in the header because the RefPtr members hold types that the header only
// forward-declares; destroying them needs the full definitions.
CoverageSurface::~CoverageSurface() = default;

// Sets _render only once both the texture and the canvas exist. Since isBuilt looks at _render
// alone, a failed build leaves the surface unbuilt and may be tried again, while a successful one
// is final.
bool CoverageSurface::build(QXSprite* sprite, CoverageMode mode, float penSize) {
    if (isBuilt()) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "surface built twice; the first one stays");
        return false;
    }
    if (!sprite || !sprite->getParent()) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "no sprite in a layout to cover");
        return false;
    }
    engine::Node* parent = sprite->getParent();
    // Kept as a plain pointer. Reveal mode draws this sprite at every compose, so the layout has
    // to keep it alive as long as the surface is in use.
    _sprite = sprite;
    _mode = mode;
    _done = false;
    _rect = sprite->getBoundingBox();
    const int width = static_cast<int>(_rect.size.width);
    const int height = static_cast<int>(_rect.size.height);
    const Vec2 centre(_rect.getMidX(), _rect.getMidY());

    // The size is cut to whole pixels, and a box with no whole pixel in one direction gets no
    // texture, which ends in the failure below.
    RenderTexture* render = width > 0 && height > 0 ? RenderTexture::create(width, height) : nullptr;
    QXCanvas* canvas = QXCanvas::create();
    if (!render || !canvas) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "no %dx%d surface for %s", width, height,
                          sprite->getName().c_str());
        return false;
    }
    render->setIgnoreAnchorPointForPosition(true);
    render->setAnchorPoint(Vec2(0.5f, 0.5f));
    render->setPosition(centre);
    render->setVisible(true);
    render->getSprite()->getTexture()->setAntiAliasTexParameters();
    // Takes the sprite's z-order so that the texture appears at the sprite's level among its
    // siblings.
    parent->addChild(render, sprite->getLocalZOrder());
    _render = render;

    canvas->setCanvasSize(width, height);
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
    canvas->setPosition(centre);
    // Hidden from the normal scene drawing; visitNode shows the canvas only while it is drawn into
    // the texture.
    canvas->setVisible(false);
    if (QXPen* pen = QXPen::create(kPenImage)) {
        pen->setPenSize(penSize);
        canvas->setPen(pen);
    }
    // Nothing of the stroke's own colour is added; what is in the texture is multiplied by 1 minus
    // the stroke's alpha. A stroke alpha of 1 clears a pixel, 0.25 leaves three quarters of it.
    if (mode == CoverageMode::Erase) canvas->getCanvasSprite()->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    parent->addChild(canvas, sprite->getLocalZOrder());
    _canvas = canvas;

    if (mode == CoverageMode::Erase) TZrender(render, sprite);
    // Counted from the sprite itself in both modes, as a reveal texture has nothing drawn into it
    // yet. This is the divisor in coveredShare.
    _pixelsAtStart = getNotAlphaPixelCount(sprite);
    // Later reveal composes save this hidden state, show the sprite for the draw and then hide it
    // again, so the scene shows only the texture.
    sprite->setVisible(false);
    return true;
}

// Only the canvas changes here. The first dot reaches the visible texture with the compose in the
// next moveStroke.
void CoverageSurface::beginStroke(engine::Node* probe) {
    if (!_canvas || !probe) return;
    engine::RefPtr<engine::Touch> touch = probeTouch(probe);
    _canvas->setTouchDrawEnabled(true, false, false, false);
    _canvas->doTouchBegan(touch.get());
}

void CoverageSurface::moveStroke(engine::Node* probe, bool beginWhenOff) {
    if (!_canvas || !probe) return;
    engine::RefPtr<engine::Touch> touch = probeTouch(probe);
    // A drag can arrive with touch drawing off, for example after endStroke. Starting afresh at
    // the probe avoids a line from wherever the previous stroke stopped.
    if (beginWhenOff && !_canvas->isTouchDrawEnabled()) {
        _canvas->setTouchDrawEnabled(true, false, false, false);
        _canvas->doTouchBegan(touch.get());
    } else {
        _canvas->doTouchMoved(touch.get());
    }
    compose();
}

void CoverageSurface::endStroke(engine::Node* probe) {
    if (!_canvas || !probe) return;
    engine::RefPtr<engine::Touch> touch = probeTouch(probe);
    _canvas->setTouchDrawEnabled(false, false, false, false);
    _canvas->doTouchEnded(touch.get());
}

// Draws over the texture without clearing it, so erasing adds up: a soft stroke edge with alpha
// 0.5 leaves half of a pixel after one compose and a quarter after two.
void CoverageSurface::compose() {
    if (!_render) return;
    if (_mode == CoverageMode::Erase) TZrender(_render.get(), _canvas.get(), _rect);
    else TZrender(_render.get(), _canvas.get(), _sprite, _rect);
}

// Every call is a full read-back and counts as one, even when it fails. A readable but empty
// texture returns 0; only a total of 0 returns kUnreadable.
int CoverageSurface::countPixels() {
    ++_readBacks;
    // A read-back counts all the texture's pixels; none counted means it could not be read.
    const QXPixelCount count = QXGraphics::countNotAlphaPixels(_render.get());
    return count.total > 0 ? count.painted : kUnreadable;
}

// With 5000 pixels at the start, an erase surface with 400 left gives 1 - 0.08 = 0.92, and a
// reveal surface with 4600 painted gives 0.92 as well. Both reach kDoneShare.
float CoverageSurface::coveredShare(int count) const {
    if (_pixelsAtStart <= 0 || count < 0) return 0;
    const float share = static_cast<float>(count) / static_cast<float>(_pixelsAtStart);
    return _mode == CoverageMode::Erase ? 1.0f - share : share;
}

// Returns true once in the surface's life, which is what keeps the praise from repeating; use
// isDone to ask about the state afterwards. The cheap exits come before the read-back.
bool CoverageSurface::checkDone() {
    if (_done || !isBuilt()) return false;
    if (_pixelsAtStart <= 0) {
        // An empty picture (or one that could not be read at set-up) has nothing to cover; it
        // must not count as done by a division by zero.
        if (!_zeroLogged) {
            engine::logFormat(engine::LogPriority::Warn, kLogTag, "%s has no opaque pixels to cover; never done",
                              _sprite ? _sprite->getName().c_str() : "surface");
            _zeroLogged = true;
        }
        return false;
    }
    const int count = countPixels();
    if (count == kUnreadable) {
        // An erased surface also reads 0: a failed read must not pass for one.
        if (!_unreadableLogged) {
            engine::logFormat(engine::LogPriority::Warn, kLogTag, "%s could not be read back; not done",
                              _sprite ? _sprite->getName().c_str() : "surface");
            _unreadableLogged = true;
        }
        return false;
    }
    if (coveredShare(count) >= kDoneShare) {
        _done = true;
        return true;
    }
    return false;
}

// Fades the texture's sprite, since the layout sprite is already hidden. The pixels in the texture
// stay as they are, so a later count is not affected.
void CoverageSurface::fadeOut(float duration) {
    if (!_render) return;
    engine::Sprite* shown = _render->getSprite();
    shown->setOpacityModifyRGB(true);
    shown->runAction(engine::FadeOut::create(duration));
}

// ================================================================ settings

CoverageStepSettings CoverageStepSettings::clipper(const std::string& spriteName, int activeStep, int nextStep,
                                                   float penSize, const std::string& hairLayerName,
                                                   const std::string& runningSound, const std::string& cuttingSound,
                                                   const std::string& particleName) {
    // Fields not set here keep the struct's defaults, such as "aniAction" and testAtRelease off. A
    // game that needs other values changes the returned object before init, which takes a copy.
    CoverageStepSettings s;
    s.mode = CoverageMode::Erase;
    s.toolName = "layer_shaver";
    s.spriteName = spriteName;
    s.activeStep = activeStep;
    s.nextStep = nextStep;
    s.penSize = penSize;
    s.toolSaves = TreatmentScene::kSavePosition | TreatmentScene::kSaveZOrder | TreatmentScene::kSaveScale;
    s.skeletonName = "ani_shaver";
    s.hairLayerName = hairLayerName;
    s.runningSound = runningSound;
    s.cuttingSound = cuttingSound;
    s.particleName = particleName;
    s.fadeOutTime = 0.2f;
    return s;
}

CoverageStepSettings CoverageStepSettings::waterBox(const std::string& spriteName, int activeStep, int nextStep,
                                                    float penSize) {
    CoverageStepSettings s;
    // The mode also picks the tool's behaviour: isClipper tests for Erase, so Reveal sends each
    // touch handler down its water-box branch. Hair layer, cutting sound and particle stay empty.
    s.mode = CoverageMode::Reveal;
    s.toolName = "layer_waterbox";
    s.spriteName = spriteName;
    s.activeStep = activeStep;
    s.nextStep = nextStep;
    s.penSize = penSize;
    s.toolSaves = TreatmentScene::kSavePosition | TreatmentScene::kSaveZOrder | TreatmentScene::kSaveScale;
    s.skeletonName = "ani_waterbox";
    s.runningSound = "P00501:001";
    s.fadeOutTime = 1.0f;
    return s;
}

// ================================================================ the step

bool CoverageStep::init(TreatmentScene* scene, const CoverageStepSettings& settings) {
    _scene = scene;
    _settings = settings;
    QXLayerJson* layout = scene ? scene->getSceneJson() : nullptr;
    if (!layout) return false;
    _tool = scene->findLayer(settings.toolName);
    if (!_tool) return false;
    scene->prepareTool(_tool, settings.toolSaves, true);
    _item = _tool->getChildByName("layer_item");
    if (QXBase* item = QXBase::convertToQXBase(_item)) {
        // Saved before any grab levels or enlarges the item, so sendBack has the resting tilt and
        // size to return to.
        item->saveCurrentRotation();
        if (isClipper()) item->saveCurrentScale();
    }
    // The clipper's probe is its own child; the water box's rides in its "layer_item".
    engine::Node* probeParent = isClipper() || !_item ? static_cast<engine::Node*>(_tool) : _item;
    _probe = probeParent->getChildByName("touch_node");
    // Falls back to a search of the whole scene when the expected parent has no such child. If
    // that finds nothing either, the surface's stroke calls ignore the null probe.
    if (!_probe) _probe = scene->findNode("touch_node");
    _toolSkeleton = layout->getSubSkeleton(settings.skeletonName);
    if (!settings.hairLayerName.empty()) _hairLayer = scene->findNode(settings.hairLayerName);
    // The step's result is that of build, so a missing sprite fails here, and so does a second
    // init on a step whose surface already exists.
    return _surface.build(scene->findSprite(settings.spriteName), settings.mode, settings.penSize);
}

bool CoverageStep::touchAble(QXTouchEvent* event) {
    if (!_scene || _scene->_step != _settings.activeStep || !_tool) return false;
    // MoveTo works in the space of the tool's parent, so the finger's location is converted to
    // that space first.
    const Vec2 finger = _tool->getParent()->convertToNodeSpace(event->touch->getLocation());
    if (isClipper()) {
        Common::sound.play("Common:itemGrab");
        if (_settings.stopWobbleAtGrab) GameUtils::stopToolAnimation(_tool);
        _scene->setEyeFollowPos(event);
        if (_toolSkeleton) _toolSkeleton->playAnimation(_settings.actionAnimation, true);
        if (!_settings.runningSound.empty()) Common::sound.play(_settings.runningSound, 0, 0, true, nullptr, 1.0f);
        _surface.beginStroke(_probe);
        _tool->setLocalZOrder(TreatmentScene::kHeldZOrder);
        if (QXBase* item = QXBase::convertToQXBase(_item)) {
            // Scales from the saved size and not the current one, so repeated grabs do not add up:
            // a saved scale of 1.0 goes to 1.2 each time.
            _item->runAction(engine::Spawn::create(engine::RotateTo::create(0.1f, 0),
                                                   engine::ScaleTo::create(0.1f, item->getSavedScale() * 1.2f)));
        }
        // Removes a follow move that is still running, so that two moves do not pull the tool to
        // different places. The new one gets the same tag for the next grab to find.
        _tool->stopActionByTag(TreatmentScene::kFollowActionTag);
        engine::Action* move = engine::MoveTo::create(0.1f, finger);
        move->setTag(TreatmentScene::kFollowActionTag);
        _tool->runAction(move);
    } else {
        _scene->setEyeFollowPos(event);
        Common::sound.play("Common:itemGrab");
        if (_toolSkeleton) _toolSkeleton->playAnimation(_settings.actionAnimation, true);
        _surface.beginStroke(_probe);
        _tool->setLocalZOrder(TreatmentScene::kHeldZOrder);
        _tool->stopActionByTag(TreatmentScene::kFollowActionTag);
        engine::Action* grab = engine::Spawn::create(engine::ScaleTo::create(0.1f, _tool->getScale() * 1.1f),
                                                     engine::MoveTo::create(0.1f, finger));
        grab->setTag(TreatmentScene::kFollowActionTag);
        _tool->runAction(grab);
        if (_item) _item->runAction(engine::RotateTo::create(0.1f, 0));
    }
    return true;
}

// Runs on every drag event, so the isPlaying tests keep a sound from restarting at each small
// movement. Leaving the hair stops the cutting sound and brings the running sound back if it has
// ended.
void CoverageStep::clipperSoundsAndParticle() {
    const bool overHair = _hairLayer && GameUtils::isNodeIntersectOtherNode2(_probe, _hairLayer);
    if (overHair) {
        if (!_settings.cuttingSound.empty() && !Common::sound.isPlaying(_settings.cuttingSound)) {
            Common::sound.play(_settings.cuttingSound);
        }
        if (!_settings.particleName.empty()) {
            // Half the probe's box puts the particle at its middle: a 40 x 20 box gives (20, 10).
            // sendBack later looks the particle up under the probe by this same name.
            const engine::Size box = _probe->getBoundingBox().size;
            GameUtils::onPlayParticle2(_probe, _settings.particleName, Vec2(box.width / 2, box.height / 2),
                                       _settings.particleName, 9999, 1.0f);
        }
    } else {
        if (!_settings.cuttingSound.empty()) Common::sound.stop(_settings.cuttingSound);
        if (!_settings.runningSound.empty() && !Common::sound.isPlaying(_settings.runningSound)) {
            Common::sound.play(_settings.runningSound, 0, 0, true, nullptr, 1.0f);
        }
    }
}

bool CoverageStep::willMoveTo(QXTouchEvent* event) {
    if (!_scene) return false;
    _scene->setEyeFollowPos(event);
    if (isClipper()) {
        clipperSoundsAndParticle();
        // The clipper may begin a stroke in mid-drag, while the water box below passes false and
        // only continues the one begun at the grab.
        _surface.moveStroke(_probe, true);
    } else {
        if (!_settings.runningSound.empty() && !Common::sound.isPlaying(_settings.runningSound)) {
            Common::sound.play(_settings.runningSound);
        }
        _surface.moveStroke(_probe, false);
    }
    return true;
}

// Reads the done flag that check may have set during the drag. When _step is no longer the active
// value, the tool is neither finished nor sent back from here.
void CoverageStep::touchEnded(QXTouchEvent* /*event*/) {
    if (!_scene || !_tool) return;
    _scene->endEyeFollow();
    if (isClipper()) {
        if (!_settings.runningSound.empty()) Common::sound.stop(_settings.runningSound);
        if (!_settings.cuttingSound.empty()) Common::sound.stop(_settings.cuttingSound);
        if (_toolSkeleton) {
            // Rests on its first frame.
            engine::skeleton::TrackEntry* entry = _toolSkeleton->playAnimation(_settings.actionAnimation, false);
            _toolSkeleton->seekAnimation(entry, 0);
            _toolSkeleton->pauseAnimation(entry);
        }
        _surface.endStroke(_probe);
        // Comes before the isDone test below, so a release that brings the surface to nine tenths
        // finishes the step in the same call.
        if (_settings.testAtRelease && _scene->_step == _settings.activeStep && _surface.checkDone()) becameDone();
        if (_surface.isDone() && _scene->_step == _settings.activeStep) finish();
        else if (_scene->_step == _settings.activeStep) sendBack();
    } else {
        _surface.endStroke(_probe);
        _tool->setEnabled(false, true);
        if (_toolSkeleton) _toolSkeleton->playAnimation("aniIdle", false);
        if (_surface.isDone() && _scene->_step == _settings.activeStep) finish();
        else if (_scene->_step == _settings.activeStep) sendBack();
    }
}

// Becoming done in mid-drag brings the praise at once, but _step stays where it is until the tool
// is released and finish runs.
void CoverageStep::check() {
    if (!_scene || _scene->_step != _settings.activeStep || _surface.isDone()) return;
    if (_surface.checkDone()) becameDone();
}

void CoverageStep::becameDone() {
    if (_onDone) {
        _onDone();
        return;
    }
    _scene->praise(_settings.doneParticle);
}

void CoverageStep::finish() {
    // Moved on first, so that touchAble and check already refuse this step when the callback and
    // finishTool run. With active step 2 and next step 3, a new grab fails because 3 is not 2.
    _scene->_step = _settings.nextStep;
    _tool->setEnabled(false, true);
    _surface.fadeOut(_settings.fadeOutTime);
    if (_onFinished) _onFinished();
    _scene->finishTool(_tool, _settings.nextStep, true);
}

void CoverageStep::sendBack() {
    if (isClipper() && _probe && !_settings.particleName.empty()) {
        if (engine::Node* particle = _probe->getChildByName(_settings.particleName)) particle->removeFromParent();
    }
    engine::Node* item = _item;
    const bool clipper = isClipper();
    // Captures the item and the flag by value and not the step itself, so the callback does not
    // touch this object. The item node still has to exist when the tool arrives.
    _scene->returnTool(_tool, _settings.toolSaves, _onReturned, [item, clipper] {
        // The tilting part comes back with the tool.
        QXBase* base = QXBase::convertToQXBase(item);
        if (!base) return;
        // Stops a grab's tilt or scale action that is still running, which would otherwise
        // overwrite the values restored next.
        item->stopAllActions();
        base->restoreSavedRotation(0);
        // Only the clipper's item had its scale saved in init and changed at the grab; for the
        // water box there is no saved item scale to return to.
        if (clipper) base->restoreSavedScale(0);
    });
}
