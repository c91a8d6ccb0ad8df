// The clinic map's day: a patient's story and the launch of its treatment, sending a patient away,
// the hearts that fly to the counter after a treatment, the mission card, and the change of day.
#include <string>
#include <vector>

#include "bridge/ui/HVPopupMenu.h"
#include "bridge/ui/HVToolbar.h"
#include "bridge/ui/QXUtils.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameUtils.h"
#include "foundation/MessageTemplate.h"
#include "screens/MissionManager.h"
#include "screens/P051.h"
#include "screens/SceneBaseLinks.h"
#include "screens/popups/PopDialog.h"
#include "screens/popups/PopMission.h"
#include "screens/popups/PopReady.h"
#include "toolkit/QXButton.h"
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

constexpr const char* kHeartSkeleton = "game/skeleton/heart/heart";
constexpr float kHeartScale = 0.65f;
// Gap between two launches of one arrival: three hearts leave at about 0, 0.15 and 0.30 s.
constexpr float kHeartInterval = 0.15f;
constexpr float kLeaveDelay = 2.0f;
constexpr float kMissionDelay = 0.5f;
constexpr float kLaunchDelay = 0.3f;
// The counter's rise has a track of its own, shared by playCounterBurst and updateHeart.
constexpr int kRiseTrack = 1;
// The data pointer of the map reloading itself: a short white fade, no loading screen.
char kOnlyFade[] = "onlyFade";

float randomUnit() { return engine::rand_0_1(); }

// Stops the clip before playing it, so asking the same question twice starts the line from its
// beginning.
void restartVoice(const std::string& key) {
    Common::sound.stop(key);
    Common::sound.play(key);
}

// A position is stored in the parent's space, so the parent does the conversion; a node without a
// parent gives its position unchanged.
Vec2 worldOf(const Node* node) { return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition(); }

}  // namespace

// ------------------------------------------------------------------ hearts of an arrival

void P051::calcAddHeartCount() {
    // The results of an earlier call are cleared before the award is made, so the early return
    // below leaves no points and no offsets behind.
    _heartPoints = 0;
    _heartsCredited = false;
    _heartsToLaunch = 0;
    _heartOffsets.clear();
    // The award, the patient marked treated, the day closed with its bonus when nobody waits.
    _heartsToLaunch = MissionManager::awardFinishedTreatment();
    if (!GameSaveData::getInstance()->getIsFinishOne()) return;
    _heartOffsets = heartOffsetsFor(_heartsToLaunch);
    // These points stand for the whole arrival, not for one heart; onHeartArrived adds them in one
    // go.
    _heartPoints = GameSaveData::getInstance()->getDataHeartNum(_heartsToLaunch);
}

// Plays the end of a treatment: locks the room, launches the hearts and, two seconds later, lets
// the patient fade out. The finish flag and the stored game are cleared first, even if the room is
// then not found, so a later map does not play the same arrival again. The game must be read
// before it is set to 0.
void P051::arrive() {
    GameSaveData* save = GameSaveData::getInstance();
    save->setIsFinishOne(false);
    const int game = save->getPreGameIdx();
    save->setPreGameIdx(0);
    const int roomIndex = getAniIdxByGameIdx(game);
    QXLayer* room = getRoom(roomIndex);
    if (!room) return;
    room->setEnabled(false, true);
    // Locked only when hearts are launched, because it is onHeartArrived that unlocks them;
    // without a heart nothing there would run.
    if (_heartsToLaunch > 0) {
        if (_heartLayer) _heartLayer->setEnabled(false, true);
        if (_missionButton) _missionButton->setEnabled(false, true);
        addHeartToHeartSke(room);
    }
    // The delayed step holds its own reference, so the room is still valid when it runs.
    engine::RefPtr<QXLayer> kept(room);
    runActionDelay(kLeaveDelay, [this, kept, roomIndex] {
        // The draw is shifted by 7 and padded to two digits: a draw of 1 plays
        // Narrator:girl_scene08.
        Common::sound.play(stringFormat("Narrator:girl_scene%02d", QXUtils::randomInt(3) + 7));
        kept->runAction(Sequence::create(engine::FadeOut::create(0.5f), DelayTime::create(0.5f)));
        // Room 2 also has a separate window skeleton in the layout, which changes as its patient
        // leaves; cancelOneGuest does the same.
        if (roomIndex == 2) {
            if (QXSkeletonAnimation* window = _sceneJson->getSubSkeleton("ani_chuang")) window->playAnimation("aniIdle02", false);
        }
    });
}

// Launches one heart above the room and, while more are due, schedules itself for the next. With
// _heartsToLaunch at 3 the calls leave it at 2, 1 and 0, and the last one schedules nothing.
void P051::addHeartToHeartSke(Node* room) {
    QXSkeletonAnimation* heart = QXSkeletonAnimation::createWithFile(kHeartSkeleton, 1);
    if (!heart) return;
    addChild(heart, kHeartZ);
    heart->setScale(kHeartScale);
    float offset = 0;
    // Offsets are used up from the back of the list; once it is empty a heart rises from the
    // room's own position.
    if (!_heartOffsets.empty()) {
        offset = _heartOffsets.back();
        _heartOffsets.pop_back();
    }
    // The heart is a child of the map, not of the room, so the room's position goes through world
    // space first.
    heart->setPosition(convertToNodeSpace(worldOf(room)) + Vec2(offset, 0));
    heart->playAnimation("aniRise", false);
    // The completion of aniRise starts the flight. The flag lives inside this heart's own
    // listener, so hearts in the air together do not disturb each other.
    heart->setCompleteListener([this, heart, flying = false](int track, int) mutable {
        if (track != 0 || flying) return;
        flying = true;  // the idle that follows completes too
        heart->playAnimation("aniIdle", true);
        const Vec2 counter = convertToNodeSpace(worldOf(_heartLayer ? static_cast<Node*>(_heartLayer) : this));
        // Timeline from the end of the rise: wait until 0.3 s, reach the counter at 0.8 s, burst,
        // fade until 0.9 s, then report the landing. Removal comes last, after the callbacks have
        // run.
        heart->runAction(Sequence::create(DelayTime::create(0.3f), EaseSineOut::create(engine::MoveTo::create(0.5f, counter)),
                                          CallFunc::create([this] { playCounterBurst(); }), engine::FadeOut::create(0.1f),
                                          CallFunc::create([this] { onHeartArrived(); }), engine::RemoveSelf::create()));
    });
    // Counted down at launch, not at landing: the count is the number of hearts that have not left
    // yet, and hearts in the air are not part of it.
    --_heartsToLaunch;
    if (_heartsToLaunch >= 1) {
        engine::RefPtr<Node> kept(room);
        runActionDelay(kHeartInterval, [this, kept] { addHeartToHeartSke(kept.get()); });
    }
}

// The first heart to reach the counter plays the burst and sets the flag; those behind it find it
// set and do nothing.
void P051::playCounterBurst() {
    if (_heartBurstDone || !_heartLayer) return;
    _heartBurstDone = true;
    GameUtils::playParticle(_heartLayer, "particles/heartadd.plist", Vec2::ZERO, _heartLayer->getLocalZOrder() + 1, true);
    if (QXSkeletonAnimation* heart = _sceneJson->getSubSkeleton("heartAni")) {
        heart->stopAllAnimation();
        heart->playAnimation("aniRise2", false, kRiseTrack);
    }
}

void P051::onHeartArrived() {
    Common::sound.play("Common:star");
    GameSaveData* save = GameSaveData::getInstance();
    // _heartPoints already covers every heart of the arrival, so it is added with the first
    // landing only. Adding it each time would give three hearts worth 30 points 90 instead of 30.
    if (!_heartsCredited) {
        _heartsCredited = true;
        updateHeart(_heartPoints);
    }
    save->setAddHeartCount(save->getAddHeartCount() - 1);
    // The closing steps below wait until the last heart has been launched.
    if (_heartsToLaunch > 0) return;
    if (save->getIsFinishAll()) {
        // The day is over: only the mission card may be used now.
        if (_popupMenu) _popupMenu->setEnabled(false, true);
        _sceneJson->setEnabled(false, true);
        runActionDelay(kMissionDelay, [this] { popMissionLayer(); });
        showTipWhenAffordable();
    } else {
        // The spotlight is offered only while the day goes on, since its end opens the gift popup;
        // at the end of the day the mission card comes up instead and just the tip is shown.
        checkGiftGuide(true);
    }
    // The next bubble is asked for after 2 to 5 seconds.
    showOneWant(false, 2 + 3 * randomUnit(), false);
    save->setAddHeartCount(0);
    _heartsToLaunch = 0;
    // Undoes the lock that arrive put on the counter and the mission button.
    if (_heartLayer) _heartLayer->setEnabled(true, true);
    if (_missionButton) _missionButton->setEnabled(true, true);
}

// Adds the points and redraws the counter. The addition comes first because the label shows the
// stored total. The gift popup calls this with 0 after spending hearts, which refreshes the number
// without the "+n" label, the particles or the counter's rise.
void P051::updateHeart(int points) {
    GameSaveData::addEarnedHearts(points);
    if (engine::Label* label = _sceneJson->getSubLabel("heartLabel"))
        label->setString(stringFormat("%d", StoredKeys::heartNum.get()));
    if (points <= 0) return;
    if (_addNumLabel) {
        // The rise is a relative move, so the label is put back first: cut off 12 above its place,
        // it would otherwise end at 42 instead of 30.
        _addNumLabel->stopAllActions();
        _addNumLabel->setPosition(_addNumLabelPos);
        _addNumLabel->setVisible(true);
        _addNumLabel->setOpacity(0);
        _addNumLabel->setString(stringFormat("+%d", points));
        engine::Label* label = _addNumLabel;
        const Vec2 rest = _addNumLabelPos;
        label->runAction(Sequence::create(
            engine::Spawn::create(EaseSineOut::create(engine::MoveBy::create(1.0f, Vec2(0, 30))),
                                  EaseSineOut::create(engine::FadeIn::create(1.0f))),
            CallFunc::create([label, rest] {
                label->setOpacity(0);
                label->setVisible(false);
                label->setPosition(rest);
            })));
    }
    if (_heartLayer)
        GameUtils::playParticle(_heartLayer, "particles/heartadd.plist", Vec2::ZERO, _heartLayer->getLocalZOrder() + 1, true);
    if (QXSkeletonAnimation* heart = _sceneJson->getSubSkeleton("heartAni")) {
        heart->stopAllAnimation();
        heart->playAnimation("aniRise2", false, kRiseTrack);
    }
}

// ------------------------------------------------------------------ the story of a patient

void P051::popReadyLayer(int game, bool fromMission) {
    // A tap on a room is refused while a popup is open, but the mission card has set _popupOpen
    // itself and may still open a story. _readyOpening covers the wait before the popup shows,
    // getisPop the time after.
    if ((_popupOpen && !fromMission) || _readyOpening || (_popReady && _popReady->getisPop())) return;
    _popupOpen = true;
    Common::sound.stopAll();
    _readyOpening = true;
    _currentGame = game;
    _patientInHand = true;
    // stopWantAni returns how long the patient's reaction lasts, and the popup waits that long.
    // From the mission card it is asked for no voice and the popup opens without the wait.
    const float reaction = stopWantAni(!fromMission);
    const float delay = fromMission ? 0 : reaction;
    if (_popReady) {
        _popReady->updateData(game);
    } else {
        _popReady = PopReady::create(game);
        if (!_popReady) {
            // All three flags are taken back; left set, they would make the guard at the top
            // refuse every later story.
            _readyOpening = false;
            _popupOpen = false;
            _patientInHand = false;
            return;
        }
        addChild(_popReady, kPopReadyZ);
        // Bound once, when the popup is made. They read _currentGame when called, so they suit
        // whichever patient updateData has put in.
        _popReady->setSureBtnCallback([this] { launchGame(); });
        _popReady->setCancelBtnCallback([this] { popDialogLayer(false); });
        _popReady->setCloseCallback([this] { onReadyClosed(); });
    }
    runActionDelay(delay, [this] {
        // Cleared only here, so the mission card and the gift popup stay refused during the whole
        // wait.
        _readyOpening = false;
        _popReady->show();
    });
}

// Saves what the map needs on return, as a new instance is built then: arrive reads the game from
// here. Unless the finish flag is set again meanwhile, calcAddHeartCount works out no points.
void P051::launchGame() {
    GameSaveData* save = GameSaveData::getInstance();
    save->setPreGameIdx(_currentGame);
    save->setIsFinishOne(false);
    save->setIntoPos(_background->getPosition());
    Common::sound.play("Common:button");
    // Copied, so the delayed jump goes to the patient chosen now.
    const int game = _currentGame;
    runActionDelay(kLaunchDelay, [game] { SceneBaseLinks::gotoScene(game, nullptr, false); });
}

// Frees the map for the next popup and brings back the want bubble that popReadyLayer stopped. The
// story's key is padded to two digits: game 7 stops Narrator:girl_story07.
void P051::onReadyClosed() {
    _popupOpen = false;
    _patientInHand = false;
    showOneWant(true, 0, false);
    Common::sound.stop(stringFormat("Narrator:girl_story%02d", _currentGame));
}

// ------------------------------------------------------------------ yes or no

void P051::popDialogLayer(bool endsDay) {
    std::string text;
    if (endsDay) {
        Common::sound.stopAll();
        restartVoice("Narrator:girl_nextday");
        _dialogEndsDay = true;
        text = MessageTemplate::textOf("popup:nextday");
    } else {
        restartVoice("Narrator:girl_out");
        Common::sound.stop(stringFormat("Narrator:girl_story%02d", _currentGame));
        _dialogEndsDay = false;
        text = MessageTemplate::textOf("popup:out");
    }
    if (_popDialog) {
        _popDialog->updateData(1, text, "", 0);
    } else {
        _popDialog = PopDialog::create(1, text, "", 0);
        if (!_popDialog) return;
        addChild(_popDialog, kPopDialogZ);
        _popDialog->setSureBtnCallback([this] { onDialogYes(); });
        // The callback is bound once while the question changes from call to call, so it stops
        // both voices.
        _popDialog->setCloseBtnCallback([] {
            Common::sound.stop("Narrator:girl_nextday");
            Common::sound.stop("Narrator:girl_out");
        });
    }
    _popDialog->show();
}

// _dialogEndsDay, set by the latest popDialogLayer call, tells which question was answered.
void P051::onDialogYes() {
    if (_dialogEndsDay) {
        if (_popMission) _popMission->close(0);
        // The card's close callback starts the new day only when nobody waits; with patients left
        // it does not, so the reset is made here.
        if (MissionManager::getGuestNum() > 0) resetMission();
        return;
    }
    if (_popReady) _popReady->close(0);
    cancelOneGuest();
}

void P051::cancelOneGuest() {
    // Marked first, because the card's numbers and the guest count below must be read after the
    // change.
    MissionManager::setGameState(_currentGame, MissionManager::kSentAway);
    if (_popMission) _popMission->updateData(MissionManager::getFinishHeartNum(), MissionManager::getTotalHeartNum());
    const int roomIndex = getAniIdxByGameIdx(_currentGame);
    if (QXLayer* room = getRoom(roomIndex)) {
        room->setEnabled(false, true);
        room->runAction(engine::FadeOut::create(0.5f));
    }
    if (roomIndex == 2) {
        if (QXSkeletonAnimation* window = _sceneJson->getSubSkeleton("ani_chuang")) window->playAnimation("aniIdle02", false);
    }
    // Sending away the last patient ends the day: a card already on screen does its final count,
    // otherwise the card is opened.
    if (MissionManager::getGuestNum() == 0) {
        if (_popMission && _popMission->getIsPopOn()) {
            _popMission->calcHeartAndAdd();
        } else {
            popMissionLayer();
        }
    }
    // An odd game number is reported as 01 and an even one as 02, so game 8 ends in "_game02".
    QXUtils::umengEvent1("gameOut", stringFormat("gameOut_p%03d_game%02d", roomIndex, _currentGame % 2 == 1 ? 1 : 2).c_str());
}

// ------------------------------------------------------------------ the mission card

void P051::popMissionLayer() {
    if (_readyOpening || (_popMission && _popMission->getisPop())) return;
    const int hearts = MissionManager::getFinishHeartNum();
    const int slots = MissionManager::getTotalHeartNum();
    _popupOpen = true;
    if (_popMission) {
        _popMission->updateData(hearts, slots);
    } else {
        _popMission = PopMission::create(hearts, slots);
        if (!_popMission) {
            _popupOpen = false;
            return;
        }
        addChild(_popMission, kPopMissionZ);
        if (_heartLayer) _popMission->setHeartSkePos(worldOf(_heartLayer));
        // With patients still waiting the player is asked first; otherwise the day changes at
        // once.
        _popMission->setNextBtnCallback([this] {
            if (_dayChanging) return;
            if (MissionManager::getGuestNum() > 0) {
                popDialogLayer(true);
            } else {
                resetMission();
            }
        });
        // Closing the card with nobody left to treat also changes the day, so the player cannot
        // stay on an empty map.
        _popMission->setCloseCallBack([this] {
            _popupOpen = false;
            if (MissionManager::getGuestNum() == 0) resetMission();
        });
        _popMission->setChangeDayCallBack([this] { resetMission(); });
        _popMission->setShowHeartTipCallBack([this] { showTipWhenAffordable(); });
        _popMission->setHeadIconCallBack([this](int game) { popReadyLayer(game, true); });
        // The number of hearts is read when the card calls, not when the callback is bound.
        _popMission->setUpdateHeartCallBack([this] {
            updateHeart(GameSaveData::getInstance()->getDataHeartNum(MissionManager::getFinishHeartNum()));
        });
    }
    _popMission->show();
}

// ------------------------------------------------------------------ the next day

void P051::resetMission() {
    // Once: taps on the card's buttons, its close or outside it while the day changes start nothing.
    if (_dayChanging) return;
    _dayChanging = true;
    // Reset before the screens change, so the map that reloadForNewDay builds starts from the new
    // day.
    MissionManager::resetMission();
    popChangeDay();
}

void P051::popChangeDay() {
    // Must come before loadingBlack: stopping actions afterwards could cancel the fade that leads
    // to showNextDayScreen.
    stopAllActions();
    Common::sound.stopAll();
    QXUtils::stopBackgroundMusic();
    HVToolbar::setBackKeyEnabled(false);
    loadingBlack(1.0f, [this] { showNextDayScreen(); }, nullptr, 0);
}

void P051::showNextDayScreen() {
    QXUtils::hideAds();
    if (!_nextDayLayout) {
        _nextDayLayout = QXLayerJson::create(kNextDayLayoutFile);
        if (!_nextDayLayout) {
            // Without the layout there is no bird and no button to go on with, so the map is
            // reloaded directly.
            reloadForNewDay();
            return;
        }
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        _nextDayLayout->setIgnoreAnchorPointForPosition(false);
        _nextDayLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
        _nextDayLayout->setPosition(Vec2(window.width * 0.5f, window.height * 0.5f));
        addChild(_nextDayLayout, kNextDayZ);
        _nextDayLayout->setVisible(false);
        if (QXSprite* go = _nextDayLayout->getSubSprite("go")) {
            // Half the button's width plus a gap of 20 from the visible right edge: with the edge
            // at 1024 and a width of 100, x is 954. That is a world coordinate, hence the
            // conversion to the parent's space below.
            const float x = _visibleRect.getMaxX() - go->getContentSize().width * 0.5f - 20;
            go->setPositionX(go->getParent()->convertToNodeSpace(Vec2(x, 0)).x);
            go->noClickMoveEffect();
            go->setOnClick([this](Node* node, QXTouchEvent* event) { onChangeDayBtnClicked(node, event); });
        }
    }
    if (Node* notice = _nextDayLayout->getSubNode("layer_notice")) notice->setVisible(false);
    Common::sound.play("Common:loading3");
    _nextDayLayout->setVisible(true);
    for (int i = 1; i <= 3; ++i) {
        if (QXSkeletonAnimation* cloud = _nextDayLayout->getSubSkeleton(stringFormat("ani_cloud%02d", i))) {
            cloud->playAnimation("aniIdle", false, 1);
            cloud->playAnimation("animation", false, 2);
        }
    }
    for (int i = 1; i <= 4; ++i) {
        if (QXSkeletonAnimation* picture = _nextDayLayout->getSubSkeleton(stringFormat("loading3_%02d", i)))
            picture->playAnimation("animation", false, 0);
    }
    if (QXSkeletonAnimation* bird = _nextDayLayout->getSubSkeleton("ani_bird")) {
        bird->setSkin(stringFormat("%d", QXUtils::randomInt(5)));
        bird->playAnimation("bird1", false, 0);
        // Each part of the bird's flight has its own track, and the track that completes selects
        // the next: 0 starts bird2 on 1, 1 starts bird3 on 2 and the reload a second later. The
        // end of track 2 starts nothing.
        bird->setCompleteListener([this, bird](int track, int) {
            if (track == 0) {
                bird->playAnimation("bird2", false, 1);
            } else if (track == 1) {
                bird->playAnimation("bird3", false, 2);
                runActionDelay(1.0f, [this] { reloadForNewDay(); });
            }
        });
    }
}

void P051::onChangeDayBtnClicked(Node* node, QXTouchEvent*) {
    if (auto* button = QXBase::convertToQXBase(node)) button->setEnabled(false, true);
    Common::sound.play("Common:button");
    // Drops pending actions of the map before the button's own delay is scheduled; in the other
    // order that delay could be dropped too.
    stopAllActions();
    runActionDelay(kLaunchDelay, [this] { reloadForNewDay(); });
}

void P051::reloadForNewDay() {
    // The button and the bird can both get here, and only the first to arrive requests the scene.
    if (_reloadRequested) return;
    _reloadRequested = true;
    SceneBaseLinks::gotoScene(kClinicMap, kOnlyFade, false);
}
