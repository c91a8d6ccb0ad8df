/*
 * Sells a gift for hearts: a tap on a box takes the price, and a copy of the box flies out while
 * the popup closes. updateData writes each box's price and skin onto its layer, as user string and
 * tag, and the purchase reads them back from there. The touch handlers share the drag flag to tell
 * a drag from a tap. The buying flag refuses further touches from a purchase until the close is
 * done. The flying copy is put in the popup's parent, so it outlasts the close.
 */
#include "screens/popups/PopGift.h"

#include <cstdlib>

#include "bridge/ui/QXUtils.h"
#include "engine/base/Log.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameUtils.h"
#include "foundation/MessageTemplate.h"
#include "screens/GiftManager.h"
#include "screens/popups/PopDialog.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"

using namespace engine;

namespace {

constexpr const char* kNoHeartsVoice = "Narrator:girl_gift01";
constexpr const char* kAllDoneVoice = "Narrator:girl_gift02";

// Stored skins count from 0 and skin names from 1: 2 gives box03.
std::string skinOf(int skin) { return stringFormat("box%02d", skin + 1); }

void stopIfPlaying(const char* key) {
    if (Common::sound.isPlaying(key)) Common::sound.stop(key);
}

}  // namespace

PopGift* PopGift::create() { return createObject<PopGift>(); }

PopGift::~PopGift() {
    // The flying box and its back keep each other (user object, follow target): part them so
    // both go with their parent when the owner leaves before the flight has ended.
    setBox(nullptr);
}

void PopGift::setBox(QXSkeletonAnimation* box) {
    // The flight's last step uses this popup but runs on a node in the parent, so its actions must
    // stop before the popup goes. Setting the same box again parts nothing.
    if (_box && _box.get() != box) {
        _box->stopAllActions();
        if (QXBase* back = QXBase::convertToQXBase(dynamic_cast<Node*>(_box->getUserRef()))) back->followNode(nullptr);
        _box->setUserRef(nullptr);
    }
    _box.reset(box);
}

QXLayer* PopGift::boxLayer(int index) const { return _layout->getSubLayer(stringFormat("boxLayer%02d", index)); }

bool PopGift::init() {
    if (!initLayerJson(kLayout)) return false;
    QXLayerJson* layout = _layout.get();
    layout->setSubNodeOnClick("closeBtn", [this](Node*, QXTouchEvent*) { close(-1); }, 2, 0, true);
    for (int b = 1; b <= kBoxes; ++b) {
        QXLayer* layer = boxLayer(b);
        if (!layer) continue;
        // Saved before a touch can scale the layer; both press animations work from this value,
        // not from the current scale.
        layer->saveCurrentScale();
        layer->noClickMoveEffect();
        layer->setOnTouchAble([this, layer](Node*, QXTouchEvent*) { return onBoxTouchAble(layer); });
        layer->setOnWillMoveTo([this](Node*, QXTouchEvent* event) { return onBoxWillMoveTo(event); });
        layer->setOnTouchEnded([this, layer](Node*, QXTouchEvent*) { onBoxTouchEnded(layer); });
    }
    if (!initDialog()) return false;
    closeOnOutsideTap();
    updateData();
    return true;
}

void PopGift::updateData() {
    QXLayerJson* layout = _layout.get();
    // An offer of 0 (no gift the record allows) is as final as every gift bought: nothing to buy.
    const int offer = GiftManager::getGiftId();
    _allDone = offer <= 0;
    if (!_allDone) {
        GameSaveData* save = GameSaveData::getInstance();
        const std::vector<std::string> prices = save->getGiftsPrice();
        const std::vector<std::string> skins = save->getGiftsSkin();
        for (int b = 1; b <= kBoxes; ++b) {
            QXLayer* layer = boxLayer(b);
            if (!layer) continue;
            // A list shorter than the number of boxes is filled up with price 0 and skin 0, which
            // shows as box01.
            const std::string price = static_cast<size_t>(b) <= prices.size() ? prices[b - 1] : "0";
            const int skin = static_cast<size_t>(b) <= skins.size() ? std::atoi(skins[b - 1].c_str()) : 0;
            layer->setVisible(true);
            layer->setUserString(price);
            if (auto* cost = dynamic_cast<Label*>(layer->getChildByName("costLb"))) cost->setString(price);
            layer->setTag(skin);
            if (auto* box = dynamic_cast<QXSkeletonAnimation*>(layer->getChildByName("box"))) box->setSkin(skinOf(skin));
        }
    } else {
        for (int b = 1; b <= kBoxes; ++b)
            if (QXLayer* layer = boxLayer(b)) layer->setVisible(false);
        if (Node* done = layout->getSubNode("done")) {
            done->setOpacity(0);
            done->setScale(1.5f);
            if (auto* text = dynamic_cast<Label*>(done->getChildByName("costLb")))
                text->setString(MessageTemplate::textOf("gift:done"));
        }
    }
    if (Label* num = layout->getSubLabel("num")) num->setString(stringFormat("%d", StoredKeys::heartNum.get()));
}

void PopGift::show() {
    showUp(kStyle, [this] {
        if (!_allDone) return;
        // Silence comes first, as a later stopAll would cut off the stamp and the voice.
        Common::sound.stopAll();
        Common::sound.play("Common:stamp");
        GameUtils::playSound(kAllDoneVoice);
        _layout->playAnimation("aniIn", false, false, nullptr, nullptr);
    });
}

bool PopGift::onBoxTouchAble(QXLayer* layer) {
    if (!_ready || _buying) return false;
    _draggedOut = false;
    // A new press during the last release animation would otherwise leave two scale actions
    // running on the layer. A saved scale of 0.8 grows to 0.88.
    layer->stopActionByTag(kPressTag);
    layer->runAction(ScaleTo::create(0.1f, 1.1f * layer->getSavedScale()))->setTag(kPressTag);
    return true;
}

bool PopGift::onBoxWillMoveTo(QXTouchEvent* event) {
    if (event->isDragOut(30, 50, 10)) {
        // Set before the touch is ended, because onBoxTouchEnded reads it and must not buy.
        _draggedOut = true;
        event->owner->endThisTouch(event->touch);
    }
    return false;
}

void PopGift::onBoxTouchEnded(QXLayer* layer) {
    const int price = std::atoi(layer->getUserString().c_str());
    const int hearts = StoredKeys::heartNum.get();
    layer->stopActionByTag(kPressTag);
    layer->runAction(ScaleTo::create(0.1f, layer->getSavedScale()))->setTag(kPressTag);
    if (_draggedOut || _buying || _allDone) return;
    // Having exactly the price is enough: at a price of 50, 50 hearts buy and 49 open the dialog.
    if (hearts < price) {
        showHeartDialog();
        return;
    }
    const int bought = GiftManager::buyGift(price);
    if (!bought) return;  // nothing on offer after all: nothing was taken
    _boughtGiftId = bought;
    _buying = true;
    Common::sound.play("P024:001");
    run(_updateHeartCallback);
    layer->setEnabled(false, true);
    if (auto* box = dynamic_cast<QXSkeletonAnimation*>(layer->getChildByName("box"))) gotGift(box);
    countSpending(price);
}

void PopGift::countSpending(int price) {
    const int spent = StoredKeys::costHeartNum.get();
    int mark = StoredKeys::costHeartMax.get();
    // With 90 spent, a price of 20 and a mark of 100, 110 passes the mark: heartPay100 is reported
    // and the mark rises by kMarkStep. The event carries the old mark, and one purchase reports at
    // most one.
    if (spent + price >= mark) {
        QXUtils::umengEvent1("heartToPay", stringFormat("heartPay%d", mark).c_str());
        mark += kMarkStep;
    }
    StoredKeys::costHeartMax.set(mark);
    StoredKeys::costHeartNum.set(spent + price);
}

void PopGift::showHeartDialog() {
    Common::sound.stopAll();
    Common::sound.play(kNoHeartsVoice);
    // Built on first need and kept as a child; if creation fails, the pointer stays null and the
    // next call tries again.
    if (_heartDialog) {
        _heartDialog->show();
        return;
    }
    _heartDialog = PopDialog::create(0, MessageTemplate::textOf("popup:heart"), "", 0);
    if (!_heartDialog) return;
    addChild(_heartDialog, kDialogZ);
    _heartDialog->setCloseBtnCallback([] { stopIfPlaying(kNoHeartsVoice); });
    _heartDialog->show();
}

void PopGift::gotGift(QXSkeletonAnimation* box) {
    Node* parent = getParent();
    auto* layer = box ? dynamic_cast<QXLayer*>(box->getParent()) : nullptr;
    if (!parent || !layer) return;
    _noMove = true;
    const std::string skin = skinOf(layer->getTag());
    // The clones go into the parent, so the box's world position is converted to the parent's
    // space for them to start where the original stands.
    const Vec2 at = parent->convertToNodeSpace(box->getPositionWorld());

    // One level above the popup; the back clone goes in at the popup's own level and so stays
    // behind the box.
    auto* flying = dynamic_cast<QXSkeletonAnimation*>(box->cloneToNode(parent, getLocalZOrder() + 1, false, true));
    if (!flying) return;
    flying->setPosition(at);
    flying->setSkin(skin);
    setBox(flying);
    if (auto* back = dynamic_cast<QXSkeletonAnimation*>(layer->getChildByName("box_back"))) {
        if (auto* backClone = dynamic_cast<QXSkeletonAnimation*>(back->cloneToNode(parent, getLocalZOrder(), false, true))) {
            backClone->setPosition(at);
            backClone->followNode(flying, Vec2::ZERO, true, true);
            // setBox follows this link to find the back and end its following.
            flying->setUserRef(backClone);
            backClone->setSkin(skin);
        }
    }

    // The fade ends with the layer hidden but opaque and enabled, since updateData makes it
    // visible again without touching either.
    layer->runAction(Sequence::create(EaseSineOut::create(FadeOut::create(0.3f)), CallFunc::create([layer] {
                                          layer->setOpacityAndChildren(255);
                                          layer->setVisible(false);
                                          layer->setEnabled(true, true);
                                      })));

    runActionDelay(0.3f, [this] {
        close(kKeepUp);
        if (!_box) return;
        const Director* director = Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const Size visible = director->getVisibleSize();
        // The middle of the visible width, 200 below the box: with origin 0, width 1000 and y 500
        // that is (500, 300). The box waits 0.5 s and moves for 0.5 s.
        const Vec2 to(origin.x + visible.width * 0.5f, _box->getPositionY() - 200);
        _box->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, to), CallFunc::create([this] {
                                             if (!_giftFlyCallback) return;
                                             // Reset before the callback, so that a refill started
                                             // from it reads the reset lists; without a callback
                                             // they are left alone.
                                             GameSaveData::getInstance()->resetGiftsPrice();
                                             GameSaveData::getInstance()->resetGiftsSkin();
                                             run(_giftFlyCallback);
                                         })));
    });
    QXUtils::umengEvent1("giftUnlock", stringFormat("gift%d", _boughtGiftId > 0 ? _boughtGiftId : 20).c_str());
}

void PopGift::close(int code) {
    if (!canClose()) return;
    stopIfPlaying(kNoHeartsVoice);
    stopIfPlaying(kAllDoneVoice);
    // The end step must be installed before the close starts. _closeCallback, in contrast, runs as
    // the closing begins. The code is -1 from the button, 0 from an outside tap and kKeepUp after
    // a purchase.
    closeUp(code, [this] { _buying = false; });
    run(_closeCallback);
    HVModalDialogEx::close(kStyle);
}
