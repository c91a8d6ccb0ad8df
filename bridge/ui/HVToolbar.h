#pragma once
// A toolkit layer of a few buttons (home, music, ...) that also owns the Android hardware keys.
// The back key clicks the toolbar's back button (tag 3103, else 3105, else 3104) and runs the
// back callback; the menu key asks the Java side about leaving (action 16). A toolbar without
// buttons but with a back callback (createBackKey) is how scenes and modal dialogs hear the back
// key.
//
// Keys reach every toolbar that is visible with all its ancestors, topmost first (the engine's
// scene-graph order). The times of the last accepted back and menu key are shared by all
// toolbars: within 800 ms only the first toolbar that acts on a key does anything, so a dialog's
// toolbar, drawn above the scene's, takes the press and the scene's does nothing.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "toolkit/QXLayer.h"

class QXButton;

class HVToolbar : public QXLayer {
public:
    // Told of every button click (the node and the touch record; null for a key).
    using ClickCallback = QXBase::TouchCallback;

    // Tags with a fixed meaning.
    static constexpr int kTagMusicButton = 3102;
    static constexpr int kTagBackButton = 3103;      // looked for first
    static constexpr int kTagBackButtonAlt = 3105;   // then this
    static constexpr int kTagCloseButton = 3104;     // then this
    // Presses of one key closer together than this (strictly more is needed) count once.
    static constexpr int64_t kKeyIntervalMs = 800;

    // False blocks the back key of every toolbar (the scene switch and the day change set it).
    static bool s_backKeyEnabled;
    // Engine-clock milliseconds of the last accepted back and menu key; 0 before the first.
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

    static HVToolbar* create(ClickCallback callback);
    // A toolbar without buttons whose back callback is the function.
    static HVToolbar* createBackKey(std::function<void()> onBackKey);
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }


    // The music button (tag 3102) toggles music mute, sets effects mute to the same value and
    // refreshes its image; then the click callback hears of the click, whatever the button.
    virtual void onMenuButtonClick(engine::Node* node, QXTouchEvent* event);
    // The layer, the keyboard listener (scene-graph priority) and the callback.
    virtual bool init(ClickCallback callback);
    using QXLayer::init;

    // A button of the picture at (x, y), scaled and tagged, its pressed picture named by the two
    // suffix parts (none when suffix1 is null), swallowing touches at the touch priority; its
    // click runs onMenuButtonClick. Added at z. Null when the picture cannot be loaded.
    QXButton* addButton(const char* file, float x, float y, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                        const char* suffix2 = nullptr, int z = 0, int touchPriority = 0);
    // The direct child with the tag when it is a button, else null.
    QXButton* getButtonByTag(int tag) const;

    // Images of the music button while music plays and while it is muted; empty names fall back
    // to "button/music_def_on.png" and "button/music_def_off.png".
    void setMusicButtonFile(const std::string& on, const std::string& off);
    // Shows the music button's image for the current music mute; nothing without one.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    void setOnBackKey(std::function<void()> callback) { _onBackKey = std::move(callback); }
    // The back key may click a back button that is not visible.
    void setInvisibleBackKey(bool on) { _invisibleBackKey = on; }
    bool isInvisibleBackKey() const { return _invisibleBackKey; }

    // The layer's onEnter, then musicButtonStatus.
    void onEnter() override;

    // The key handler of the toolbar's keyboard listener.
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    HVToolbar() = default;

protected:
    // The back button the back key would click: tag 3103, else 3105, else 3104; null for none.
    engine::Node* findBackButton() const;
    void notifyClick(engine::Node* node, QXTouchEvent* event) {
        if (_clickCallback) _clickCallback(node, event);
    }

    std::string _musicOnFile;
    std::string _musicOffFile;
    ClickCallback _clickCallback;
    std::function<void()> _onBackKey;
    bool _invisibleBackKey = false;
    engine::RefPtr<engine::EventListenerKeyboard> _keyListener;
};
