/*
 * Drives a modal dialog built from a mask, a content node and a back-key toolbar. init assembles
 * them hidden; show reveals the layer, fades the mask in and animates the content; close fades the
 * mask out and lets timed actions hide or remove the layer. Two flags steer this: the layer's
 * visibility guards show, and the content's enabled state guards close. The back key and, when
 * switched on, clicks outside the content both go through invokeOrClose.
 */
#include "bridge/ui/HVModalDialog.h"

#include "bridge/QXBridgeLog.h"
#include "bridge/ui/QXUtils.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/LayerColor.h"

using namespace engine;

namespace {

Rect windowRect() { return Rect(Vec2::ZERO, Director::getInstance()->getWinSize()); }

}  // namespace

HVModalDialog* HVModalDialog::create(QXBase* content, bool removeOnClose) {
    return createObject<HVModalDialog>(content, removeOnClose);
}

HVModalDialog::HVModalDialog() = default;
HVModalDialog::~HVModalDialog() = default;

bool HVModalDialog::init(QXBase* content, bool removeOnClose) {
    Node* contentNode = content ? content->nodeInstance() : nullptr;
    if (!contentNode) {
        qxBridgeLog(__func__, "a dialog needs a content node");
        return false;
    }
    if (!QXLayer::init()) return false;
    _maskOpacity = kDefaultMaskOpacity;
    _maskDuration = kDefaultMaskDuration;
    _removeOnClose = removeOnClose;
    _onClose = nullptr;
    _onShown = nullptr;
    _shown = false;
    // show returns at once for a visible layer, so the dialog has to start out hidden.
    setVisible(false);

    // The dialog itself takes every touch of the window that the content does not take.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), true);

    // Starts fully transparent, so the first show fades up from nothing.
    _mask.reset(LayerColor::create(Color4B(0, 0, 0, 0)));
    addChild(_mask.get(), kMaskZ);

    _content = content;
    _contentNode.reset(contentNode);
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // The enabled state is saved before the content is disabled; show brings it back with
    // restoreSavedEnabled. Swapped, the saved state would be the disabled one and close would
    // refuse to run.
    content->saveCurrentEnabled(true);
    content->setEnabled(false, true);
    addChild(contentNode, kContentZ);

    setKeyEscapeClose(true);
    return true;
}

Node* HVModalDialog::getContentNode() const { return _contentNode.get(); }

// The scale recorded in init, not the current one, which the animations keep changing.
float HVModalDialog::savedScale() const { return _content->getSavedScale(); }

// ---------------------------------------------------------------- settings

void HVModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        if (_backKey) return;
        _backKey.reset(HVToolbar::createBackKey([this] { invokeOrClose(); }));
        if (_backKey) addChild(_backKey.get(), kBackKeyZ);
    } else if (_backKey) {
        _backKey->removeFromParentAndCleanup(true);
        _backKey.reset();
    }
}

void HVModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClick([this](Node*, QXTouchEvent*) { invokeOrClose(); });
    else
        setOnClickOutside(nullptr);
}

void HVModalDialog::setOnClickOutside(ClickOutsideCallback callback) {
    setOnClick(std::move(callback));
    // Without a callback the dialog must still take the touches outside its content.
    setClickAble(true);
}

// ---------------------------------------------------------------- touches and keys

bool HVModalDialog::touchBegan(Touch* touch, Event* event) {
    if (!isVisible() || !isEnabled()) return false;
    // A hidden content (style 0 never shows it) is not there to be touched: the dialog keeps
    // the screen blocked.
    if (QXUtils::isVisibleInParent(_contentNode.get()) && _content->containsTouchLocation(touch)) return false;
    return QXLayer::touchBegan(touch, event);
}

void HVModalDialog::invokeOrClose() {
    Node* button = QXUtils::findChildByTag(_contentNode.get(), HVToolbar::kTagBackButton);
    if (!button) button = QXUtils::findChildByTag(_contentNode.get(), HVToolbar::kTagCloseButton);
    QXBase* base = QXBase::convertToQXBase(button);
    // This test comes before the enabled and visible checks, so a button without a click callback
    // closes the dialog even while it is disabled or hidden.
    if (!base || !base->getOnClick()) {
        close(-1);
        return;
    }
    if (!base->isEnabled() || !QXUtils::isVisibleInParent(button)) return;
    // The callback may close the dialog or replace itself, so the button is held and the callback
    // copied for the length of the call. It receives a null touch event.
    RefPtr<Node> keepAlive(button);
    const QXBase::TouchCallback callback = base->getOnClick();
    callback(button, nullptr);
}

// ---------------------------------------------------------------- show

void HVModalDialog::show(int style) {
    // A closing dialog stays visible until its delayed Hide runs, so a show during that time is
    // ignored too.
    if (isVisible()) return;
    _showStyle = style;
    _shown = false;
    // Hidden until the Show step of the animation, which reveals the content only after its
    // starting scale is set.
    _contentNode->setVisible(false);
    _content->restoreSavedEnabled(true);
    setVisible(true);
    // The window carried into the mask's parent space (the dialog's).
    const Rect cover = getWorldToNodeAffineTransform().apply(windowRect());
    _mask->setPosition(cover.origin);
    _mask->setContentSize(cover.size);
    doShowMaskLayer();
    doShowAnimation(style);
}

void HVModalDialog::fadeMask(float duration, uint8_t opacity) {
    // A fade still running would compete with the new one; once it is stopped, FadeTo goes on from
    // the opacity reached so far.
    _mask->stopAllActions();
    _mask->runAction(FadeTo::create(duration, opacity));
}

void HVModalDialog::doShowMaskLayer() { fadeMask(_maskDuration, _maskOpacity); }

void HVModalDialog::doHideMaskLayer() { fadeMask(_maskDuration, 0); }

// The scales are multiples of the saved scale: with k = 2, pop starts at 1.0 (set in
// doShowAnimation) and goes to 2.4, 1.6 and 2.0, running `last` after 0.4 s. For an unknown style
// `last` is dropped, so the shown callback does not fire.
std::vector<FiniteTimeAction*> HVModalDialog::baseShowSteps(int style, FiniteTimeAction* last) {
    const float k = savedScale();
    switch (style) {
        case HVModalDialogAnimationPop:
            _content->runActionFadeInSavedOpacity(0.3f, 0, false, 0, false);
            return {Show::create(), ScaleTo::create(0.2f, 1.2f * k), ScaleTo::create(0.1f, 0.8f * k),
                    ScaleTo::create(0.1f, k), last};
        case HVModalDialogAnimationFadeScale:
            _content->runActionFadeInSavedOpacity(0.3f, 0, false, 0, false);
            return {Show::create(), EaseBackOut::create(ScaleTo::create(0.5f, k)), last};
        default: return {};
    }
}

void HVModalDialog::runContentSequence(const std::vector<FiniteTimeAction*>& steps) {
    if (!steps.empty()) _contentNode->runAction(Sequence::create(steps));
}

void HVModalDialog::doShowAnimation(int style) {
    // Comes first because baseShowSteps not only builds the steps but also starts the content's
    // fade.
    _contentNode->stopAllActions();
    _contentNode->setScale(0.5f * savedScale());
    runContentSequence(baseShowSteps(style, CallFunc::create([this] { onDialogShown(); })));
}

void HVModalDialog::onDialogShown() {
    _shown = true;
    if (_onShown) {
        const DialogCallback callback = _onShown;
        callback(this);
    }
}

// ---------------------------------------------------------------- close

void HVModalDialog::close(int style) {
    if (!_content || !_content->isEnabled()) return;
    // The close callback may drop the last outside reference to the dialog, and the steps after it
    // still use its members.
    RefPtr<Node> keepAlive(this);
    _content->setEnabled(false, true);
    stopAllActions();
    doHideMaskLayer();
    // Runs while the layer is still visible and before the hide is scheduled.
    doEventClosed();
    doCloseHide();
    doCloseAnimation(style == -1 ? _showStyle : style);
}

void HVModalDialog::doEventClosed() {
    if (_onClose) {
        const DialogCallback callback = _onClose;
        callback(this);
    }
}

void HVModalDialog::doCloseHide() {
    // Both content animations fit within this delay: pop takes 0.4 s, fade and scale 0.5 s.
    runAction(Sequence::create(DelayTime::create(0.6f), Hide::create()));
    if (_removeOnClose) runAction(Sequence::create(DelayTime::create(0.7f), RemoveSelf::create(true)));
}

std::vector<FiniteTimeAction*> HVModalDialog::baseCloseSteps(int style) {
    const float k = savedScale();
    switch (style) {
        case HVModalDialogAnimationPop:
            _content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
            return {ScaleTo::create(0.2f, 1.3f * k), ScaleTo::create(0.2f, 0.1f * k), Hide::create()};
        case HVModalDialogAnimationFadeScale:
            _content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
            return {Spawn::create(FadeOut::create(0.5f), EaseBackIn::create(ScaleTo::create(0.5f, 0.5f))),
                    Hide::create()};
        default: return {};
    }
}

void HVModalDialog::doCloseAnimation(int style) {
    // Also ends a show animation still under way, so a dialog closed early never reaches the
    // onDialogShown step of that sequence.
    _contentNode->stopAllActions();
    runContentSequence(baseCloseSteps(style));
}
