// The report card: each game's portrait, name and disease; the OK button's delay; the close that
// leads back to the map whatever closed the card.
#include <string>

#include "PopupTestSupport.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Label.h"
#include "engine/app/Director.h"
#include "screens/popups/PopFinish.h"

using namespace engine;
using popup_test::PopupTest;

namespace {

// Fills the report card for each game and follows it from its arrival to the callback that leads
// on. open() shows a card and counts its OK callback in oks, which tells a close that led on from
// one that did not. The timed cases measure from the end of open(), so a changed wait there shifts
// every later check.
class FinishTest : public PopupTest {
protected:
    PopFinish* open(int game) {
        PopFinish* card = PopFinish::create(game);
        EXPECT_NE(card, nullptr);
        if (!card) return nullptr;
        scene->addChild(card, 1000);
        card->setOkBtnCallback([this] { ++oks; });
        card->show();
        wait(0.55f);  // the show animation
        return card;
    }
    static std::string label(PopFinish* card, const char* name) {
        return card->getLayout()->getSubLabel(name)->getString();
    }
    int oks = 0;
};

// One expected row. The name and disease are keys of the message table, not the text shown, so the
// rows do not depend on the wording.
struct Report {
    int game;
    int portrait;
    const char* name;
    const char* disease;
};

}  // namespace

// Two neighbouring games share a portrait: (game + 1) / 2 in whole numbers, so games 5 and 6 both
// give 3. One card is refilled for all the rows and all six icons are checked each time, so a
// portrait left over from the row before fails.
TEST_F(FinishTest, EachGameShowsItsAnimalAndDisease) {
    const Report reports[] = {
        {1, 1, "p021:rabbit", "p021:05"}, {2, 1, "p021:rabbit", "p021:01"}, {3, 2, "p021:poodle", "p021:07"},
        {4, 2, "p021:poodle", "p021:09"}, {5, 3, "p021:parrot", "p021:08"}, {6, 3, "p021:parrot", "p021:04"},
        {7, 4, "p021:dog", "p021:02"},    {8, 4, "p021:dog", "p021:01"},    {9, 5, "p021:cat", "p021:06"},
        {10, 5, "p021:cat", "p021:09"},   {11, 6, "p021:panda", "p021:03"}, {12, 6, "p021:panda", "p021:04"},
    };
    PopFinish* card = PopFinish::create(1);
    ASSERT_NE(card, nullptr);
    scene->addChild(card);
    for (const Report& r : reports) {
        SCOPED_TRACE(r.game);
        card->updateData(r.game);
        EXPECT_EQ(PopFinish::getAniIdxByGameIdx(r.game), r.portrait);
        for (int a = 1; a <= 6; ++a)
            EXPECT_EQ(node(card, stringFormat("report_icon_%02d", a))->isVisible(), a == r.portrait) << a;
        EXPECT_EQ(label(card, "text_name_content"), MessageTemplate::textOf(r.name));
        EXPECT_EQ(label(card, "text_disease_content"), MessageTemplate::textOf(r.disease));
        // Equality alone would also pass if the label and the table were both empty.
        EXPECT_FALSE(label(card, "text_disease_content").empty());
    }
    EXPECT_EQ(label(card, "text_name"), MessageTemplate::textOf("p021:name"));
    EXPECT_EQ(label(card, "text_disease"), MessageTemplate::textOf("p021:diagnosis"));
    EXPECT_EQ(label(card, "text_result"), MessageTemplate::textOf("p021:treatment"));
}

TEST_F(FinishTest, OkWorksOneSecondAfterTheCardArrivedAndOnlyOnce) {
    PopFinish* card = open(6);
    ASSERT_NE(card, nullptr);
    // The first tap comes 0.9 s after open() and must be ignored; the next one, 0.15 s later, is
    // past the one-second delay. The button sound tells an accepted tap from an ignored one before
    // the callback has run.
    wait(0.9f);
    tapNode(node(card, "button_ok"));
    EXPECT_TRUE(card->isShowing());
    EXPECT_EQ(plays("Common:button"), 0u);
    wait(0.15f);
    tapNode(node(card, "button_ok"));
    EXPECT_EQ(plays("Common:button"), 1u);
    EXPECT_EQ(oks, 0) << "the callback waits for the close animation";
    wait(0.1f);
    tapNode(node(card, "button_ok"));  // during the close
    wait(0.6f);
    EXPECT_EQ(plays("Common:button"), 1u);
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(FinishTest, ArrivalStampsAndTheBackKeyAlsoLeadsOn) {
    PopFinish* card = open(3);
    ASSERT_NE(card, nullptr);
    wait(0.6f);  // the stamp sound has its own delay
    EXPECT_EQ(plays("Common:stamp"), 1u);
    wait(0.5f);
    EXPECT_EQ(node(card, "stamp")->getOpacity(), 255) << "the stamp came in";
    savePicture("popup_finish");
    // A press and its release, as one full stroke of the key. No button is tapped here, yet oks
    // must still rise.
    Director::getInstance()->getOpenGLView()->handleBackKey(true);
    Director::getInstance()->getOpenGLView()->handleBackKey(false);
    wait(0.7f);
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(card->isVisible());

    card->updateData(4);
    card->show();
    wait(0.55f);
    EXPECT_TRUE(card->isShown()) << "the same card shows again";
    // The delay starts afresh with each show: the button was usable before the card closed and
    // must be disabled again now.
    EXPECT_FALSE(card->getLayout()->getSubBase("button_ok")->isEnabled());
}
