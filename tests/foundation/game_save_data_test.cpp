/*
 * Checks the saved game data in two layers: values kept in memory by the singletons, and values
 * kept in the key-value store. The fixture supplies a settable date and the store. Tests of stored
 * values write through GameSaveData or StoredKeys, then reload the store to drop what was not
 * flushed, and read again, so a passing read proves the value was written out. Dates, gift draws
 * and lists share the same store, which is why some tests set or delete a key before they ask for
 * a result.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "FoundationTest.h"
#include "engine/scene/Node.h"
#include "foundation/GameManager.h"
#include "foundation/GameSaveData.h"

using namespace foundation_test;

namespace {

using GameSaveDataTest = FoundationTest;
using Texts = std::vector<std::string>;

GameSaveData* saveData() { return GameSaveData::getInstance(); }

}  // namespace

TEST_F(GameSaveDataTest, RunStateStartsAtItsInitialValuesAndCopiesLists) {
    GameSaveData* data = saveData();
    EXPECT_EQ(data->getIntoPos(), engine::Vec2(0, 0));
    EXPECT_FALSE(data->getIsFinishAll());
    EXPECT_FALSE(data->getIsFinishOne());
    EXPECT_TRUE(data->getIsLaunchGame());
    EXPECT_EQ(data->getPreGameIdx() + data->getPreBubbleGameIdx() + data->getFinishCount() +
                  data->getAddHeartCount() + data->getFinishGameIdx() + data->getScore() + data->getGotExp() +
                  data->getPlayGameCount() + data->getPlayAnimalIndex() + data->getCharBoostGameCount(),
              0);
    // Each on its own: a sum of 0 also holds for values that cancel out.
    EXPECT_EQ(data->getPreGameIdx(), 0);
    EXPECT_EQ(data->getPreBubbleGameIdx(), 0);
    EXPECT_EQ(data->getFinishCount(), 0);
    EXPECT_EQ(data->getAddHeartCount(), 0);
    EXPECT_EQ(data->getFinishGameIdx(), 0);
    EXPECT_EQ(data->getScore(), 0);
    EXPECT_EQ(data->getGotExp(), 0);
    EXPECT_EQ(data->getPlayGameCount(), 0);
    EXPECT_EQ(data->getPlayAnimalIndex(), 0);
    EXPECT_EQ(data->getCharBoostGameCount(), 0);
    EXPECT_TRUE(data->getP002_2Bound().empty());
    EXPECT_TRUE(data->getGameInfos().empty());

    std::vector<int> plasters = {0, 3, 0, 8, 1, 0};
    data->setP002_2Bound(plasters);
    // Changing the local list after the call shows that the setter took a copy. The other list
    // staying empty shows that the two are stored apart.
    plasters[1] = 7;
    EXPECT_EQ(data->getP002_2Bound(), (std::vector<int>{0, 3, 0, 8, 1, 0}));
    EXPECT_TRUE(data->getP005_2Bound().empty());
}

TEST_F(GameSaveDataTest, HeartPointsOfSeededDraws) {
    // The sums of three draws of lrand48() % 10 + 15 after srand48(seed).
    const struct {
        long seed;
        int points;
    } seeded[] = {{1, 57}, {2, 60}, {7, 62}, {12345, 69}, {987654321, 63}};
    for (const auto& c : seeded) {
        // Seeding before each call makes the three draws repeatable. The range checked below is 3
        // * 15 = 45 to 3 * 24 = 72.
        engine::Random::seed(c.seed);
        int points = saveData()->getDataHeartNum(3);
        EXPECT_GE(points, 45) << c.seed;
        EXPECT_LE(points, 72) << c.seed;
        EXPECT_EQ(points, c.points) << c.seed;
    }
    std::set<int> perHeart;
    // The generator still runs on from the last seed above, so these 500 draws are the same in
    // each run. They have to reach all ten values, both ends included.
    for (int i = 0; i < 500; ++i) perHeart.insert(saveData()->getDataHeartNum(1));
    EXPECT_EQ(perHeart, (std::set<int>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    // A count of zero or less makes no draw and gives 0, not a negative sum.
    EXPECT_EQ(saveData()->getDataHeartNum(0), 0);
    EXPECT_EQ(saveData()->getDataHeartNum(-4), 0);
}

TEST_F(GameSaveDataTest, FirstDayIsRecordedOnceAndFlushed) {
    setToday(2024, 2, 29);
    // The day is packed as year * 10000 + month * 100 + day. Asking for it also records it as the
    // first day if none is stored, so this read has a side effect.
    EXPECT_EQ(saveData()->getCurDayInt(), 20240229);
    store()->reload();  // drops whatever was not flushed
    EXPECT_EQ(StoredKeys::firstGameDay.get(), 20240229);

    setToday(2024, 3, 9);
    EXPECT_EQ(saveData()->getCurDayInt(), 20240309);
    EXPECT_EQ(StoredKeys::firstGameDay.get(), 20240229);
    // The gap is in calendar days, 29 February to 9 March. Subtracting the packed numbers would
    // give 80 instead of 9.
    EXPECT_EQ(saveData()->getTimeGap(), 9);
}

TEST_F(GameSaveDataTest, DayGapAcrossMonthEndsYearsAndLeapYears) {
    struct Case {
        int first;
        int y, m, d;
        int gap;
    };
    // Each row is the stored first day, today's date and the expected gap. Some rows have today
    // before the first day, such as 1 March 2024 against 31 January, and still expect a positive
    // 30: the gap is a distance without a sign.
    const Case cases[] = {
        {20240131, 2024, 2, 1, 1},  {20230131, 2023, 2, 1, 1},   {20240301, 2024, 1, 31, 30},
        {20240301, 2024, 4, 15, 45}, {20241020, 2024, 11, 5, 16},
        {20230301, 2023, 1, 31, 29}, {20240228, 2024, 3, 1, 2},   {20230228, 2023, 3, 1, 1},
        {20231231, 2024, 1, 1, 1},  {20240101, 2025, 1, 1, 366}, {20240615, 2024, 6, 15, 0},
    };
    for (const auto& c : cases) {
        // The key is written directly, since asking for the current day would only record today
        // and could not give a first day in the future.
        StoredKeys::firstGameDay.set(c.first);
        setToday(c.y, c.m, c.d);
        EXPECT_EQ(saveData()->getTimeGap(), c.gap) << c.first << " to " << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST_F(GameSaveDataTest, NoFirstDayGivesGapZeroAndStartsCountingFromToday) {
    setToday(2025, 12, 31);
    // With no first day stored, asking for the gap records today and returns 0. The second call
    // shows it: 31 December to 2 January is 2 days.
    store()->deleteValueForKey(StoredKeys::firstGameDay.key);
    EXPECT_EQ(saveData()->getTimeGap(), 0);
    setToday(2026, 1, 2);
    EXPECT_EQ(saveData()->getTimeGap(), 2);
}

TEST_F(GameSaveDataTest, PricesAndLooksStayUntilReset) {
    const std::set<std::string> allPrices = {"200", "225", "250", "275", "300"};
    std::set<Texts> draws;
    for (int round = 0; round < 8; ++round) {
        Texts prices = saveData()->getGiftsPrice();
        ASSERT_EQ(prices.size(), 3u);
        // A set drops duplicates, so a size of 3 means three different prices.
        EXPECT_EQ(std::set<std::string>(prices.begin(), prices.end()).size(), 3u);
        for (const auto& p : prices) EXPECT_TRUE(allPrices.count(p)) << p;
        store()->reload();  // the draw was flushed
        EXPECT_EQ(saveData()->getGiftsPrice(), prices);
        EXPECT_EQ(saveData()->getGiftsPrice(), prices);

        Texts skins = saveData()->getGiftsSkin();
        Texts sorted = skins;
        std::sort(sorted.begin(), sorted.end());
        // The looks are a permutation of all three, so only the sorted list can be compared with a
        // fixed one.
        EXPECT_EQ(sorted, (Texts{"0", "1", "2"}));
        EXPECT_EQ(saveData()->getGiftsSkin(), skins);

        draws.insert(prices);
        // A reset stores "0", which marks the list as not drawn yet, and the next read draws and
        // saves a new one. Without the reset each round would return the same prices.
        saveData()->resetGiftsPrice();
        saveData()->resetGiftsSkin();
        store()->reload();
        EXPECT_EQ(StoredKeys::giftsPrice.get(), "0");
        EXPECT_EQ(StoredKeys::giftsSkin.get(), "0");
        EXPECT_EQ(StoredKeys::showHearts.get(), -1);
    }
    // Repeated draws may coincide, so the test asks only that eight rounds do not all give the
    // same list.
    EXPECT_GT(draws.size(), 1u) << "a reset draws again";
}

TEST_F(GameSaveDataTest, SplitKeepsEmptyPieces) {
    // A text with n separators gives n + 1 pieces, so the empty text gives one empty piece and ":"
    // gives two.
    const std::pair<std::string, Texts> cases[] = {
        {"0:03:11", {"0", "03", "11"}},
        {"a::b", {"a", "", "b"}},
        {"", {""}},
        {":", {"", ""}},
        {"abc", {"abc"}},
        {"x:", {"x", ""}},
    };
    for (const auto& [text, expected] : cases) {
        Texts out = {"kept"};  // pieces are appended
        GameSaveData::split(text, ":", out);
        Texts all = {"kept"};
        all.insert(all.end(), expected.begin(), expected.end());
        EXPECT_EQ(out, all) << text;
    }
    Texts out;
    // The separator is matched as a whole string: the single bar at the end is not a separator and
    // stays in the last piece.
    GameSaveData::split("a||b|", "||", out);
    EXPECT_EQ(out, (Texts{"a", "b|"}));
}

TEST_F(GameSaveDataTest, StoredListsRoundTrip) {
    EXPECT_EQ(saveData()->getGotedGift(), (Texts{"0"}));
    // The first append replaces the default "0" instead of following it. The empty item is kept as
    // nothing between two colons, so it comes back when the text is split.
    saveData()->appendVecToSavedString(StoredKeys::gotGifts.key, {"02", "", "04"});
    store()->reload();
    EXPECT_EQ(StoredKeys::gotGifts.get(), "02::04");
    EXPECT_EQ(saveData()->getGotedGift(), (Texts{"02", "", "04"}));

    // A missing key starts as three slots of "0", and the value is written with two decimals,
    // 2.345 becoming 2.35. The valid indexes are 0 to 2; 3 and -1 leave the stored text unchanged.
    saveData()->saveFloatToKeyByIndex(1, 2.345f, "scores");
    EXPECT_EQ(store()->getStringForKey("scores"), "0:2.35:0");
    saveData()->saveFloatToKeyByIndex(3, 1.0f, "scores");
    saveData()->saveFloatToKeyByIndex(-1, 1.0f, "scores");
    EXPECT_EQ(store()->getStringForKey("scores"), "0:2.35:0");
}

TEST_F(GameSaveDataTest, StoredKeysReadTheirDefaultsAndWritesAreFlushed) {
    EXPECT_TRUE(StoredKeys::isFirstRunAfterInstall.get());
    EXPECT_EQ(StoredKeys::LanguageType.get(), -1);
    EXPECT_EQ(StoredKeys::gotedHeartMax.get(), 300);
    EXPECT_EQ(StoredKeys::painDay.get(), 1);
    EXPECT_EQ(StoredKeys::playGameDay.get(), -1);
    EXPECT_EQ(StoredKeys::gotGifts.get(), "0");

    StoredKeys::heartNum.set(120);
    StoredKeys::isPopedGiftGuide.set(true);
    StoredKeys::giftsPrice.set("200:250:300");
    store()->reload();
    EXPECT_EQ(StoredKeys::heartNum.get(), 120);
    EXPECT_TRUE(StoredKeys::isPopedGiftGuide.get());
    // A stored list other than "0" counts as already drawn, so it is split and returned without a
    // new draw.
    EXPECT_EQ(saveData()->getGiftsPrice(), (Texts{"200", "250", "300"}));
}

TEST_F(GameSaveDataTest, GameManagerHoldsItsNodeUntilItLetsGoOfEverything) {
    GameManager* manager = GameManager::getInstance();
    EXPECT_EQ(manager, GameManager::getInstance());
    engine::RefPtr<engine::Node> first(engine::Node::create()), second(engine::Node::create());
    // The count before the manager is involved. It serves for both nodes, because they are created
    // and held in the same way.
    const unsigned int held = first->getReferenceCount();

    manager->setNode(first.get(), 7);
    EXPECT_EQ(first->getReferenceCount(), held + 1);
    // The getters return references to the manager's own lists, so assigning to them changes the
    // manager.
    manager->getNodeNames() = {"a", "b"};
    manager->getOpacities() = {255, 128};
    manager->setNode(second.get(), 8);  // the node held before is let go
    EXPECT_EQ(first->getReferenceCount(), held);
    EXPECT_EQ(manager->getNode(), second.get());
    EXPECT_EQ(manager->getTag(), 8);

    manager->clear();
    EXPECT_EQ(second->getReferenceCount(), held);
    EXPECT_EQ(manager->getNode(), nullptr);
    EXPECT_EQ(manager->getTag(), -1);
    EXPECT_TRUE(manager->getNodeNames().empty() && manager->getOpacities().empty());
    // The manager goes first, then the two local references, then the pool's, so the nodes are
    // freed within this test.
    GameManager::destroy();
    first.reset();
    second.reset();
    engine::AutoreleasePool::getInstance()->clear();
}
