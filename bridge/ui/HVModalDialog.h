#pragma once
// A modal dialog: a full-window toolkit layer that puts a dark mask over the scene, shows one
// content node with a numbered show animation, swallows every touch outside the content, closes
// on the back key, and reports when it has been shown and when it starts closing.
//
//     auto* dialog = HVModalDialog::create(content, true);   // removed from its parent once closed
//     scene->addChild(dialog, 1000);
//     dialog->setOnDialogClose([](HVModalDialog*) { ... });
//     dialog->show(HVModalDialogAnimationFadeScale);
//
// States: hidden (after init, content disabled) -> showing (visible, content enabled, show
// animation) -> shown (onDialogShown) -> closing (content disabled, close animation; hidden after
// 0.6 s, removed after 0.7 s with remove-on-close) -> hidden, ready to be shown again unless
// removed. A close while the content is disabled (a second close, or one before the first show)
// does nothing; a show while the dialog is visible does nothing.
//
// The back key reaches the dialog through a button-less toolbar child, so only while the dialog
// is visible; it clicks the content's back button (tag 3103, else 3104) or closes the dialog.
//
// The hooks run in this order. show: doShowMaskLayer, doShowAnimation, later onDialogShown.
// close: doHideMaskLayer, doEventClosed, doCloseHide, doCloseAnimation.
//
// Main thread only; every timing is an engine action on the dialog, its mask or its content.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "toolkit/QXLayer.h"

namespace engine {
class FiniteTimeAction;
class LayerColor;
}  // namespace engine

class HVToolbar;

enum HVModalDialogAnimationType : int {
    HVModalDialogAnimationPop = 1,
    HVModalDialogAnimationFadeScale = 2,
};

class HVModalDialog : public QXLayer {
public:
    using DialogCallback = std::function<void(HVModalDialog*)>;
    using ClickOutsideCallback = QXBase::TouchCallback;

    static constexpr uint8_t kDefaultMaskOpacity = 150;
    static constexpr float kDefaultMaskDuration = 0.5f;
    // z of the content, the mask and the back-key toolbar among the dialog's children.
    static constexpr int kContentZ = 100;
    static constexpr int kMaskZ = 1;
    static constexpr int kBackKeyZ = -1;

    // Null when init fails (no content).
    static HVModalDialog* create(QXBase* content, bool removeOnClose);

    HVModalDialog();
    ~HVModalDialog() override;

    // ---------------------------------------------------------------- hooks (in slot order)
    // The close callback.
    virtual void doEventClosed();
    // The back key: clicks the content's back button (tag 3103, else 3104, found depth first) as
    // if tapped; nothing when that button is disabled or hidden; close (-1) when there is none or
    // it has no click callback.
    virtual void invokeOrClose();
    // Hides the dialog after 0.6 s and, with remove-on-close, removes it after 0.7 s.
    virtual void doCloseHide();
    // Styles 1 (pop) and 2 (fade and scale); any other style leaves the content hidden.
    virtual void doShowAnimation(int style);
    virtual void doCloseAnimation(int style);
    // Shown, then the shown callback.
    virtual void onDialogShown();
    // The mask fades to the mask opacity (doShow...) or to 0 (doHide...) over the mask duration.
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    // The layer, the whole-window touch part, the mask, the content (saved scale, position and
    // rotation; saved enabled state, then disabled) and the back-key toolbar.
    virtual bool init(QXBase* content, bool removeOnClose);
    using QXLayer::init;
    // Takes (and swallows) a touch that does not fall on the visible content.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(HVModalDialogAnimationType type) { show(static_cast<int>(type)); }
    virtual void show(int style);
    // -1: the close style matching the last show's style.
    virtual void close(int style);

    void onEnterTransitionDidFinish() override { QXLayer::onEnterTransitionDidFinish(); }

    // ---------------------------------------------------------------- state
    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && _shown; }
    engine::Node* getContentNode() const;
    QXBase* getContent() const { return _content; }
    engine::LayerColor* getMaskLayer() const { return _mask.get(); }
    HVToolbar* getBackKeyToolbar() const { return _backKey.get(); }
    int getShowStyle() const { return _showStyle; }

    // ---------------------------------------------------------------- settings
    void setMaskOpacity(uint8_t opacity) { _maskOpacity = opacity; }
    uint8_t getMaskOpacity() const { return _maskOpacity; }
    // Styles of the extended dialog set it too; a value set stays for later shows.
    void setMaskDuration(float seconds) { _maskDuration = seconds; }
    float getMaskDuration() const { return _maskDuration; }
    bool isRemoveOnClose() const { return _removeOnClose; }

    void setOnDialogShown(DialogCallback callback) { _onShown = std::move(callback); }
    void setOnDialogClose(DialogCallback callback) { _onClose = std::move(callback); }
    // True makes the back key run invokeOrClose (init turns it on); false removes that toolbar.
    void setKeyEscapeClose(bool on);
    // True makes a click outside the content run invokeOrClose; false clears it again (the touch
    // outside is still swallowed).
    void setClickOutsideClose(bool on);
    // The dialog layer's own click callback (a click outside the content).
    void setOnClickOutside(ClickOutsideCallback callback);

protected:
    // Fades the mask to the opacity over the duration (stopping its other fades).
    void fadeMask(float duration, uint8_t opacity);
    // The base styles' content actions, ending with `last`; empty for another style.
    std::vector<engine::FiniteTimeAction*> baseShowSteps(int style, engine::FiniteTimeAction* last);
    std::vector<engine::FiniteTimeAction*> baseCloseSteps(int style);
    // Runs the steps on the content as one sequence (nothing for none).
    void runContentSequence(const std::vector<engine::FiniteTimeAction*>& steps);
    // The content's saved scale.
    float savedScale() const;

    QXBase* _content = nullptr;
    engine::RefPtr<engine::Node> _contentNode;  // keeps _content alive
    uint8_t _maskOpacity = kDefaultMaskOpacity;
    float _maskDuration = kDefaultMaskDuration;
    bool _removeOnClose = false;
    bool _shown = false;
    engine::RefPtr<HVToolbar> _backKey;
    engine::RefPtr<engine::LayerColor> _mask;
    int _showStyle = 0;
    DialogCallback _onClose;
    DialogCallback _onShown;
};
