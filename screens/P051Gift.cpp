// Gifts on the clinic map: the heart tip, the once-per-installation spotlight on the heart
// counter, the gift popup, and the flight of a bought gift from its box to its place.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameUtils.h"
#include "foundation/ParticleSystemQuadEx.h"
#include "foundation/GiftTemplate.h"
#include "screens/GuideCircle.h"
#include "screens/P051.h"
#include "screens/popups/PopGift.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::EaseSineOut;
using engine::Node;
using engine::Sequence;
using engine::Vec2;
using engine::stringFormat;

namespace {

constexpr int kAllGifts = 20;
constexpr int kBoxOpenTrack = 1;
constexpr int kHolderFadeTag = 1;
constexpr int kHolderFlightTag = 2;
constexpr float kGuideHoleRise = 63;
constexpr int kTopParticleZ = 999999;
// Seconds from the purchase's flight call: box particles and rise, flight, landing, touches back.
constexpr float kRiseDelay = 0.7f;
constexpr float kFlightStart = 2.7f;
// This and the next delay count from autoMoveRoomByGift, so they fall 3.7 and 5.7 s after giftFly
// starts.
constexpr float kLandingDelay = 1.0f;
constexpr float kTouchesBackDelay = 3.0f;

std::vector<int> offeredPrices() {
    std::vector<int> prices;
    // Prices are kept as text; one that does not start with a number counts as 0.
    for (const std::string& price : GameSaveData::getInstance()->getGiftsPrice()) prices.push_back(std::atoi(price.c_str()));
    return prices;
}

// The lowest price: every price not above the lowest so far (from 9999) replaces it.
int lowestOf(const std::vector<int>& prices) {
    // An empty list gives 9999, as does one with only higher prices. The prices 30, 20 and 25 give
    // 20.
    int lowest = 9999;
    for (int price : prices) {
        if (price <= lowest) lowest = price;
    }
    return lowest;
}

Vec2 worldOf(const Node* node) { return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition(); }

}  // namespace

// ------------------------------------------------------------------ the heart tip

void P051::showHeartBoartAction() {
    // Settles the number of hearts that lights the tip and shows the tip if the player has them.
    // With every gift bought there is nothing left to point to.
    if (StoredKeys::gotGiftCount.get() >= kAllGifts) return;
    const std::vector<int> prices = offeredPrices();
    int v = StoredKeys::showHearts.get();
    // The stored value is a threshold unless it is a marker: 0 takes the lowest offered price, -1
    // the sum of them all. For offers of 20, 30 and 50 that is 20 or 100.
    if (v == 0) {
        v = lowestOf(prices);
    } else if (v == -1) {
        v = 0;
        for (int price : prices) v += price;
    }
    // Stored in place of the marker, so tipHearts compares with the same number from now on.
    StoredKeys::showHearts.set(v);
    if (StoredKeys::heartNum.get() >= v && _heartTip) _heartTip->setVisible(true);
}

// Works out the threshold without storing it, so a marker stays for showHeartBoartAction to
// replace.
int P051::tipHearts() {
    const int v = StoredKeys::showHearts.get();
    // After a purchase the marker -1 stands until the map is built again: the new offer's lowest
    // price is what the hearts must reach meanwhile.
    return v == 0 || v == -1 ? lowestOf(offeredPrices()) : v;
}

// Can only turn the tip on; popGiftLayer turns it off.
void P051::showTipWhenAffordable() {
    if (StoredKeys::heartNum.get() >= tipHearts() && _heartTip) _heartTip->setVisible(true);
}

void P051::checkGiftGuide(bool showTip) {
    const bool affordable = StoredKeys::heartNum.get() >= tipHearts();
    // Once the spotlight has been given, at most the tip is shown, and only if the caller asks for
    // it.
    if (StoredKeys::isPopedGiftGuide.get()) {
        if (showTip && affordable && _heartTip) _heartTip->setVisible(true);
        return;
    }
    // Leaves the flag unset, so the spotlight remains due for a later call when the hearts
    // suffice.
    if (!affordable) return;
    // Set before the guide is built, so leaving the map in the middle of it does not bring it
    // back.
    StoredKeys::isPopedGiftGuide.set(true);
    addGuideCircle();
    if (showTip && _heartTip) _heartTip->setVisible(true);
}

void P051::addGuideCircle() {
    GuideCircle* guide = GuideCircle::create(_sceneJson);
    if (!guide || !_heartLayer) return;
    addChild(guide, kGuideZ);
    // Finishing the guide opens the gift popup. The callback and the end position are both given
    // before the lesson begins.
    guide->setEndTechCallBack([this] { popGiftLayer(); });
    // The hole ends 63 above the counter's position: for a counter at y 600 it is at 663.
    guide->setMaskEndPos(worldOf(_heartLayer) + Vec2(0, kGuideHoleRise));
    guide->beginTeach();
}

// ------------------------------------------------------------------ the gift popup

void P051::popGiftLayer() {
    // A story about to open has priority: popReadyLayer has already claimed the screen during its
    // delay.
    if (_readyOpening) return;
    _popupOpen = true;
    if (_popGift) {
        if (_popGift->getisPop()) return;
        // Opening the popup is what the tip asks for, so it goes out here.
        if (_heartTip) _heartTip->setVisible(false);
        _popGift->updateData();
    } else {
        if (_heartTip) _heartTip->setVisible(false);
        _popGift = PopGift::create();
        if (!_popGift) {
            _popupOpen = false;
            return;
        }
        addChild(_popGift, kPopGiftZ);
        _popGift->setGiftFlyCallback([this] { giftFly(); });
        // Zero points: the popup has changed the stored hearts and only the number needs drawing
        // again.
        _popGift->setUpdateHeartCallback([this] { updateHeart(0); });
        _popGift->setCloseCallBack([this] { _popupOpen = false; });
    }
    _popGift->show();
}

// ------------------------------------------------------------------ the flight of a bought gift

void P051::giftFly() {
    if (!_popGift || !_popGift->getBox()) return;
    // The delayed steps and the listener hold their own references, so the box and its back
    // outlive the popup's hold on them.
    engine::RefPtr<QXSkeletonAnimation> box(_popGift->getBox());
    // The box carries its back part as its user reference; there may be none, hence the checks
    // below.
    engine::RefPtr<QXSkeletonAnimation> back(dynamic_cast<QXSkeletonAnimation*>(box->getUserRef()));
    PopGift* popup = _popGift;
    // The box and its back fade out once opened, and leave the popup's hands.
    const auto dropBox = [popup, box, back] {
        box->stopAllAnimation();
        box->setVisible(false);
        // The back is still held by the captured pointer, so it can be used after the box lets go
        // of it.
        box->setUserRef(nullptr);
        popup->setBox(nullptr);
        if (back) {
            back->followNode(nullptr);
            back->setVisible(false);
        }
    };

    const int id = _popGift->getBoughtGiftId();
    // Gift 7 is looked up as "gift07"; an id of 0 or less is not looked up at all.
    const GiftTemplate* row = id > 0 ? GiftTemplate::Tem(stringFormat("gift%02d", id)) : nullptr;
    Node* target = row ? _sceneJson->getSubNode(row->showNode) : nullptr;
    if (!target) {
        // Nothing to fly: the map must still take touches and the popup open again.
        engine::logFormat(engine::LogPriority::Warn, "P051", "no gift %d to fly", id);
        dropBox();
        _popGift->setNoMove(false);
        _popGift->setisPop(false);
        return;
    }

    box->playAnimation("aniOpen", false, kBoxOpenTrack);
    if (back) back->playAnimation("aniOpen", false, kBoxOpenTrack);
    // Both ends are taken in the background's space, because the holder is its child and the
    // background scrolls during the flight.
    const Vec2 start = _background->convertToNodeSpace(worldOf(box.get()));
    const Vec2 goal = _background->convertToNodeSpace(worldOf(target));

    Node* holder = Node::create();
    _background->addChild(holder, kHeartZ);
    holder->setPosition(start);
    holder->setScale(0);
    holder->setOpacity(0);
    // Lets the light and the icon fade together with the holder.
    holder->setCascadeOpacityEnabled(true);
    // Replaces the order given to addChild, placing the holder one below the box's value.
    holder->setLocalZOrder(box->getLocalZOrder() - 1);
    if (QXSprite* light = QXSprite::create("game/Common/light.png", true)) {
        holder->addChild(light);
        light->runAction(engine::RepeatForever::create(engine::RotateBy::create(12, 360)));
    }
    if (QXSprite* icon = QXSprite::create(stringFormat("game/p051_scene/level/icon/icon%02d.png", id), true))
        holder->addChild(icon, 1);

    Common::sound.play("P024:002");
    runActionDelay(kRiseDelay, [box] {
        GameUtils::playParticle(box.get(), "particles/boxopen.plist", Vec2(0, 30), box->getLocalZOrder() - 1, true);
    });

    // Runs beside the flight below: the fade ends at 1.2 s, exactly when the rise does.
    holder->runAction(Sequence::create(DelayTime::create(0.9f), engine::FadeIn::create(0.3f)))->setTag(kHolderFadeTag);
    const std::string hideNodes = row->hideNodes, showNode = row->showNode;
    engine::RefPtr<Node> keptHolder(holder);
    // Timeline: rise and grow from 0.7 to 1.2 s, hover until 2.7, fly until 3.7, swap the
    // decorations, fade out and be removed at 4.0. A change to these times must be carried over to
    // kFlightStart and kLandingDelay.
    holder->runAction(Sequence::create(
                          DelayTime::create(kRiseDelay),
                          engine::Spawn::create(
                              engine::EaseSineIn::create(EaseSineOut::create(engine::MoveBy::create(0.5f, Vec2(0, 230)))),
                              EaseSineOut::create(engine::ScaleTo::create(0.5f, 1.0f))),
                          DelayTime::create(1.5f), CallFunc::create([] { Common::sound.play("Common:fly"); }),
                          engine::MoveTo::create(1.0f, goal), CallFunc::create([this, hideNodes, showNode] {
                              // The purchase was recorded when the box was bought.
                              Common::sound.stop("Common:fly");
                              // Hiding comes first, so a node named in both lists ends up visible.
                              setItemNodeVisible(hideNodes, false);
                              setItemNodeVisible(showNode, true);
                              if (_popGift) _popGift->setisPop(false);
                          }),
                          engine::FadeOut::create(0.3f), engine::RemoveSelf::create()))
        ->setTag(kHolderFlightTag);

    // The opposite of the icon's own way: from 500 to 900 dx is -400, and the background moving
    // left by that much keeps the icon at the same place across the screen.
    const float dx = start.x - goal.x;
    engine::RefPtr<Node> keptTarget(target);
    runActionDelay(kFlightStart, [this, dx, keptTarget] { autoMoveRoomByGift(dx, keptTarget.get()); });

    box->setCompleteListener([box, back, dropBox](int track, int) {
        // Other tracks of the box complete here too; only the opening one starts the fade.
        if (track != kBoxOpenTrack) return;
        box->runAction(engine::FadeOut::create(0.5f));
        if (back) {
            back->runAction(Sequence::create(engine::FadeOut::create(0.5f), CallFunc::create(dropBox)));
        } else {
            box->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(dropBox)));
        }
    });
}

// Scrolls the background along with the flying gift, then plays the landing effects and gives
// touches back. It is called as the flight starts.
void P051::autoMoveRoomByGift(float dx, Node* target) {
    engine::RefPtr<Node> keptTarget(target);
    runActionDelay(kLandingDelay, [this, keptTarget] {
        if (auto* sparkle = GameUtils::playParticle(keptTarget.get(), "particles/vary01.plist", Vec2::ZERO, kTopParticleZ, true))
            sparkle->setScale(0.5f);
        Node* marker = Node::create();
        _sceneJson->addChild(marker, kHeartZ);
        marker->setPosition(_sceneJson->convertToNodeSpace(Vec2(_visibleRect.getMidX(), _visibleRect.getMidY())));
        if (auto* bling = GameUtils::playParticle(marker, "particles/bling.plist", Vec2::ZERO, kTopParticleZ, true))
            bling->setScale(2.0f);
        marker->removeFromParent();
        Common::sound.play("Narrator:girl_scene03");
    });
    runActionDelay(kTouchesBackDelay, [this] {
        if (_popGift) _popGift->setNoMove(false);
    });

    Node* left = _sceneJson->getSubNode("freeMoveLeftPos");
    Node* right = _sceneJson->getSubNode("freeMoveRightPos");
    if (left && right) {
        const Vec2 c = _background->convertToNodeSpace(Vec2(_visibleRect.getMidX(), _visibleRect.getMidY()));
        const float h = _visibleSize.width * 0.5f;
        const float leftRoom = (c.x - left->getPositionX()) - h, rightRoom = (right->getPositionX() - c.x) - h;
        // Cuts the move so that the view does not pass the markers. With the centre at 1000, half
        // a width of 512 and the left marker at 300, 188 is left and a dx of 400 becomes 188; a
        // right marker at 1900 turns -400 into -388.
        if (dx > 0 && dx > leftRoom) dx = leftRoom;
        if (dx < 0 && rightRoom < -dx) dx = -rightRoom;
    }
    // Lasts one second, like the holder's flight, so both stop together.
    _background->runAction(EaseSineOut::create(engine::MoveBy::create(1.0f, Vec2(dx, 0))));
}
