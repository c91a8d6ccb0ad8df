// The gift popup: what hearts buy, the spending marks, taps that buy nothing, one purchase per
// opening, the purchase surviving a scene change, the flying box, and the popup with nothing
// left to buy.
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Skin.h"
#include "screens/GiftManager.h"
#include "screens/popups/PopDialog.h"
#include "screens/popups/PopGift.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXSkeletonAnimation.h"

using namespace engine;
using popup_test::PopupTest;

namespace {

// Opens the gift popup with known hearts, prices and looks, buys or fails to buy, and compares the
// stored values, callbacks, sounds and nodes with what the purchase should leave. The stored keys
// are the shared state: a case sets them before it opens the popup and reads them back after the
// tap. A purchase goes on after the tap, as the popup closes and the box flies over the scene, so
// many checks depend on how much time has passed.
constexpr float kShowSeconds = 0.55f;  // style 6
constexpr float kReady = 0.15f;        // boxes take touches 0.1 s after the show animation

class GiftTest : public PopupTest {
protected:
    // The values are written after the base SetUp because that is where the store is pointed at a
    // fresh file. The looks count from 0 and the skin names from 1, so "2:0:1" gives box03, box01
    // and box02.
    void SetUp() override {
        PopupTest::SetUp();
        if (IsSkipped()) return;
        StoredKeys::giftsPrice.set("250:200:300");
        StoredKeys::giftsSkin.set("2:0:1");
    }
    // Waits 0.70 s in all, so the boxes already take touches when this returns. The three counters
    // belong to the fixture and keep counting if a case opens more than one popup.
    PopGift* open() {
        PopGift* shop = PopGift::create();
        EXPECT_NE(shop, nullptr);
        if (!shop) return nullptr;
        scene->addChild(shop, 1000);
        shop->setGiftFlyCallback([this] { ++flights; });
        shop->setUpdateHeartCallback([this] { ++heartUpdates; });
        shop->setCloseCallBack([this] { ++closes; });
        shop->show();
        wait(kShowSeconds + kReady);
        return shop;
    }
    // Boxes count from 1, as the layout names do: 2 gives "boxLayer02".
    static QXLayer* box(PopGift* shop, int b) { return shop->getLayout()->getSubLayer(stringFormat("boxLayer%02d", b)); }
    int flights = 0;
    int heartUpdates = 0;
    int closes = 0;
};

}  // namespace

TEST_F(GiftTest, BoxesShowTheirPricesAndLooks) {
    StoredKeys::heartNum.set(321);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    const char* prices[] = {"250", "200", "300"};
    const char* skins[] = {"box03", "box01", "box02"};
    for (int b = 1; b <= 3; ++b) {
        QXLayer* layer = box(shop, b);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(layer->getUserString(), prices[b - 1]);
        EXPECT_EQ(static_cast<Label*>(layer->getChildByName("costLb"))->getString(), prices[b - 1]);
        auto* skeleton = static_cast<QXSkeletonAnimation*>(layer->getChildByName("box"));
        ASSERT_NE(skeleton->getSkeleton()->getSkin(), nullptr);
        EXPECT_EQ(skeleton->getSkeleton()->getSkin()->getName(), skins[b - 1]);
    }
    EXPECT_EQ(shop->getLayout()->getSubLabel("num")->getString(), "321");
    savePicture("popup_gift");
}

// The same box is tapped with 249 hearts and then with 250, against a price of 250. The refusal
// must leave the popup open and usable, so the second tap needs no new opening.
TEST_F(GiftTest, ExactlyThePriceBuysOneHeartLessAsksForMore) {
    StoredKeys::heartNum.set(249);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    tapNode(box(shop, 1));
    EXPECT_EQ(StoredKeys::heartNum.get(), 249);
    ASSERT_NE(shop->getHeartDialog(), nullptr);
    EXPECT_TRUE(shop->getHeartDialog()->isVisible());
    EXPECT_EQ(shop->getHeartDialog()->getLayout()->getSubLabel("text")->getString(),
              MessageTemplate::textOf("popup:heart"));
    EXPECT_EQ(plays("Narrator:girl_gift01"), 1u);
    EXPECT_EQ(plays("P024:001"), 0u);
    wait(0.6f);
    tapNode(shop->getHeartDialog()->getLayout()->getSubNode("ok"));
    wait(0.7f);
    EXPECT_FALSE(shop->getHeartDialog()->isVisible());
    EXPECT_TRUE(shop->isShown());

    StoredKeys::heartNum.set(250);
    // The offer has to be read before the tap, since a purchase uses it up.
    const int offer = GiftManager::getGiftId();
    ASSERT_GT(offer, 0);
    tapNode(box(shop, 1));
    EXPECT_EQ(StoredKeys::heartNum.get(), 0);
    EXPECT_EQ(shop->getBoughtGiftId(), offer);
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 1);
    EXPECT_EQ(plays("P024:001"), 1u);
    EXPECT_EQ(heartUpdates, 1);
    EXPECT_TRUE(shop->getNoMove());
}

TEST_F(GiftTest, SpendingMarksAreCrossedOnce) {
    struct Case {
        int spent;
        const char* prices;
        int spentAfter;
        int markAfter;
    };
    // Reaching a mark counts as crossing it: 150 + 150 = 300 moves the mark from 300 to 600, while
    // 150 + 100 = 250 leaves it at 300. The last row gets there in a single purchase.
    const Case cases[] = {{150, "150:200:300", 300, 600}, {150, "100:200:300", 250, 300}, {0, "300:200:250", 300, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prices);
        StoredKeys::costHeartNum.set(c.spent);
        StoredKeys::costHeartMax.set(300);
        StoredKeys::giftsPrice.set(c.prices);
        StoredKeys::heartNum.set(1000);
        PopGift* shop = open();
        ASSERT_NE(shop, nullptr);
        tapNode(box(shop, 1));
        EXPECT_EQ(StoredKeys::costHeartNum.get(), c.spentAfter);
        EXPECT_EQ(StoredKeys::costHeartMax.get(), c.markAfter);
        // Each row opens its own popup because one opening allows one purchase; the used one is
        // taken out so that it does not lie over the next.
        shop->removeFromParent();
    }
}

TEST_F(GiftTest, ABoxDraggedOffBuysNothingAndPlaysNothing) {
    StoredKeys::heartNum.set(500);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    // Counted after the opening, so sounds made by the show itself do not matter.
    const size_t before = playsTotal();
    testing_support::TouchInjector touches;
    const Vec2 at = touches.screenOfNode(box(shop, 2));
    touches.drag(at, at + Vec2(220, 0), 8);
    wait(0.2f);
    EXPECT_EQ(StoredKeys::heartNum.get(), 500);
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 0);
    EXPECT_EQ(playsTotal(), before);
    EXPECT_FLOAT_EQ(box(shop, 2)->getScale(), box(shop, 2)->getSavedScale()) << "the press look is undone";
    tapNode(box(shop, 2));
    EXPECT_EQ(StoredKeys::heartNum.get(), 300) << "the next tap buys";
}

// Box 2 costs 200, so 1000 hearts become 800; a second purchase of box 3 would leave 500. Box 3 is
// tried at once and again 0.2 s later, to cover both the start of the close and its middle.
TEST_F(GiftTest, OnePurchasePerOpening) {
    StoredKeys::heartNum.set(1000);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    tapNode(box(shop, 2));
    tapNode(box(shop, 3));
    wait(0.2f);
    tapNode(box(shop, 3));
    EXPECT_EQ(StoredKeys::heartNum.get(), 800);
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 1);
    wait(0.5f);
    EXPECT_EQ(closes, 1) << "the purchase closes the popup";
    wait(1.5f);
    EXPECT_FALSE(shop->isVisible());
    EXPECT_TRUE(shop->getisPop()) << "a purchase keeps it up until the owner has placed the gift";
    EXPECT_FALSE(box(shop, 2)->isVisible());
    EXPECT_EQ(box(shop, 2)->getOpacity(), 255) << "ready for the next opening";

    // From here the test plays the owner's part: it releases the two flags that the purchase left
    // set, then refills and shows the same popup.
    shop->setisPop(false);
    shop->setNoMove(false);
    shop->updateData();
    shop->show();
    wait(kShowSeconds + kReady);
    ASSERT_TRUE(box(shop, 2)->isVisible() && box(shop, 2)->isEnabled());
    // The price is read from the box because the fixture's fixed prices no longer apply.
    const int price = std::stoi(box(shop, 2)->getUserString());  // new prices after the flight
    tapNode(box(shop, 2));
    EXPECT_EQ(StoredKeys::heartNum.get(), 800 - price) << "the next opening buys again";
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 2);
}

// The flying box and its back part hang on the scene, not on the popup, so they can go on moving
// while the popup closes. The box's order of 1001 puts it just above the popup's 1000.
TEST_F(GiftTest, TheBoughtBoxFliesOffAndTheOwnerIsCalledOnce) {
    StoredKeys::heartNum.set(300);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    tapNode(box(shop, 3));
    QXSkeletonAnimation* flying = shop->getBox();
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->getParent(), scene);
    EXPECT_EQ(flying->getLocalZOrder(), 1001);
    auto* back = dynamic_cast<QXSkeletonAnimation*>(flying->getUserRef());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getParent(), scene);
    EXPECT_EQ(back->getFollowingNode(), flying);
    EXPECT_EQ(flying->getSkeleton()->getSkin()->getName(), "box02");
    // Taken right after the tap, before the flight has moved the box, since the end point is
    // checked as 200 below it.
    const float startY = flying->getPositionY();
    wait(0.9f);
    savePicture("popup_gift_flight");
    wait(0.1f);
    // About 1.0 s after the tap the flight must still be running; by about 1.4 s the owner must
    // have been called, and the last wait shows that no second call follows.
    EXPECT_EQ(flights, 0);
    wait(0.4f);
    EXPECT_EQ(flights, 1);
    EXPECT_FLOAT_EQ(flying->getPositionY(), startY - 200);
    EXPECT_FLOAT_EQ(flying->getPositionX(), Director::getInstance()->getVisibleOrigin().x +
                                                Director::getInstance()->getVisibleSize().width * 0.5f);
    EXPECT_EQ(StoredKeys::giftsPrice.get(), "0") << "new prices next time";
    wait(1.0f);
    EXPECT_EQ(flights, 1);
}

// The scene is replaced right after the tap, so the flight never ends and its callback never runs.
// The purchase must therefore be stored by the tap itself: 260 - 250 leaves 10 hearts. Nothing
// after the switch uses the popup, which went with the old scene.
TEST_F(GiftTest, APurchaseIsKeptWhenTheMapIsLeftAtOnce) {
    StoredKeys::heartNum.set(260);
    const int offer = GiftManager::getGiftId();
    ASSERT_GT(offer, 0);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    tapNode(box(shop, 1));
    Director::getInstance()->replaceScene(Scene::create());
    testing_support::stepFrames(3);
    EXPECT_EQ(flights, 0);

    // Reloading first makes the checks read what was saved, not values still held in memory.
    UserDefault::getInstance()->reload();
    EXPECT_EQ(StoredKeys::heartNum.get(), 10);
    EXPECT_EQ(StoredKeys::gotGiftCount.get(), 1);
    // Owned gifts are stored with two digits, so gift 3 is looked for as "03".
    EXPECT_EQ(StoredKeys::gotGifts.get().find(stringFormat("%02d", offer)) != std::string::npos, true)
        << StoredKeys::gotGifts.get();
    EXPECT_EQ(StoredKeys::giftId.get(), 0) << "the offer went with the purchase";
}

TEST_F(GiftTest, WithNothingLeftTheStampComesInAfterTheShow) {
    StoredKeys::gotGiftCount.set(20);
    StoredKeys::heartNum.set(1000);
    // Created by hand because open() would wait 0.70 s, past the moment at 0.3 s when the voice
    // must still be silent.
    PopGift* shop = PopGift::create();
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop, 1000);
    EXPECT_TRUE(shop->isAllDone());
    for (int b = 1; b <= 3; ++b) EXPECT_FALSE(box(shop, b)->isVisible()) << b;
    Node* done = node(shop, "done");
    EXPECT_EQ(static_cast<Label*>(done->getChildByName("costLb"))->getString(), MessageTemplate::textOf("gift:done"));
    shop->show();
    wait(0.3f);
    EXPECT_EQ(plays("Narrator:girl_gift02"), 0u);
    wait(0.3f);
    EXPECT_EQ(plays("Narrator:girl_gift02"), 1u);
    wait(0.6f);  // the stamp's own delay and the stamp coming in
    EXPECT_EQ(plays("Common:stamp"), 1u);
    EXPECT_EQ(done->getOpacity(), 255);
    savePicture("popup_gift_done");
    tapWorld(Vec2(60, 40));  // outside "bg"
    EXPECT_EQ(StoredKeys::heartNum.get(), 1000);
    wait(0.7f);
    EXPECT_FALSE(shop->isVisible());
    // Without a purchase the flag clears on closing, unlike after one, when the owner has to clear
    // it.
    EXPECT_FALSE(shop->getisPop());
}

TEST_F(GiftTest, WithNoGiftOnOfferNothingCanBeBought) {
    // Every chain at its end and every single gift owned, though fewer than 20 were counted.
    StoredKeys::gotGifts.set("0:03:04:06:08:09:10:11:13:14:15:16:18:19:20");
    // Kept below the 20 that marks a full collection, so the finished state can come only from the
    // missing offer, which getGiftId() reports as 0.
    StoredKeys::gotGiftCount.set(15);
    StoredKeys::heartNum.set(1000);
    ASSERT_EQ(GiftManager::getGiftId(), 0);
    PopGift* shop = open();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isAllDone());
    for (int b = 1; b <= 3; ++b) {
        EXPECT_FALSE(box(shop, b)->isVisible()) << b;
        // The boxes are hidden, so their old places are tapped instead. A position is relative to
        // the parent, hence the conversion through the parent and not the box itself.
        tapWorld(box(shop, b)->getParent()->convertToWorldSpace(box(shop, b)->getPosition()));
    }
    EXPECT_EQ(StoredKeys::heartNum.get(), 1000);
    EXPECT_FALSE(shop->getNoMove()) << "the map keeps taking touches";
    EXPECT_EQ(shop->getBox(), nullptr);
    EXPECT_TRUE(shop->isShown());
}
