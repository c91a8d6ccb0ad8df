#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "foundation/FoundationTest.h"
#include "foundation/GameSaveData.h"
#include "foundation/GiftTemplate.h"
#include "screens/GiftManager.h"
#include "support/LogCapture.h"

using namespace foundation_test;

namespace {

using GiftManagerTest = FoundationTest;

void setGifts(const std::string& record, int count, int offer) {
    StoredKeys::gotGifts.set(record);
    StoredKeys::gotGiftCount.set(count);
    StoredKeys::giftId.set(offer);
}

// The offer the C library's generator makes from the same seed: 0..19 shuffled, each entry
// swapped with one drawn below its index, then the first gift that may be offered; 0 for none.
int referenceOffer(long seed, const std::set<int>& offerable) {
    ::srand48(seed);
    std::array<int, 20> order{};
    std::iota(order.begin(), order.end(), 1);
    for (int i = 19; i >= 1; --i) std::swap(order[i], order[static_cast<unsigned long>(::lrand48()) % i]);
    for (int id : order)
        if (offerable.count(id)) return id;
    return 0;
}

}  // namespace

TEST_F(GiftManagerTest, AllBoughtGivesMinusOneAndAStoredOfferIsSticky) {
    setGifts("0:03:11", 20, 7);
    EXPECT_EQ(GiftManager::getGiftId(), -1);
    EXPECT_EQ(StoredKeys::giftId.get(), 7);
    store()->deleteValueForKey("giftId");
    EXPECT_EQ(GiftManager::getGiftId(), -1);
    EXPECT_EQ(store()->getStringForKey("giftId", "absent"), "absent");

    // An offer stays whatever the record says since, even when the gift now excludes itself.
    setGifts("0:07", 19, 7);
    EXPECT_EQ(GiftManager::getGiftId(), 7);
    EXPECT_EQ(GiftManager::getGiftId(), 7);

    // A new offer is kept across launches.
    setGifts("0", 0, 0);
    const int offer = GiftManager::getGiftId();
    EXPECT_GE(offer, 1);
    store()->reload();
    EXPECT_EQ(StoredKeys::giftId.get(), offer);
    EXPECT_EQ(GiftManager::getGiftId(), offer);
}

TEST_F(GiftManagerTest, OfferIsTheSeededShuffleThenPrerequisitesAndExclusions) {
    struct Case {
        const char* record;
        std::set<int> offerable;
    };
    const Case cases[] = {
        // A fresh record: every gift that needs no other.
        {"0", {1, 4, 5, 7, 9, 10, 11, 12, 14, 15, 16, 17, 19, 20}},
        // The first stage of every chain owned: the next stages come, the owned ones do not.
        {"0:01:05:07:12:17", {2, 4, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20}},
        // The last stage of the flower pot: neither 01 nor 02 again.
        {"0:03:04:09:10:11:14:15:16:19:20", {5, 7, 12, 17}},
        // Every chain at its end and every single gift owned: nothing.
        {"0:03:04:06:08:09:10:11:13:14:15:16:18:19:20", {}},
    };
    for (const Case& c : cases) {
        for (long seed = 1; seed <= 60; ++seed) {
            store()->setStringForKey("gotGifts", c.record);
            store()->setIntegerForKey("giftId", 0);
            engine::Random::seed(seed);
            ASSERT_EQ(GiftManager::getGiftId(), referenceOffer(seed, c.offerable)) << c.record << " seed " << seed;
        }
    }
    EXPECT_EQ(StoredKeys::giftId.get(), 0);  // no offer is stored when nothing qualifies
}

TEST_F(GiftManagerTest, BuyingReplacesThePrerequisiteOrAppends) {
    {
        // A table where 05 requires 03: it takes 03's place, and 14 then is appended.
        GiftTemplate* gift05 = GiftTemplate::Tem("gift05");
        const std::string required = gift05->requiredGift;
        gift05->requiredGift = "03";
        setGifts("0:03:11", 2, 5);
        GiftManager::gotOneGift();
        EXPECT_EQ(StoredKeys::gotGifts.get(), "0:05:11");
        StoredKeys::giftId.set(14);
        GiftManager::gotOneGift();
        EXPECT_EQ(StoredKeys::gotGifts.get(), "0:05:11:14");
        EXPECT_EQ(StoredKeys::gotGiftCount.get(), 4);
        gift05->requiredGift = required;
    }
    setGifts("0:03:11", 2, 5);
    GiftManager::gotOneGift();  // in the real table 05 needs no other gift
    EXPECT_EQ(StoredKeys::gotGifts.get(), "0:03:11:05");

    struct Case {
        std::string record;
        int gift;
        std::string after;
    };
    const Case cases[] = {
        {"0:05:11", 6, "0:06:11"},  // 06 replaces its prerequisite 05
        {"0:06:11", 14, "0:06:11:14"},
        {"0:01", 2, "0:02"},
        {"0:04:02:09", 3, "0:04:03:09"},
    };
    for (const Case& c : cases) {
        setGifts(c.record, 3, c.gift);
        GiftManager::gotOneGift();
        store()->reload();  // the purchase is flushed
        EXPECT_EQ(StoredKeys::gotGifts.get(), c.after) << c.gift;
        EXPECT_EQ(StoredKeys::giftId.get(), 0) << c.gift;
        EXPECT_EQ(StoredKeys::gotGiftCount.get(), 4) << c.gift;
        EXPECT_EQ(GiftManager::getGotedGifts().front(), "0");
    }
}

TEST_F(GiftManagerTest, PrerequisiteMissingFromTheRecordIsAppended) {
    testing_support::LogCapture log;
    setGifts("0:11", 1, 2);  // 02 needs 01
    GiftManager::gotOneGift();
    EXPECT_EQ(StoredKeys::gotGifts.get(), "0:11:02");
    EXPECT_EQ(StoredKeys::giftId.get(), 0);
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 2);
    EXPECT_TRUE(log.contains("requires 01"));
}

TEST_F(GiftManagerTest, NothingOnOfferRecordsNothingAndTheCountStopsAtTwenty) {
    testing_support::LogCapture log;
    setGifts("0:03", 1, 0);
    GiftManager::gotOneGift();
    EXPECT_EQ(StoredKeys::gotGifts.get(), "0:03");
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 1);
    EXPECT_TRUE(log.contains("no gift on offer"));

    setGifts("0:03", 20, 14);
    GiftManager::gotOneGift();
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 20);
}

TEST_F(GiftManagerTest, ABuyTakesTheHeartsAndRecordsTheGiftInOneFlushedWrite) {
    setGifts("0:05:11", 2, 6);
    StoredKeys::heartNum.set(249);
    EXPECT_EQ(GiftManager::buyGift(250), 0);
    EXPECT_EQ(StoredKeys::heartNum.get(), 249);
    EXPECT_EQ(StoredKeys::giftId.get(), 6);

    StoredKeys::heartNum.set(250);
    EXPECT_EQ(GiftManager::buyGift(250), 6);
    store()->reload();  // what a killed process leaves
    EXPECT_EQ(StoredKeys::heartNum.get(), 0);
    EXPECT_EQ(StoredKeys::gotGifts.get(), "0:06:11");
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 3);
    EXPECT_EQ(StoredKeys::giftId.get(), 0);

    // Offer 0 means nothing to buy: the hearts stay.
    StoredKeys::heartNum.set(900);
    EXPECT_EQ(GiftManager::buyGift(200), 0);
    EXPECT_EQ(StoredKeys::heartNum.get(), 900);
    EXPECT_EQ(StoredKeys::gotGifts.get(), "0:06:11");
}

TEST_F(GiftManagerTest, BuyingEveryOfferEndsWithAllTwentyAndEveryChainAtItsEnd) {
    for (long seed : {1L, 5L, 77L}) {
        setGifts("0", 0, 0);
        engine::Random::seed(seed);
        std::vector<int> bought;
        for (int id; (id = GiftManager::getGiftId()) > 0 && bought.size() < 25;) {
            bought.push_back(id);
            GiftManager::gotOneGift();
        }
        EXPECT_EQ(GiftManager::getGiftId(), -1) << seed;
        std::vector<int> sorted = bought;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(20);
        std::iota(all.begin(), all.end(), 1);
        EXPECT_EQ(sorted, all) << seed;
        std::vector<std::string> record = GiftManager::getGotedGifts();
        std::sort(record.begin(), record.end());
        EXPECT_EQ(record, (std::vector<std::string>{"0", "03", "04", "06", "08", "09", "10", "11", "13", "14", "15",
                                                    "16", "18", "19", "20"}))
            << seed;
    }
}
