#pragma once
// The debug scene-jump menu: "Test Menu" over one item per scene number 1..20 (four columns 250
// points apart, rows 60 points apart); an item opens its scene when one is registered, "Back"
// closes the menu. Shown in a modal dialog by the debug buttons of debug builds only.
//
// Main thread only.
#include "toolkit/QXLayer.h"

class HVModalDialog;

class TestGameMenu : public QXLayer {
public:
    static constexpr int kFirstScene = 1;
    static constexpr int kLastScene = 20;
    static constexpr int kColumns = 4;
    static constexpr float kColumnStep = 250;
    static constexpr float kRowStep = 60;

    static TestGameMenu* create();
    // A new menu in a dialog over the running scene, shown.
    static HVModalDialog* showMenu();

    bool init() override;
    void setDialog(HVModalDialog* dialog) { _dialog = dialog; }

private:
    QXLayer* addItem(const std::string& text, const engine::Vec2& at, std::function<void()> onClick);
    HVModalDialog* _dialog = nullptr;  // the dialog holding the menu
};
