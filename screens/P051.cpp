// The clinic map: building, the scrolling background, the tour, rooms and their touches, the
// narration timer, the want bubble, decorations, and the cast and plasters on a treated animal.
#include "screens/P051.h"

#include <algorithm>
#include <numeric>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Touch.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/skeleton/Animation.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameNumber.h"
#include "foundation/GiftTemplate.h"
#include "foundation/PLoader.h"
#include "screens/GiftManager.h"
#include "screens/MissionManager.h"
#include "screens/popups/PopGift.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::EaseBackOut;
using engine::EaseSineOut;
using engine::MoveBy;
using engine::Node;
using engine::Sequence;
using engine::Vec2;
using engine::stringFormat;

namespace {

// Plaster bones of the poodle (game 4, room 2) and the cat (game 10, room 5), plasters 1..6.
constexpr const char* kPoodleBones[] = {"guadain7", "guadain10", "guadain12", "guadain4", "guadain14", "guadain3"};
constexpr const char* kCatBones[] = {"guadian1", "guadian10", "guadian11", "guadian9", "guadian14", "guadian7"};
// Length of both bone arrays; bindPlasters copies this many names, so a shorter array would be
// read past its end.
constexpr int kPlasters = 6;
constexpr float kBindDelay = 0.1f;
// Track of the heart's rise; the complete listener in initHudLayer uses it to tell the rise from
// the idle chain on track 0.
constexpr int kRiseTrack = 1;

float randomUnit() { return engine::rand_0_1(); }

// 1 for the animal's first game (odd), 2 for its second.
int stageOf(int game) { return game % 2 == 1 ? 1 : 2; }

// True when the map is entered straight after a finished treatment. The thanking animal, its cast
// or plasters and the arrival all depend on this one test, so they appear together or not at all.
bool finishedGameReturned(const GameSaveData* save) { return save->getPreGameIdx() > 0 && save->getIsFinishOne(); }

}  // namespace

engine::Node* P051::createSceneNode(void* data) { return PBase::createScene<P051>(data); }

void P051::asyncLoadSceneResource() { QXLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

// Maps the two games of an animal to its room: 7 gives 7 / 2 + 1 = 4 and 8 gives 8 / 2 = 4. Game 0
// gives room 0, which is outside the rooms 1 to kRooms.
int P051::getAniIdxByGameIdx(int game) { return game % 2 == 0 ? game / 2 : game / 2 + 1; }

// Space kept between a resting end of the background and the furthest a finger can drag it. It
// shrinks by half of the extra width: 1024 gives 256, 1136 gives 200 and 1536 gives 0.
float P051::scrollMarginFor(float visibleWidth) { return 256 - (visibleWidth - 1024) * 0.5f; }

float P051::releaseTerm(float d, int64_t elapsedMs) {
    const float t = static_cast<float>(elapsedMs) / 1000 + 0.5f;
    return 2 * d / t - 2 * d / (t * t);
}

// Offsets for a row of hearts 70 apart and centred on 0. Counts outside 1 to 3 give an empty list,
// so no heart is placed for an award of 0.
std::vector<float> P051::heartOffsetsFor(int hearts) {
    switch (hearts) {
        case 1: return {0};
        case 2: return {35, -35};
        case 3: return {70, 0, -70};
        default: return {};
    }
}

P051::P051() = default;
P051::~P051() = default;

// ------------------------------------------------------------------ building

bool P051::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // The layout and the background are required: the methods called below and the touch handlers
    // use both pointers without a check.
    if (!_sceneJson) return false;
    _wantGame = 0;
    _patientInHand = false;
    _wantRunning = false;
    _startAtRightEnd = true;
    _autoScrolling = false;
    _background = _sceneJson->getSubLayer("layer_bg");
    if (!_background) return false;

    // The two resting positions of the background. With a visible width of 1024 from x = 0 and a
    // background 3000 wide, the margin is 256, the left end -256 and the right end -3000 + 1024 +
    // 256 = -1720. The right end is the smaller number, because the background moves left to show
    // its right side.
    _scrollMargin = scrollMarginFor(_visibleSize.width);
    _leftEndX = _visibleRect.getMinX() - _scrollMargin;
    _background->setPositionX(_leftEndX);
    _rightEndX = _visibleRect.getMinX() - _background->getContentSize().width + _visibleSize.width + _scrollMargin;

    calcAddHeartCount();
    initHudLayer();
    // Order matters: initGameInto hides all the rooms, then updateGameInto shows those in use and
    // may clear _startAtRightEnd, which is read further down to place the background.
    initGameInto();
    updateGameInto();
    updateDiyDate();
    showDecoItems();
    showHeartBoartAction();

    if (_startAtRightEnd) _background->setPositionX(_rightEndX);
    GameSaveData* save = GameSaveData::getInstance();
    // A stored position wins over both ends, so it is applied last. It is only read here;
    // onEnterTransitionDidFinish still needs it to decide about the tour and clears it afterwards.
    if (save->hasIntoPos()) _background->setPosition(save->getIntoPos());
    if (Node* notice = _sceneJson->getSubNode("layer_notice")) notice->setVisible(false);
    return true;
}

void P051::initSceneJson(const std::string& file) {
    PBase::initSceneJson(file);
    if (!_sceneJson) return;
    _sceneJson->noClickMoveEffect();
    _sceneJson->setOnTouchAble([this](Node* node, QXTouchEvent* event) { return onSceneTouchAble(node, event); });
    _sceneJson->setOnWillMoveTo([this](Node* node, QXTouchEvent* event) { return onSceneWillMoveTo(node, event); });
    _sceneJson->setOnTouchEnded([this](Node* node, QXTouchEvent* event) { onSceneTouchEnded(node, event); });
}

void P051::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    playRandomSceneSound(20 + 10 * randomUnit());
    GameSaveData* save = GameSaveData::getInstance();
    // Taken once, before arrive(), so that the later test does not depend on what arrive() does to
    // the saved state.
    const bool arrival = finishedGameReturned(save);
    if (arrival) arrive();
    // No stored position means a tour, and the tour shows the first bubble when it ends. With a
    // position the bubble is started here, unless an arrival is playing, and the position is
    // cleared so that it serves one visit.
    if (!save->hasIntoPos()) {
        autoMoveRoom();
        return;
    }
    if (!arrival) showOneWant(false, 0, false);
    save->clearIntoPos();
}

// Takes the heart counter and the mission button out of the picture while the snapshot is made;
// onSnapshotAfter must follow, or they stay hidden.
void P051::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (_heartLayer) _heartLayer->setVisible(false);
    if (_missionButton) _missionButton->setVisible(false);
}

void P051::onSnapshotAfter() {
    PBase::onSnapshotAfter();
    if (_heartLayer) _heartLayer->setVisible(true);
    if (_missionButton) _missionButton->setVisible(true);
}

// Room 3 is the layer "layer_ani_003". Null when the layout has no such layer, so callers have to
// check.
QXLayer* P051::getRoom(int room) const {
    return _sceneJson ? _sceneJson->getSubLayer(stringFormat("layer_ani_%03d", room)) : nullptr;
}

QXLayer* P051::roomOfGame(int game) const { return getRoom(getAniIdxByGameIdx(game)); }

QXSkeletonAnimation* P051::getRoomSkeleton(int room, const char* child) const {
    QXLayer* layer = getRoom(room);
    // The cast also gives null when the child exists but is not a skeleton, so callers need just
    // one check.
    return layer ? dynamic_cast<QXSkeletonAnimation*>(layer->getChildByName(child)) : nullptr;
}

// ------------------------------------------------------------------ HUD

void P051::initHudLayer() {
    _heartLayer = _sceneJson->getSubLayer("heartLayer");
    _missionButton = _sceneJson->getSubButton("missionBtn");
    // Holds a node at a fixed distance from the visible right edge on every screen width. The edge
    // is in world coordinates and setPositionX expects the parent's, hence the conversion; a node
    // without a parent is left alone.
    const auto keepRight = [this](Node* node, float inset) {
        if (!node || !node->getParent()) return;
        node->setPositionX(node->getParent()->convertToNodeSpace(Vec2(_visibleRect.getMaxX() - inset, 0)).x);
    };
    keepRight(_heartLayer, 65);
    keepRight(_missionButton, 70);
    const auto hudHooks = [this](QXBase* item) {
        item->setOnTouchAble([this](Node* node, QXTouchEvent* event) { return onHudItemTouchAble(node, event); });
        item->setOnWillMoveTo([this](Node* node, QXTouchEvent* event) { return onHudItemWillMoveTo(node, event); });
        item->setOnTouchEnded([this](Node* node, QXTouchEvent* event) { onHudItemTouchEnded(node, event); });
    };
    if (_heartLayer) {
        _heartLayer->setTag(kHeartTag);
        _heartLayer->noClickMoveEffect();
    }
    if (_missionButton) {
        _missionButton->setTag(kMissionTag);
        _missionButton->noClickMoveEffect();
        hudHooks(_missionButton);
    }
    if (engine::Label* label = _sceneJson->getSubLabel("heartLabel"))
        label->setString(stringFormat("%d", StoredKeys::heartNum.get()));
    _addNumLabel = _sceneJson->getSubLabel("addNumLb");
    if (_addNumLabel) {
        _addNumLabel->setVisible(false);
        _addNumLabelPos = _addNumLabel->getPosition();
    }
    if (QXSkeletonAnimation* heart = _sceneJson->getSubSkeleton("heartAni")) {
        // The heart skeleton takes the touches of the counter, so it carries the tag that
        // onHudItemTouchEnded maps to the gift layer.
        heart->setTag(kHeartTag);
        heart->playAnimation("aniIdle", false);
        // The heart idles forever with an occasional action; after an arrival's rise it idles again.
        heart->setCompleteListener([heart](int track, int) {
            // The animations are started without looping, so each pass ends here and picks its
            // successor: about one in ten is "aniAct", the others "aniIdle". With a looping idle
            // the old entry would go on by itself.
            heart->stopAllAnimation();
            if (track == 0) {
                heart->playAnimation(randomUnit() <= 0.1f ? "aniAct" : "aniIdle", false);
            } else if (track == kRiseTrack) {
                heart->playAnimation("aniIdle", false);
            }
        });
        hudHooks(heart);
    }
    _heartTip = _sceneJson->getSubSkeleton("heartTipAni");
    if (_heartTip) {
        _heartTip->playAnimation("aniLight", true);
        _heartTip->setVisible(false);
    }
}

// ------------------------------------------------------------------ rooms

void P051::initGameInto() {
    for (int room = 1; room <= kRooms; ++room) {
        QXLayer* layer = getRoom(room);
        if (!layer) continue;
        layer->noClickMoveEffect();
        // A drag that starts on a room scrolls the background too.
        layer->setTouchSwallowsTouches(false);
        layer->setOnTouchAble([this](Node* node, QXTouchEvent* event) { return onGameIntoTouchAble(node, event); });
        layer->setOnWillMoveTo([this](Node* node, QXTouchEvent* event) { return onGameIntoWillMoveTo(node, event); });
        layer->setOnTouchEnded([this](Node* node, QXTouchEvent* event) { onGameIntoTouchEnded(node, event); });
        layer->setVisible(false);
        if (Node* want = layer->getChildByName("gameWant")) want->setVisible(false);
    }
}

void P051::updateGameInto() {
    GameSaveData* save = GameSaveData::getInstance();
    if (finishedGameReturned(save)) {
        // The treated patient no longer counts as waiting, so the loop below passes over its room;
        // it is shown here to give thanks.
        const int room = getAniIdxByGameIdx(save->getPreGameIdx());
        if (QXLayer* layer = getRoom(room)) layer->setVisible(true);
        if (QXSkeletonAnimation* animal = getRoomSkeleton(room, "gameAni")) animal->playAnimation("aniThanks", true);
    }
    QXSkeletonAnimation* window = _sceneJson->getSubSkeleton("ani_chuang");
    if (window) window->playAnimation("aniIdle01", true);
    // Must come before getGameInfos, which draws and stores a new list when nobody waits: a
    // finished day would otherwise be replaced just by showing the map.
    if (save->getIsFinishAll()) return;

    const std::vector<int> games = MissionManager::getGameInfos();
    // Read after getGameInfos, since that call may have stored a new list together with its
    // states; states read earlier could belong to the old list.
    const std::vector<int> states = MissionManager::getGameStates();
    for (size_t i = 0; i < games.size(); ++i) {
        if (i < states.size() && states[i] != MissionManager::kWaiting) continue;
        const int game = games[i];
        const int room = getAniIdxByGameIdx(game);
        // The start stays at the right end only while no waiting patient is in room 1, 3 or 4.
        // Waiting patients in rooms 2 and 5 keep it there; one more in room 3 moves it to the left
        // end.
        if (_startAtRightEnd && (room == 1 || room == 3 || room == 4)) _startAtRightEnd = false;
        QXLayer* layer = getRoom(room);
        if (!layer) continue;
        layer->setVisible(true);
        // The tag carries the game number to onGameIntoTouchEnded, which opens that game's ready
        // layer.
        layer->setTag(game);
        if (QXSkeletonAnimation* animal = getRoomSkeleton(room, "gameAni"))
            animal->playAnimation(stringFormat("aniIdle%02d", stageOf(game)), true);
        if (room == 2 && window) window->playAnimation("aniIdle02", true);
    }
}

// ------------------------------------------------------------------ background

bool P051::onSceneTouchAble(Node*, QXTouchEvent* event) {
    // Refusing the touch while _autoScrolling is set also protects the running tour or spring
    // back: stopping it below would skip the callback that clears the flag, and the map would stay
    // locked. A fling does not set the flag, so a new touch may catch it.
    if (_autoScrolling || _readyOpening || (_popGift && _popGift->getNoMove())) return false;
    _background->stopActionByTag(kBackgroundMoveTag);
    _lastTouch = event->touch->getLocation();
    _touchStartX = _lastTouch.x;
    return true;
}

bool P051::onSceneWillMoveTo(Node*, QXTouchEvent* event) {
    const Vec2 location = event->touch->getLocation();
    float x = _background->getPositionX() + location.x - _lastTouch.x;
    // A drag may pass a resting end by the margin but no further. With ends at -256 and -1720 and
    // a margin of 256, x is held between 0 and -1976; onSceneTouchEnded then brings it back to the
    // end.
    const float leftLimit = _leftEndX + _scrollMargin, rightLimit = _rightEndX - _scrollMargin;
    if (x >= leftLimit) {
        x = leftLimit;
    } else if (x <= rightLimit) {
        x = rightLimit;
    }
    _background->setPositionX(x);
    _lastTouch = location;
    return false;
}

void P051::onSceneTouchEnded(Node*, QXTouchEvent* event) {
    const float x = _background->getPositionX();
    if (x > _leftEndX || x < _rightEndX) {
        // Released beyond a resting end: x = -100 with the left end at -256 moves by -156. Touches
        // are refused until the callback clears the flag.
        const float end = x > _leftEndX ? _leftEndX : _rightEndX;
        _autoScrolling = true;
        _background->runAction(Sequence::create(EaseSineOut::create(MoveBy::create(kSpringBackSeconds, Vec2(end - x, 0))),
                                                CallFunc::create([this] { _autoScrolling = false; })))
            ->setTag(kBackgroundMoveTag);
        return;
    }
    const float d = event->touch->getLocation().x - _touchStartX;
    const float e = releaseTerm(d, event->elapsedMs);
    // The same sign means the touch lasted longer than 500 ms, a slow drag, and the background
    // stays where it was let go.
    if (e * d > 0) return;
    const Vec2 move = checkIsFreeArea(-e);
    engine::ActionInterval* fling = MoveBy::create(kFlingSeconds, Vec2(move.x, 0));
    // A y other than 0 from checkIsFreeArea means that the fling was cut at an end, and it then
    // overshoots slightly and settles back; an uncut one just slows down.
    engine::Action* eased = move.y == 0 ? static_cast<engine::Action*>(EaseSineOut::create(fling))
                                        : static_cast<engine::Action*>(EaseBackOut::create(fling));
    _background->runAction(eased)->setTag(kBackgroundMoveTag);
}

// Limits a planned move of dx so that the two marker nodes do not come inside the visible area. x
// of the result is the move to make, y the correction, 0 when none was needed. For dx = 300 with
// the left marker landing 40 inside the left edge it returns (260, -40); for dx = -300 with the
// right marker 50 short of the right edge, (-250, 50).
Vec2 P051::checkIsFreeArea(float dx) {
    Node* left = _sceneJson->getSubNode("freeMoveLeftPos");
    Node* right = _sceneJson->getSubNode("freeMoveRightPos");
    if (!left || !right) return Vec2(dx, 0);
    // The background is moved for the measurement and put back in the same call, because the
    // markers' world positions depend on where it stands.
    _background->setPositionX(_background->getPositionX() + dx);
    const float l = left->getParent()->convertToWorldSpace(left->getPosition()).x;
    const float r = right->getParent()->convertToWorldSpace(right->getPosition()).x;
    _background->setPositionX(_background->getPositionX() - dx);
    const float minX = _visibleRect.getMinX(), maxX = _visibleRect.getMaxX();
    if (l > minX) return Vec2(dx - (l - minX), -(l - minX));
    if (r < maxX) return Vec2(dx + (maxX - r), maxX - r);
    return Vec2(dx, 0);
}

void P051::autoMoveRoom() {
    Common::sound.play("Narrator:girl_scene01");
    _autoScrolling = true;
    // The distance between the two ends plus the overshoot. From the right end the background
    // first moves by +range, from the left end by -range, and the second move undoes the first, so
    // the tour ends where it began.
    const float range = _leftEndX - _rightEndX + kTourOvershoot;
    const float first = _startAtRightEnd ? range : -range;
    _background->runAction(Sequence::create(EaseSineOut::create(MoveBy::create(1.5f, Vec2(first, 0))),
                                            EaseBackOut::create(MoveBy::create(2.5f, Vec2(-first, 0))),
                                            CallFunc::create([this] {
                                                _autoScrolling = false;
                                                showOneWant(true, 0, true);
                                                checkGiftGuide(false);
                                            })));
}

// ------------------------------------------------------------------ room and HUD touches

bool P051::onGameIntoTouchAble(Node*, QXTouchEvent*) {
    if (_autoScrolling || (_popGift && _popGift->getNoMove())) return false;
    // Shared by rooms and HUD items: armed when a touch is accepted, disarmed by a drag and tested
    // when the touch ends, so that a scroll starting on a room does not open its game.
    _touchArmed = true;
    return true;
}

bool P051::onHudItemTouchAble(Node*, QXTouchEvent*) {
    if (_autoScrolling || (_popGift && _popGift->getNoMove()) || _popupOpen) return false;
    _touchArmed = true;
    return true;
}

bool P051::onGameIntoWillMoveTo(Node*, QXTouchEvent* event) {
    if (event->isDragOut(30, 50, 10)) {
        // Disarmed before the touch is ended, so that a touch-ended call caused by endThisTouch
        // opens nothing.
        _touchArmed = false;
        event->owner->endThisTouch(event->touch);
    }
    return false;
}

bool P051::onHudItemWillMoveTo(Node* node, QXTouchEvent* event) { return onGameIntoWillMoveTo(node, event); }

void P051::onGameIntoTouchEnded(Node* node, QXTouchEvent*) {
    if (_touchArmed) popReadyLayer(node->getTag(), false);
}

void P051::onHudItemTouchEnded(Node* node, QXTouchEvent*) {
    if (!_touchArmed) return;
    switch (node->getTag()) {
        case kHeartTag: popGiftLayer(); break;
        case kMissionTag: popMissionLayer(); break;
        default: break;
    }
}

// ------------------------------------------------------------------ narration

void P051::playRandomSceneSound(float delay) {
    // Removes a pending timer first, so at most one narration timer exists. The callback starts
    // the next one even when the voice was skipped, which keeps the chain going at intervals of 20
    // to 30 seconds.
    stopActionByTag(kNarrationTag);
    runActionDelay(delay, [this] {
        // None over the next-day screen.
        if (!_nextDayLayout) Common::sound.play(stringFormat("Narrator:girl_scene%02d", QXUtils::randomInt(3) + 4));
        playRandomSceneSound(20 + 10 * randomUnit());
    })->setTag(kNarrationTag);
}

// ------------------------------------------------------------------ want bubble

void P051::showOneWant(bool, float delay, bool preferStartSide) {
    // One bubble cycle at a time: _wantRunning stays set until playWantAni has hidden the bubble
    // or stopWantAni has cut it short.
    if (_patientInHand || _wantRunning) return;
    _wantRunning = true;
    GameSaveData* save = GameSaveData::getInstance();
    // The game whose bubble was interrupted by stopWantAni comes first and uses the caller's
    // delay; otherwise a waiting patient is drawn, after 2 to 5 seconds unless this is the first
    // bubble after the tour.
    int game = save->getPreBubbleGameIdx();
    if (game == 0) {
        if (!preferStartSide) delay = 2 + 3 * randomUnit();
        const std::vector<int> games = MissionManager::getGameInfosNoReset();
        const std::vector<int> states = MissionManager::getGameStates();
        const int waiting = MissionManager::getGuestNum();
        std::vector<size_t> order(games.size());
        std::iota(order.begin(), order.end(), 0);
        // Shuffles the indices, not the games, so that each one still finds its entry in states.
        // Each position p swaps with a random j from 0 to p.
        for (size_t p = 1; p < order.size(); ++p) {
            const size_t j = static_cast<size_t>(engine::Random::next31()) % (p + 1);
            if (j != p) std::swap(order[p], order[j]);
        }
        for (size_t i : order) {
            if (i >= states.size() || states[i] != MissionManager::kWaiting) continue;
            const int room = getAniIdxByGameIdx(games[i]);
            if (preferStartSide) {
                // The first bubble should be in view where the tour ended. Rooms 2, 5 and 6 are
                // the right side, the complement of the rooms that clear _startAtRightEnd in
                // updateGameInto, so as long as someone waits there is a match on the starting
                // side.
                const bool rightSide = room == 2 || room == 5 || room == 6;
                if (rightSide != _startAtRightEnd) continue;
            } else if (waiting > 1 && games[i] == _wantGame) {
                continue;  // no patient twice in a row while others wait
            }
            game = games[i];
            break;
        }
    }
    // Nobody waits: no bubble again in this map.
    if (game <= 0) return;
    _wantGame = game;
    // Cleared once used, so the remembered patient gets its bubble back one time and the next
    // choice is random again.
    save->setPreBubbleGameIdx(0);
    playWantAni(getRoomSkeleton(getAniIdxByGameIdx(game), "gameWant"), delay);
}

void P051::playWantAni(QXSkeletonAnimation* bubble, float delay) {
    if (!bubble) return;
    // Stops an earlier cycle of this bubble, whose remaining steps would otherwise hide it in the
    // middle of the new one.
    bubble->stopAllActions();
    bubble->stopAllAnimation();
    bubble->runAction(Sequence::create(DelayTime::create(delay), engine::Show::create(), CallFunc::create([bubble] {
                                           bubble->playAnimation("aniApp", false);
                                           bubble->addAnimation("aniIdle", true);
                                       }),
                                       DelayTime::create(3 + 2 * randomUnit()),
                                       CallFunc::create([bubble] { bubble->playAnimation("aniTap", false); }),
                                       DelayTime::create(0.5f), engine::Hide::create(), CallFunc::create([this] {
                                           // The flag must be cleared before the next call, which
                                           // would otherwise return at once and end the chain of
                                           // bubbles.
                                           _wantRunning = false;
                                           showOneWant(true, 2 + 3 * randomUnit(), false);
                                       })));
}

// Answers a tap on the patient _currentGame: ends its bubble, plays the animal's action and
// returns the seconds to wait, the length of the action plus 0.5, or just 0.5 when the animation
// is not found.
float P051::stopWantAni(bool withVoice) {
    const int room = getAniIdxByGameIdx(_currentGame);
    // The bubble of another patient is left running. For this one the cycle's actions are stopped,
    // so its final callback never comes and _wantRunning has to be cleared here; the game is
    // stored so that showOneWant can bring the bubble back.
    if (_wantGame == _currentGame) {
        _wantRunning = false;
        GameSaveData::getInstance()->setPreBubbleGameIdx(_wantGame);
        _wantGame = 0;
        if (QXSkeletonAnimation* bubble = getRoomSkeleton(room, "gameWant")) {
            bubble->stopAllActions();
            bubble->stopAllAnimation();
            bubble->playAnimation("aniTap", false);
        }
    }
    const int stage = stageOf(_currentGame);
    float duration = 0;
    if (QXSkeletonAnimation* animal = getRoomSkeleton(room, "gameAni")) {
        const std::string action = stringFormat("aniAction%02d", stage);
        animal->playAnimation(action, false);
        animal->addAnimation(stringFormat("aniIdle%02d", stage), true);
        if (const engine::skeleton::Animation* animation = animal->getAnimation(action))
            duration = animation->getDuration();
    }
    if (withVoice) Common::sound.play(stringFormat("P051:%03d_%02d", room, stage));
    return duration + 0.5f;
}

// ------------------------------------------------------------------ decorations

void P051::showDecoItems() {
    for (int i = 1; i <= 2; ++i) fadingWindowLight(_sceneJson->getSubNode(stringFormat("layer_chuanghu%02d_light", i)));
    // Walks the gifts in number order and settles the look of each group of decorations. memo
    // holds just the last settled group, so the rows of a group have to follow one another.
    const std::vector<std::string> got = GiftManager::getGotedGifts();
    std::string memo;
    for (int i = 1; i <= GiftManager::kGiftCount; ++i) {
        const GiftTemplate* row = GiftTemplate::Tem(stringFormat("gift%02d", i));
        if (!row) continue;
        const bool owned = std::find(got.begin(), got.end(), stringFormat("%02d", i)) != got.end();
        if (owned) {
            memo = row->group;
            // An owned gift is applied even when its group is already settled, so a later owned
            // gift can replace an earlier one or the base look. Hiding comes first, so a node
            // named in both lists ends up visible.
            setItemNodeVisible(row->hideNodes, false);
            setItemNodeVisible(row->showNode, true);
            continue;
        }
        // An earlier row has settled this group; going on would put the base look over an owned
        // gift.
        if (memo == row->group) continue;
        if (!row->baseNode.empty()) memo = row->group;
        setItemNodeVisible(row->hideNodes, false);
        setItemNodeVisible(row->showNode, false);
        setItemNodeVisible(row->baseNode, true);
    }
}

// names is a list separated by colons. An empty list changes nothing, and names the layout does
// not have are skipped.
void P051::setItemNodeVisible(const std::string& names, bool visible) {
    if (names.empty()) return;
    std::vector<std::string> pieces;
    GameSaveData::split(names, ":", pieces);
    for (const std::string& name : pieces) {
        if (Node* node = _sceneJson->getSubNode(name)) node->setVisible(visible);
    }
}

void P051::fadingWindowLight(Node* light) {
    if (!light) return;
    // The pause is drawn once, when the action is built, so a light keeps the same cycle of 5 to 7
    // seconds; the two lights draw separately and usually drift apart.
    light->runAction(engine::RepeatForever::create(
        Sequence::create(engine::FadeOut::create(2), engine::FadeIn::create(2), DelayTime::create(1 + 2 * randomUnit()))));
}

// ------------------------------------------------------------------ cast and plasters

void P051::bindWhereItIs(QXSkeletonAnimation* skeleton, Node* node, const std::string& bone) {
    if (!skeleton || !node || !node->getParent()) return;
    // The offset is worked out for the node and bone at the moment of the call, so the node has to
    // be in its final place before it is bound.
    skeleton->bindNodeToBone(node, bone, skeleton->getBoneOffsetOf(node, bone), false, 0, false, 1.0f);
}

void P051::updateDiyDate() {
    GameSaveData* save = GameSaveData::getInstance();
    if (!finishedGameReturned(save)) return;
    const int game = save->getPreGameIdx();
    if (game == 11) {
        QXLayer* room = getRoom(6);
        Node* area = room ? room->getChildByName("diyFootArea") : nullptr;
        if (!area) return;
        // The cast game saved its picture; without it (it always saves one) the panda shows none.
        const std::string file = QXUtils::getTemporaryFolderPath() + "p006_diy_foot.png";
        // Every play writes the picture anew under the same name: a texture cached from an earlier
        // visit would show the old cast.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // Has to run before the sprite is created, since creating it may take the texture from the
        // cache. An empty path means the file was not found and there is no key to remove.
        const std::string fullPath = files->fullPathForFilename(file);
        if (!fullPath.empty()) engine::TextureCache::getInstance()->removeTextureForKey(fullPath);
        QXSprite* cast = QXSprite::create(file, true);
        if (!cast) {
            engine::logFormat(engine::LogPriority::Warn, "P051", "no cast picture %s", file.c_str());
            return;
        }
        cast->setPosition(area->getPosition());
        // Added beside the area under the same parent and with the same z-order, so the area's
        // position can be used unchanged.
        area->getParent()->addChild(cast, area->getLocalZOrder());
        PBase::resetImageScale(cast, area->getContentSize().width, area->getContentSize().height);
        // The reference keeps the sprite alive until the delayed action has run, even if it is
        // removed from the room in the meantime.
        engine::RefPtr<QXSprite> kept(cast);
        runActionDelay(kBindDelay, [this, kept] { bindWhereItIs(getRoomSkeleton(6, "gameAni"), kept.get(), "guadian"); });
    } else if (game == 4) {
        bindPlasters(2, save->getP002_2Bound(), kPoodleBones);
    } else if (game == 10) {
        bindPlasters(5, save->getP005_2Bound(), kCatBones);
    }
}

void P051::bindPlasters(int room, const std::vector<int>& choices, const char* const bones[]) {
    // Names and choices are copied into the delayed action, because it runs after this method has
    // returned.
    std::vector<std::string> names(bones, bones + kPlasters);
    runActionDelay(kBindDelay, [this, room, choices, names] {
        QXLayer* layer = getRoom(room);
        QXSkeletonAnimation* animal = getRoomSkeleton(room, "gameAni");
        if (!layer || !animal) return;
        // The game always stores six choices; plasters without one stay hidden.
        const size_t shown = std::min(choices.size(), static_cast<size_t>(kPlasters));
        for (size_t i = 0; i < shown; ++i) {
            auto* plaster = dynamic_cast<QXSprite*>(layer->getChildByName(stringFormat("pos_bangdi0%zu", i + 1)));
            if (!plaster) continue;
            plaster->setVisible(true);
            // Choices count from 0 and the pictures from 1, so choice 2 loads "bangdi03.png". Both
            // animals use the pictures in the cat game's folder.
            plaster->loadSpriteTexture(stringFormat("game/p005_cat_game02/bangdi/bangdi%02d.png", choices[i] + 1), false,
                                       true);
            // Plaster i goes to bone i, so the order of the bone array has to match the numbering
            // of the pos_bangdi nodes.
            bindWhereItIs(animal, plaster, names[i]);
        }
    });
}

static PLoader s_clinicMapLoader(GameNumberMainScene, &P051::createSceneNode, &P051::asyncLoadSceneResource);
