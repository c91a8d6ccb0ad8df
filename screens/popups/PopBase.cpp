/*
 * Loads a popup's layout, shows it from the window's centre and tracks when it is up and ready for
 * taps. A derived init calls initLayerJson first, then attaches its handlers, then calls
 * initDialog; helpers that reach into the layout rely on it being there. On the way in, showUp
 * wraps showLayout with the flags. On the way out, closeUp only installs a callback, and the
 * caller must still start the close itself.
 */
#include "screens/popups/PopBase.h"

#include "engine/base/Log.h"
#include "engine/app/Director.h"
#include "foundation/GameUtils.h"
#include "toolkit/QXLayerJson.h"

using namespace engine;

PopBase::PopBase() = default;
PopBase::~PopBase() = default;

bool PopBase::initLayerJson(const std::string& file) {
    _layout.reset(QXLayerJson::create(file));
    if (!_layout) {
        logFormat(LogPriority::Warn, "PopBase", "popup layout %s cannot be loaded", file.c_str());
        return false;
    }
    const Size window = Director::getInstance()->getWinSize();
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _layout->setPosition(window.width * 0.5f, window.height * 0.5f);
    _layout->saveCurrentPosition();
    return true;
}

void PopBase::swallowWholeWindow() {
    setTouchSwallowsTouches(true);
    noClickMoveEffect();
    setCustomizeTouchRect(Rect(Vec2::ZERO, Director::getInstance()->getWinSize()), true);
}

bool PopBase::initDialog() {
    if (_layout && HVModalDialogEx::init(_layout.get(), false)) return true;
    _layout.reset();
    return false;
}

bool PopBase::showLayout(int style, Callback whenShown) {
    if (isVisible() || !_layout) return false;
    _layout->restoreSavedPosition(0);
    setOnDialogShown([whenShown = std::move(whenShown)](HVModalDialog*) { run(whenShown); });
    HVModalDialogEx::show(style);
    return true;
}

bool PopBase::showUp(int style, Callback whenShown) {
    // Tested here as well as in showLayout, because the flags change before that call: a refused
    // show would otherwise clear the ready flag of an open popup.
    if (isVisible()) return false;
    _isPop = true;
    _ready = false;
    return showLayout(style, [this, whenShown = std::move(whenShown)] {
        runActionDelay(kFlagDelay, [this] { _ready = true; });
        run(whenShown);
    });
}

bool PopBase::canClose() const { return isVisible() && _content && _content->isEnabled(); }

void PopBase::closeUp(int code, Callback whenClosed) {
    setOnDialogCloseDone([this, code, whenClosed = std::move(whenClosed)](HVModalDialog*) {
        runActionDelay(kFlagDelay, [this, code, whenClosed] {
            // With kKeepUp the flag stays set although the dialog has closed, until
            // setisPop(false); whenClosed runs either way.
            if (code != kKeepUp) _isPop = false;
            run(whenClosed);
        });
    });
}

void PopBase::closeOnOutsideTap() {
    QXLayerJson* layout = _layout.get();
    QXBase* bgClick = layout->getSubBase("bgClick");
    if (!bgClick) return;
    bgClick->setOnClick([this](Node*, QXTouchEvent* event) {
        if (!_ready || !event || !event->touch) return;
        if (GameUtils::isTouchInsideNode(event->touch, _layout->getSubNode("bg"), Size(1, 1))) return;
        close(0);
    });
}

void PopBase::run(const Callback& callback) {
    if (!callback) return;
    // An assignment to the member from inside the callback would destroy the closure being run;
    // the copy outlives it.
    const Callback copy = callback;
    copy();
}

void PopBase::setNodesEnabled(const std::vector<const char*>& names, bool enabled) {
    for (const char* name : names)
        if (QXBase* node = _layout->getSubBase(name)) node->setEnabled(enabled, true);
}
