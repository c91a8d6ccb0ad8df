/*
 * Runs each change of scene under the static flag s_isLoading, which gotoPhase raises and
 * endSwitch lowers. gotoScene records the road in s_loadingType and gotoPhase then either builds
 * the next scene directly or puts a Loading layer on screen. From there the work is a chain of
 * delayed actions: onEnterTransitionDidFinish settles adverts and hearts, playArrivalAnimation
 * leads to doLoading, and that releases old resources and starts the preload. Preload events, the
 * watchdog and the case with nothing to preload all end in createAndShowNextScene, which lets only
 * the first of them build.
 */
#include "foundation/Loading.h"

#include <cstdio>
#include <new>
#include <vector>

#include "bridge/QXAudioManager.h"
#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "bridge/ui/HVToolbar.h"
#include "bridge/ui/QXScreenCapture.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "foundation/Common.h"
#include "foundation/GameNumber.h"
#include "foundation/GameSaveData.h"
#include "foundation/PLoader.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonDataCache.h"
#include "toolkit/QXSprite.h"

using engine::Director;
using engine::Node;
using engine::Scene;

bool Loading::s_isLoading = false;
int Loading::s_loadingType = 2;
int Loading::s_fromGame = 2;
int Loading::s_gamesSinceAd = 0;

namespace {

// A function-local static: the day rules install it from a static initialiser of their own file.
std::function<void()>& newDayStarter() {
    // Built on the first call, so it exists whichever file's static initialisers run first. It is
    // empty until a starter is set, which is why creditHearts tests it before calling.
    static std::function<void()> starter;
    return starter;
}

// The two loading screens: into a treatment game, and towards the home page or the clinic map.
constexpr const char* kGameLayout = "game/json/p062_loading2.json";
constexpr const char* kScreenLayout = "game/json/p061_loading1.json";
constexpr const char* kGameSkeleton = "loading2";
constexpr const char* kScreenSkeleton = "loading1";
constexpr const char* kGameSound = "Common:loading2";
constexpr const char* kScreenSound = "Common:loading1";
constexpr const char* kWideBackground = "game/p061_loading1/bg.png";
constexpr const char* kNoticeNode = "layer_notice";
constexpr const char* kIdleAnimation = "aniIdle";
constexpr const char* kActionAnimation = "aniAction";
// The game's pictures on the screen into a game, by slot, formatted with the game number.
constexpr const char* kGameSlots[][2] = {
    {"A/A01", "game/p062_loading2/A%02d.png"},
    {"B/B01", "game/p062_loading2/B%02d.png"},
    {"C/C01", "game/p062_loading2/C%02d.png"},
};

// Waits of the arrival: before the animation, then before the load step (into a game, or after
// the home screen's second idle loop and its action), then before the release.
constexpr float kArrivalWait = 0.3f;
constexpr float kGameLoadWait = 1.8f;
constexpr float kScreenLoadWait = 1.0f;
constexpr float kReleaseWait = 0.1f;
constexpr int kScreenIdleLoops = 2;

void log(const char* function, const std::string& message) { qxBridgeLog(function, message); }

void setBackKey(bool enabled) { HVToolbar::setBackKeyEnabled(enabled); }

// Replaces the running scene with the scene through the switch's fade in the colour.
void fadeTo(Scene* scene, const engine::Color3B& color) {
    engine::TransitionFade* fade = engine::TransitionFade::create(Loading::kFadeSeconds, scene, color);
    // When no fade can be made the scene still replaces the running one, only without the effect.
    Director::getInstance()->replaceScene(fade ? static_cast<Scene*>(fade) : scene);
}

bool refusedWhileSwitching(const char* function, int gameNumber) {
    if (!Loading::s_isLoading) return false;
    log(function, engine::stringFormat("a switch is running; the request for %d is ignored", gameNumber));
    return true;
}

engine::Color3B fadeColour(const void* data) { return data ? engine::Color3B::WHITE : engine::Color3B::BLACK; }

std::string formatted(const char* format, int n) {
    // The longest text made here is a picture path such as "game/p062_loading2/A07.png", 26
    // characters. snprintf would cut anything longer than 63.
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- the switch

Loading* Loading::gotoScene(int gameNumber, void* data, bool fromGame) {
    // The running switch owns the sound, the roads' flags and the next scene.
    if (refusedWhileSwitching(__func__, gameNumber)) return nullptr;
    QXAudioManager::stopBackgroundMusic();
    Common::sound.stopAll();
    // Both values must be set before gotoPhase, which reads s_loadingType to pick its road;
    // s_fromGame is read later, when the loading layer has arrived.
    s_loadingType = data ? 1 : 2;
    s_fromGame = fromGame ? 1 : 2;
    return gotoPhase(gameNumber, data, PhaseSwitch);
}

// Checks for a running switch itself because it can be called without gotoScene. Each return after
// the flag is raised must either call endSwitch or leave a loading layer behind to do so;
// otherwise later requests would be refused and the back key would stay off.
Loading* Loading::gotoPhase(int gameNumber, void* data, Phase phase) {
    if (refusedWhileSwitching(__func__, gameNumber)) return nullptr;
    s_isLoading = true;
    setBackKey(false);
    const engine::Color3B colour = fadeColour(data);

    if (s_loadingType == 1) {
        // The factory runs with the flag already raised, so a request it makes itself is refused.
        // If it gives no scene, the running one simply stays.
        Scene* next = createNextScene(gameNumber, data);
        if (next) fadeTo(next, colour);
        endSwitch();
        return nullptr;
    }

    auto* loading = new (std::nothrow) Loading();
    if (!loading) {
        endSwitch();
        return nullptr;
    }
    // Handing the layer to the autorelease pool before init means a failed init needs no delete
    // here; on success the scene's addChild keeps it alive.
    loading->autorelease();
    if (!loading->init(gameNumber, data, phase)) {
        log(__func__, engine::stringFormat("the loading screen for %d cannot be made", gameNumber));
        endSwitch();
        return nullptr;
    }
    Scene* scene = Scene::create();
    scene->addChild(loading);
    fadeTo(scene, colour);
    return loading;
}

Node* Loading::createNextSceneNode(int gameNumber, void* data) {
    PLoader* loader = PLoader::getLoader(gameNumber);
    if (!loader || !loader->getCreateSceneSelector()) {
        log(__func__, engine::stringFormat("no scene is registered under %d", gameNumber));
        return nullptr;
    }
    Node* node = loader->getCreateSceneSelector()(data);
    if (!node) log(__func__, engine::stringFormat("the scene %d failed to initialise; it is not shown", gameNumber));
    return node;
}

Scene* Loading::createNextScene(int gameNumber, void* data) {
    Node* node = createNextSceneNode(gameNumber, data);
    if (!node) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(node);
    return scene;
}

// With s_gamesSinceAd at 1 or 2 nothing is due; from 3 on, the next return from a game to the map
// is.
bool Loading::shouldDisplayChartboost(int gameNumber, bool fromGame) {
    return gameNumber == GameNumberMainScene && fromGame && s_gamesSinceAd > 2;
}

void Loading::setNewDayStarter(std::function<void()> starter) { newDayStarter() = std::move(starter); }

void Loading::resetSwitchState() {
    s_isLoading = false;
    s_loadingType = 2;
    s_fromGame = 2;
    s_gamesSinceAd = 0;
}

void Loading::endSwitch() {
    s_isLoading = false;
    setBackKey(true);
}

// ---------------------------------------------------------------- the loading layer

Loading::Loading() = default;

// A layer can be destroyed without onExit having run, so the listeners are taken off here too.
Loading::~Loading() { removePreloadListeners(); }

bool Loading::init(int gameNumber, void* data, Phase phase) {
    if (!QXLayer::init()) return false;
    _gameNumber = gameNumber;
    _data = data;
    _phase = phase;
    _loadStartMs = 0;
    removePreloadListeners();
    _layout = nullptr;
    _nextScene = nullptr;

    const engine::Size window = Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(engine::Rect(0, 0, window.width, window.height), false);

    if (Common::isWideScreenDevice()) initWideScreenBg();

    _isGameScreen = isTreatmentGame(gameNumber);
    GameSaveData* save = GameSaveData::getInstance();
    // Stored for a later loading screen out of the game, which reads the index to choose its skin.
    if (_isGameScreen) save->setPlayAnimalIndex(animalOfGame(gameNumber));

    _layout = QXLayerJson::create(_isGameScreen ? kGameLayout : kScreenLayout);
    if (!_layout) return true;  // logged by the loader; the switch goes on without its pictures
    // Makes the positions below refer to the anchor point: a game's layout stands with its bottom
    // centre on the window's lower edge, the other one is centred in the window.
    _layout->setIgnoreAnchorPointForPosition(false);
    if (_isGameScreen) {
        _layout->setAnchorPoint(engine::Vec2(0.5f, 0));
        _layout->setPosition(engine::Vec2(window.width / 2, 0));
    } else {
        _layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _layout->setPosition(engine::Vec2(window.width / 2, window.height / 2));
    }

    if (!data) {
        _skeleton = _layout->getSubSkeleton(_isGameScreen ? kGameSkeleton : kScreenSkeleton);
        if (_isGameScreen) {
            if (_skeleton) {
                // For game 7, slot A/A01 gets "game/p062_loading2/A07.png", and B and C follow the
                // same pattern.
                for (const auto& [slot, picture] : kGameSlots)
                    _skeleton->setSlotTexture(slot, formatted(picture, gameNumber), "RGBA8888", false);
            }
        } else {
            // The animal treated last, once; the panda when none was.
            const int animal = save->getPlayAnimalIndex();
            // Skins are named by two digits: index 3 selects "03", and 0, meaning no animal is
            // stored, selects "06".
            if (_skeleton) _skeleton->setSkin(formatted("%02d", animal == 0 ? 6 : animal));
            save->setPlayAnimalIndex(0);
        }
    } else {
        _layout->setVisible(false);
    }

    addChild(_layout, kLayoutZOrder);
    const int notice = _layout->getSubNodeIndexByKey(kNoticeNode);
    if (notice >= 0) _layout->getSubNodeByIndex(notice)->setVisible(false);
    return true;
}

void Loading::initWideScreenBg() {
    const engine::Size window = Director::getInstance()->getWinSize();
    QXLayer* strip = QXLayer::create();
    strip->setContentSize(window);
    addChild(strip, kBackgroundZOrder);
    float width = 0;
    // The first pass always runs, because the width is known only once a tile exists. In a window
    // 1000 wide with tiles of 400, 1000 / 400 is cut to 2, so tiles 0, 1 and 2 stand at 0, 400 and
    // 800 and cover the remainder. A width of zero ends the loop after one tile instead of
    // dividing by it.
    for (int k = 0; k == 0 || (width > 0 && k <= static_cast<int>(window.width / width)); ++k) {
        QXSprite* tile = QXSprite::create(kWideBackground, true);
        if (!tile) return;
        width = tile->getContentSize().width;
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setIgnoreAnchorPointForPosition(false);
        tile->setPosition(engine::Vec2(k * width, 0));
        strip->addChild(tile);
    }
}

// Waits for the fade to finish, so the sound and animation start on a fully visible screen. The
// game is counted before the advert check, and the count restarts as soon as an advert is
// requested.
void Loading::onEnterTransitionDidFinish() {
    QXLayer::onEnterTransitionDidFinish();

    if (_isGameScreen) ++s_gamesSinceAd;
    if (shouldDisplayChartboost(_gameNumber, s_fromGame == 1)) {
        Common::showChartBoost(QXChartboostLocationLoadingToMap, false, false);
        s_gamesSinceAd = 0;
    }
    creditHearts();
    Common::sound.play(_isGameScreen ? kGameSound : kScreenSound);

    if (_data) {
        doLoading();
        return;
    }
    playArrivalAnimation();
}

void Loading::creditHearts() {
    GameSaveData* save = GameSaveData::getInstance();
    // The count is read before it is cleared. Clearing it keeps the next loading screen from
    // crediting the same treatment again.
    const int points = save->getDataHeartNum(save->getAddHeartCount());
    save->setAddHeartCount(0);
    GameSaveData::addEarnedHearts(points);
    if (save->getIsFinishAll() && newDayStarter()) newDayStarter()();
}

void Loading::playArrivalAnimation() {
    if (_isGameScreen) {
        // The load step follows at 0.3 + 1.8 = 2.1 s whether or not there is a skeleton, so a
        // missing picture cannot hold up a game.
        runAction(engine::Sequence::create(engine::DelayTime::create(kArrivalWait), engine::CallFunc::create([this] {
                                               if (_skeleton) _skeleton->addAnimation(kIdleAnimation, true, 0, 0);
                                           }),
                                           engine::DelayTime::create(kGameLoadWait),
                                           engine::CallFunc::create([this] { doLoading(); })));
        return;
    }
    if (_skeleton) {
        // Set before the idle animation is started below, so its loops are reported from the first
        // one.
        _skeleton->setCompleteListener([this](int track, int loopCount) {
            // The test is for equality, so only the end of the second idle loop on track 0 goes on
            // to the action and schedules the load step.
            if (track != 0 || loopCount != kScreenIdleLoops) return;
            _skeleton->stopAllAnimation();
            _skeleton->playAnimation(kActionAnimation, false, 0);
            runActionDelay(kScreenLoadWait, [this] { doLoading(); });
        });
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kArrivalWait), engine::CallFunc::create([this] {
        // Without its skeleton or idle animation the screen would wait for ever: it goes on
        // after the wait that follows the animation.
        if (!_skeleton || !_skeleton->playAnimation(kIdleAnimation, true, 0))
            runActionDelay(kScreenLoadWait, [this] { doLoading(); });
    })));
}

void Loading::doLoading() {
    // Taken before the release wait, so that 0.1 s counts towards the minimum display time.
    _loadStartMs = QXUtilsHelpers::millisecond();
    runAction(engine::Sequence::create(engine::DelayTime::create(kReleaseWait), engine::CallFunc::create([this] {
                                           releaseResources();
                                           loadNextSceneResources();
                                           loadNextSceneSound();
                                       })));
}

// Has to run before the preload: purging the caches afterwards could throw away what was just
// loaded for the next scene.
void Loading::releaseResources() {
    QXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    QXScreenCapture::releaseLastScreenShot();
    Director::getInstance()->purgeCachedData();
    // The empty list names no sound to keep, so the common effects have to be loaded again by
    // loadNextSceneSound.
    Common::sound.clearAllExcept(std::vector<std::string>());
}

void Loading::loadNextSceneResources() {
    PLoader* loader = PLoader::getLoader(_gameNumber);
    PLoader::AsyncLoadSceneSelector load = loader ? loader->getAsyncLoadSceneSelector() : nullptr;
    if (!load) {
        createAndShowNextScene();
        return;
    }
    _pendingPreloads = 0;
    removePreloadListeners();
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The listeners must be in place before load() is called, or start events sent during that
    // call would be missed and the count would reach zero too early.
    _startListener = dispatcher->addCustomEventListener(QXLayerJsonPreload::kStartNotification,
                                                        [this](engine::EventCustom*) { ++_pendingPreloads; });
    _completeListener =
        dispatcher->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification, [this](engine::EventCustom*) {
            // Each completion restarts the time limit: if one arrives after seven ticks, ten more
            // must pass before the watchdog gives up. A long preload that keeps progressing is
            // therefore not cut off.
            _watchdogTicks = 0;
            if (--_pendingPreloads == 0) createAndShowNextScene();
        });

    load();

    // With no task queued there is no completion to wait for, so the scene is built directly
    // below. If events during load() have already built it, that call returns at once.
    if (QXLayerJsonPreload::getInstance()->getTaskCount() > 0) {
        _watchdogTicks = 0;
        engine::Action* watchdog = runActionRepeatForever(1.0f, [this] { onWatchdogTick(); });
        if (watchdog) watchdog->setTag(kWatchdogTag);
        return;
    }
    createAndShowNextScene();
}

void Loading::onWatchdogTick() {
    // Acts on the tenth tick exactly, so the timeout is logged and handled once.
    if (++_watchdogTicks != kWatchdogTicks) return;
    log("operator()", "loading error, wait async callback timeout.");
    createAndShowNextScene();
}

void Loading::loadNextSceneSound() { Common::loadCommonEffect(); }

void Loading::createAndShowNextScene() {
    // Complete events that arrive after the watchdog gave up, or while the next scene fades in,
    // build nothing more.
    if (_nextSceneBuilt) return;
    // Raised before the factory is called and not lowered again, so this layer makes a single
    // attempt even when the factory fails.
    _nextSceneBuilt = true;
    stopActionByTag(kWatchdogTag);
    Node* node = createNextSceneNode(_gameNumber, _data);
    if (!node) {
        endSwitch();  // this screen stays; the next request is taken
        return;
    }
    // The node has no parent during the wait below, so this reference is what keeps it alive.
    _nextScene = node;
    const int64_t elapsed = QXUtilsHelpers::millisecond() - _loadStartMs;
    if (elapsed >= kMinimumLoadMs) {
        showNextScene(node);
        return;
    }
    // If 320 ms have passed, the remaining 180 ms become a delay of 0.18 s.
    runActionDelay(static_cast<float>(kMinimumLoadMs - elapsed) / 1000.0f,
                   [this] { showNextScene(_nextScene.get()); });
}

void Loading::showNextScene(Node* node) {
    if (!node) return;
    engine::RefPtr<Node> keep(node);
    // Lowers the flag before the fade, so the new scene can make requests as soon as it enters.
    endSwitch();
    Scene* scene = Scene::create();
    scene->addChild(node);
    fadeTo(scene, fadeColour(_data));
    _nextScene = nullptr;
}

void Loading::onExit() {
    removePreloadListeners();
    QXLayer::onExit();
}

// The listeners' callbacks capture this layer, so they must leave the dispatcher before it goes.
// Clearing the pointers makes repeated calls harmless.
void Loading::removePreloadListeners() {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (_startListener) dispatcher->removeEventListener(_startListener.get());
    if (_completeListener) dispatcher->removeEventListener(_completeListener.get());
    _startListener = nullptr;
    _completeListener = nullptr;
}
