// What the gift popup reports to the Java side: the gift unlocked by each purchase and each
// spending mark crossed, checked against the stand-in bridge class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../PopupTestSupport.h"
#include "bridge/java/JavaTestVm.h"
#include "screens/GiftManager.h"
#include "screens/popups/PopGift.h"
#include "toolkit/QXLayer.h"

using namespace engine;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;

namespace {

class GiftAnalyticsTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (IsSkipped()) return;
        QXUtils::resetBridgeState();
        JavaStandIn::reset();
    }
    void TearDown() override {
        QXUtils::resetBridgeState();
        PopupTest::TearDown();
    }
    // Opens a shop whose first box costs price and buys it.
    void buyFirstBox(const std::string& prices) {
        StoredKeys::giftsPrice.set(prices);
        PopGift* shop = PopGift::create();
        ASSERT_NE(shop, nullptr);
        scene->addChild(shop, 1000);
        shop->show();
        wait(0.7f);
        tapNode(shop->getLayout()->getSubLayer("boxLayer01"));
        shop->removeFromParent();
    }
    static StandInRequest event(const std::string& payload) { return {"void", QX_ACTION_ANALYTICS_EVENT, 0, payload}; }
};

}  // namespace

TEST_F(GiftAnalyticsTest, PurchasesReportTheGiftAndEachSpendingMarkOnce) {
    StoredKeys::heartNum.set(1000);
    StoredKeys::costHeartNum.set(150);
    const int first = GiftManager::getGiftId();
    ASSERT_GT(first, 0);
    buyFirstBox("150:200:300");  // 150 spent + 150 reaches the mark 300
    const int second = GiftManager::getGiftId();
    ASSERT_GT(second, 0);
    buyFirstBox("100:200:300");  // 400 of 600: no mark
    EXPECT_EQ(JavaStandIn::requests(),
              (std::vector<StandInRequest>{event(stringFormat("giftUnlock,gift%d", first)),
                                           event("heartToPay,heartPay300"),
                                           event(stringFormat("giftUnlock,gift%d", second))}));
    EXPECT_EQ(StoredKeys::costHeartMax.get(), 600);
    EXPECT_EQ(StoredKeys::costHeartNum.get(), 400);
}

TEST_F(GiftAnalyticsTest, TooFewHeartsReportNothing) {
    StoredKeys::heartNum.set(10);
    buyFirstBox("250:200:300");
    EXPECT_TRUE(JavaStandIn::requests().empty());
}
