// What the clinic map reports to the Java side: a heart milestone once when it is reached, and a
// patient sent home; checked against the stand-in bridge class.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../MapTestSupport.h"
#include "bridge/java/JavaTestVm.h"
#include "screens/popups/PopReady.h"

using namespace map_test;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;

namespace {

// Each test drives the map directly and then reads back the requests that JavaStandIn recorded.
// SetUp empties that record once the base fixture is up and sets the ads flag before QXUtils
// starts, so a test begins with none of an earlier test's requests. events() narrows the record to
// void requests with this code, and countOf() counts exact payload matches, so other events may be
// sent in between without upsetting a check.
constexpr int kAnalytics = 43;

class MapJavaTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        if (IsSkipped()) return;
        JavaStandIn::reset();
        QXUtils::setAdsDisabled(false);
        QXUtils::start();
    }
    // The analytics events sent, in order.
    static std::vector<std::string> events() {
        std::vector<std::string> payloads;
        for (const StandInRequest& r : JavaStandIn::requests())
            if (r.form == "void" && r.code == kAnalytics) payloads.push_back(r.payload);
        return payloads;
    }
    static size_t countOf(const std::vector<std::string>& all, const std::string& payload) {
        return static_cast<size_t>(std::count(all.begin(), all.end(), payload));
    }
};

TEST_F(MapJavaTest, ReachingTheHeartMilestoneIsReportedOnceAndTheNextOneIs300Further) {
    setDay({1});
    P051* map = enterMapAt(-300);
    StoredKeys::gotedHeartNum.set(280);
    StoredKeys::gotedHeartMax.set(300);
    // 280 + 25 = 305 passes 300, so the event goes out and the maximum becomes 600. 305 + 20 = 325
    // stays below 600, so this second call must send nothing more.
    map->updateHeart(25);
    map->updateHeart(20);
    const std::vector<std::string> sent = events();
    EXPECT_EQ(countOf(sent, "heartToGet,heartGet300"), 1u);
    EXPECT_EQ(countOf(sent, "heartToGet,heartGet600"), 0u);
    EXPECT_EQ(StoredKeys::gotedHeartNum.get(), 325);
    EXPECT_EQ(StoredKeys::gotedHeartMax.get(), 600);
}

TEST_F(MapJavaTest, APatientSentHomeIsReportedByRoomAndGame) {
    setDay({1, 5});
    P051* map = enterMapAt(-300);
    // Game 5 lives in room 3 as its first game, hence p003 and game01 in the payload.
    tapNode(map->getRoom(3));
    ASSERT_TRUE(waitUntil([map] { return map->getPopReady() && map->getPopReady()->areButtonsEnabled(); }));
    map->popDialogLayer(false);
    map->cancelOneGuest();
    EXPECT_EQ(countOf(events(), "gameOut,gameOut_p003_game01"), 1u);
}

}  // namespace
