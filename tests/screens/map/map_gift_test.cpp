// Gifts on the clinic map: the heart count that lights the tip, the spotlight shown once per
// installation, and the flight of a bought gift to its decoration while the map refuses touches.
#include <gtest/gtest.h>

#include "MapTestSupport.h"
#include "foundation/GiftTemplate.h"
#include "screens/GiftManager.h"
#include "screens/GuideCircle.h"
#include "screens/popups/PopGift.h"

using namespace map_test;
using engine::Vec2;
using testing_support::stepFrames;

namespace {

// Follows a gift from the price that lights the tip to its place on the map. The stored keys for
// hearts, offer prices and the tip price are set before the map is entered, since the entry is
// where the tip price gets fixed and the tip lit. The purchase tests then open the shop over the
// map and watch both sides: the shop has to let go of its box and close, and the map has to take
// touches again.
class MapGiftTest : public MapTest {
protected:
    // Null when the map has no spotlight child, which the tests use as the sign that none is
    // showing.
    static GuideCircle* spotlight(P051* map) {
        for (engine::Node* child : map->getChildren())
            if (auto* guide = dynamic_cast<GuideCircle*>(child)) return guide;
        return nullptr;
    }
};

TEST_F(MapGiftTest, TheTipPriceIsTheLowestOfferTheSumAfterAPurchaseOrTheOneInForce) {
    struct Case {
        int stored, fixed;
    };
    setDay({1});
    // A stored 0 takes the lowest offer, 200. The marker -1 takes the sum, 225 + 200 + 300 = 725.
    // A price already in force, 250, is kept.
    for (const Case& c : {Case{0, 200}, Case{-1, 725}, Case{250, 250}}) {
        SCOPED_TRACE(c.stored);
        StoredKeys::giftsPrice.set("225:200:300");
        StoredKeys::showHearts.set(c.stored);
        // One heart short must leave the tip dark and the exact price must light it, so the limit
        // itself counts as enough.
        StoredKeys::heartNum.set(c.fixed - 1);
        P051* map = enterMapAt(-300);
        EXPECT_EQ(StoredKeys::showHearts.get(), c.fixed);
        EXPECT_FALSE(map->getHeartTip()->isVisible());
        map->removeFromParent();
        StoredKeys::heartNum.set(c.fixed);
        map = enterMapAt(-300);
        EXPECT_TRUE(map->getHeartTip()->isVisible());
        EXPECT_EQ(playing(map->getHeartTip()), "aniLight");
        map->removeFromParent();
    }
    // Every gift owned: nothing is fixed or lit.
    StoredKeys::gotGiftCount.set(20);
    StoredKeys::showHearts.set(0);
    StoredKeys::heartNum.set(5000);
    P051* map = enterMapAt(-300);
    EXPECT_EQ(StoredKeys::showHearts.get(), 0);
    EXPECT_FALSE(map->getHeartTip()->isVisible());
}

TEST_F(MapGiftTest, AfterAPurchaseTheTipComparesWithTheNewOffersLowestPriceNotTheMarker) {
    StoredKeys::giftsPrice.set("250:275:300");
    StoredKeys::showHearts.set(-1);  // what a purchase leaves
    StoredKeys::heartNum.set(100);
    // The marker gives the lowest price here, 250, whereas entering the map would replace it with
    // the sum of the three.
    EXPECT_EQ(P051::tipHearts(), 250);
    StoredKeys::showHearts.set(260);
    EXPECT_EQ(P051::tipHearts(), 260);
}

TEST_F(MapGiftTest, TheSpotlightShowsOnceTheFirstTimeEnoughHeartsAreOwnedAndItsTapOpensTheShop) {
    setDay({1});
    StoredKeys::heartNum.set(400);
    // Entered with no saved position, so the tour runs and the spotlight has to wait about 4 s for
    // its end.
    P051* map = enterMap();
    wait(3.9f);
    EXPECT_EQ(spotlight(map), nullptr) << "not before the tour ends";
    wait(0.2f);
    GuideCircle* guide = spotlight(map);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getLocalZOrder(), P051::kGuideZ);
    // The key is set when the spotlight appears, not when it is tapped, so leaving the map early
    // still uses up the one showing.
    EXPECT_TRUE(StoredKeys::isPopedGiftGuide.get());
    wait(1.1f);  // the hole has shrunk onto the counter
    tapWorld(Vec2(600, 300));
    wait(1.0f);
    ASSERT_NE(map->getPopGift(), nullptr);
    EXPECT_TRUE(map->getPopGift()->getisPop());
    EXPECT_TRUE(map->isPopupOpen());
    map->removeFromParent();

    map = enterMap();
    wait(4.5f);
    EXPECT_EQ(spotlight(map), nullptr);
}

TEST_F(MapGiftTest, ABoughtGiftLandsOnItsDecorationAndTheMapRefusesTouchesUntil57SecondsAfterTheFlightStarts) {
    setDay({1});
    StoredKeys::heartNum.set(1000);
    StoredKeys::giftsPrice.set("200:225:250");
    const int offer = GiftManager::getGiftId();
    ASSERT_GT(offer, 0);
    // The row names the decoration to show and those it replaces; the key has two digits, so offer
    // 3 would be "gift03".
    const GiftTemplate* row = GiftTemplate::Tem(engine::stringFormat("gift%02d", offer));
    ASSERT_NE(row, nullptr);
    P051* map = enterMapAt(-900);
    tapNode(map->getHeartLayer()->getChildByName("heartAni"));
    wait(0.8f);
    PopGift* shop = map->getPopGift();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), P051::kPopGiftZ);
    tapNode(shop->getLayout()->getSubLayer("boxLayer01"));
    EXPECT_EQ(shop->getBoughtGiftId(), offer);
    // The first box costs 200, so 1000 falls to 800 at once, before the box flies.
    EXPECT_EQ(heartLabel(map), "800") << "the counter follows the purchase";
    // The flight starts when the box has left the shop.
    for (int i = 0; i < 300 && plays("P024:002") == 0; ++i) stepFrames(1);
    // This sound marks the start of the flight, and the times below are counted from it.
    ASSERT_EQ(plays("P024:002"), 1u);
    engine::Node* target = layoutNode(map, row->showNode);
    ASSERT_NE(target, nullptr);
    wait(3.6f);
    EXPECT_FALSE(target->isVisible());
    wait(0.2f);  // landed at 3.7 s
    EXPECT_TRUE(target->isVisible());
    std::vector<std::string> hidden;
    GameSaveData::split(row->hideNodes, ":", hidden);
    for (const std::string& name : hidden)
        if (!name.empty()) EXPECT_FALSE(layoutNode(map, name)->isVisible()) << name;
    EXPECT_FALSE(shop->getisPop());
    EXPECT_EQ(shop->getBox(), nullptr);

    wait(1.7f);  // 5.6 s: still refused
    const float x = map->getBackground()->getPositionX();
    // This drag runs from 5.5 s to about 5.58 s. After 0.2 s more the next starts at about 5.78 s,
    // so the two lie on either side of 5.7 s.
    dragBy(120);
    EXPECT_FLOAT_EQ(map->getBackground()->getPositionX(), x);
    wait(0.2f);
    dragBy(120, 30);
    EXPECT_NE(map->getBackground()->getPositionX(), x);
    EXPECT_EQ(GiftManager::getGotedGifts().back(), engine::stringFormat("%02d", offer)) << "recorded once, at the purchase";
}

TEST_F(MapGiftTest, AFlightWithNoGiftStillGivesTheMapItsTouchesBack) {
    setDay({1});
    P051* map = enterMapAt(-300);
    map->popGiftLayer();
    wait(0.8f);
    PopGift* shop = map->getPopGift();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->getBoughtGiftId(), 0);
    // A plain heart skeleton serves as the box, as the flight just needs a node to carry and
    // remove.
    auto* box = QXSkeletonAnimation::createWithFile("game/skeleton/heart/heart", 1);
    map->addChild(box);
    shop->setBox(box);
    // Puts the shop in the state of a purchase under way, locked and open with a box, but with
    // gift id 0. The flight must undo each of these even though it has no decoration to reach.
    shop->setNoMove(true);
    shop->setisPop(true);
    map->giftFly();
    EXPECT_FALSE(shop->getNoMove());
    EXPECT_FALSE(shop->getisPop());
    EXPECT_EQ(shop->getBox(), nullptr);
}

}  // namespace
