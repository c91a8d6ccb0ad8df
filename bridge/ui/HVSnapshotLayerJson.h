#pragma once
// The snapshot dialog: a picture (normally the screenshot just taken) shown inside a layout as a
// modal dialog, with the layout's own camera flash ("aniFlash"), show ("aniShow") and close
// ("aniClose") timelines, a close button and action buttons.
//
// The layout provides the layer "pic" that the picture fills, the layer "mainLayer" that is
// rescaled to the picture's aspect and to the screen, the sprite "bg" that must fit the visible
// area, optionally the sprite "close", any number of nodes whose names begin with "button", and
// labels the caller fills ("text1", ...). A layout without "pic", "mainLayer" or "bg" is refused
// (logged).
//
// Order of events: the flash plays with the mask clear; then the mask fades in over exactly the
// length of "aniShow" while it plays; at its end the dialog is shown. Closing (close button,
// back key or close (-1)): the close callback, then the button-click callback with the "close"
// node; "aniClose" plays while the mask fades out over its length, and 0.1 s after it ends the
// dialog removes itself.
//
//     auto* dialog = HVSnapshotLayerJson::snapShow("game/json/snapshot.json", texture, nullptr, 100);
//     dialog->setOnButtonClick([](Node* button, QXTouchEvent*) { ... });
//
// Main thread only.
#include <functional>
#include <string>

#include "bridge/ui/HVModalDialog.h"

namespace engine {
class Texture2D;
}  // namespace engine

class QXLayerJson;
class QXSprite;

class HVSnapshotLayerJson : public HVModalDialog {
public:
    using ButtonCallback = QXBase::TouchCallback;

    static constexpr const char* kDefaultLayout = "game/json/snapshot.json";

    // A new dialog on the picture, added to the parent (the running scene when null) at z and
    // shown; null when the layout cannot be used.
    static HVSnapshotLayerJson* snapShow(const std::string& layoutFile, engine::Texture2D* picture,
                                         engine::Node* parent, int z);
    // Adopts the picture file as the last screenshot and shows it over the running scene at z 0
    // (the parent and z given are not used).
    static HVSnapshotLayerJson* snapShow(const std::string& layoutFile, const std::string& pictureFile,
                                         engine::Node* parent, int z);

    HVSnapshotLayerJson();
    ~HVSnapshotLayerJson() override;

    // Builds the layout around the picture and the base dialog with remove-on-close.
    bool init(const std::string& layoutFile, engine::Texture2D* picture);
    using HVModalDialog::init;

    // The callback of every toolkit node whose name begins with "button" (their touch area widened
    // over their first child, their press opacity 128); it also hears of the close.
    void setOnButtonClick(ButtonCallback callback);
    // The text of the named layout label; nothing when there is none.
    void setButtonLabelString(const std::string& key, const std::string& text);

    QXLayerJson* getLayerJson() const { return _layout; }
    QXSprite* getPictureSprite() const { return _picture; }

    // ---------------------------------------------------------------- hooks
    // The flash, then the show with the mask fading in over its length.
    void doShowAnimation(int style) override;
    // Nothing: the mask stays clear during the flash.
    void doShowMaskLayer() override {}
    // The mask fades out over the length of "aniClose".
    void doHideMaskLayer() override;
    // The close callback, then the button-click callback with the "close" node.
    void doEventClosed() override;
    // Nothing: the close timeline decides when the dialog goes.
    void doCloseHide() override {}
    // "aniClose", then removal 0.1 s after its end (or the layout hidden without remove-on-close).
    void doCloseAnimation(int style) override;

protected:
    // Plays the layout's animation once (stopping the others), then runs next at its last frame.
    void playThen(const char* animation, std::function<void()> next);
    QXSprite* closeSprite() const;

    QXLayerJson* _layout = nullptr;   // the content (kept by the base dialog)
    QXSprite* _picture = nullptr;     // a child of "pic"
    ButtonCallback _onButtonClick;
};
