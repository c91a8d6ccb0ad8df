/*
 * Turns touches on the toolbar's buttons and the hardware back and menu keys into callbacks and
 * Java requests. Button touches and back-key clicks meet in onMenuButtonClick, which handles the
 * music button itself and then passes the click on. Key releases arrive through the listener
 * registered in init, and static timestamps shared by the toolbars decide which one may act on a
 * press. The music button's image follows the global mute state and is refreshed on entering the
 * scene and after each toggle.
 */
#include "bridge/ui/HVToolbar.h"

#include "bridge/ui/QXUtils.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "toolkit/QXButton.h"

using engine::EventKeyboard;
using engine::Node;

bool HVToolbar::s_backKeyEnabled = true;
int64_t HVToolbar::s_keyBackClickedTime = 0;
int64_t HVToolbar::s_keyMenuClickedTime = 0;

HVToolbar* HVToolbar::create(ClickCallback callback) { return engine::createObject<HVToolbar>(std::move(callback)); }

HVToolbar* HVToolbar::createBackKey(std::function<void()> onBackKey) {
    HVToolbar* toolbar = create(nullptr);
    if (toolbar) toolbar->setOnBackKey(std::move(onBackKey));
    return toolbar;
}

bool HVToolbar::init(ClickCallback callback) {
    if (!QXLayer::init()) return false;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    _keyListener.reset(listener);
    _clickCallback = std::move(callback);
    return true;
}

QXButton* HVToolbar::addButton(const char* file, float x, float y, int tag, float scale, const char* suffix1,
                               const char* suffix2, int z, int touchPriority) {
    QXButton* button = QXButton::create(file);
    if (!button) return nullptr;
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    if (suffix1) button->setSelectedSpriteSuffix(suffix1, suffix2);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    button->setOnClick([this](Node* node, QXTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, z);
    return button;
}

QXButton* HVToolbar::getButtonByTag(int tag) const { return dynamic_cast<QXButton*>(getChildByTag(tag)); }

void HVToolbar::setMusicButtonFile(const std::string& on, const std::string& off) {
    _musicOnFile = on;
    _musicOffFile = off;
}

void HVToolbar::musicButtonStatus() {
    QXButton* button = getButtonByTag(kTagMusicButton);
    if (!button) return;
    const bool muted = QXUtils::getIsBGMusicMute();
    std::string file = muted ? _musicOffFile : _musicOnFile;
    // The fallback is chosen per state, so a toolbar given only one of the two names still has an
    // image for the other.
    if (file.empty()) file = muted ? "button/music_def_off.png" : "button/music_def_on.png";
    button->loadSpriteTexture(file, false, true);
}

void HVToolbar::onEnter() {
    QXLayer::onEnter();
    musicButtonStatus();
}

void HVToolbar::onMenuButtonClick(Node* node, QXTouchEvent* event) {
    if (node && node->getTag() == kTagMusicButton) {
        const bool mute = !QXUtils::getIsBGMusicMute();
        // The mute state and the image change before the click is passed on, so the click callback
        // already reads the new state.
        QXUtils::setIsBGMusicMute(mute);
        QXUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    notifyClick(node, event);
}

Node* HVToolbar::findBackButton() const {
    for (int tag : {kTagBackButton, kTagBackButtonAlt, kTagCloseButton})
        if (Node* button = getChildByTag(tag)) return button;
    return nullptr;
}

void HVToolbar::onKeyReleased(EventKeyboard::KeyCode key, engine::Event*) {
    if (!QXUtils::isVisibleInParent(this)) return;
    const int64_t now = QXUtils::millisecond();
    if (key == EventKeyboard::KeyCode::KEY_BACK) {
        Node* button = findBackButton();
        // A press refused here leaves the timestamp alone, so a toolbar with neither button nor
        // callback does not use it up for the others. With the last press at 1000 ms, one at 1800
        // is dropped and one at 1801 is accepted.
        if (!s_backKeyEnabled || (!button && !_onBackKey) || now - s_keyBackClickedTime <= kKeyIntervalMs) return;
        // Stamped before any callback runs, so a toolbar reached later by the same press finds it
        // already taken.
        s_keyBackClickedTime = now;
        QXBase* base = QXBase::convertToQXBase(button);
        // A disabled button, or a hidden one without _invisibleBackKey, is not clicked, but the
        // press stays accepted and the back callback below still runs.
        if (base && base->isEnabled() && (_invisibleBackKey || QXUtils::isVisibleInParent(button)))
            onMenuButtonClick(button, nullptr);
        if (_onBackKey) {
            const std::function<void()> callback = _onBackKey;  // it may replace itself
            callback();
        }
    } else if (key == EventKeyboard::KeyCode::KEY_MENU) {
        if (now - s_keyMenuClickedTime <= kKeyIntervalMs) return;
        s_keyMenuClickedTime = now;
        QXUtils::callaction_void(QX_ACTION_EXIT_REQUEST, "");
    }
}
