#pragma once
// The modal dialog of the game's popups: eleven show and close styles, the popup and close
// sounds, a mask that fades in only once the show's first phase is over, a staggered pop of named
// buttons, and a callback when the close animation has ended.
//
// Styles (show / close), k the content's saved scale:
//   1  pop: 0.5k -> 1.2k -> 0.8k -> k  /  1.3k -> 0.1k, hidden
//   2  fade and back-out scale 0.5k -> k  /  fade and back-in scale to 0.5, hidden
//   3  k -> 1.1k -> k, fading in (mask 0.3 s)  /  k -> 1.1k -> k, fading out, hidden
//   4  0 -> 1.1k -> k  /  k -> 1.1k -> 0, hidden
//   5  1.5k -> k, fading in (mask 0.2 s)  /  k -> 1.5k, fading out, hidden
//   6  drops in from above the window  /  rises out above it
//   7  rises in from below the window  /  drops out below it
//   8  unfolds from a flat strip (mask 0.4 s)  /  folds back into it
//   9  fades in over 0.5 s (mask 0.5 s)  /  fades out over 0.5 s, hidden
//   10 fades in and back-out scales from 0 to 1 (mask 0.3 s)  /  fades out and scales to 0
//   11 appears at once, silently  /  disappears at once, silently
// Any other style plays the popup sound and the mask but leaves the content hidden, and never
// reports shown (nor close-done). Mask durations a style sets stay for later shows.
//
// Sounds go through the game's keyed sound player, which lives above this layer: the game
// installs it with setSoundPlayer (without one the dialog is silent).
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "bridge/ui/HVModalDialog.h"

class HVModalDialogEx : public HVModalDialog {
public:
    // Plays or stops a sound by its key ("Common:popup").
    using SoundFunction = std::function<void(const std::string& key)>;

    static constexpr const char* kPopupSound = "Common:popup";
    static constexpr const char* kCloseSound = "Common:close";
    static constexpr float kDefaultButtonInterval = 0.2f;

    // Null when init fails. The button interval is 0.2 s.
    static HVModalDialogEx* create(QXBase* content, bool removeOnClose);

    // The player of every extended dialog's sounds.
    static void setSoundPlayer(SoundFunction play, SoundFunction stop);

    HVModalDialogEx();

    // ---------------------------------------------------------------- hooks
    void doShowAnimation(int style) override;
    void doCloseAnimation(int style) override;
    // The base init; close-done callback empty, sounds on.
    bool init(QXBase* content, bool removeOnClose) override;
    using HVModalDialog::init;
    // The base show, then the mask fade replaced: it waits the mask duration (as the style just
    // set it) and then fades in over 1.0 s.
    void show(int style) override;
    using HVModalDialog::show;
    // The close-done callback.
    virtual void onDialogClosedDone();

    // ---------------------------------------------------------------- settings
    void setOnDialogCloseDone(DialogCallback callback) { _onCloseDone = std::move(callback); }
    void setSoundsEnabled(bool on) { _soundsOn = on; }
    bool isSoundsEnabled() const { return _soundsOn; }
    // Sub-sprites of the content (a layout) popped one after the other after every show.
    void setAddButtonInterval(float seconds) { _buttonInterval = seconds; }
    void addAniButton(const std::string& name) { _aniButtons.push_back(name); }

protected:
    static void playSound(const char* key);
    static void stopSound(const char* key);
    // The content's actions for an extended style; empty for another style.
    std::vector<engine::FiniteTimeAction*> showSteps(int style);
    std::vector<engine::FiniteTimeAction*> closeSteps(int style);
    void popButtons();

    std::vector<std::string> _aniButtons;
    DialogCallback _onCloseDone;
    float _buttonInterval = kDefaultButtonInterval;
    bool _soundsOn = false;
};
