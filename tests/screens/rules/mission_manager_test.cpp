/*
 * Checks the rules of a clinic day: which games are drawn, how a patient's state changes, and how
 * many hearts a treatment and a finished day bring. The day is a list of games and a list of
 * states matched by position, while the run's flags and the previous day's games sit in a shared
 * save object. A draw reads the previous list and then replaces it, so the order of calls matters
 * within a test. Random results are checked by seeding the engine's generator and making the same
 * draws beside it.
 */
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/base/Random.h"
#include "foundation/FoundationTest.h"
#include "foundation/GameSaveData.h"
#include "screens/MissionManager.h"
#include "support/LogCapture.h"

using namespace foundation_test;

namespace {

using MissionManagerTest = FoundationTest;
using Games = std::vector<int>;

GameSaveData* runState() { return GameSaveData::getInstance(); }

// Sets the two lists of a day, where states[i] belongs to games[i]. An empty pair makes the next
// getGameInfos() draw a new day.
void setDay(const Games& games, const Games& states) {
    MissionManager::setGameInfos(games);
    MissionManager::setGameStates(states);
}

}  // namespace

// The award depends on its two arguments alone, so this test needs no fixture or stored state.
TEST(HeartAward, TableOfFinishCountAndDrawWithItsEdges) {
    struct Case {
        int finishCount;
        double r;
        int hearts;
    };
    // A draw equal to a limit falls into the lower award: with one finished treatment 0.0499 gives
    // 3 hearts, 0.05 gives 2 and 0.2 gives 1. A higher count widens the range for 3 hearts, from
    // below 0.05 at count 1 to below 0.5 at count 4. Counts outside 1 to 4 give nothing.
    const Case cases[] = {
        {1, 0.0, 3},  {1, 0.0499, 3}, {1, 0.05, 2},  {1, 0.1999, 2}, {1, 0.2, 1},   {1, 0.999, 1},
        {2, 0.0999, 3}, {2, 0.1, 2},  {2, 0.7999, 2}, {2, 0.8, 1},
        {3, 0.2499, 3}, {3, 0.25, 2}, {3, 0.3, 2},   {3, 0.8499, 2}, {3, 0.85, 1},
        {4, 0.4999, 3}, {4, 0.5, 2},  {4, 0.9499, 2}, {4, 0.95, 1},  {4, 0.9999, 1},
        {0, 0.0, 0},  {5, 0.0, 0},    {5, 0.5, 0},   {-1, 0.1, 0},   {100, 0.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionManager::getHeartAward(c.finishCount, c.r), c.hearts) << c.finishCount << " " << c.r;
}

TEST_F(MissionManagerTest, FinishedTreatmentMarksThePatientAndClosesTheDayWithItsBonus) {
    // Without a finished treatment nothing changes but the hearts to add.
    setDay({3, 8, 11}, {0, 1, 0});
    // A leftover value, there to show that the call overwrites the hearts to add with 0 when no
    // treatment was finished.
    runState()->setAddHeartCount(5);
    // This holds a game number, not a position: 11 is the third entry of the list.
    runState()->setPreGameIdx(11);
    EXPECT_EQ(MissionManager::awardFinishedTreatment(), 0);
    EXPECT_EQ(runState()->getAddHeartCount(), 0);
    EXPECT_EQ(MissionManager::getGameStates(), (Games{0, 1, 0}));

    // The third treatment of the day; the award comes from the engine's next draw.
    engine::Random::seed(42);
    // Takes the first draw after the seed. Seeding again below lets the award make that same draw,
    // so no other draw may come in between.
    const int expected = MissionManager::getHeartAward(3, engine::rand_0_1());
    engine::Random::seed(42);
    runState()->setIsFinishOne(true);
    runState()->setFinishCount(3);
    EXPECT_EQ(MissionManager::awardFinishedTreatment(), expected);
    EXPECT_EQ(MissionManager::getGameStates(), (Games{0, 1, 1}));
    EXPECT_EQ(runState()->getAddHeartCount(), expected);
    // Game 3 still waits, so the day stays open and no bonus is added yet.
    EXPECT_FALSE(runState()->getIsFinishAll());

    // The last waiting patient: the day closes and its bonus (3 treated of 3 -> 2) is added.
    runState()->setPreGameIdx(3);
    // The finished flag is not set again, so an award of at least 1 also shows that it stays on
    // after the first call.
    runState()->setFinishCount(4);
    const int award = MissionManager::awardFinishedTreatment();
    EXPECT_GE(award, 1);
    EXPECT_LE(award, 3);
    EXPECT_EQ(MissionManager::getGameStates(), (Games{1, 1, 1}));
    EXPECT_TRUE(runState()->getIsFinishAll());
    // The return value is the treatment's award alone; the day's bonus goes only into the hearts
    // to add.
    EXPECT_EQ(runState()->getAddHeartCount(), award + 2);
}

TEST_F(MissionManagerTest, PatientStateGoesToTheFirstEntryOfTheGameOnly) {
    setDay({5, 2, 9}, {0, 0, 0});
    // The first argument is a game number: 2 is found at the second position. An unknown game such
    // as 7 returns false and leaves the states as they were.
    EXPECT_TRUE(MissionManager::setGameState(2, MissionManager::kSentAway));
    EXPECT_FALSE(MissionManager::setGameState(7, MissionManager::kTreated));
    EXPECT_EQ(MissionManager::getGameStates(), (Games{0, 2, 0}));
    EXPECT_EQ(MissionManager::getGuestNum(), 2);

    // A states list that fell short of the list is completed, never written past its end.
    setDay({5, 2, 9}, {1});
    // Game 9 is third but only one state exists, so the gap is filled with 0, waiting, before the
    // third is written.
    EXPECT_TRUE(MissionManager::setGameState(9, MissionManager::kTreated));
    EXPECT_EQ(MissionManager::getGameStates(), (Games{1, 0, 1}));
}

TEST_F(MissionManagerTest, ListSizeFollowsTheDayAndAWaitingDayIsKept) {
    struct Case {
        int day;
        size_t patients;
    };
    // Days 1 to 3 bring as many patients as their number and later days 4. Zero and negative days
    // get the full 4 too.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 4}, {0, 4}, {-3, 4}};
    for (const Case& c : cases) {
        StoredKeys::painDay.set(c.day);
        setDay({}, {});
        Games games = MissionManager::getGameInfos();
        EXPECT_EQ(games.size(), c.patients) << c.day;
        EXPECT_EQ(MissionManager::getGameStates(), Games(c.patients, 0)) << c.day;
        // The draw also becomes the previous list, which the next draw has to avoid.
        EXPECT_EQ(runState()->getGamePreIdxs(), games) << c.day;
    }

    // On a fresh store the first day has one patient; while someone waits the list stays.
    store()->deleteValueForKey("painDay");
    setDay({}, {});
    const Games first = MissionManager::getGameInfos();
    ASSERT_EQ(first.size(), 1u);
    // Game 7 still waits, so the list must come back untouched although a first day would hold
    // only one patient.
    setDay({4, 7}, {2, 0});
    EXPECT_EQ(MissionManager::getGameInfos(), (Games{4, 7}));
    EXPECT_EQ(MissionManager::getGameStates(), (Games{2, 0}));
    // Once nobody waits, the next call draws a new day.
    setDay({4, 7}, {2, 1});
    // One game instead of two proves a new draw; the getter on the next line does not draw, so it
    // shows the result was stored.
    EXPECT_EQ(MissionManager::getGameInfos().size(), 1u);
    EXPECT_EQ(MissionManager::getGameInfosNoReset().size(), 1u);
}

TEST_F(MissionManagerTest, ConsecutiveFullDaysShareNoGameAndHoldOneGamePerAnimal) {
    for (long seed = 1; seed <= 300; ++seed) {
        engine::Random::seed(seed);
        const Games first = MissionManager::randomGame(4);
        // No previous list is set between the calls, because randomGame() records its own result.
        // Four earlier games of four animals still leave one game for those animals, so a full
        // second day can be drawn.
        const Games second = MissionManager::randomGame(4);
        for (const Games& day : {first, second}) {
            ASSERT_EQ(day.size(), 4u) << seed;
            std::set<int> animals;
            for (int game : day) {
                ASSERT_GE(game, 1);
                ASSERT_LE(game, 12);
                // Games 2n - 1 and 2n belong to animal n: 7 and 8 both give 4. Four different
                // values mean one game per animal.
                animals.insert((game + 1) / 2);
            }
            EXPECT_EQ(animals.size(), 4u) << seed;
        }
        for (int game : second)
            EXPECT_EQ(std::count(first.begin(), first.end(), game), 0) << "seed " << seed << " game " << game;
    }
}

TEST_F(MissionManagerTest, DrawIsTheSeededGeneratorsSequence) {
    // The same draws made with the C library's generator: animal, then which of its games.
    for (long seed : {1L, 7L, 2024L}) {
        ::srand48(seed);
        Games previous = {1, 4, 6};
        Games expected;
        while (expected.size() < 4) {
            int animal = static_cast<int>(::lrand48() % 6);
            // Animal index 3 gives game 8 when the second draw is even and 7 when it is odd.
            int game = 2 * animal + 2 - static_cast<int>(::lrand48() % 2);
            bool taken = std::count(expected.begin(), expected.end(), 2 * animal + 1) ||
                         std::count(expected.begin(), expected.end(), 2 * animal + 2);
            // A rejected pair has already used two draws. The code under test must spend them in
            // the same way, or the later games differ.
            if (taken || std::count(previous.begin(), previous.end(), game)) continue;
            expected.push_back(game);
        }
        engine::Random::seed(seed);
        runState()->setGamePreIdxs(previous);
        EXPECT_EQ(MissionManager::randomGame(4), expected) << seed;
    }
}

TEST_F(MissionManagerTest, DrawAskingForMoreAnimalsThanCanComeIsCut) {
    testing_support::LogCapture log;
    // Nothing has been drawn before, so only the six animals limit the result.
    EXPECT_EQ(MissionManager::randomGame(7).size(), 6u);
    // Both games of rabbit, poodle and parrot on the previous list leave three animals.
    runState()->setGamePreIdxs({1, 2, 3, 4, 5, 6});
    const Games games = MissionManager::randomGame(4);
    EXPECT_EQ(games.size(), 3u);
    for (int game : games) EXPECT_GE(game, 7);
    EXPECT_EQ(log.count("animals can come"), 2u);
    EXPECT_TRUE(MissionManager::randomGame(0).empty());
    EXPECT_TRUE(MissionManager::randomGame(-2).empty());
}

TEST_F(MissionManagerTest, BonusAndSlotsOfADay) {
    struct Case {
        Games states;
        int bonus;
        int slots;
    };
    // The bonus is the treated patients less one, but 1 for a lone treated patient, and 0 while
    // anyone waits: {1, 2, 1} gives 1 and {1, 0, 1} gives 0. Slots are the patients less one, at
    // least 1. An empty day and a list of five give 0 for both.
    const Case cases[] = {
        {{}, 0, 0},
        {{1}, 1, 1},          {{2}, 0, 1},          {{0}, 0, 1},
        {{1, 1}, 1, 1},       {{1, 2}, 0, 1},       {{2, 2}, 0, 1},
        {{1, 2, 1}, 1, 2},    {{2, 2, 2}, 0, 2},    {{1, 1, 1}, 2, 2},    {{1, 0, 1}, 0, 2},
        {{1, 1, 1, 1}, 3, 3}, {{2, 1, 1, 2}, 1, 3}, {{0, 0, 0, 0}, 0, 3}, {{2, 2, 2, 1}, 0, 3},
        {{1, 1, 1, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        Games games;
        for (size_t i = 0; i < c.states.size(); ++i) games.push_back(static_cast<int>(2 * i + 1));
        setDay(games, c.states);
        EXPECT_EQ(MissionManager::getFinishHeartNum(), c.bonus) << ::testing::PrintToString(c.states);
        EXPECT_EQ(MissionManager::getTotalHeartNum(), c.slots) << ::testing::PrintToString(c.states);
    }
}

TEST_F(MissionManagerTest, NewDayClearsTheDayAndCountsOnFlushed) {
    StoredKeys::painDay.set(3);
    setDay({2, 5, 12}, {1, 2, 1});
    runState()->setGamePreIdxs({2, 5, 12});
    runState()->setIsFinishAll(true);
    runState()->setFinishCount(2);
    MissionManager::resetMission();
    // Read through the getter that does not draw; getGameInfos() would fill the empty list at
    // once.
    EXPECT_TRUE(MissionManager::getGameInfosNoReset().empty());
    EXPECT_TRUE(MissionManager::getGameStates().empty());
    EXPECT_FALSE(runState()->getIsFinishAll());
    EXPECT_EQ(runState()->getFinishCount(), 0);
    store()->reload();  // drops whatever was not flushed
    EXPECT_EQ(StoredKeys::painDay.get(), 4);
    // The previous list is kept, so the new day repeats none of its games.
    EXPECT_EQ(runState()->getGamePreIdxs(), (Games{2, 5, 12}));
}
