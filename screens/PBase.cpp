/*
 * Gives a game scene its shared frame: the visible area, two UI layers, home and next buttons,
 * banner strip, the map's menu, the finish sequence, dialogs, and helpers that move, fade or zoom
 * nodes. init creates the two layers first, because the buttons, menu and banner code work on
 * them. The number from getGameNumber decides between menu and home button and selects the music
 * and analytics group. Ads and music start when the enter transition has finished, and scene
 * changes go through SceneBaseLinks. The saved positions of the UI layers are the rest points to
 * which the banner code returns them.
 */
#include "screens/PBase.h"

#include <algorithm>
#include <memory>

#include "bridge/ui/QXUtils.h"
#include "bridge/ui/HVModalDialog.h"
#include "bridge/ui/HVPopupMenu.h"
#include "bridge/ui/HVSnapshotLayerJson.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "foundation/AppDelegate.h"
#include "foundation/Common.h"
#include "foundation/CommonTemplate.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/MessageTemplate.h"
#include "foundation/ParticleSystemQuadEx.h"
#include "foundation/UnionData.h"
#include "foundation/VelloranBulk.h"
#include "screens/SceneBaseLinks.h"
#include "screens/TestGameMenu.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonDataCache.h"
#include "toolkit/QXSprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Size of the area used on wide devices. init centres its width in the window: a window 1600 wide
// gives an origin x of (1600 - 1363) / 2 = 118.5.
constexpr float kWideVisibleWidth = 1363;
constexpr float kWideVisibleHeight = 768;
// Serves both as the polling interval and as the slide time handed to refreshAdBanner, so a slide
// takes as long as the gap between two polls.
constexpr float kAdsPollSeconds = 0.2f;
constexpr const char* kButtonSound = "Common:button";
// Press textures: "<name>_click.png".
constexpr const char* kSuffix1 = "_";
constexpr const char* kSuffix2 = "click";

// Settings of the map's menu and the snapshot dialog.
constexpr const char* kSharingAppId = "pawmend";
constexpr const char* kAlbumFolder = "PawMend";
// Stores and channels that do not get the rate item.
constexpr const char* kNoRateStores[] = {"Huawei_InTouch", "China_Telecom", "M4399", "VIVO", "HUAWEI_GAME"};
// Compared with the channel, while the list above is compared with the store name; a match in
// either one hides the item.
constexpr const char* kNoRateChannels[] = {"OPPO"};

// A missing row gives an empty string, so callers can join the result or take c_str() without a
// check.
std::string commonValue(const char* key) {
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->value : std::string();
}

// The action's sequence with a call at the end; a null callback adds nothing.
CallFunc* callOf(PBase::Callback callback) {
    // The lambda owns the callback, so the action can run long after the caller has returned. If
    // the action is stopped before this step, the callback does not run.
    return CallFunc::create([callback = std::move(callback)] {
        if (callback) callback();
    });
}

// A missing file is already in the missing-asset report; one that is there but unreadable is not.
void logUnreadableLayout(const std::string& file) {
    if (engine::FileUtils::getInstance()->isFileExist(file)) {
        engine::logFormat(engine::LogPriority::Error, "PBase", "layout %s cannot be read", file.c_str());
    }
}

}  // namespace

PBase::PBase() = default;
PBase::~PBase() = default;

// ------------------------------------------------------------------ set-up

bool PBase::init() {
    if (!QXLayer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    _winSize = director->getWinSize();
    if (Common::isWideScreenDevice()) {
        _visibleSize = engine::Size(kWideVisibleWidth, kWideVisibleHeight);
        _visibleOrigin = Vec2((_winSize.width - kWideVisibleWidth) * 0.5f, 0);
        // Covers the whole window, so the strips left and right of the centred area have a white
        // background.
        addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), _winSize.width, _winSize.height),
                 kWhiteLayerZ);
    } else {
        _visibleSize = director->getVisibleSize();
        _visibleOrigin = director->getVisibleOrigin();
    }
    // Must be set before the init calls below: the banner, the menu and the debug buttons are
    // placed from its edges.
    _visibleRect = engine::Rect(_visibleOrigin.x, _visibleOrigin.y, _visibleSize.width, _visibleSize.height);

    // The position saved for each UI layer is its rest point. refreshAdBanner works out the
    // shifted place from it rather than from the current position, so repeated slides do not add
    // up.
    _topUILayer = QXLayer::create();
    _topUILayer->saveCurrentPosition();
    addChild(_topUILayer, kUILayerZ);
    _bottomUILayer = QXLayer::create();
    _bottomUILayer->saveCurrentPosition();
    addChild(_bottomUILayer, kUILayerZ);

    if (getGameNumber() == kClinicMap) {
        // The map's back key is the Java side's quit request.
        addChild(HVToolbar::createBackKey([] { QXUtils::callaction_void(16, ""); }));
    }
    // These steps need both UI layers: the buttons go onto the top one, and initAdsBanner
    // refreshes the banner at once, which may already move either layer.
    initPopupMenu();
    initAdsBanner();
    initNextButton();
    initWin32ResetButton();
    initEyeFollow();
    return true;
}

// Loads the layout once. A second call returns at once, while a failed load leaves _sceneJson
// null, so a later call can try again.
void PBase::initSceneJson(const std::string& file) {
    if (_sceneJson) return;
    QXLayerJson* layout = QXLayerJson::create(file);
    if (!layout) {
        logUnreadableLayout(file);
        return;
    }
    // The anchor counts for the position only when it is not ignored; with both centred, the
    // layout's middle lands on the window's middle.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    _sceneJson = layout;
    addChild(layout, kSceneJsonZ);
}

// Adds the home button together with the back key that mirrors it. Without the image neither is
// added, which is why the key handler can use _homeButton without a null check.
void PBase::initBackButton() {
    _homeButton = QXSprite::create("button/home.png", true);
    if (!_homeButton) return;
    _homeButton->setName("homeButton");
    _homeButton->setScale(TO_SCALE_HEIGHT);
    _homeButton->setAnchorPoint(Vec2(0, 1));
    // The anchor is the top left corner, so the image starts 10 units in from the left edge. With
    // a window height of 768 and an origin y of 20, its top is at 768 - 10 - 20 = 738.
    _homeButton->setPosition(Vec2(_visibleOrigin.x + 10, _winSize.height - 10 - _visibleOrigin.y));
    _homeButton->setOnClick([this](Node* node, QXTouchEvent* event) { onBackButtonClick(node, event); });
    _homeButton->noClickMoveEffect();
    _homeButton->setSelectedSpriteSuffix(kSuffix1, kSuffix2, false);
    _topUILayer->addChild(_homeButton, kUILayerZ);

    addChild(HVToolbar::createBackKey([this] {
        // The key follows the button's enabled flag, so hideBackButton turns off both.
        if (!_homeButton->isEnabled()) return;
        if (getGameNumber() == kHomePage) {
            QXUtils::callaction_void(16, "");
        } else {
            onBackButtonClick(nullptr, nullptr);
        }
    }));
}

// Creates the next button hidden and disabled with its particle stopped; showNextButton brings
// them in later. If the image is missing, _nextButton is null and the methods that show, hide or
// hint do nothing.
void PBase::initNextButton() {
    _nextButton = QXSprite::create("button/next.png", true);
    if (!_nextButton) return;
    // Named so a scripted session can tap it like any layout node.
    _nextButton->setName("nextButton");
    const engine::Size content = _nextButton->getContentSize();
    _nextButton->setScale(TO_SCALE_HEIGHT);
    _nextButton->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The anchor is the centre, so half the unscaled image size plus 10 is taken off each edge. A
    // visible width of 1363 from origin 0 and an image 100 wide give x = 1363 - 50 - 10 = 1303.
    _nextButton->setPosition(Vec2(_visibleSize.width + _visibleOrigin.x - content.width * 0.5f - 10,
                                  _visibleSize.height + _visibleOrigin.y - content.height * 0.5f - 10));
    // A press is split over three handlers instead of one click handler: the first reacts to the
    // press, the second ends a touch that slides off, and the last decides whether the release
    // counts as a click.
    _nextButton->setOnTouchAble([this](Node* node, QXTouchEvent* event) { return onNextButtonTouchAble(node, event); });
    _nextButton->setOnWillMoveTo(
        [this](Node* node, QXTouchEvent* event) { return onNextButtonWillMoveTo(node, event); });
    _nextButton->setOnTouchEnded([this](Node* node, QXTouchEvent* event) { onNextButtonTouchEnded(node, event); });
    _nextButton->setVisible(false);
    _nextButton->noClickMoveEffect();
    _nextButton->setSelectedSpriteSuffix(kSuffix1, kSuffix2, false);
    _topUILayer->addChild(_nextButton, kUILayerZ);
    _nextButton->saveCurrentPosition();
    _nextButton->setEnabled(false, true);

    _nextParticle = ParticleSystemQuadEx::create("particles/next.plist", true);
    if (_nextParticle) {
        // Placed one level below the button so that it is drawn behind it. The particle is
        // optional, and later uses test it for null.
        _nextParticle->setPosition(_nextButton->getPosition());
        _nextParticle->stopSystem();
        _topUILayer->addChild(_nextParticle, kUILayerZ - 1);
    }
}

void PBase::initWin32ResetButton() {
    // Debug builds only: "Restart" and "Show Menu" (see TestGameMenu).
#if defined(DEBUG_APP)
    addDebugButtons();
#endif
}

void PBase::addDebugButtons() {
    auto addButton = [this](const char* text, const Vec2& at, std::function<void()> onClick) {
        QXLayer* button = QXLayer::create();
        button->setContentSize(engine::Size(160, 50));
        button->setPosition(at);
        auto* label = engine::Label::createWithSystemFont(text, "", 28);
        // Half of 160 by 50, which centres the label on the button.
        label->setPosition(Vec2(80, 25));
        button->addChild(label);
        button->setOnClick([onClick = std::move(onClick)](Node*, QXTouchEvent*) { onClick(); });
        _topUILayer->addChild(button, kUILayerZ);
    };
    // The buttons are 160 wide, so starting 170 left of the right edge leaves a margin of 10. The
    // second sits 60 higher, which leaves a gap of 10 above the first one's height of 50.
    const Vec2 corner(_visibleRect.getMaxX() - 170, _visibleRect.getMinY() + 10);
    addButton("Restart", corner, [this] { SceneBaseLinks::gotoScene(getGameNumber(), nullptr, false); });
    addButton("Show Menu", corner + Vec2(0, 60), [] { TestGameMenu::showMenu(); });
}

// The helper is a child of this scene and so lives as long as it does. The eye methods further
// down only forward to it, and do nothing while it is null.
void PBase::initEyeFollow() {
    _eyeFollow = VelloranBulk::create();
    addChild(_eyeFollow);
}

// ------------------------------------------------------------------ entering and leaving

void PBase::onEnter() { QXLayer::onEnter(); }

void PBase::onEnterTransitionDidFinish() {
    QXLayer::onEnterTransitionDidFinish();
    showGameAds();
    sendGroupEvent("gameIn_free", "gameIn_pay");
    playGameBgMusic();
    // The clean-up waits 0.1 seconds so that it does not run in the same step as the end of the
    // transition. It is an action of this scene, so stopAllActions within that time cancels it.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {
        QXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        engine::Director::getInstance()->purgeCachedData();
    })));
}

// The banner is shown through Common and is not a child of this scene, so removing the scene does
// not take it away; it has to be hidden here.
void PBase::onExit() {
    QXLayer::onExit();
    QXUtils::hideAds();
}

// Several scenes share a track: 1, 2, 5 and 8 all give "BGM:003". A number without a case gives an
// empty key, and playGameBgMusic then starts nothing.
std::string PBase::bgMusicKey(int gameNumber) {
    switch (gameNumber) {
        case 1: case 2: case 5: case 8: return "BGM:003";
        case 3: case 6: case 7: case 12: return "BGM:004";
        case 4: case 9: case 10: case 11: return "BGM:002";
        case kHomePage: return "BGM:001";
        case kClinicMap: return "BGM:005";
        default: return "";
    }
}

void PBase::playGameBgMusic() {
    const std::string key = bgMusicKey(getGameNumber());
    if (!key.empty()) Common::sound.playBackgroundMusic(key);
}

// ------------------------------------------------------------------ home button and back key

void PBase::hideBackButton() {
    // Hiding alone would not be enough, because the back key handler tests the enabled flag and
    // not the visibility.
    if (!_homeButton) return;
    _homeButton->setEnabled(false, true);
    _homeButton->setVisible(false);
}

void PBase::onBackButtonClick(Node*, QXTouchEvent*) {
    // The guard comes before everything else, so a rejected tap neither schedules another scene
    // change nor sends the event again.
    if (!QXUtils::canClick("", 500)) return;
    // Read by moveInItem and layerZoomAndMove, which then skip their sounds while the scene is on
    // its way out.
    _isLeaving = true;
    Common::sound.play(kButtonSound);
    // Has to come before the delayed scene change is scheduled; the other way round it could
    // cancel that change as well.
    stopAllActions();
    runActionDelay(0.3f, [] { SceneBaseLinks::gotoScene(kClinicMap, nullptr, true); });
    sendGroupEvent("gameBack_free", "gameBack_pay");
}

// Turns the home button on again, and with it the back key, whose handler tests the same flag.
void PBase::onBackNoClick(Node*, QXTouchEvent*) {
    if (_homeButton) _homeButton->setEnabled(true, true);
}

// ------------------------------------------------------------------ next-step button

void PBase::onNextButtonClick() { hideNextButton(); }

bool PBase::onNextButtonTouchAble(Node*, QXTouchEvent*) {
    Common::sound.play(kButtonSound);
    // The hint is stopped before the pressed scale is set, so that it does not go on while the
    // finger is down.
    stopNextTip();
    _nextButton->setScale(1.1f);
    return true;
}

// Ends the touch as soon as the finger is outside the button. The result is false on both paths,
// so the handler never agrees to a move.
bool PBase::onNextButtonWillMoveTo(Node*, QXTouchEvent* event) {
    if (event && event->touch && !GameUtils::isTouchInsideNode(event->touch, _nextButton, engine::Size(1, 1))) {
        _nextButton->endThisTouch(event->touch);
    }
    return false;
}

// The scale goes to 1.0 wherever the finger is lifted, but only a release inside the button calls
// onNextButtonClick.
void PBase::onNextButtonTouchEnded(Node*, QXTouchEvent* event) {
    _nextButton->setScale(1.0f);
    if (event && event->touch && GameUtils::isTouchInsideNode(event->touch, _nextButton, engine::Size(1, 1))) {
        onNextButtonClick();
    }
}

// Does nothing if the button is already visible. The button is enabled, and the particle and hint
// started, only in the end function, so it does not take taps while it is still coming in.
void PBase::showNextButton() {
    if (!_nextButton || _nextButton->isVisible()) return;
    if (_nextParticle) _nextParticle->setPosition(_nextButton->getPosition());
    // The wrapper is freed when this method returns, so the raw pointer given to Interaction is
    // valid only during the call.
    std::unique_ptr<UnionData> end(UnionData::create(CallFunc::create([this] {
        _nextButton->setEnabled(true, true);
        if (_nextParticle) {
            _nextParticle->setVisible(true);
            _nextParticle->resetSystem();
        }
        playNextTip(3);
    })));
    Interaction::showWithEndFunc(_nextButton, 0, end.get());
}

// Returns early when the button is already hidden or counts as hidden for Interaction, so a second
// call does not start the hiding again.
void PBase::hideNextButton() {
    if (!_nextButton || Interaction::isHide(_nextButton) || !_nextButton->isVisible()) return;
    stopNextTip();
    removeNextButtonTip();
    // Clears what is left of the show or hint actions. It must stay ahead of Interaction::hide,
    // since afterwards it could stop the hiding too.
    _nextButton->stopAllActions();
    Interaction::hide(_nextButton, 1, 0, 1.0f, Vec2(-9999, -9999), false, nullptr, nullptr);
    if (_nextParticle) _nextParticle->stopSystem();
}

void PBase::playNextTip(float delay) {
    if (_nextButton) Interaction::tip(_nextButton, 0, delay, 0, true, 5.0f, 1.0f, nullptr, nullptr);
}

void PBase::stopNextTip() {
    if (_nextButton) Interaction::stopTip(_nextButton);
}

// Disables the button and ends its particle and hint but leaves it visible; addNextButtonTip is
// the way back.
void PBase::removeNextButtonTip() {
    if (!_nextButton) return;
    _nextButton->setEnabled(false, true);
    if (_nextParticle) _nextParticle->stopSystem();
    stopNextTip();
}

void PBase::addNextButtonTip() {
    if (!_nextButton) return;
    _nextButton->setEnabled(true, true);
    // The particle restarts only beside a visible button. For a hidden one, showNextButton starts
    // it once the button has come in.
    if (_nextButton->isVisible() && _nextParticle) {
        _nextParticle->setPosition(_nextButton->getPosition());
        _nextParticle->resetSystem();
    }
    // One wrapped 3.0 serves two arguments of the call and is freed when the method returns.
    std::unique_ptr<UnionData> three(UnionData::create(3.0f));
    Interaction::tipDefault(_nextButton, 0, three.get(), nullptr, nullptr, three.get());
}

// The offset is relative, so calls add up: two calls with (0, 20) raise the button by 40. The
// saved position is renewed too, so restoring it does not undo the shift.
void PBase::updateNextButtonPosition(const Vec2& offset) {
    if (!_nextButton) return;
    _nextButton->setPosition(_nextButton->getPosition() + offset);
    _nextButton->saveCurrentPosition();
    if (_nextParticle) _nextParticle->setPosition(_nextButton->getPosition());
}

// ------------------------------------------------------------------ finish

void PBase::popFinish() {
    // Once per scene: a second call would stack a second card, OK callback and count.
    if (_finishing) return;
    _finishing = true;
    // The game under the report card must not react to touches any more.
    if (_sceneJson) _sceneJson->setEnabled(false, true);

    // The card may be null; the sound, the bursts and the counters below do not depend on it. Its
    // OK button leads to onFinishOk.
    _popFinish = SceneBaseLinks::createReportCard(getGameNumber(), [this] { onFinishOk(); });
    if (_popFinish) addChild(_popFinish, kUILayerZ);

    Common::sound.play("P021:001");
    const float minX = _visibleRect.getMinX();
    const float maxX = _visibleRect.getMaxX();
    const float minY = _visibleRect.getMinY();
    playFinishBurst("particles/finish.plist", Vec2(_visibleRect.getMidX(), _visibleRect.getMidY()));
    // The two corners use differently numbered files: a random value of 2 gives finish_03 on the
    // left, and the same value gives finish_06 on the right.
    playFinishBurst(engine::stringFormat("particles/finish_%02d.plist", QXUtils::randomInt(3) + 1), Vec2(minX, minY));
    playFinishBurst(engine::stringFormat("particles/finish_%02d.plist", QXUtils::randomInt(3) + 4), Vec2(maxX, minY));

    // The lambda holds its own reference, so the card stays alive for the three seconds even if it
    // is removed from the scene in the meantime.
    engine::RefPtr<Node> card(_popFinish);
    runActionDelay(3.0f, [card] { SceneBaseLinks::showReportCard(card.get()); });

    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Without a stored value the count starts at 0, so the first finish sends "time1" and the
    // fifth "time5".
    const int count = store->getIntegerForKey("playGameCount", 0) + 1;
    store->setIntegerForKey("playGameCount", count);
    QXUtils::umengEvent1("gameTime", engine::stringFormat("time%d", count).c_str());
    const int gap = GameSaveData::getInstance()->getTimeGap();
    // Sends the day event once per time gap. With a gap of 2, the first finish stores 2 and sends
    // "day2"; further finishes with the same gap find 2 stored and send nothing.
    if (store->getIntegerForKey("playGameDay", -1) != gap) {
        store->setIntegerForKey("playGameDay", gap);
        QXUtils::umengEvent1("gameDay", engine::stringFormat("day%d", gap).c_str());
    }
    store->flush();
}

// Takes a point in this layer's coordinates. The burst is placed inside the scene layout if there
// is one, otherwise inside this layer, by means of an anchor node that exists only during this
// call.
void PBase::playFinishBurst(const std::string& file, const Vec2& visiblePoint) {
    Node* layout = _sceneJson ? static_cast<Node*>(_sceneJson) : this;
    Node* anchor = Node::create();
    layout->addChild(anchor, 999);
    // Goes through world space because the layout has its own position and anchor, so the same
    // numbers would mean another point there.
    anchor->setPosition(layout->convertToNodeSpace(convertToWorldSpace(visiblePoint)));
    GameUtils::playParticle(anchor, file, Vec2::ZERO, kFinishParticleZ, true);
    anchor->removeFromParent();
}

// Called from the card's OK, so this count rises only when the card is confirmed, while popFinish
// raises "playGameCount" as soon as the card is made.
void PBase::recordFinish() {
    GameSaveData* save = GameSaveData::getInstance();
    save->setIsFinishOne(true);
    save->setFinishCount(save->getFinishCount() + 1);
    save->setPreBubbleGameIdx(0);
}

void PBase::onFinishOk() {
    // Stored before the scene change, so the save data is already up to date when the map is
    // requested.
    recordFinish();
    sendGroupEvent("gameFinish_free", "gameFinish_pay");
    SceneBaseLinks::gotoScene(kClinicMap, nullptr, true);
}

// ------------------------------------------------------------------ analytics groups

bool PBase::isFreeGame(int n) { return n == 7 || n == 8 || n == 11 || n == 12; }
// No number is in both groups, and 1 and 2 are in neither, so sendGroupEvent sends at most one
// event and none for those two scenes.
bool PBase::isPayGame(int n) { return n == 3 || n == 4 || n == 5 || n == 6 || n == 9 || n == 10; }

std::string PBase::gameNameId(int n) {
    static const char* const kIds[] = {"p001_rabbit", "p002_poodle", "p003_parrot",
                                       "p004_dog",    "p005_cat",    "p006_panda"};
    // Keeps the index below within 0 to 5; the home page and the map also fall outside this range
    // and get an empty name.
    if (n < 1 || n > 12) return "";
    // Two neighbouring numbers share a name through integer division: 7 gives (7 - 1) / 2 = 3, and
    // 8 gives 7 / 2 = 3, both "p004_dog".
    return kIds[(n - 1) / 2];
}

bool PBase::isFreeGame() { return isFreeGame(getGameNumber()); }
bool PBase::isPayGame() { return isPayGame(getGameNumber()); }
std::string PBase::getGameNameId() { return gameNameId(getGameNumber()); }
std::string PBase::getGameName() { return Common::getGameName(getGameNumber()); }

void PBase::sendGroupEvent(const char* freeEvent, const char* payEvent) {
    if (isFreeGame()) QXUtils::umengEvent1(freeEvent, getGameNameId().c_str());
    if (isPayGame()) QXUtils::umengEvent1(payEvent, getGameNameId().c_str());
}

// ------------------------------------------------------------------ moves and fades

void PBase::playItemSound(const char* type0Key, const char* type1Key, int soundType, float delay) {
    // A type other than 0 or 1 selects no key, which lets a caller ask for a silent move or fade.
    const char* key = soundType == 0 ? type0Key : soundType == 1 ? type1Key : nullptr;
    if (!key) return;
    // The wait is handed to the sound player and is not an action, so stopping the node's actions
    // does not take back a sound already requested.
    if (delay > 0) {
        Common::sound.play(key, 0, delay, false, nullptr, 1.0f);
    } else {
        Common::sound.play(key);
    }
}

// Puts the node at its start when the sequence begins, then waits, shows it and moves it with a
// slight overshoot. The node is not hidden here, so one that is already visible stands at the
// start point during the delay.
void PBase::moveInItem(Node* node, const Vec2& from, const Vec2& to, float delay, float duration, Callback callback,
                       int soundType) {
    if (!node) return;
    node->runAction(Sequence::create(
        {engine::Place::create(from), DelayTime::create(delay), engine::Show::create(), CallFunc::create([this, soundType] {
             // Checked when the delay is over and not when the move is requested, so leaving in
             // the meantime still mutes it.
             if (!_isLeaving) playItemSound("Common:MoveIn", "Common:UI4", soundType, 0);
         }),
         engine::EaseBackOut::create(engine::MoveTo::create(duration, to)), callOf(std::move(callback))}));
}

void PBase::moveOutItem(Node* node, const Vec2& from, const Vec2& to, float delay, float duration, Callback callback,
                        int soundType) {
    if (!node) return;
    node->runAction(Sequence::create(
        {engine::Place::create(from), DelayTime::create(delay), engine::Show::create(), CallFunc::create([soundType] {
             playItemSound("Common:MoveIn", "Common:UI4", soundType, soundType == 0 ? 0.4f : 0.5f);
         }),
         engine::EaseBackIn::create(engine::MoveTo::create(duration, to)), callOf(std::move(callback))}));
}

void PBase::fadeInItem(Node* node, float delay, float duration, Callback callback, int soundType) {
    if (!node) return;
    // Set at once and not inside the sequence, so nothing shows during the delay, and Show reveals
    // a node that is still transparent.
    node->setOpacity(0);
    // The fade and the size pulse run side by side and end together: with a duration of 0.4, the
    // node grows to 1.1 for 0.2 seconds and shrinks for 0.2. The targets are absolute, so it ends
    // at scale 1.0 whatever it had before.
    const float half = duration * 0.5f;
    node->runAction(Sequence::create(
        {DelayTime::create(delay), engine::Show::create(),
         CallFunc::create([soundType] { playItemSound("Common:itemIn", "Common:UI4", soundType, 0); }),
         Spawn::create(engine::EaseSineOut::create(engine::FadeIn::create(duration)),
                       Sequence::create(engine::EaseSineOut::create(engine::ScaleTo::create(half, 1.1f)),
                                        engine::EaseSineOut::create(engine::ScaleTo::create(half, 1.0f)))),
         callOf(std::move(callback))}));
}

// Ends with the node hidden and at opacity 0 before the callback runs. Showing it again therefore
// needs the opacity raised too, which fadeInItem does.
void PBase::fadeOutItem(Node* node, float delay, float duration, Callback callback, int soundType) {
    if (!node) return;
    const float half = duration * 0.5f;
    node->runAction(Sequence::create(
        {DelayTime::create(delay), engine::Show::create(), CallFunc::create([soundType] {
             playItemSound("Common:itemIn", "Common:UI4", soundType, soundType == 0 ? 0.4f : 0.5f);
         }),
         Spawn::create(engine::EaseSineIn::create(engine::FadeOut::create(duration)),
                       Sequence::create(engine::EaseSineIn::create(engine::ScaleTo::create(half, 1.1f)),
                                        engine::EaseSineIn::create(engine::ScaleTo::create(half, 1.0f)))),
         engine::Hide::create(), callOf(std::move(callback))}));
}

// Scales the layer to the marker's own scale while the marker's point travels to the middle of the
// visible area. Without a visible marker nothing moves, but the callback still runs, so a chain of
// steps does not stall.
void PBase::layerZoomAndMove(QXLayer* layer, Node* marker, float duration, float delay, Callback callback,
                             bool withSound) {
    if (!layer) return;
    if (!marker || !marker->isVisible()) {
        layer->runAction(callOf(std::move(callback)));
        return;
    }
    const float scale = marker->getScale();
    // layerZoomResume returns to these two values. Each zoom overwrites them, so a second zoom
    // without a resume in between would save the zoomed state.
    layer->saveCurrentPosition();
    layer->saveCurrentScale();

    // Measured before the layer stops ignoring its anchor, so that a layer whose anchor is not
    // its corner does not jump: it stays where it is on screen while its anchor moves onto the
    // marker.
    const Vec2 world = marker->getParent() ? marker->getParent()->convertToWorldSpace(marker->getPosition())
                                           : marker->getPosition();
    // The way from the marker to the centre: for a centre of (681.5, 384) and a marker at (881.5,
    // 284) it is (-200, 100).
    const Vec2 delta(_visibleRect.getMidX() - world.x, _visibleRect.getMidY() - world.y);
    const Vec2 inLayer = layer->convertToNodeSpace(world);
    const engine::Size size = layer->getContentSize();
    layer->setIgnoreAnchorPointForPosition(false);
    // The anchor is a fraction of the layer's size: a marker at x = 250 in a layer 1000 wide gives
    // 0.25. Scaling leaves the anchor point in place, so the move by delta alone is enough to
    // centre the marker. A size of zero uses 0 to avoid the division.
    layer->setAnchorPoint(Vec2(size.width > 0 ? inLayer.x / size.width : 0, size.height > 0 ? inLayer.y / size.height : 0));
    layer->setPosition(layer->getParent() ? layer->getParent()->convertToNodeSpace(world) : world);

    layer->runAction(Sequence::create(
        {DelayTime::create(delay), CallFunc::create([this, withSound] {
             // The sound table's row is "Common:MoveIn"; this key matches none, so the zoom is silent.
             if (withSound && !_isLeaving) Common::sound.play("Common:movein");
         }),
         Spawn::create(engine::EaseSineOut::create(engine::ScaleTo::create(duration, scale)),
                       engine::EaseSineOut::create(engine::MoveBy::create(duration, delta))),
         callOf(std::move(callback))}));
}

// Needs an earlier layerZoomAndMove, which saved the scale and position used here. The anchor goes
// back to the corner first, so that the target position refers to the corner and not to the
// marker.
void PBase::layerZoomResume(QXLayer* layer, float duration) {
    if (!layer) return;
    QXUtils::setNodeAnchorPoint(layer, Vec2::ZERO);
    layer->runAction(Spawn::create(engine::ScaleTo::create(duration, layer->getSavedScaleX(), layer->getSavedScaleY()),
                                   engine::MoveTo::create(duration, layer->getSavedPosition())));
}

// Fades a white cover in and out over the whole window. The middle callback runs while it is
// opaque, so changes made there are not seen. With a delay of 0.5 and a fade of 0.3, middle runs
// at 0.8 seconds and end at 1.1.
void PBase::loadingBlack(float fadeTime, Callback middle, Callback end, float delay) {
    auto* cover = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), _winSize.width, _winSize.height);
    cover->setOpacity(0);
    addChild(cover, kLoadingBlackZ);
    cover->runAction(Sequence::create({DelayTime::create(delay), engine::FadeIn::create(fadeTime),
                                       callOf(std::move(middle)), engine::FadeOut::create(fadeTime),
                                       callOf(std::move(end))}));
}

// A start less than 100 above the target gives a fixed 500, otherwise the distance plus 100. With
// a target y of 250, a start at 300 gives 500 and a start at 400 gives 250.
float PBase::calcTrashDropHeight(const Vec2& from, const Vec2& to) {
    if (from.y < to.y + 100) return 500;
    return from.y - to.y + 100;
}

void PBase::resetImageScale(QXSprite* sprite, float width, float height) {
    if (!sprite || width <= 0 || height <= 0) return;
    const engine::Size content = sprite->getContentSize();
    // Uses the tighter side and only ever shrinks: content of 300 by 100 in a box of 150 by 100
    // has ratios 2 and 1, so the scale is halved. The content size ignores the current scale, so
    // calling this twice shrinks twice.
    const float ratio = std::max(content.width / width, content.height / height);
    if (ratio > 1) sprite->setScale(sprite->getScale() / ratio);
}

// ------------------------------------------------------------------ eyes

void PBase::setEyeBone(QXSkeletonAnimation* skeleton, const std::string& leftBone, const std::string& rightBone,
                       float range) {
    if (_eyeFollow) _eyeFollow->setEyeBone(skeleton, leftBone, rightBone, range);
}

void PBase::setEyeSprite(QXSprite* left, QXSprite* right, float range) {
    if (_eyeFollow) _eyeFollow->setEyeSprite(left, right, range);
}

void PBase::setEyeFollowPos(QXTouchEvent* event) {
    if (_eyeFollow) _eyeFollow->setEyeFollowPos(event);
}

void PBase::endEyeFollow() {
    if (_eyeFollow) _eyeFollow->endEyeFollow();
}

// ------------------------------------------------------------------ banner placeholder

void PBase::initAdsBanner() {
    if (_adsPlaceholder || QXUtils::isAdsDisabled()) return;
    const float h = Common::getAdsSize().height;
    _adsPlaceholder = engine::LayerColor::create(engine::Color4B(110, 110, 110, 125), _winSize.width, h);
    _adsPlaceholder->setIgnoreAnchorPointForPosition(false);
    _adsPlaceholder->setAnchorPoint(Vec2(0, 1));
    // With the anchor at the top left, y is the strip's upper edge. For a top of 768 and a height
    // of 90 it is 863, which leaves the lower edge at 773, just out of view.
    _adsPlaceholder->setPosition(Vec2(0, _visibleRect.getMaxY() + h + 5));
    _adsShown = false;
    addChild(_adsPlaceholder, kAdsPlaceholderZ);
    // A time of 0 puts everything in place at once if a banner is already showing when the scene
    // is built.
    refreshAdBanner(0);
    auto* poll = engine::RepeatForever::create(
        Sequence::create(DelayTime::create(kAdsPollSeconds), CallFunc::create([this] { refreshAdBanner(kAdsPollSeconds); })));
    poll->setTag(kAdsPollTag);
    // The poll runs on the strip and not on the scene, so the stopAllActions calls made when
    // leaving do not end it.
    _adsPlaceholder->runAction(poll);
}

void PBase::showGameAds() {
    // The strip exists only if ads were enabled during init, so it doubles as the switch here. The
    // poll later notices the banner and moves the layers.
    if (_adsPlaceholder) Common::showAds(false);
}

// Compares the real state of the banner with the last one seen and moves things only on a change.
// dt is also the length of the slide, and 0 means a jump.
void PBase::refreshAdBanner(float dt) {
    if (!_adsPlaceholder) return;
    const bool visible = QXUtils::isAdsReallyVisible();
    if (visible == _adsShown) return;
    _adsShown = visible;
    // A last position of -1 stands for a banner at the top; any other value is handled as the
    // bottom.
    const bool top = QXUtils::getAdsLastPosY() == -1;
    const float h = _adsPlaceholder->getContentSize().height;
    const Vec2 outside = top ? Vec2(0, _visibleRect.getMaxY() + h + 5) : Vec2(0, _visibleRect.getMinY() - 5);
    // y is the strip's upper edge: the visible top when it hangs there, or the visible bottom plus
    // its height when it stands there.
    const Vec2 inside = top ? Vec2(0, _visibleRect.getMaxY()) : Vec2(0, _visibleRect.getMinY() + h);
    QXLayer* uiLayer = top ? _topUILayer : _bottomUILayer;
    // Moves the layer clear of the strip with 10 to spare: a height of 90 shifts the top layer
    // down by 100 or the bottom layer up by 100.
    const Vec2 shifted = uiLayer->getSavedPosition() + Vec2(0, top ? -(h + 10) : h + 10);

    auto moveTagged = [](Node* node, const Vec2& to, float seconds) {
        // Replaces only an earlier slide. stopAllActions would also end the poll that runs on the
        // same strip.
        node->stopActionByTag(kAdsMoveTag);
        engine::Action* move = engine::MoveTo::create(seconds, to);
        move->setTag(kAdsMoveTag);
        node->runAction(move);
    };
    // The strip may still be parked at the opposite edge, so it is first set just outside the edge
    // where it is to appear.
    if (visible) _adsPlaceholder->setPosition(outside);
    moveTagged(_adsPlaceholder, visible ? inside : outside, dt);
    moveTagged(uiLayer, visible ? shifted : uiLayer->getSavedPosition(), dt);
}

// ------------------------------------------------------------------ the map's pop-up menu

bool PBase::isRateItemShown(const std::string& storeName, const std::string& channel) {
    // The comparison is exact, including upper and lower case, so "vivo" does not match "VIVO" and
    // would keep the item.
    for (const char* store : kNoRateStores) {
        if (storeName == store) return false;
    }
    for (const char* name : kNoRateChannels) {
        if (channel == name) return false;
    }
    return true;
}

void PBase::initPopupMenu() {
    // Scenes other than the map get the home button and its back key here in place of the menu.
    if (getGameNumber() != kClinicMap) {
        initBackButton();
        return;
    }
    if (_popupMenu) return;
    _popupMenu = HVPopupMenu::create([this](Node* node, QXTouchEvent* event) { onPopupMenuClick(node, event); });
    _popupMenu->setAutoCloseMenu(true);
    std::vector<QXButton*> buttons;
    buttons.push_back(_popupMenu->setMainButton("button/menu.png", _visibleOrigin.x + 60, _visibleRect.getMaxY() - 60,
                                                kMenuMainTag, 1.0f, kSuffix1, kSuffix2, 100, 0));
    buttons.push_back(_popupMenu->addHorizontalButton("button/home.png", kMenuHomeTag, 1.0f, kSuffix1, kSuffix2, 0));
    // Has no press suffixes; its on and off images are set further down by setMusicButtonFile.
    buttons.push_back(_popupMenu->addVerticalButton("button/music_on.png", kMenuMusicTag, 1.0f, nullptr, nullptr, 0));
    buttons.push_back(_popupMenu->addVerticalButton("button/camera.png", kMenuCameraTag, 1.0f, kSuffix1, kSuffix2, 0));
    if (isRateItemShown(QXUtils::getPlatformStoreName(), QXUtils::getHurvoChannel())) {
        buttons.push_back(_popupMenu->addVerticalButton("button/rate.png", kMenuRateTag, 1.0f, kSuffix1, kSuffix2, 0));
    }
    if (QXUtils::isMoreGameEnabled()) {
        buttons.push_back(
            _popupMenu->addFixedVerticalButton("button/moregame.png", kMenuMoreGameTag, 1.0f, kSuffix1, kSuffix2, 0));
    }
    for (QXButton* button : buttons) {
        // An entry that could not be created is skipped, so the others still get their click
        // style.
        if (!button) continue;
        button->setClickAniType(QXButton::kClickAniSquash);
        button->noClickMoveEffect();
    }
    _popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    _popupMenu->saveCurrentPosition();
    _topUILayer->addChild(_popupMenu, kUILayerZ);
}

void PBase::onPopupMenuClick(Node* node, QXTouchEvent*) {
    if (!node) return;
    // All menu buttons share this handler and are told apart by tag. The music tag has no case and
    // falls through to default, so nothing is done for it here.
    switch (node->getTag()) {
        case kMenuMainTag:
            Common::sound.play(kButtonSound);
            break;
        case kMenuHomeTag:
            Common::sound.play(kButtonSound);
            stopAllActions();
            runActionDelay(0.3f, [] { SceneBaseLinks::gotoScene(kHomePage, nullptr, false); });
            break;
        case kMenuCameraTag:
            // No button sound here, because showSnapshot plays the camera sound itself.
            if (QXUtils::canClick("camera", 2000)) showSnapshot(nullptr);
            break;
        case kMenuRateTag:
            showInfoDialog();
            break;
        case kMenuMoreGameTag:
            Common::sound.play(kButtonSound);
            QXUtils::showMoreGameDialog(commonValue("Google:THIS_APP_ID").c_str(), kMoreGamesLink);
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------------ snapshot

void PBase::onSnapshotBefore() {
    // Keeps the menu and the strip out of the captured picture; onSnapshotClosed shows them again
    // when the dialog's close button is tapped.
    if (_popupMenu) _popupMenu->setVisible(false);
    if (_adsPlaceholder) _adsPlaceholder->setVisible(false);
    QXUtils::hideAds();
    // Called straight after hiding the ad and with a time of 0, so that a UI layer pushed aside by
    // the banner can jump back before the capture.
    refreshAdBanner(0);
}

void PBase::onSnapshotClosed() {
    if (_popupMenu) _popupMenu->setVisible(true);
    if (_adsPlaceholder) _adsPlaceholder->setVisible(true);
    showGameAds();
    Common::showChartBoost(QXChartboostLocationSnapshotClosed, true, false);
}

// The order counts: the controls are hidden, frame and watermark are added, the screen is
// captured, and only then does the dialog open, so it is not in the picture.
void PBase::showSnapshot(const char* frameFile) {
    onSnapshotBefore();
    Common::sound.play("Common:camera");
    QXSprite* frame = frameFile ? QXSprite::create(frameFile, true) : nullptr;
    if (frame) {
        // Fits the frame to the width of the visible area; its height follows in proportion.
        frame->setScale(_visibleSize.width / frame->getContentSize().width);
        frame->setAnchorPoint(Vec2::ZERO);
        frame->setPosition(_visibleOrigin);
        addChild(frame, kSnapshotOverlayZ);
    }
    QXSprite* watermark = QXSprite::create("appIcon.png", true);
    if (watermark) {
        watermark->setScale(TO_SCALE_HEIGHT);
        watermark->setAnchorPoint(Vec2(1, 0));
        watermark->setPosition(Vec2(_visibleRect.getMaxX() - 20, _visibleOrigin.y + 20));
        addChild(watermark, kSnapshotOverlayZ);
    }
    engine::Texture2D* picture = QXUtils::captureScreen(this, true);
    if (HVSnapshotLayerJson* dialog = HVSnapshotLayerJson::snapShow(HVSnapshotLayerJson::kDefaultLayout, picture,
                                                                    nullptr, 0)) {
        dialog->setOnButtonClick([this](Node* node, QXTouchEvent* event) { onSnapshotClick(node, event); });
        dialog->setButtonLabelString("text1", MessageTemplate::textOf("snapshot:share"));
        dialog->setButtonLabelString("text2", MessageTemplate::textOf("snapshot:email"));
        dialog->setButtonLabelString("text3", MessageTemplate::textOf("snapshot:photos"));
    }
    // The decorations were needed only for the capture and go away whether or not the dialog could
    // be made.
    if (watermark) watermark->removeFromParent();
    if (frame) {
        // Holds the texture while the frame is removed, so the pointer passed to the cache is
        // still valid.
        engine::RefPtr<engine::Texture2D> texture(frame->getTexture());
        frame->removeFromParent();
        engine::TextureCache::getInstance()->removeTexture(texture.get());
    }
    onSnapshotAfter();
}

void PBase::onSnapshotClick(Node* node, QXTouchEvent*) {
    if (!node) return;
    const std::string& name = node->getName();
    if (name == "button1") {
        Common::sound.play(kButtonSound);
        const std::string path = QXUtils::saveLastScreenShot(true, false);
        QXUtils::sharePhoto(path.c_str(), "", kSharingAppId);
    } else if (name == "button2") {
        Common::sound.play(kButtonSound);
        // The "%s" in the mail text is replaced by the store address, and the picture's path is
        // joined to the end because the call takes a single string.
        const std::string body = QXUtils::replaceAll(commonValue("Google:EMAIL_SHARE").c_str(), "%s",
                                                     commonValue("Google:THIS_APP_STORE_URL_LONG").c_str());
        const std::string path = QXUtils::saveLastScreenShot(true, false);
        QXUtils::callaction_void(2, (body + path).c_str());
    } else if (name == "button3") {
        // Returns before the sound, so a tap that is refused gives neither a click nor another
        // saved picture.
        if (!QXUtils::canClick("photos", 2000)) return;
        Common::sound.play(kButtonSound);
        QXUtils::saveLastScreenShotToSystemAlbum(kAlbumFolder, true, false);
    } else if (name == "close") {
        Common::sound.play("Common:close");
        onSnapshotClosed();
    }
}

// ------------------------------------------------------------------ info dialog

void PBase::showInfoDialog() {
    Common::sound.play("Common:popup");
    const char* const file = "game/json/infoDialog.json";
    QXLayerJson* layout = QXLayerJson::create(file);
    if (!layout) {
        logUnreadableLayout(file);
        return;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));

    static const char* const kItems[] = {"contact_us", "like_us", "rate_us"};
    std::vector<engine::Label*> labels;
    for (const char* item : kItems) {
        Node* owner = layout->getSubNode(item);
        auto* label = owner ? owner->getChildByName<engine::Label*>("text") : nullptr;
        // Items without a text label are skipped. The text key is built from the item's name, such
        // as "info:rate_us".
        if (!label) continue;
        label->setString(MessageTemplate::textOf(std::string("info:") + item));
        labels.push_back(label);
    }
    // The text_limited layer is the measure for the labels: its scaled size is the largest a label
    // may take.
    if (QXLayer* limit = layout->getSubLayer("text_limited")) {
        const float limitW = limit->getContentSize().width * limit->getScaleX();
        const float limitH = limit->getContentSize().height * limit->getScaleY();
        for (engine::Label* label : labels) {
            const float scale = label->getScale();
            const float w = label->getContentSize().width * scale;
            const float h = label->getContentSize().height * scale;
            // Skips empty sizes, which would otherwise lead to a division by zero.
            if (limitW <= 0 || limitH <= 0 || w <= 0 || h <= 0) continue;
            // Shrinks to the tighter side and never enlarges: a label of 400 by 50 at scale 1
            // within 200 by 40 gets the smaller of 0.5 and 0.8, so 0.5. Each label is fitted on
            // its own, so their scales can differ.
            if (w / limitW > 1 || h / limitH > 1) label->setScale(std::min(scale * limitW / w, scale * limitH / h));
        }
    }
    HVModalDialog* dialog = HVModalDialog::create(layout, true);
    // The layout lives inside the dialog, so both outlive every click on the layout.
    auto onClick = [this, layout, dialog](Node* node, QXTouchEvent*) {
        const char* key = layout->getSubKeyByNode(node);
        // A node without a key in the layout is ignored.
        if (key) onInfoDialogClick(key, dialog);
    };
    if (QXBase* close = layout->setSubNodeOnClick("close", onClick, -1, 0, true)) {
        close->nodeInstance()->setTag(HVToolbar::kTagBackButton);
    }
    for (const char* item : kItems) layout->setSubNodeOnClick(item, onClick, -1, 0, true);
    engine::Director::getInstance()->getRunningScene()->addChild(dialog);
    // The item is given its text and handler like the others but is not shown.
    if (Node* like = layout->getSubNode("like_us")) like->setVisible(false);
    dialog->show(1);
}

// Acts on the item's layout key; a name without a branch, such as "like_us", does nothing. Only
// "close" closes the dialog, so it stays open after the other items.
void PBase::onInfoDialogClick(const std::string& name, HVModalDialog* dialog) {
    if (name == "close") {
        Common::sound.play("Common:close");
        dialog->close(-1);
    } else if (name == "contact_us") {
        Common::sound.play(kButtonSound);
        // Joins the feedback text and the string returned by action 18, then passes both on as one
        // argument.
        const std::string text = commonValue("Google:EMAIL_FEEDBACK") + QXUtils::callaction_retstr(18, "");
        QXUtils::callaction_void(2, text.c_str());
    } else if (name == "rate_us") {
        Common::sound.play(kButtonSound);
        QXUtils::promptForRating(nullptr, "", commonValue("Google:THIS_APP_STORE_URL").c_str(), false);
    }
}
