#pragma once
// What the game's five popups share (message dialog, ready, mission, gift, report card): each is
// an extended modal dialog whose content is one layout, centred in the window, with its position
// saved so that every show starts from it again (the drop-in styles leave the content outside the
// window after a close).
//
//   - initLayerJson loads the layout; initDialog makes it the dialog's content (remove-on-close
//     off). A popup whose layout is missing is not made (create gives null).
//   - The up and ready flags (ready, mission and gift popups): showUp sets "up" and clears "ready";
//     "ready" comes 0.1 s after the show animation; closeUp clears "up" 0.1 s after the close
//     animation, except for the code kKeepUp, with which the owner clears it itself later.
//   - closeOnOutsideTap: a click on the layout layer "bgClick" outside the node "bg" closes the
//     popup with code 0 once it is ready.
//
// A show while the popup is visible (shown or still closing) and a close while it is not up
// (hidden or already closing) do nothing at all: no flag, callback or sound changes.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "bridge/ui/HVModalDialogEx.h"
#include "engine/base/Ref.h"

class QXLayerJson;

class PopBase : public HVModalDialogEx {
public:
    using Callback = std::function<void()>;

    // The close code of a purchase: the popup counts as up until the owner clears the flag.
    static constexpr int kKeepUp = -2;
    static constexpr float kFlagDelay = 0.1f;

    PopBase();
    ~PopBase() override;

    // Shows the popup in its own style.
    virtual void show() = 0;
    using HVModalDialogEx::show;

    bool getisPop() const { return _isPop; }
    void setisPop(bool up) { _isPop = up; }
    bool isReady() const { return _ready; }
    QXLayerJson* getLayout() const { return _layout.get(); }

protected:
    // Loads the file as the layout, anchored at its middle in the window's middle, position saved.
    // False (logged) when the file cannot be loaded.
    bool initLayerJson(const std::string& file);
    // Makes the popup itself take every touch of the window that its content does not take, so
    // nothing reaches the scene below while it is up.
    void swallowWholeWindow();
    // The layout becomes the dialog's content; on failure the layout is dropped.
    bool initDialog();

    // Nothing while visible; else the layout back at its saved position and the dialog shown in
    // the style, whenShown running when the show animation has ended. False when nothing happened.
    bool showLayout(int style, Callback whenShown);
    // showLayout with the up and ready flags.
    bool showUp(int style, Callback whenShown);
    // Whether a close would close anything (the popup is up and not closing).
    bool canClose() const;
    // Installs the close-done step of the up flag (and then whenClosed).
    void closeUp(int code, Callback whenClosed = nullptr);

    void closeOnOutsideTap();

    // Copies the callback before running it, so that it may replace itself.
    static void run(const Callback& callback);
    // Enables or disables the named layout nodes and their toolkit children.
    void setNodesEnabled(const std::vector<const char*>& names, bool enabled);

    engine::RefPtr<QXLayerJson> _layout;
    bool _isPop = false;
    bool _ready = false;
};
