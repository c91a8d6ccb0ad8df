// The mission popup: the calendar date of the clinic's day, the patients' icons, and the bonus
// hearts that lock the card until the last one has arrived.
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "engine/scene/Label.h"
#include "screens/MissionManager.h"
#include "screens/popups/PopMission.h"
#include "toolkit/QXSprite.h"

using namespace engine;
using popup_test::PopupTest;

namespace {

// open() spends this time before it returns, so the waits written in a test count from the end of
// the show animation. In the two-heart test 0.3 + 1.15 = 1.45 s leaves these 0.55 s out.
constexpr float kShowSeconds = 0.55f;  // style 6

class MissionTest : public PopupTest {
protected:
    // Hands back a card that is already up, with its callbacks wired to the counters below before
    // show() runs, so a call made during the animation is counted too. After a failed create it
    // returns null, and the callers stop on their own ASSERT_NE.
    PopMission* open(int hearts, int slots) {
        PopMission* card = PopMission::create(hearts, slots);
        // An ASSERT_ macro returns without a value and does not compile in a function that returns
        // a pointer, hence EXPECT_ plus the explicit null return.
        EXPECT_NE(card, nullptr);
        if (!card) return nullptr;
        scene->addChild(card, 1001);
        card->setHeartSkePos(Vec2(100, 700));
        card->setCloseCallBack([this] { ++closes; });
        card->setUpdateHeartCallBack([this] { ++heartUpdates; });
        card->setShowHeartTipCallBack([this] { ++tips; });
        card->show();
        wait(kShowSeconds);
        return card;
    }
    static std::string label(PopMission* card, const char* name) {
        return card->getLayout()->getSubLabel(name)->getString();
    }
    // Icons count from 1 and the name is padded to two digits: 2 gives "icon02".
    static QXSprite* icon(PopMission* card, int i) { return card->getLayout()->getSubSprite(stringFormat("icon%02d", i)); }
    int closes = 0;
    int heartUpdates = 0;
    int tips = 0;
};

// first is a day of the year counted from 0, as firstPlayDayIdx stores it, while painDay, month
// and day count from 1.
struct DateCase {
    int first;
    int painDay;
    int month;
    int day;
};

}  // namespace

TEST_F(MissionTest, DayOfPlayBecomesACalendarDate) {
    // The day index is first + painDay - 1, wrapped at 365 with no leap day. 364 and 2 give 365,
    // which wraps to 0, 1 January; 100 and 1000 give 1099 - 3 * 365 = 4, 5 January.
    const DateCase cases[] = {
        {0, 1, 1, 1}, {30, 1, 1, 31}, {31, 1, 2, 1}, {58, 1, 2, 28}, {59, 1, 3, 1},
        {364, 1, 12, 31}, {364, 2, 1, 1}, {365, 365, 12, 31}, {100, 1000, 1, 5},
    };
    for (const DateCase& c : cases) {
        const PopMission::Date date = PopMission::dateOf(c.first, c.painDay);
        EXPECT_EQ(date.month, c.month) << c.first << " + " << c.painDay;
        EXPECT_EQ(date.day, c.day) << c.first << " + " << c.painDay;
    }
}

TEST_F(MissionTest, FirstDayOfPlayIsTakenFromTodayAndKeptFromSecondOfJanuaryOn) {
    PopMission* card = open(0, 0);  // 1 January
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(label(card, "text_month"), MessageTemplate::textOf("p023:month1"));
    EXPECT_EQ(label(card, "text_day"), MessageTemplate::textOf("p023:day1"));
    EXPECT_EQ(label(card, "text_patient"), MessageTemplate::textOf("p023:patient"));
    EXPECT_EQ(StoredKeys::firstPlayDayIdx.get(), 0) << "1 January is day 0: the next opening looks again";

    // The LL suffix is needed, since 40 * 86400000 ms is 3456000000 and does not fit a 32-bit int.
    Clock::useVirtualTime(1767268800000 + 40LL * 86400000);  // 10 February
    StoredKeys::painDay.set(3);
    // First day 40 and painDay 3 give index 42; less January's 31 days that is 11, counted from 0,
    // so 12 February.
    card->updateData(0, 0);
    EXPECT_EQ(StoredKeys::firstPlayDayIdx.get(), 40);
    EXPECT_EQ(label(card, "text_month"), MessageTemplate::textOf("p023:month2"));
    EXPECT_EQ(label(card, "text_day"), MessageTemplate::textOf("p023:day12"));
    // If the first day were taken from this clock again, index 100 + 2 = 102 would be 13 April and
    // the label would show day 13.
    Clock::useVirtualTime(1767268800000 + 100LL * 86400000);
    card->updateData(0, 0);
    EXPECT_EQ(label(card, "text_day"), MessageTemplate::textOf("p023:day12")) << "the stored first day holds";
}

TEST_F(MissionTest, IconsShowEachPatientAndOnlyWaitingOnesOpenTheirStory) {
    // Two games share one icon, numbered (game + 1) / 2: 3 gives 02, 8 gives 04 and 11 gives 06.
    // The states set next match the games by position and choose the suffix.
    MissionManager::setGameInfos({3, 8, 11});
    MissionManager::setGameStates({MissionManager::kTreated, MissionManager::kWaiting, MissionManager::kSentAway});
    PopMission* card = open(0, 2);
    ASSERT_NE(card, nullptr);
    std::vector<int> opened;
    card->setHeadIconCallBack([&](int game) { opened.push_back(game); });

    EXPECT_EQ(icon(card, 1)->getSpriteFileName(), "game/p023_mission/icon02_click.png");
    EXPECT_TRUE(icon(card, 1)->getChildByName("correct")->isVisible());
    EXPECT_EQ(icon(card, 2)->getSpriteFileName(), "game/p023_mission/icon04.png");
    EXPECT_FALSE(icon(card, 2)->getChildByName("correct")->isVisible());
    EXPECT_EQ(icon(card, 3)->getSpriteFileName(), "game/p023_mission/icon06_disable.png");
    EXPECT_FALSE(icon(card, 4)->isVisible());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(icon(card, i)->isVisible()) << i;
        tapNode(icon(card, i));
    }
    EXPECT_EQ(opened, (std::vector<int>{8}));

    testing_support::TouchInjector touches;
    const Vec2 at = touches.screenOfNode(icon(card, 2));
    // The press starts on the waiting patient, the one icon that could open a story, so only the
    // release 200 units away can be what prevents it.
    touches.drag(at, at + Vec2(200, 0));
    EXPECT_EQ(opened, (std::vector<int>{8})) << "a drag off the icon opens nothing";

    for (int j = 1; j <= 3; ++j) {
        Node* slot = node(card, stringFormat("layer_heart%02d", j));
        EXPECT_EQ(slot->getChildByName("heart01")->isVisible(), j <= 2) << j;
    }
    savePicture("popup_mission");
}

TEST_F(MissionTest, TwoBonusHeartsLockTheCardUntilTheSecondArrives) {
    MissionManager::setGameInfos({1, 4, 6});
    MissionManager::setGameStates({1, 1, 1});
    PopMission* card = open(2, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isLocked());
    wait(0.3f);
    tapNode(node(card, "button_close"));
    tapWorld(Vec2(60, 40));  // outside "bg"
    // A direct call has to be refused as well as the two taps, so the lock cannot sit in the touch
    // handling alone.
    card->close(0);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(card->getIsPopOn()) << "a close request clears the \"on\" flag even when locked";
    wait(1.15f);  // 1.45 s after the show: the first heart is in
    EXPECT_EQ(heartUpdates, 1);
    EXPECT_EQ(tips, 0);
    EXPECT_TRUE(card->isLocked());
    tapNode(node(card, "button_close"));
    EXPECT_EQ(closes, 0);
    // The second heart lands between 1.45 and 1.65 s. Its arrival lifts the lock and runs the tip
    // callback, which was still at 0 after the first.
    wait(0.2f);
    EXPECT_FALSE(card->isLocked());
    EXPECT_EQ(heartUpdates, 1) << "the counter is refreshed once, on the first arrival";
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(plays("Common:star"), 2u);
    tapNode(node(card, "button_close"));
    EXPECT_EQ(closes, 1);
    // The close callback is counted right at the tap, but the pop flag is read only once the
    // closing has had time to end.
    wait(0.7f);
    EXPECT_FALSE(card->getisPop());
}

TEST_F(MissionTest, NoBonusNeverLocks) {
    MissionManager::setGameInfos({2});
    MissionManager::setGameStates({0});
    PopMission* card = open(0, 1);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isLocked());
    EXPECT_TRUE(card->getIsPopOn());
    wait(0.15f);
    tapWorld(Vec2(60, 40));
    EXPECT_EQ(closes, 1);
    // Both counters only go up, so a sum of 0 proves that neither callback ran.
    EXPECT_EQ(heartUpdates + tips, 0);
    int nexts = 0;
    card->setNextBtnCallback([&] { ++nexts; });
    // The same card is shown a second time below, so its closing must be over first.
    wait(0.7f);
    card->show();
    wait(kShowSeconds);
    tapNode(node(card, "button_nextday"));
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(card->isShown()) << "the next-day button only asks the owner";
}
