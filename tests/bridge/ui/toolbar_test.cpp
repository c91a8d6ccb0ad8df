// The toolbar's keys and buttons, and the popup menu's unfolding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "bridge/ui/HVPopupMenu.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/base/Clock.h"
#include "toolkit/QXButton.h"

using engine::Color4B;
using engine::Node;
using engine::Vec2;
using testing_support::stepSeconds;

namespace {

// Drives toolbars, and through a derived fixture popup menus, with taps, back presses and clock
// steps, then checks which nodes reported a click. Click callbacks append to the fixture's
// vectors, so a test reads them after each input and clears them when it runs several cases. The
// wait between back presses is shared by the toolbars, so a test must advance the clock before it
// expects a second press to act. A toolbar or menu left in the scene could take later input, so
// looping tests remove theirs at the end of each round.
class ToolbarTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // pictures would be made on a fixture that was never set up.
        if (IsSkipped()) return;
        picture("back.png", 20, 20, Color4B(255, 0, 0, 255));
        picture("music_on.png", 20, 20, Color4B(0, 255, 0, 255));
        picture("music_off.png", 20, 20, Color4B(80, 80, 80, 255));
    }
    // A toolbar in the scene whose clicks and back callback are counted.
    HVToolbar* addToolbar(int* backs, int z = 0) {
        // The lambda holds the fixture's pointer. Both vectors grow together, so entry i of one
        // belongs to entry i of the other.
        HVToolbar* toolbar = HVToolbar::create([this](Node* node, QXTouchEvent* event) {
            clicked.push_back(node);
            clickEvents.push_back(event);
        });
        // A null counter leaves the toolbar without a back callback. The pointer is copied into
        // the lambda, so the counter has to live as long as presses can arrive.
        if (backs) toolbar->setOnBackKey([backs] { ++*backs; });
        scene->addChild(toolbar, z);
        return toolbar;
    }

    std::vector<Node*> clicked;
    std::vector<QXTouchEvent*> clickEvents;
};

}  // namespace

// The wait is counted from the last press that acted. The press at 800 ms is refused and does not
// restart it, so 1 ms later, at 801 ms, the next one acts.
TEST_F(ToolbarTest, BackKeyActsOnceWithin800msForAllToolbars) {
    int lowerBacks = 0, upperBacks = 0;
    addToolbar(&lowerBacks, 0);
    addToolbar(&upperBacks, 1);
    pressBack();
    EXPECT_EQ(upperBacks, 1);
    EXPECT_EQ(lowerBacks, 0) << "the topmost toolbar took the press";

    engine::Clock::advanceMs(800);
    pressBack();
    EXPECT_EQ(upperBacks, 1) << "800 ms is not more than 800 ms";
    engine::Clock::advanceMs(1);
    pressBack();
    EXPECT_EQ(upperBacks, 2);
    EXPECT_EQ(lowerBacks, 0);
}

// The only toolbar able to act lies lowest, so the single press has to pass both the hidden one at
// 2 and the idle one at 1 to reach it.
TEST_F(ToolbarTest, ToolbarsWithNothingToDoAndHiddenToolbarsLeaveTheKeyToOthers) {
    int backs = 0;
    addToolbar(&backs, 0);
    addToolbar(nullptr, 1);                    // neither button nor callback
    int hiddenBacks = 0;
    addToolbar(&hiddenBacks, 2)->setVisible(false);
    pressBack();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(hiddenBacks, 0);
}

TEST_F(ToolbarTest, DisabledBackKeyDoesNothingAndConsumesNoTime) {
    int backs = 0;
    addToolbar(&backs);
    // The switch is static and so covers all toolbars. It has to be turned on again here, or later
    // tests would find the key dead.
    HVToolbar::setBackKeyEnabled(false);
    pressBack();
    EXPECT_EQ(backs, 0);
    HVToolbar::setBackKeyEnabled(true);
    // The clock has not moved since the refused press, so this one acts only because a disabled
    // press does not start the 800 ms wait.
    pressBack();
    EXPECT_EQ(backs, 1);
}

TEST_F(ToolbarTest, BackKeyClicksTheBackButton) {
    struct Case {
        const char* what;
        std::vector<int> tags;  // buttons added
        bool disabled, hidden, invisibleBackKey;
        int expectedTag;        // the button clicked; 0 for none
    };
    // In both rows with several back buttons 3104 is added first yet is not the one clicked, so
    // the choice follows the tags and not the order of adding.
    const Case cases[] = {
        {"back button", {3103}, false, false, false, 3103},
        {"3103 before 3105 before 3104", {3104, 3105, 3103}, false, false, false, 3103},
        {"3105 before 3104", {3104, 3105}, false, false, false, 3105},
        {"disabled", {3103}, true, false, false, 0},
        {"hidden", {3103}, false, true, false, 0},
        {"hidden with the invisible back key", {3103}, false, true, true, 3103},
        {"no back button", {7}, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        clickEvents.clear();
        int backs = 0;
        HVToolbar* toolbar = addToolbar(&backs);
        toolbar->setInvisibleBackKey(c.invisibleBackKey);
        for (int tag : c.tags) {
            QXButton* button = toolbar->addButton("back.png", 20, 20, tag);
            ASSERT_NE(button, nullptr);
            if (c.disabled) button->setEnabled(false);
            if (c.hidden) button->setVisible(false);
        }
        // The previous case's press started the shared wait; 1000 ms is past its 800 ms, so this
        // press is accepted.
        engine::Clock::advanceMs(1000);
        pressBack();
        if (c.expectedTag) {
            ASSERT_EQ(clicked.size(), 1u);
            EXPECT_EQ(clicked[0], toolbar->getButtonByTag(c.expectedTag));
            EXPECT_EQ(clickEvents[0], nullptr) << "a key click has no touch record";
        } else {
            EXPECT_TRUE(clicked.empty());
        }
        // This holds for the rows with no clicked button too: a disabled, hidden or absent button
        // does not stop the callback.
        EXPECT_EQ(backs, 1) << "the back callback runs after the button";
        // Left in the scene, this toolbar could take the next case's press.
        toolbar->removeFromParent();
    }
}

TEST_F(ToolbarTest, MusicButtonTogglesMusicAndEffectsMute) {
    HVToolbar* toolbar = addToolbar(nullptr);
    toolbar->setMusicButtonFile("music_on.png", "music_off.png");
    QXButton* music = toolbar->addButton("music_on.png", 50, 50, HVToolbar::kTagMusicButton);
    // Brings the button's picture in line with the current mute state, which the next checks rely
    // on.
    toolbar->musicButtonStatus();
    // The test has to begin unmuted, since the taps toggle; from a muted start each later
    // expectation would be reversed.
    ASSERT_FALSE(QXUtils::getIsBGMusicMute());
    EXPECT_EQ(music->getSpriteFileName(), "music_on.png");

    tap(Vec2(50, 50));
    EXPECT_TRUE(QXUtils::getIsBGMusicMute());
    EXPECT_TRUE(QXUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "music_off.png");
    // The toggle does not swallow the click: the toolbar's callback still hears of it.
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], music);

    stepSeconds(0.5f);
    tap(Vec2(50, 50));
    EXPECT_FALSE(QXUtils::getIsBGMusicMute());
    EXPECT_FALSE(QXUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "music_on.png");
    EXPECT_EQ(clicked.size(), 2u);
}

// ---------------------------------------------------------------- popup menu

namespace {

constexpr int kMain = 3101;
// The items' own 16 pixel side plays no part: the first item sits 30 from the main button and the
// second 60.
constexpr float kStep = 10 + 20;  // button space + the main button's side

// Adds menu pictures and a menu with two row items, one column item and one fixed column item,
// which stays visible while folded.
class PopupMenuTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        if (IsSkipped()) return;
        picture("menu.png", 20, 20, Color4B(0, 0, 255, 255));
        picture("menu_opened.png", 20, 20, Color4B(0, 255, 255, 255));
        picture("item.png", 16, 16, Color4B(255, 128, 0, 255));
    }
    // Row 1, 2; column 3 and the fixed column button 4.
    HVPopupMenu* addMenu(const Vec2& at) {
        // Only the node is recorded, so clickEvents stays empty for menus and must not be read
        // alongside clicked.
        HVPopupMenu* menu = HVPopupMenu::create([this](Node* node, QXTouchEvent*) { clicked.push_back(node); });
        menu->setMainButton("menu.png", at.x, at.y, kMain);
        menu->addHorizontalButton("item.png", 1);
        menu->addHorizontalButton("item.png", 2);
        menu->addVerticalButton("item.png", 3);
        menu->addFixedVerticalButton("item.png", 4);
        // The menu enters the scene after its buttons are added, so the folding done on entering
        // already covers all of them.
        scene->addChild(menu);
        return menu;
    }
    // The assertion on a missing button leaves only this helper, so the calling test goes on. The
    // small tolerance takes up float rounding in the moves.
    static void expectAt(HVPopupMenu* menu, int tag, const Vec2& where, bool visible) {
        Node* button = menu->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(button->getPositionX(), where.x, 1e-3) << "button " << tag;
        EXPECT_NEAR(button->getPositionY(), where.y, 1e-3) << "button " << tag;
        EXPECT_EQ(button->isVisible(), visible) << "button " << tag;
    }
};

}  // namespace

// For the main button at (40, 30) the opened items stand at (70, 30) and (100, 30) in the row and
// at (40, 60) and (40, 90) in the column. At (160, 120) both signs turn, so item 2 goes to (100,
// 120) and item 4 to (160, 60).
TEST_F(PopupMenuTest, UnfoldsAwayFromTheNearerEdges) {
    struct Case {
        Vec2 main;
        float rowSign, columnSign;
    };
    const Case cases[] = {
        {{40, 30}, 1, 1},     // bottom left: right and up
        {{160, 30}, -1, 1},   // bottom right: left and up
        {{40, 120}, 1, -1},   // top left: right and down
        {{160, 120}, -1, -1}, // top right: left and down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "main at " << c.main.x << "," << c.main.y);
        clicked.clear();
        HVPopupMenu* menu = addMenu(c.main);
        const Vec2 row(c.rowSign * kStep, 0), column(0, c.columnSign * kStep);
        // Folded at once on entering: only the fixed button shows, one step along the column.
        expectAt(menu, 1, c.main, false);
        expectAt(menu, 2, c.main, false);
        expectAt(menu, 3, c.main, false);
        expectAt(menu, 4, c.main + column, true);
        // Items further out get lower orders, so they draw beneath nearer ones. Item 4 is second
        // in its column and shares -2 with item 2.
        EXPECT_EQ(menu->getChildByTag(1)->getLocalZOrder(), -1);
        EXPECT_EQ(menu->getChildByTag(2)->getLocalZOrder(), -2);
        EXPECT_EQ(menu->getChildByTag(4)->getLocalZOrder(), -2);

        tap(c.main);
        EXPECT_TRUE(menu->isOpened());
        // Only "menu.png" was given to the menu; the opened picture is found through the "_opened"
        // added to its name.
        EXPECT_EQ(menu->getButtonByTag(kMain)->getSpriteFileName(), "menu_opened.png");
        ASSERT_EQ(clicked.size(), 1u);
        EXPECT_EQ(clicked[0], menu->getButtonByTag(kMain));
        // The positions are compared once the unfolding has had time to finish. Item 4 has moved
        // from one step to two, making room for item 3.
        stepSeconds(0.3f);
        expectAt(menu, 1, c.main + row, true);
        expectAt(menu, 2, c.main + row * 2, true);
        expectAt(menu, 3, c.main + column, true);
        expectAt(menu, 4, c.main + column * 2, true);

        tap(c.main);
        EXPECT_FALSE(menu->isOpened());
        EXPECT_EQ(menu->getButtonByTag(kMain)->getSpriteFileName(), "menu.png");
        stepSeconds(0.3f);
        expectAt(menu, 1, c.main, false);
        expectAt(menu, 2, c.main, false);
        expectAt(menu, 3, c.main, false);
        expectAt(menu, 4, c.main + column, true);
        menu->removeFromParent();
    }
}

// The target is added before the menu, and the tap at (150, 100) lies clear of the opened items,
// which reach only to x = 100 and y = 90 at their centres.
TEST_F(PopupMenuTest, AutoCloseLetsTheTouchThroughAndNotifies) {
    int below = 0;
    QXSprite* target = ui_test::solidSprite(20, 20, Color4B(255, 255, 255, 255));
    target->setPosition(150, 100);
    target->setOnClick([&](Node*, QXTouchEvent*) { ++below; });
    scene->addChild(target);
    HVPopupMenu* menu = addMenu(Vec2(40, 30));
    menu->setAutoCloseMenu(true);
    // The false argument suppresses the click report, so the one entry found later must come from
    // the automatic closing.
    menu->openMenu(false);
    stepSeconds(0.3f);
    EXPECT_TRUE(clicked.empty()) << "opened without notifying";

    tap(Vec2(150, 100));
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(below, 1) << "the menu never takes the touch";
    ASSERT_EQ(clicked.size(), 1u);
    // The closing is reported as a click of the main button, although the tap landed elsewhere.
    EXPECT_EQ(clicked[0], menu->getButtonByTag(kMain));

    stepSeconds(0.5f);
    tap(Vec2(150, 100));
    EXPECT_EQ(below, 2);
    EXPECT_EQ(clicked.size(), 1u) << "a closed menu is left alone";
}

// Removal has two paths: a folded menu drops the item at once, while an open one closes first and
// keeps the item for half a second.
TEST_F(PopupMenuTest, RemoveItemAndTheBackKeyOnFoldedButtons) {
    HVPopupMenu* menu = addMenu(Vec2(40, 30));
    menu->addHorizontalButton("back.png", 3103);
    menu->closeMenu(false, true);
    menu->removeItem(2);
    EXPECT_EQ(menu->getChildByTag(2), nullptr);
    // The row held 1, 2 and 3103; taking out 2 leaves two.
    EXPECT_EQ(menu->getHorizontalButtonCount(), 2);

    menu->openMenu(false);
    menu->removeItem(1);
    EXPECT_FALSE(menu->isOpened()) << "removing from an open menu closes it";
    // Right after the call the button is still a child, so code that looks it up at this moment
    // will find it.
    EXPECT_NE(menu->getChildByTag(1), nullptr);
    stepSeconds(0.55f);
    EXPECT_EQ(menu->getChildByTag(1), nullptr) << "gone after 0.5 s";
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);

    // The back button is folded away (hidden), and the menu's back key still clicks it.
    clicked.clear();
    EXPECT_FALSE(menu->getChildByTag(3103)->isVisible());
    // Nothing here calls setInvisibleBackKey, which a plain toolbar needs before the key reaches a
    // hidden button.
    pressBack();
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back(), menu->getChildByTag(3103));
}

// The menu has items but no main button to unfold from, so openMenu has to refuse instead of
// changing its state.
TEST_F(PopupMenuTest, AMenuWithoutItsMainButtonNeverOpens) {
    HVPopupMenu* menu = HVPopupMenu::create(nullptr);
    menu->addHorizontalButton("item.png", 1);
    scene->addChild(menu);
    menu->openMenu(true);
    EXPECT_FALSE(menu->isOpened());
}
