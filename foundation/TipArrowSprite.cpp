/*
 * Plays the arrow's hints as action sequences built around a saved rest state. playTipAni first
 * goes back to rest through stopTipAni, builds the sequence for the style from the rest values,
 * wraps it in an endless loop if asked and hands it to the delayed start. Position, scale and
 * rotation therefore have to be saved before a hint plays, or the next stop undoes them.
 */
#include "foundation/TipArrowSprite.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "foundation/DelayedRun.h"
#include "foundation/UnionData.h"

using engine::FiniteTimeAction;
using engine::Vec2;

namespace act = engine;

TipArrowSprite* TipArrowSprite::create(const char* file, const Vec2& position, float rotation, float scale) {
    const std::string image = file ? file : kDefaultImage;
    return engine::createObjectWith<TipArrowSprite>(
        [&](TipArrowSprite* arrow) { return arrow->initArrow(image, position, rotation, scale); });
}

TipArrowSprite* TipArrowSprite::create(QXSprite* sprite) {
    if (!sprite) return nullptr;
    TipArrowSprite* arrow = create(sprite->getSpriteFileName().c_str(), sprite->getPosition(), sprite->getRotation(),
                                   sprite->getScaleX());
    if (!arrow) return nullptr;
    QXBase::copyProperties(sprite, arrow, true);
    // The factory above set one scale for both axes, so the y scale is set on its own.
    arrow->setScaleY(sprite->getScaleY());
    arrow->setVisible(false);
    arrow->setOpacity(0);
    // Saved only after the copied properties are in and the arrow is hidden again, so that this is
    // the state it rests in.
    arrow->saveCurrentProperties();
    if (engine::Node* parent = sprite->getParent()) {
        const int z = sprite->getLocalZOrder();
        // Parent and z-order are read before the removal, and the sprite is not used after it,
        // since the parent may have held its last reference.
        sprite->removeFromParentAndCleanup(true);
        parent->addChild(arrow, z);
    }
    return arrow;
}

bool TipArrowSprite::initArrow(const std::string& file, const Vec2& position, float rotation, float scale) {
    if (!QXSprite::initWithFile(file, true)) return false;
    setVisible(false);
    setOpacity(0);
    setPosition(position);
    setRotation(rotation);
    setScale(scale);
    saveCurrentProperties();
    return true;
}

// Values given with the plain setters before the arrow enters the scene become its rest values
// here. Later ones need the update* setters to survive stopTipAni.
void TipArrowSprite::onEnter() {
    QXSprite::onEnter();
    saveCurrentProperties();
}

// Both 80 and -80 give -80: the slide then runs backwards along the axis.
void TipArrowSprite::resetMoveDistance(float distance) { _moveDistance = -std::fabs(distance); }

void TipArrowSprite::updateRotation(float degrees) {
    setRotation(degrees);
    saveCurrentRotation();
}
void TipArrowSprite::updatePosition(const Vec2& position) {
    setPosition(position);
    saveCurrentPosition();
}
void TipArrowSprite::updateScale(float scale) {
    setScale(scale);
    saveCurrentScale();
}

void TipArrowSprite::stopTipAni() {
    // Stopped first, so that no running action moves the arrow again after the rest values are
    // back.
    stopAllActions();
    setScaleX(getSavedScaleX());
    setScaleY(getSavedScaleY());
    setPosition(getSavedPosition());
    setRotation(getSavedRotation());
    setVisible(false);
    setOpacity(0);
}

void TipArrowSprite::playTipAni(int style, bool forever, float delay, float interval, float turnDuration) {
    // Has to come before the rotation is read: a hint cut short could have left the arrow turned
    // partway.
    stopTipAni();
    const float rest = getRotation();
    const float r = rest * static_cast<float>(M_PI) / 180.0f;
    // The arrow's axis at rest rotation r (engine rotations turn clockwise).
    const Vec2 axis(std::cos(r), -std::sin(r));
    // The three parts last 0.15 + 0.7 + 0.15 = 1 s, the length of the slide.
    auto fadeInStayOut = [] {
        return act::Sequence::create(act::FadeIn::create(0.15f), act::DelayTime::create(0.7f), act::FadeOut::create(0.15f));
    };
    FiniteTimeAction* body = nullptr;
    switch (style) {
        case HVAniArrowPoke:
            // The correction turns only the picture; the pokes follow the uncorrected axis. Each
            // poke moves 10 points back and 10 forward, so the three end where they began.
            body = act::Sequence::create(
                {act::Show::create(), act::RotateTo::create(0, rest + _rotationCorrection), act::FadeIn::create(0.15f),
                 act::Repeat::create(act::Sequence::create(act::MoveBy::create(0.2f, axis * -10.0f),
                                                           act::MoveBy::create(0.2f, axis * 10.0f)),
                                     3),
                 act::FadeOut::create(0.15f), act::Hide::create()});
            break;
        case HVAniArrowPulse: {
            // Turned upright at once, also when a delay follows.
            setRotation(0);
            // The saved rotation is left alone, so stopTipAni can undo the upright turn. A saved
            // scale of 0.5 pulses between 0.5 and 0.55.
            const float sx = getSavedScaleX();
            body = act::Sequence::create(
                {act::Show::create(), act::FadeIn::create(0.15f),
                 act::Repeat::create(act::Sequence::create(act::ScaleTo::create(0.2f, 1.1f * sx), act::ScaleTo::create(0.2f, sx)), 3),
                 act::FadeOut::create(0.15f), act::Hide::create()});
            break;
        }
        case HVAniArrowSlide: {
            // At rest rotation 0 the default distance of -50 gives a travel of (-50, 0). The
            // zero-time move back comes after the fade-out, so it is not seen, and each repeat
            // starts from the same place.
            const Vec2 travel = axis * _moveDistance;
            body = act::Repeat::create(
                act::Sequence::create({act::Show::create(), act::RotateTo::create(0, rest + _rotationCorrection),
                                       act::Spawn::create(act::MoveBy::create(1.0f, travel), fadeInStayOut()),
                                       act::MoveBy::create(0, -travel), act::Hide::create(), act::DelayTime::create(0.5f)}),
                3);
            break;
        }
        case HVAniArrowTurn: {
            // A mirrored arrow turns the other way. The spawn lasts as long as its longer part, so
            // a turn of more than 1 s ends after the arrow has faded out.
            const float angle = isFlippedX() ? -45.0f : 45.0f;
            body = act::Repeat::create(
                act::Sequence::create({act::Show::create(),
                                       act::Spawn::create(act::RotateBy::create(turnDuration, angle), fadeInStayOut()),
                                       act::RotateBy::create(0, -angle), act::Hide::create(), act::DelayTime::create(0.5f)}),
                3);
            break;
        }
        case HVAniArrowJump:
            // The jump goes right whatever the arrow's rotation, and takes 0.5 + 1.5 + 0.5 + 1.5 +
            // 0.5 = 4.5 s.
            body = act::Sequence::create({act::Show::create(), act::FadeIn::create(0), act::DelayTime::create(0.5f),
                                          act::JumpBy::create(1.5f, Vec2(300, 0), 100, 1), act::DelayTime::create(0.5f),
                                          act::JumpBy::create(1.5f, Vec2(-300, 0), 100, 1), act::DelayTime::create(0.5f),
                                          act::FadeOut::create(0), act::Hide::create()});
            break;
        // The arrow was already stopped above, so an unknown style leaves it hidden at rest.
        default:
            engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: unknown style %d", __func__, style);
            return;
    }
    act::Action* action = body;
    // The pause is part of the loop and follows the whole hint: a slide takes 3 x 1.5 = 4.5 s, so
    // with an interval of 3 it starts again every 7.5 s.
    if (forever) action = act::RepeatForever::create(act::Sequence::create(body, act::DelayTime::create(interval)));
    // No tag: stopTipAni stops every action of the arrow, the delayed start included.
    foundation::runAfterDelay(this, action, delay, 0);
}

// A null argument, or one that fails its type test, falls back to the default.
void TipArrowSprite::playTipAniDefault(int style, UnionData* forever, UnionData* delay, UnionData* interval) {
    playTipAni(style, forever && forever->isBool() ? forever->getBool() : true,
               delay && delay->isFloat() ? delay->getFloat() : 0, interval && interval->isFloat() ? interval->getFloat() : 3,
               1);
}
