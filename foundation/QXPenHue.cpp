/*
 * Draws lines by stamping hue-shifted sprites and can advance the hue as drawing goes on. drawLine
 * clears the stamp count, places stamps through stampLine and, after endDraw, lets
 * doEventDrawingCallBack decide whether to step the hue. _penHue holds the hue in degrees and
 * applyHue pushes it to the hued sprites in the pool, so a change to the field must end there to
 * become visible.
 */
#include "foundation/QXPenHue.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "engine/renderer/Texture2D.h"
#include "foundation/Common.h"
#include "foundation/SoundTemplate.h"
#include "foundation/SpriteWithHue.h"
#include "toolkit/QXLayer.h"

using engine::Vec2;

namespace {

// Enough for any step of a tenth of a degree or more to go once round the circle.
constexpr int kMaxHueSearch = 3600;

float wrapDegrees(float degrees) {
    // fmod keeps the sign, so -30 comes back as -30 and is lifted to 330.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d;
}

}  // namespace

QXPenHue* QXPenHue::create(const std::string& brushFile) {
    return engine::createObjectWith<QXPenHue>([&](QXPenHue* pen) { return pen->init(brushFile); });
}

bool QXPenHue::init(const std::string& brushFile) {
    if (!Node::init()) return false;
    _hueSprite = SpriteWithHue::create(brushFile);
    if (!_hueSprite) return false;
    _hueSprite->setHue(0.0f);
    if (_hueSprite->getTexture()) _hueSprite->getTexture()->setAntiAliasTexParameters();
    _spritePool.emplace_back(_hueSprite);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    _penImageFileName = brushFile;
    return true;
}

QXPen* QXPenHue::clone() {
    QXPenHue* copy = QXPenHue::create(_penImageFileName);
    if (!copy) return nullptr;
    copyLookTo(copy);
    copy->setPenIndex(getPenIndex());
    return copy;
}

// ---------------------------------------------------------------- hue

void QXPenHue::applyHue() {
    const float radians = ConvertHueAngleToHue(_penHue);
    for (auto& sprite : _spritePool)
        if (auto* hued = dynamic_cast<SpriteWithHue*>(sprite.get())) hued->setHue(radians);
}

void QXPenHue::setPenHue(float degrees) {
    // Values out of range fall back to 0 instead of wrapping: 370 gives 0, not 10.
    if (degrees <= 0.0f || degrees >= 360.0f || std::isnan(degrees)) degrees = 0.0f;
    _penHue = degrees;
    applyHue();
}

bool QXPenHue::hueSuitsType() const {
    float c = _startHueAngle + _penHue;
    if (c >= 360.0f) c -= 360.0f;
    // Both bands exclude their edges, so a sum of exactly 70 or 275 suits neither.
    switch (_penHueType) {
        case PenColorHueInsideBand: return c > 70.0f && c < 275.0f;
        case PenColorHueOutsideBand: return c < 70.0f || c > 275.0f;
        default: return true;
    }
}

void QXPenHue::addPenHue(float step) {
    if (!_hueChangeAble) return;
    const engine::BlendFunc eraser{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    // This blend adds no source colour and only thins what is there by the stamp's alpha, so a hue
    // would not show.
    if (getPenBlendMode() == eraser) return;
    if (!std::isfinite(step)) return;
    const float start = _penHue;
    bool found = false;
    // With start angle 200, hue 70, step 10 and the inside band, hues 80 to 230 give sums from 280
    // round to 70, all refused; 240 gives 80 and is taken. If no try suits, the old hue is
    // restored.
    for (int i = 0; i < kMaxHueSearch && !found; ++i) {
        _penHue = wrapDegrees(_penHue + step);
        found = hueSuitsType();
    }
    if (!found) _penHue = start;
    applyHue();
}

void QXPenHue::setStartHueAngle(float degrees) {
    _startHueAngle = degrees;
    setPenHueType(degrees >= 70.0f && degrees <= 275.0f ? PenColorHueInsideBand : PenColorHueOutsideBand);
}

// ---------------------------------------------------------------- drawing

void QXPenHue::drawLine(const Vec2& from, const Vec2& to) {
    // Counts this line's stamps inside the canvas; doEventDrawingCallBack needs at least five, so
    // each line must start from 0.
    _eachchangeNum = 0;
    beginDraw();
    _drawHueLine(from, to);
    endDraw();
    doEventDrawingCallBack();
}

void QXPenHue::doEventDrawingCallBack() {
    if (_eachchangeNum > 4 && _autoAddHueEachDraw && QXJavaBridge::canClick("changehue", 500)) addPenHue(10.0f);
    if (_drawingCallBack) _drawingCallBack(this);
}

void QXPenHue::onStrokeDot() { qxBridgeLog("_drawHueLine", "--------draw point near-----------"); }

bool QXPenHue::_drawHueLine(const Vec2& from, const Vec2& to) {
    return stampLine(from, to,
                     [this](const Vec2& p, const Vec2& prev, const Vec2& next) { _visitHueSprite(p, prev, next); });
}

void QXPenHue::_visitHueSprite(const Vec2& position, const Vec2& previous, const Vec2& next) {
    QXPenSprite* sprite = nextPoolSprite([](QXPenSprite* first) -> QXPenSprite* {
        auto* hued = dynamic_cast<SpriteWithHue*>(first);
        return hued ? SpriteWithHue::createWithTexture(hued->getTexture(), hued->getHue()) : nullptr;
    });
    if (!sprite) return;
    sprite->setPosition(position);
    auto* canvas = dynamic_cast<QXLayer*>(getParent());
    // The stamp is positioned wherever it lies; only the count and the sound need it inside a
    // QXLayer parent.
    if (canvas && canvas->getSelfRectInNode().containsPoint(position)) {
        ++_eachchangeNum;
        if (_playSoundWhenMoving && SoundTemplate::isSoundKeyExist(kMovingSound)) Common::sound.play(kMovingSound);
    }
    applyStampVariation(sprite, previous, next);
}
