/*
 * Turns a style number into a list of actions for the dialog's content and runs them as one
 * sequence, with sounds, a delayed mask fade and a button pop around it. Building the list in
 * showSteps or closeSteps already has effects: it sets start scales and positions, starts fades on
 * the content and may change the mask duration. show reads that duration afterwards, so the base
 * show has to run first. A non-empty list ends with a step that reports back, through
 * onDialogShown or onDialogClosedDone. The two sound functions are shared by all dialogs.
 */
#include "bridge/ui/HVModalDialogEx.h"

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/LayerColor.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

struct SoundPlayer {
    HVModalDialogEx::SoundFunction play;
    HVModalDialogEx::SoundFunction stop;
};

// Built on first use: dialogs and the game's installer may run from static initialisers.
SoundPlayer& soundPlayer() {
    static SoundPlayer player;
    return player;
}

FiniteTimeAction* easeOut(ActionInterval* action) { return EaseOut::create(action, 1.0f); }
FiniteTimeAction* easeIn(ActionInterval* action) { return EaseIn::create(action, 1.0f); }

}  // namespace

HVModalDialogEx* HVModalDialogEx::create(QXBase* content, bool removeOnClose) {
    HVModalDialogEx* dialog = createObject<HVModalDialogEx>(content, removeOnClose);
    if (dialog) dialog->setAddButtonInterval(kDefaultButtonInterval);
    return dialog;
}

void HVModalDialogEx::setSoundPlayer(SoundFunction play, SoundFunction stop) {
    // Replaces both halves at once; a half passed empty mutes that operation for every dialog.
    soundPlayer() = {std::move(play), std::move(stop)};
}

void HVModalDialogEx::playSound(const char* key) {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (soundPlayer().play) soundPlayer().play(key);
}

void HVModalDialogEx::stopSound(const char* key) {
    if (soundPlayer().stop) soundPlayer().stop(key);
}

HVModalDialogEx::HVModalDialogEx() = default;

bool HVModalDialogEx::init(QXBase* content, bool removeOnClose) {
    if (!HVModalDialog::init(content, removeOnClose)) return false;
    // A callback set before init is lost here, so setOnDialogCloseDone has to come after it.
    _onCloseDone = nullptr;
    _soundsOn = true;
    return true;
}

void HVModalDialogEx::show(int style) {
    // A dialog already visible ignores the call, so a running show is not restarted.
    if (isVisible()) return;
    HVModalDialog::show(style);
    // Must follow the base show, when the style has set _maskDuration. With style 9 the mask waits
    // 0.5 s and reaches _maskOpacity 1.5 s after the show began.
    _mask->stopAllActions();
    _mask->runAction(Sequence::create(DelayTime::create(_maskDuration), FadeTo::create(1.0f, _maskOpacity)));
}

// ---------------------------------------------------------------- show styles

std::vector<FiniteTimeAction*> HVModalDialogEx::showSteps(int style) {
    Node* node = _contentNode.get();
    const float k = savedScale();
    // Read before the cases below move the node, so that the slides of styles 6 and 7 can end at
    // this resting place.
    const Vec2 at = node->getPosition();
    const Size window = Director::getInstance()->getWinSize();
    const float h = node->getContentSize().height;
    // Last step of each list below, so the report comes only when the motion has ended. It holds a
    // bare this: the dialog must live as long as the sequence.
    FiniteTimeAction* shown = CallFunc::create([this] { onDialogShown(); });
    switch (style) {
        case 1:
        case 2: return {};  // the base styles
        case 3:
            _maskDuration = 0.3f;
            _content->runActionFadeInSavedOpacity(0.3f, 0, false, 0, false);
            return {Show::create(), easeOut(ScaleTo::create(0.15f, 1.1f * k)), easeOut(ScaleTo::create(0.15f, k)),
                    shown};
        case 4:
            // Set at once, before the Show step, so that the content does not appear at its full
            // size first. The style sets no mask duration, so the value already in _maskDuration
            // applies.
            node->setScale(0);
            return {Show::create(), easeOut(ScaleTo::create(0.25f, 1.1f * k)), easeOut(ScaleTo::create(0.25f, k)),
                    shown};
        case 5:
            _maskDuration = 0.2f;
            node->setScale(1.5f * k);
            _content->runActionFadeInSavedOpacity(0.2f, 0, false, 0, false);
            return {Show::create(), easeOut(ScaleTo::create(0.2f, k)), shown};
        case 6:
            node->setScale(k);
            // With a window height of 640, h = 200 and at.y = 320 the node starts at 750,
            // overshoots down to 270 and returns by 50 to 320.
            node->setPosition(at.x, window.height + h / 2 + 10);
            return {Show::create(), EaseSineOut::create(MoveTo::create(0.3f, Vec2(at.x, at.y - 50))),
                    EaseSineOut::create(MoveBy::create(0.2f, Vec2(0, 50))), shown};
        case 7:
            node->setScale(k);
            node->setPosition(at.x, -h / 2 - 10);
            return {Show::create(), EaseSineOut::create(MoveTo::create(0.3f, Vec2(at.x, at.y + 50))),
                    EaseSineOut::create(MoveBy::create(0.2f, Vec2(0, -50))), shown};
        case 8:
            _maskDuration = 0.4f;
            // For k = 0.8 the strip starts at 0.24 by 0.04, opens to 0.72 by 0.16 and ends at 0.8
            // by 0.8. The two steps take 0.23 + 0.17 s, the same 0.4 s as the fade and the mask's
            // wait.
            node->setScaleX(0.3f * k);
            node->setScaleY(0.05f * k);
            _content->runActionFadeInSavedOpacity(0.4f, 0, false, 0, false);
            return {Show::create(), EaseSineIn::create(ScaleTo::create(0.23f, 0.9f * k, 0.2f * k)),
                    EaseSineOut::create(ScaleTo::create(0.17f, k, k)), shown};
        case 9:
            _maskDuration = 0.5f;
            _content->runActionFadeInSavedOpacity(0.5f, 0, false, 0, false);
            return {Show::create(), DelayTime::create(0.5f), shown};
        case 10:
            _maskDuration = 0.3f;
            _content->setOpacityAndChildren(0);
            node->setScale(0);
            // Spawn runs both side by side; one after the other, the fade would play on content
            // still at scale 0.
            return {Show::create(),
                    Spawn::create(FadeIn::create(0.5f), EaseBackOut::create(ScaleTo::create(0.5f, 1.0f))), shown};
        case 11:
            // Cuts the popup sound that doShowAnimation started just before it asked for these
            // steps.
            stopSound(kPopupSound);
            return {Show::create(), shown};
        default: return {};
    }
}

void HVModalDialogEx::doShowAnimation(int style) {
    if (_soundsOn) playSound(kPopupSound);
    // Ends a close still in progress, whose last step would otherwise report close-done during the
    // new show. It comes before showSteps, which already starts fades that a later stop could cut
    // off.
    _contentNode->stopAllActions();
    if (style == 1 || style == 2)
        HVModalDialog::doShowAnimation(style);
    else
        runContentSequence(showSteps(style));
    popButtons();
}

void HVModalDialogEx::popButtons() {
    // Only a layout has named sub-sprites; with other content the button names are ignored.
    auto* layout = dynamic_cast<QXLayerJson*>(_content);
    if (!layout) return;
    for (size_t i = 0; i < _aniButtons.size(); ++i) {
        QXSprite* button = layout->getSubSprite(_aniButtons[i]);
        if (!button) continue;
        const float k = button->getSavedScale();
        button->setScale(0);
        // The delay counts list positions, found or not: at an interval of 0.2 s the buttons start
        // after 0.2, 0.4 and 0.6 s, and a name the layout lacks leaves its gap.
        button->runAction(Sequence::create(DelayTime::create(static_cast<float>(i) * _buttonInterval + 0.2f),
                                           easeOut(ScaleTo::create(0.15f, 1.1f * k)),
                                           easeOut(ScaleTo::create(0.15f, k))));
    }
}

// ---------------------------------------------------------------- close styles

std::vector<FiniteTimeAction*> HVModalDialogEx::closeSteps(int style) {
    Node* node = _contentNode.get();
    const float k = savedScale();
    const float x = node->getPositionX();
    const Size window = Director::getInstance()->getWinSize();
    const float h = node->getContentSize().height;
    std::vector<FiniteTimeAction*> steps;
    switch (style) {
        case 1:
        // The base's steps are fetched, rather than its close run, so that the close-done step can
        // join the same sequence.
        case 2: steps = baseCloseSteps(style); break;
        case 3:
            _content->runActionFadeOut(0.3f, 0, false, 0, false);
            node->setScale(k);
            steps = {easeIn(ScaleTo::create(0.15f, 1.1f * k)), easeIn(ScaleTo::create(0.15f, k)), Hide::create()};
            break;
        case 4:
            _content->runActionFadeOut(0.5f, 0, false, 0, false);
            node->setScale(k);
            steps = {easeIn(ScaleTo::create(0.15f, 1.1f * k)), easeIn(ScaleTo::create(0.15f, 0)), Hide::create()};
            break;
        case 5:
            _content->runActionFadeOut(0.2f, 0, false, 0, false);
            node->setScale(k);
            steps = {easeIn(ScaleTo::create(0.2f, 1.5f * k)), Hide::create()};
            break;
        case 6:
            node->setScale(k);
            // A dip of 50 comes before the exit, which ends at the height where a style 6 show
            // starts.
            steps = {Show::create(), EaseSineOut::create(MoveBy::create(0.2f, Vec2(0, -50))),
                     EaseSineOut::create(MoveTo::create(0.3f, Vec2(x, window.height + h / 2 + 10)))};
            break;
        case 7:
            node->setScale(k);
            steps = {Show::create(), EaseSineOut::create(MoveBy::create(0.2f, Vec2(0, 50))),
                     EaseSineOut::create(MoveTo::create(0.3f, Vec2(x, -h / 2 - 10)))};
            break;
        case 8:
            _content->runActionFadeOut(0.4f, 0, false, 0, false);
            node->setScale(k);
            steps = {Show::create(), EaseSineIn::create(ScaleTo::create(0.17f, 0.9f * k, 0.2f * k)),
                     EaseSineOut::create(ScaleTo::create(0.23f, 0.3f * k, 0.05f * k))};
            break;
        case 9:
            node->setScale(k);
            _content->runActionFadeOut(0.5f, 0, false, 0, false);
            steps = {DelayTime::create(0.5f), Hide::create()};
            break;
        case 10:
            steps = {Spawn::create(FadeOut::create(0.5f), EaseBackIn::create(ScaleTo::create(0.5f, 0)))};
            break;
        case 11:
            stopSound(kCloseSound);
            steps = {Hide::create()};
            break;
        // Returns before the close-done step is added, so an unknown style yields an empty list
        // and no report.
        default: return {};
    }
    steps.push_back(CallFunc::create([this] { onDialogClosedDone(); }));
    return steps;
}

void HVModalDialogEx::doCloseAnimation(int style) {
    if (_soundsOn) playSound(kCloseSound);
    _contentNode->stopAllActions();
    runContentSequence(closeSteps(style));
}

void HVModalDialogEx::onDialogClosedDone() {
    if (_onCloseDone) {
        // The local copy keeps the function alive while it runs, even if it sets another callback
        // or drops the dialog.
        const DialogCallback callback = _onCloseDone;
        callback(this);
    }
}
