#pragma once
// A toolbar whose main button unfolds a row and a column of further buttons. The row unfolds
// away from the nearer side edge (to the left when the main button sits in the right half of the
// window), the column away from the nearer top or bottom edge (downwards in the upper half).
// Fixed buttons stay next to the main button while the menu is closed; the others hide behind
// it.
//
//     auto* menu = HVPopupMenu::create([](Node* button, QXTouchEvent*) { ... });
//     menu->setMainButton("button/menu.png", x, y, 3101);
//     menu->addHorizontalButton("button/music.png", HVToolbar::kTagMusicButton);
//     menu->addVerticalButton("button/home.png", 3103);
//
// The open and close moves run under action tag kMoveActionTag. Main thread only.
#include <vector>

#include "bridge/ui/HVToolbar.h"

class HVPopupMenu : public HVToolbar {
public:
    static constexpr int kDefaultMainTag = 3101;
    static constexpr int kMoveActionTag = 9681;
    static constexpr int kDefaultButtonSpace = 10;

    static HVPopupMenu* create(ClickCallback callback);

    // Sets the invisible-back-key flag: the back key may click a back button folded away.
    HVPopupMenu();

    // The toolbar's init; the menu's own touch part spans the window, never takes a touch, and
    // closes an open menu on any touch when auto close is on.
    bool init(ClickCallback callback) override;
    using HVToolbar::init;
    // The main button toggles the menu; then the toolbar's handling (music, click callback).
    void onMenuButtonClick(engine::Node* node, QXTouchEvent* event) override;
    // The toolbar's onEnter, then both lists folded away at once.
    void onEnter() override;

    // ---------------------------------------------------------------- buttons
    QXButton* setMainButton(const char* file, float x, float y, int tag, float scale = 1.0f,
                            const char* suffix1 = nullptr, const char* suffix2 = nullptr, int z = 0,
                            int touchPriority = 0);
    QXButton* addHorizontalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                  const char* suffix2 = nullptr, int touchPriority = 0);
    QXButton* addVerticalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                const char* suffix2 = nullptr, int touchPriority = 0);
    QXButton* addFixedHorizontalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                       const char* suffix2 = nullptr, int touchPriority = 0);
    QXButton* addFixedVerticalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                     const char* suffix2 = nullptr, int touchPriority = 0);
    QXButton* setVerticalMoreGameButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                        const char* suffix2 = nullptr, int touchPriority = 0) {
        return addFixedVerticalButton(file, tag, scale, suffix1, suffix2, touchPriority);
    }
    // When open: an animated, notifying close, and the button leaves after 0.5 s; else it
    // leaves at once. The tag leaves every list.
    void removeItem(int tag);

    // ---------------------------------------------------------------- opening and closing
    // With notify the click callback hears of the main button.
    void toggleMenu(bool notify);
    void openMenu(bool notify);
    // Closes an open menu (animated), or any menu at once with immediate.
    void closeMenu(bool notify, bool immediate);
    bool isOpened() const { return _opened; }

    // ---------------------------------------------------------------- settings
    void setAutoCloseMenu(bool on) { _autoClose = on; }
    bool isAutoCloseMenu() const { return _autoClose; }
    int getButtonSpace() const { return _buttonSpace; }
    void setButtonSpace(int space) { _buttonSpace = space; }
    int getMainButtonTag() const { return _mainTag; }
    // Both lists are folded away at once after each of these.
    void setMainButtonTag(int tag);
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    int getHorizontalButtonCount() const { return static_cast<int>(_horizontalTags.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(_verticalTags.size()); }

protected:
    struct Steps {
        engine::Vec2 row;     // from one row button to the next
        engine::Vec2 column;  // from one column button to the next
    };
    // Away from the nearer edges of the window, from where the main button is on screen.
    Steps unfoldSteps(const QXButton* main) const;
    void openList(const std::vector<int>& tags, const engine::Vec2& step, const QXButton* main);
    void closeList(const std::vector<int>& tags, const std::vector<int>& fixed, const engine::Vec2& step,
                   const QXButton* main, bool immediate);
    void closeLists(bool immediate);
    QXButton* addListButton(std::vector<int>& list, std::vector<int>* fixed, const char* file, int tag, float scale,
                            const char* suffix1, const char* suffix2, int touchPriority);

    int _mainTag = kDefaultMainTag;
    engine::Size _mainSize;
    std::vector<int> _horizontalTags;
    std::vector<int> _verticalTags;
    std::vector<int> _fixedHorizontalTags;
    std::vector<int> _fixedVerticalTags;
    int _buttonSpace = kDefaultButtonSpace;
    bool _autoClose = false;
    bool _opened = false;
};
