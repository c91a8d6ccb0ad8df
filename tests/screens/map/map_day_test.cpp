// The clinic map's day: hearts after a treatment, the story's "go" and "out", the two yes/no
// questions, the mission card at the end of the day, the heart milestones and the change of day.
#include <gtest/gtest.h>

#include <cstring>

#include "MapTestSupport.h"
#include "screens/popups/PopDialog.h"
#include "toolkit/QXButton.h"
#include "screens/popups/PopMission.h"
#include "screens/popups/PopReady.h"

using namespace map_test;
using engine::Vec2;
using testing_support::stepFrames;

namespace {

// Plays out one day on the map, from a finished or refused treatment to the reload that begins the
// next day. A test sets the patients and their states, enters the map, and then acts through the
// popups, with the helpers tapping named layout nodes and waiting out the animations. Outcomes are
// read from three places that must agree: the stored keys, the run state held by GameSaveData and
// MissionManager, and the popups still open on the map. Run state has to be set before the map is
// entered, because the entry itself applies a finished game.
class MapDayTest : public MapTest {
protected:
    // The assertion leaves just this helper: when the node is missing the failure is recorded,
    // nothing is tapped, and the calling test goes on.
    static void tapLayout(PopBase* popup, const char* name) {
        engine::Node* node = popup->getLayout()->getSubNode(name);
        ASSERT_NE(node, nullptr) << name;
        tapNode(node);
    }
    // The story of the patient in the room, open with its buttons in.
    PopReady* openStory(P051* map, int room) {
        tapNode(map->getRoom(room));
        // The animal reacts (1.5 s), the card comes in, then its buttons.
        EXPECT_TRUE(waitUntil([map] { return map->getPopReady() && map->getPopReady()->areButtonsEnabled(); }));
        return map->getPopReady();
    }
    // Waits 0.8 s for the question to come in and another 0.8 s after the tap for its effects, so
    // callers can check the outcome straight away. The dialog is returned even though it has been
    // answered; null means that it did not appear and nothing was tapped.
    PopDialog* answer(P051* map, const char* button) {
        wait(0.8f);
        PopDialog* dialog = map->getPopDialog();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        EXPECT_TRUE(dialog->isVisible());
        tapLayout(dialog, button);
        wait(0.8f);
        return dialog;
    }
    PopMission* openMission(P051* map) {
        tapNode(map->getMissionButton());
        wait(1.0f);
        PopMission* mission = map->getPopMission();
        EXPECT_NE(mission, nullptr);
        return mission;
    }
};

TEST_F(MapDayTest, HeartOffsetsAreTakenFromTheBack) {
    EXPECT_TRUE(P051::heartOffsetsFor(0).empty());
    EXPECT_EQ(P051::heartOffsetsFor(1), (std::vector<float>{0}));
    // Offsets are 70 points apart and centred on the room. The list is used from its last entry,
    // so with two hearts the first one launched stands at -35 and the second at +35.
    EXPECT_EQ(P051::heartOffsetsFor(2), (std::vector<float>{35, -35}));
    EXPECT_EQ(P051::heartOffsetsFor(3), (std::vector<float>{70, 0, -70}));
}

TEST_F(MapDayTest, AThirdFinishWithR03RaisesTwoHeartsAndTheFirstToArriveCreditsAllTheirPoints) {
    // Game 5 is third in the list and still waiting; its finish turns that state to 1 and leaves
    // game 7 waiting, so the day goes on.
    setDay({1, 3, 5, 7}, {1, 1, 0, 0});
    finishedGame(5, 3, -300);
    // The search for a seed uses up the draw it tests, so the generator is seeded again to give
    // the map that same first draw. Nothing that draws a number may come between this line and the
    // entry.
    engine::Random::seed(seedWithFirstDraw(0.29, 0.31));
    P051* map = enterMap();
    EXPECT_EQ(map->getHeartsToLaunch(), 1) << "two hearts, the first launched";
    const int points = map->getHeartPoints();
    // Two hearts of 15 to 24 points each give 30 to 48. The sum is fixed on entry, before a heart
    // has arrived.
    EXPECT_GE(points, 30);
    EXPECT_LE(points, 48);
    // This counts hearts still to arrive, the launched one included, so it is 2 here while one is
    // left to launch. It is back to 0 after both have landed.
    EXPECT_EQ(GameSaveData::getInstance()->getAddHeartCount(), 2);
    EXPECT_EQ(MissionManager::getGameStates(), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_FALSE(GameSaveData::getInstance()->getIsFinishOne());
    EXPECT_FALSE(map->getRoom(3)->isEnabled());
    EXPECT_EQ(playing(map->getRoomSkeleton(3, "gameAni")), "aniThanks");

    const Vec2 room = worldOf(map->getRoom(3));
    std::vector<QXSkeletonAnimation*> hearts = flyingHearts(map);
    ASSERT_EQ(hearts.size(), 1u);
    EXPECT_NEAR(worldOf(hearts[0]).x, room.x - 35, 0.01f);
    EXPECT_FLOAT_EQ(hearts[0]->getScale(), 0.65f);
    // Long enough for the second heart to leave and short enough for the first to be still rising,
    // so both are on the map together.
    wait(0.15f);
    hearts = flyingHearts(map);
    ASSERT_EQ(hearts.size(), 2u);
    EXPECT_NEAR(worldOf(hearts[1]).x, room.x + 35, 0.01f);
    // The counter takes no taps while hearts are on their way; it is enabled again once the second
    // has landed.
    EXPECT_FALSE(map->getHeartLayer()->isEnabled());

    // Rise 0.6 s, wait 0.3 s, fly 0.5 s: the first arrives at about 1.4 s.
    const int before = StoredKeys::heartNum.get();
    // Steps single frames, at most 300 (5 s), to stop right at the first arrival. A coarse wait
    // could also take in the second heart, and the checks below could not tell which of them paid.
    for (int i = 0; i < 300 && StoredKeys::heartNum.get() == before; ++i) stepFrames(1);
    stepFrames(2);
    EXPECT_EQ(StoredKeys::heartNum.get(), before + points);
    EXPECT_EQ(heartLabel(map), std::to_string(before + points));
    EXPECT_TRUE(map->getAddNumLabel()->isVisible());
    EXPECT_EQ(map->getAddNumLabel()->getString(), "+" + std::to_string(points));
    EXPECT_EQ(playing(layoutSkeleton(map, "heartAni"), 1), "aniRise2");
    wait(0.5f);
    EXPECT_EQ(StoredKeys::heartNum.get(), before + points) << "the second heart adds nothing";
    EXPECT_EQ(GameSaveData::getInstance()->getAddHeartCount(), 0);
    EXPECT_TRUE(map->getHeartLayer()->isEnabled());
    EXPECT_EQ(map->getPopMission(), nullptr) << "patients still wait";
    // Read while the "+points" label is showing, to prove below that it moved as well as vanished.
    const Vec2 labelRest = map->getAddNumLabel()->getPosition();
    wait(1.0f);
    EXPECT_FALSE(map->getAddNumLabel()->isVisible());
    EXPECT_NE(labelRest, map->getAddNumLabel()->getPosition());
    wait(1.0f);
    EXPECT_EQ(map->getRoom(3)->getDisplayedOpacity(), 0) << "the patient has left";
}

TEST_F(MapDayTest, TheLastPatientTreatedOpensTheMissionCardHalfASecondAfterTheFirstArrival) {
    // Game 3 is the last one waiting, so its finish leaves nobody and the entry marks the whole
    // day as finished.
    setDay({1, 3}, {1, 0});
    finishedGame(3, 2, -300);
    P051* map = enterMap();
    EXPECT_TRUE(GameSaveData::getInstance()->getIsFinishAll());
    const int before = StoredKeys::heartNum.get();
    for (int i = 0; i < 300 && StoredKeys::heartNum.get() == before; ++i) stepFrames(1);
    EXPECT_FALSE(map->getSceneJson()->isEnabled()) << "the map takes no more touches";
    // 0.45 s and then 0.1 s more put the two checks on either side of the half second.
    wait(0.45f);
    EXPECT_EQ(map->getPopMission(), nullptr);
    wait(0.1f);
    ASSERT_NE(map->getPopMission(), nullptr);
    EXPECT_TRUE(map->getPopMission()->getisPop());
    EXPECT_EQ(map->getPopMission()->getLocalZOrder(), P051::kPopMissionZ);
}

TEST_F(MapDayTest, GoLaunchesTheGameWithTheBackgroundPositionSaved) {
    setDay({1, 5});
    P051* map = enterMapAt(-420);
    PopReady* story = openStory(map, 3);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->getLocalZOrder(), P051::kPopReadyZ);
    tapLayout(story, "go");
    // The switch to the game comes a moment after the tap, not within it.
    wait(0.35f);
    EXPECT_EQ(switches, (std::vector<scene_base_test::SceneSwitchCall>{{5, nullptr, false}}));
    GameSaveData* save = GameSaveData::getInstance();
    EXPECT_EQ(save->getPreGameIdx(), 5);
    // The entry used up the position that enterMapAt saved, so finding one here shows that the
    // launch stored it anew.
    EXPECT_TRUE(save->hasIntoPos());
    EXPECT_EQ(save->getIntoPos(), Vec2(-420, 0));
}

TEST_F(MapDayTest, OutThenNoKeepsTheStoryOutThenYesSendsThePatientHome) {
    setDay({1, 5});
    P051* map = enterMapAt(-300);
    PopReady* story = openStory(map, 3);
    ASSERT_NE(story, nullptr);
    tapLayout(story, "out");
    PopDialog* dialog = answer(map, "no");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), P051::kPopDialogZ);
    // After "no" the story must still be open and usable, since the same popup is asked to send
    // the patient out again below.
    EXPECT_TRUE(story->getisPop());
    EXPECT_EQ(MissionManager::getGameStates(), (std::vector<int>{0, 0}));

    tapLayout(story, "out");
    answer(map, "yes");
    EXPECT_FALSE(story->getisPop());
    // State 2 marks a patient sent home, as opposed to 1 for one treated. Both count as done when
    // the map looks for patients still waiting.
    EXPECT_EQ(MissionManager::getGameStates(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(map->getRoom(3)->isEnabled());
    EXPECT_EQ(map->getRoom(3)->getDisplayedOpacity(), 0);
    EXPECT_EQ(map->getPopMission(), nullptr) << "a patient still waits";
}

TEST_F(MapDayTest, SendingTheLastPatientAwayOpensTheMissionCard) {
    // Two treated and one waiting: sending game 5 home leaves nobody, so the card opens with no
    // treatment finished on this visit.
    setDay({1, 3, 5}, {1, 1, 0});
    P051* map = enterMapAt(-300);
    PopReady* story = openStory(map, 3);
    ASSERT_NE(story, nullptr);
    tapLayout(story, "out");
    answer(map, "yes");
    ASSERT_NE(map->getPopMission(), nullptr);
    EXPECT_TRUE(map->getPopMission()->getisPop());
}

TEST_F(MapDayTest, SendingTheLastPatientAwayFromTheOpenCardPaysTheDaysBonusAtOnce) {
    setDay({1, 3, 5}, {1, 1, 0});  // two treated: a bonus of one heart
    P051* map = enterMapAt(-300);
    PopMission* mission = openMission(map);
    ASSERT_NE(mission, nullptr);
    tapLayout(mission, "icon03");  // the waiting patient's icon
    ASSERT_TRUE(waitUntil([map] { return map->getPopReady() && map->getPopReady()->areButtonsEnabled(); }));
    PopReady* story = map->getPopReady();
    // Taken before the patient is sent away, because the bonus is paid without a further tap on
    // the card.
    const int before = StoredKeys::heartNum.get();
    tapLayout(story, "out");
    answer(map, "yes");
    EXPECT_TRUE(mission->getisPop());
    wait(2.0f);  // the bonus heart pops out and flies to the counter
    // One bonus heart is worth 15 to 24 points, the same range as a heart from a treatment.
    EXPECT_GE(StoredKeys::heartNum.get(), before + 15);
    EXPECT_LE(StoredKeys::heartNum.get(), before + 24);
}

TEST_F(MapDayTest, WithPatientsWaitingTheCardsNextButtonAsksYesStartsTheNextDayNoKeepsIt) {
    setDay({1, 5});
    const int day = StoredKeys::painDay.get();
    P051* map = enterMapAt(-300);
    PopMission* mission = openMission(map);
    ASSERT_NE(mission, nullptr);
    tapLayout(mission, "button_nextday");
    PopDialog* dialog = answer(map, "no");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLayout()->getSubLabel("text") ? 1 : 0, 1);
    EXPECT_TRUE(mission->getisPop());
    EXPECT_EQ(StoredKeys::painDay.get(), day);
    EXPECT_FALSE(map->isDayChanging());

    tapLayout(mission, "button_nextday");
    answer(map, "yes");
    EXPECT_FALSE(mission->getisPop());
    // The day number goes up as soon as the change begins, well before the map is reloaded.
    EXPECT_EQ(StoredKeys::painDay.get(), day + 1);
    EXPECT_TRUE(map->isDayChanging());
}

TEST_F(MapDayTest, HeartMilestonesAreCountedOncePerCall) {
    setDay({1});
    P051* map = enterMapAt(-300);
    struct Step {
        int points, got, max;
    };
    StoredKeys::gotedHeartNum.set(280);
    StoredKeys::gotedHeartMax.set(300);
    // 280 + 25 = 305 passes 300 and lifts the maximum to 600; 325 is below it, so the maximum
    // stays. Adding 0 must change neither value.
    for (const Step& s : {Step{25, 305, 600}, Step{20, 325, 600}, Step{0, 325, 600}}) {
        SCOPED_TRACE(s.points);
        map->updateHeart(s.points);
        EXPECT_EQ(StoredKeys::gotedHeartNum.get(), s.got);
        EXPECT_EQ(StoredKeys::gotedHeartMax.get(), s.max);
    }
    // The hearts in hand are counted apart from the running total: they start at 0 here and get
    // just 25 + 20.
    EXPECT_EQ(StoredKeys::heartNum.get(), 45);
    EXPECT_EQ(heartLabel(map), "45");
}

TEST_F(MapDayTest, TheNextDayStartsOnceWhateverIsTappedMeanwhileAndReloadsTheMapOnce) {
    setDay({1, 3}, {1, 2});  // the day is over: the card's next button starts the next day
    GameSaveData::getInstance()->setIsFinishAll(true);
    const int day = StoredKeys::painDay.get();
    P051* map = enterMapAt(-300);
    PopMission* mission = openMission(map);
    ASSERT_NE(mission, nullptr);
    tapLayout(mission, "button_nextday");
    // From here to the end of the wait the card is tapped again, closed and tapped outside while
    // the change is under way. The day must still go up by one.
    tapLayout(mission, "button_nextday");
    tapLayout(mission, "button_close");
    tapWorld(Vec2(20, 20));  // outside the card
    wait(0.5f);
    tapLayout(mission, "button_nextday");
    EXPECT_EQ(StoredKeys::painDay.get(), day + 1);
    // The back key is switched off during the change, so it cannot interrupt it.
    EXPECT_FALSE(HVToolbar::s_backKeyEnabled);
    wait(1.1f);
    QXLayerJson* nextDay = map->getNextDayLayout();
    ASSERT_NE(nextDay, nullptr);
    EXPECT_TRUE(nextDay->isVisible());
    EXPECT_EQ(nextDay->getLocalZOrder(), P051::kNextDayZ);
    engine::Node* go = nextDay->getSubNode("go");
    // Two taps and the end of the bird's flights could each ask for a reload; a single switch must
    // come out of them.
    tapNode(go);
    tapNode(go);
    wait(3.0f);  // the bird's three flights end too
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].gameNumber, P051::kClinicMap);
    ASSERT_NE(switches[0].data, nullptr);
    // The switch carries its transition as a C string behind an untyped pointer, so it is cast
    // back before comparing the text.
    EXPECT_STREQ(static_cast<const char*>(switches[0].data), "onlyFade");
    EXPECT_EQ(StoredKeys::painDay.get(), day + 1);
}

TEST_F(MapDayTest, TheBirdsLastFlightReloadsTheMapWithoutATap) {
    setDay({1, 3}, {1, 2});
    P051* map = enterMapAt(-300);
    map->resetMission();
    // One second until the screen shows, three flights of 0.6 s, one second more and 0.2 s to
    // spare: 4 s in total.
    wait(1.0f + 0.6f * 3 + 1.0f + 0.2f);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].gameNumber, P051::kClinicMap);
}

TEST_F(MapDayTest, NoNarrationOverTheNextDayScreen) {
    setDay({1, 3}, {1, 2});
    P051* map = enterMapAt(-300);
    map->resetMission();
    wait(1.1f);
    ASSERT_NE(map->getNextDayLayout(), nullptr);
    map->playRandomSceneSound(0.1f);
    // The three clips are added up because the choice among them is random. The request is due
    // after 0.1 s, so the 0.2 s wait goes past the moment when one would have started.
    const size_t before = plays("Narrator:girl_scene04") + plays("Narrator:girl_scene05") + plays("Narrator:girl_scene06");
    wait(0.2f);
    EXPECT_EQ(plays("Narrator:girl_scene04") + plays("Narrator:girl_scene05") + plays("Narrator:girl_scene06"), before);
}

}  // namespace
