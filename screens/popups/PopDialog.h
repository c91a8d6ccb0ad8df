#pragma once
// The game's message box: a text (with colour markup) and one "ok" button, or "yes" and "no";
// optionally an icon above the text and a heart count. The clinic map asks with it whether to
// send a patient away or end the day; the gift popup says with it that hearts are missing.
//
//     PopDialog* dialog = PopDialog::create(1, text, "", 0);   // "yes" and "no"
//     dialog->setSureBtnCallback([] { ... });                   // "yes", before the close
//     dialog->setCloseBtnCallback([] { ... });                  // every close
//     parent->addChild(dialog, 1003);
//     dialog->show();
//
// It stays in its parent after closing; updateData refills it for the next show.
#include <string>

#include "engine/base/Types.h"
#include "screens/popups/PopBase.h"

class PopDialog : public PopBase {
public:
    static constexpr const char* kLayout = "game/json/p064_popup.json";
    static constexpr int kStyle = 6;
    // The text moves down this far when an icon shows above it.
    static constexpr float kIconTextDrop = 70;
    // Heart counts below this show no heart.
    static constexpr int kMinHearts = 10;

    // buttons 0: one "ok"; any other value: "yes" and "no". An empty icon file: no icon.
    // Null when the layout cannot be loaded.
    static PopDialog* create(int buttons, const std::string& text, const std::string& iconFile, int hearts);

    void updateData(int buttons, const std::string& text, const std::string& iconFile, int hearts);
    void show() override;
    // Runs the close callback, then closes (the code is not used).
    void close(int code) override;

    void setSureBtnCallback(Callback callback) { _sureCallback = std::move(callback); }
    void setCloseBtnCallback(Callback callback) { _closeCallback = std::move(callback); }

    bool init(int buttons, const std::string& text, const std::string& iconFile, int hearts);
    using PopBase::init;

private:
    void onSureBtnClicked();

    Callback _sureCallback;
    Callback _closeCallback;
    engine::Vec2 _textPosition;
};
