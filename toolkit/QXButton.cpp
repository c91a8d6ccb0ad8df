/*
 * Turns an image view into a button with a title label made on demand and animations that start
 * and stop one another by fixed action tags. A touch travels through the overridden hooks:
 * touch-down squashes, sliding off bounces back, release springs, and a click bounces and plays
 * its sound before the base hook runs. The scale animations share the saved scale as their resting
 * size, so it has to be saved before one is started. The click bounce and the release spring hand
 * back to the idle loop through a closing callback.
 */
#include "toolkit/QXButton.h"

#include "bridge/QXAudioManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Label.h"

using engine::FiniteTimeAction;
using engine::ScaleTo;
using engine::Vec2;

QXButton::ClickAniType QXButton::s_defaultClickAniType = 0;
QXButton::NormalAniType QXButton::s_defaultNormalAniType = 0;
std::string QXButton::s_defaultClickSoundName;

namespace {

// Returns the same action so that it can be tagged inside the runAction call; stopActionByTag and
// getActionByTag find it by that tag later.
engine::Action* tagged(engine::Action* action, int tag) {
    action->setTag(tag);
    return action;
}

// The bounce of a click, an idle type-1 pulse and the type-2 slide-out: up, back, a little less
// up, back, ... every step 0.1 s.
FiniteTimeAction* bounce(float s, float first, float second, float third) {
    // Each ScaleTo has an absolute target for both axes, so the chain ends at s wherever it began.
    // With s 0.5 and factors 1.2, 1.15 and 1.1 it passes 0.6, 0.5, 0.575, 0.5, 0.55 and 0.5 within
    // 0.6 s.
    return engine::Sequence::create(ScaleTo::create(0.1f, s * first), ScaleTo::create(0.1f, s),
                                    ScaleTo::create(0.1f, s * second), ScaleTo::create(0.1f, s),
                                    ScaleTo::create(0.1f, s * third), ScaleTo::create(0.1f, s));
}

}  // namespace

QXButton* QXButton::create(const char* file) {
    if (!file) return nullptr;
    return engine::createObjectWith<QXButton>([&](QXButton* button) { return button->initWithFile(file, true); });
}

QXButton* QXButton::create() { return engine::createObject<QXButton>(); }

QXButton::QXButton() { _keepContentSize = true; }

// ---------------------------------------------------------------- title

void QXButton::attachTitleLabel(engine::Label* label) {
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The centre is worked out once, from the content size at the moment of attaching.
    label->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    getProtectedNode()->addChild(label, 1);
    _titleLabel = label;
}

// Lets the font, colour and size setters work before there is a text: they change a hidden label,
// which setTitle(text) shows later.
void QXButton::checkLabelControl() {
    if (_titleLabel) return;
    engine::Label* label = engine::Label::create();
    label->setVisible(false);
    attachTitleLabel(label);
}

void QXButton::setTitle(const char* text) {
    checkLabelControl();
    _titleLabel->setString(text ? text : "");
    _titleLabel->setVisible(text && text[0]);
}

void QXButton::setTitle(const char* text, const char* fontFile, float size, const engine::Color3B& color) {
    // An earlier title call, even setTitleColor, has already made a label, and then this call
    // changes nothing, text included.
    if (_titleLabel) return;
    engine::Label* label = engine::Label::createWithTTF(text ? text : "", fontFile ? fontFile : "", size);
    if (!label) return;
    label->setTextColor(engine::Color4B(color, 255));
    attachTitleLabel(label);
}

void QXButton::setTitleSystemFont(const char* text, const char* fontName, float size, const engine::Color3B& color) {
    if (_titleLabel) return;
    engine::Label* label = engine::Label::createWithSystemFont(text ? text : "", fontName ? fontName : "", size);
    if (!label) return;
    label->setTextColor(engine::Color4B(color, 255));
    attachTitleLabel(label);
}

void QXButton::setTitleFont(const char* fontFile) {
    checkLabelControl();
    // The config is read, changed in one field and written back, so the current size and other
    // settings survive a change of font.
    engine::TTFConfig config = _titleLabel->getTTFConfig();
    config.fontFilePath = fontFile ? fontFile : "";
    _titleLabel->setTTFConfig(config);
}

void QXButton::setTitleColor(const engine::Color3B& color) {
    checkLabelControl();
    _titleLabel->setColor(color);
}

void QXButton::setTitleFontSize(float size) {
    checkLabelControl();
    engine::TTFConfig config = _titleLabel->getTTFConfig();
    // An empty font path marks a label without a TrueType font. With a path, a size of 23.9
    // becomes 23.
    if (!config.fontFilePath.empty()) {
        config.fontSize = static_cast<float>(static_cast<int>(size));
        _titleLabel->setTTFConfig(config);
    } else {
        _titleLabel->setSystemFontSize(size);
    }
}

// ---------------------------------------------------------------- animations

void QXButton::setClickAniType(ClickAniType type) {
    _clickAniType = type;
    // A button that is not running yet gets this from onEnterTransitionDidFinish instead.
    if (type == kClickAniSquash && isRunning()) setMoveAble(true);
}

void QXButton::setNormalAniType(NormalAniType type) {
    _normalAniType = type;
    if (isRunning()) playNormalAni();
}

void QXButton::playNormalAni() {
    // Removing the old loop first keeps two endless loops from driving the scale together. For
    // type 0 this stop is all that happens.
    stopActionByTag(kTagNormal);
    const float s = getSavedScale();
    FiniteTimeAction* cycle = nullptr;
    switch (_normalAniType) {
        case kNormalAniBounce:
            // The wait comes first, so the first bounce starts after 5 s and one cycle lasts 5.6
            // s.
            cycle = engine::Sequence::create(engine::DelayTime::create(5.0f), bounce(s, 1.2f, 1.15f, 1.1f));
            break;
        case kNormalAniBreath:
            cycle = engine::Sequence::create(ScaleTo::create(1.0f, s * 0.8f), ScaleTo::create(1.0f, s));
            break;
        case kNormalAniSquash:
            // With s 1 the targets are 0.95 by 1, then 1 by 0.95: one axis recovers while the
            // other shrinks.
            cycle = engine::Sequence::create(ScaleTo::create(1.0f, s * 0.95f, s), ScaleTo::create(1.0f, s, s * 0.95f));
            break;
        default:
            return;
    }
    runAction(tagged(engine::RepeatForever::create(cycle), kTagNormal));
}

bool QXButton::playClickAniScale() {
    // The tag doubles as the busy flag: the action is found under it until it has finished.
    if (getActionByTag(kTagClickBounce)) return false;
    stopActionByTag(kTagNormal);
    stopActionByTag(kTagJump);
    const float s = getSavedScale();
    // Only the idle loop comes back afterwards; a jump stopped above has to be started again with
    // playJumpAni.
    runAction(tagged(engine::Sequence::create(bounce(s, 1.2f, 1.15f, 1.1f), engine::CallFunc::create([this] {
                                                  playNormalAni();
                                              })),
                     kTagClickBounce));
    return true;
}

void QXButton::playJumpAni() {
    stopActionByTag(kTagNormal);
    // The relative moves take y to +5, 0, -5 and 0, so the bob ends where it began and repeats do
    // not drift. One bob lasts 1.2 s, a whole cycle 6.6 s.
    auto* bob = engine::Sequence::create(engine::MoveBy::create(0.3f, Vec2(0, 5)), engine::MoveBy::create(0.3f, Vec2(0, -5)),
                                         engine::MoveBy::create(0.3f, Vec2(0, -5)), engine::MoveBy::create(0.3f, Vec2(0, 5)));
    auto* cycle = engine::Sequence::create(engine::Repeat::create(bob, 3), engine::DelayTime::create(3.0f));
    runAction(tagged(engine::RepeatForever::create(cycle), kTagJump));
}

// Widens x and flattens y, 1.1 by 0.8 for s 1. Nothing here undoes it; the shape holds until a
// release action scales back to s.
void QXButton::runPressSquash() {
    const float s = getSavedScale();
    runAction(tagged(ScaleTo::create(0.1f, s * 1.1f, s * 0.8f), kTagPress));
}

// ---------------------------------------------------------------- hooks

void QXButton::doEventClick(engine::Node* node, QXTouchEvent* event) {
    // A click during the bounce is dropped entirely: no sound, no callback.
    if (_clickAniType == kClickAniBounce && !playClickAniScale()) return;
    if (!_clickSoundName.empty()) QXAudioManager::playEffect(_clickSoundName.c_str(), false, 1.0f);
    QXSpriteImageView::doEventClick(node, event);
}

bool QXButton::doEventTouchAble(engine::Node* node, QXTouchEvent* event) {
    if (_clickAniType == kClickAniSquash) {
        stopActionByTag(kTagNormal);
        // Stopping the spring also drops its closing callback, which would otherwise start the
        // idle loop during the new press.
        stopActionByTag(kTagRelease);
        _pressed = true;
        runPressSquash();
    }
    return QXSpriteImageView::doEventTouchAble(node, event);
}

bool QXButton::doEventWillMoveTo(engine::Node* node, QXTouchEvent* event) {
    if (_clickAniType != kClickAniSquash) return QXSpriteImageView::doEventWillMoveTo(node, event);
    // A missing event or touch counts as outside. Only a change between inside and outside starts
    // an animation, so further moves on the same side do not restart it.
    const bool inside = event && event->touch && containsTouchLocation(event->touch);
    if (inside && !_pressed) {
        _pressed = true;
        stopActionByTag(kTagRelease);
        runPressSquash();
    } else if (!inside && _pressed) {
        _pressed = false;
        stopActionByTag(kTagRelease);
        runAction(tagged(bounce(getSavedScale(), 1.2f, 1.12f, 1.05f), kTagRelease));
    }
    // The will-move callback still sees every step; a type-2 button never moves.
    QXSpriteImageView::doEventWillMoveTo(node, event);
    return false;
}

void QXButton::doEventTouchEnded(engine::Node* node, QXTouchEvent* event) {
    // If the finger has slid off, _pressed is already false and doEventWillMoveTo has played the
    // bounce, so no spring follows.
    if (_clickAniType == kClickAniSquash && _pressed) {
        stopActionByTag(kTagRelease);
        const float s = getSavedScale();
        auto* spring = engine::Sequence::create(
            ScaleTo::create(0.07f, s * 1.2f), ScaleTo::create(0.1f, s, s), ScaleTo::create(0.08f, s * 1.1f),
            ScaleTo::create(0.1f, s), ScaleTo::create(0.09f, s * 1.05f), ScaleTo::create(0.1f, s),
            engine::CallFunc::create([this] { playNormalAni(); }));
        runAction(tagged(spring, kTagRelease));
    }
    QXSpriteImageView::doEventTouchEnded(node, event);
}

void QXButton::onEnterTransitionDidFinish() {
    QXSpriteImageView::onEnterTransitionDidFinish();
    // The order matters: playNormalAni reads the saved scale while building its actions, so the
    // scale is saved first.
    saveCurrentScale();
    playNormalAni();
    if (_clickAniType == kClickAniSquash) setMoveAble(true);
}
