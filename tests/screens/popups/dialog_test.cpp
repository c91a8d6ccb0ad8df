// The message dialog: its buttons and their callbacks, the heart count, the icon and the text's
// place, and that nothing under it is touched while it is up.
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "engine/scene/Label.h"
#include "screens/popups/PopDialog.h"
#include "toolkit/QXSprite.h"

using namespace engine;
using popup_test::PopupTest;

namespace {

// Drives a real message dialog in a running scene through taps, refills and direct close() calls,
// and checks what the player would see and which callbacks ran. Most cases go through open(),
// which adds the dialog to the scene, shows it and waits until it can be tapped; updateData() then
// refills the same object, so leftovers of the earlier content would show up. Closing takes time
// too, so cases that check the end of a close wait before they look.
class DialogTest : public PopupTest {
protected:
    // A failed create is reported here but ends only this helper, because the fatal ASSERT macros
    // cannot be used in a function that returns a value. Callers must therefore check the result
    // for null themselves.
    PopDialog* open(int buttons, const std::string& text, const std::string& icon = "", int hearts = 0) {
        PopDialog* dialog = PopDialog::create(buttons, text, icon, hearts);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        scene->addChild(dialog, 1003);
        dialog->show();
        wait(0.6f);
        return dialog;
    }
    static Label* text(PopDialog* dialog) { return dialog->getLayout()->getSubLabel("text"); }
};

}  // namespace

// Both callbacks log into one list, so the order is checked as well as the count. The second show
// adds just one more "close", which also proves that the callbacks stay set from one opening to
// the next.
TEST_F(DialogTest, YesRunsTheSureCallbackOnceThenTheCloseCallback) {
    PopDialog* dialog = open(1, "Send this patient home?");
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> calls;
    dialog->setSureBtnCallback([&] { calls.push_back("sure"); });
    dialog->setCloseBtnCallback([&] { calls.push_back("close"); });
    tapNode(node(dialog, "yes"));
    tapNode(node(dialog, "yes"));  // the content is disabled while it closes
    wait(0.7f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sure", "close"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getParent(), scene) << "it stays for the next show";

    dialog->show();
    wait(0.6f);
    tapNode(node(dialog, "no"));
    wait(0.7f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sure", "close", "close"})) << "\"no\" only closes";
}

// Nine and ten sit on either side of the limit, and the second value arrives by a refill of a
// dialog that is already up.
TEST_F(DialogTest, HeartShowsFromTenUp) {
    PopDialog* dialog = open(0, "hearts", "", 9);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(node(dialog, "heart")->isVisible());
    dialog->updateData(0, "hearts", "", 10);
    EXPECT_TRUE(node(dialog, "heart")->isVisible());
    EXPECT_EQ(dialog->getLayout()->getSubLabel("heartLb")->getString(), "10");
}

TEST_F(DialogTest, IconMovesTheTextDownOnceAndBackWithoutOne) {
    PopDialog* dialog = open(0, "no icon");
    ASSERT_NE(dialog, nullptr);
    const Vec2 home = text(dialog)->getPosition();
    EXPECT_FALSE(node(dialog, "icon")->isVisible());
    // The second pass catches a drop measured from the text's current place: that would put it at
    // home.y minus twice kIconTextDrop.
    for (int i = 0; i < 2; ++i) {
        dialog->updateData(0, "with icon", "appIcon.png", 0);
        EXPECT_TRUE(node(dialog, "icon")->isVisible());
        EXPECT_EQ(dialog->getLayout()->getSubSprite("icon")->getSpriteFileName(), "appIcon.png");
        EXPECT_FLOAT_EQ(text(dialog)->getPositionY(), home.y - PopDialog::kIconTextDrop) << "refill " << i;
    }
    dialog->updateData(0, "no icon again", "", 0);
    EXPECT_EQ(text(dialog)->getPosition(), home);
    EXPECT_EQ(text(dialog)->getHorizontalAlignment(), TextHAlignment::CENTER);
}

TEST_F(DialogTest, RefillSwitchesBetweenOkAndYesNo) {
    PopDialog* dialog = open(1, "question");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(node(dialog, "ok")->isVisible());
    EXPECT_TRUE(node(dialog, "yes")->isVisible() && node(dialog, "no")->isVisible());
    EXPECT_FALSE(node(dialog, "close")->isVisible());
    dialog->updateData(0, "<color=ff0000>Not</color> enough hearts", "", 0);
    EXPECT_TRUE(node(dialog, "ok")->isVisible());
    EXPECT_FALSE(node(dialog, "yes")->isVisible() || node(dialog, "no")->isVisible());
    EXPECT_EQ(text(dialog)->getString(), "Not enough hearts") << "markup is not shown";
    int closes = 0;
    dialog->setCloseBtnCallback([&] { ++closes; });
    tapNode(node(dialog, "ok"));
    EXPECT_EQ(closes, 1);
}

TEST_F(DialogTest, NothingUnderTheDialogIsTouchedWhileItIsUp) {
    QXSprite* below = QXSprite::create("appIcon.png", true);
    ASSERT_NE(below, nullptr);
    below->setPosition(60, 60);  // outside the dialog's picture
    int clicks = 0;
    below->setOnClick([&](Node*, QXTouchEvent*) { ++clicks; });
    scene->addChild(below, 1);
    // This first tap proves that the sprite can be clicked at all; without it, an unchanged count
    // under the dialog would mean nothing.
    tapNode(below);
    ASSERT_EQ(clicks, 1);
    PopDialog* dialog = open(0, "message");
    ASSERT_NE(dialog, nullptr);
    tapNode(below);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dialog->isVisible()) << "a tap outside does not close it";
}

TEST_F(DialogTest, CloseWhenNotUpRunsNothing) {
    PopDialog* dialog = PopDialog::create(0, "message", "", 0);
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog);
    int closes = 0;
    dialog->setCloseBtnCallback([&] { ++closes; });
    dialog->close(0);
    EXPECT_EQ(closes, 0) << "never shown";
    dialog->show();
    wait(0.6f);
    dialog->close(0);
    dialog->close(0);
    EXPECT_EQ(closes, 1) << "a second close while closing";
}

TEST_F(DialogTest, LooksLikeAMessageBox) {
    PopDialog* dialog = open(1, "Send <color=ff4060>Rabbit</color> home?", "appIcon.png", 12);
    ASSERT_NE(dialog, nullptr);
    wait(1.5f);  // the mask's fade
    const std::string file = savePicture("popup_dialog");
    EXPECT_FALSE(file.empty());
}

TEST_F(DialogTest, WithoutItsLayoutThereIsNoDialog) {
    paths.reset();
    // Without the purge, a file looked up earlier could still be found through its cached entry.
    // TearDown resets paths again, which does nothing on an empty optional.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(PopDialog::create(0, "message", "", 0), nullptr);
    guard->take();
}
