#pragma once
// The scene switch, the one way the game changes scene after the splash, and its loading screen.
//
// Loading::gotoScene (number, data, fromGame) silences the music and the keyed sounds, then takes
// one of two roads:
//   - with a data pointer (the clinic map reloading itself passes "onlyFade"): the next scene is
//     built at once by its registered factory and faded to through white in 0.8 s;
//   - without one: a 0.8 s fade through black to the loading layer. On arrival it counts the
//     games since the last interstitial (and may show one), credits the hearts of a finished
//     treatment, plays its animation, then starts the load step: it releases what the left scene
//     held (unused skeleton data, the kept screenshot, the engine's caches, every keyed sound),
//     asks the scene's registration to preload its layout, counts the preloader's start and
//     complete events (a 1.0 s watchdog gives up after ten ticks without a complete event),
//     builds the scene and shows it, no sooner than 500 ms after the load step began, through a
//     0.8 s fade.
//
// A switch into a treatment game (1-12) dresses the loading screen with that game's pictures; a
// switch to the home page or the clinic map shows the animal treated last. The back key is off
// from the request until the next scene is shown, and the loading layer swallows every touch.
//
// One switch at a time: a request made while a switch runs is ignored (logged); the next scene
// is built exactly once, whatever events arrive late; a scene whose factory fails is not shown
// (the switch keeps the current scene, logs, and takes requests again).
//
// Main thread only: the preloader posts its events from the main thread, so the counters need
// no lock.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "toolkit/QXLayer.h"

namespace engine {
class EventListenerCustom;
class Scene;
}  // namespace engine

class QXLayerJson;
class QXSkeletonAnimation;

class Loading : public QXLayer {
public:
    // What gotoPhase does: the loading-screen switch is phase 1. Phases 0 and 2 belong to an
    // overlay form of the layer that no request uses.
    enum Phase : int {
        PhaseOverlayIn = 0,
        PhaseSwitch = 1,
        PhaseOverlayOut = 2,
    };

    static constexpr int kWatchdogTag = 1287;
    static constexpr float kFadeSeconds = 0.8f;
    static constexpr int64_t kMinimumLoadMs = 500;
    static constexpr int kWatchdogTicks = 10;
    // Z-orders of the wide-screen background strip and of the layout on the loading layer.
    static constexpr int kBackgroundZOrder = 5;
    static constexpr int kLayoutZOrder = 10;

    // ---- The switch ----
    // The loading layer on the loading-screen road, else null (the direct road, or an ignored or
    // failed request).
    static Loading* gotoScene(int gameNumber, void* data, bool fromGame);
    static Loading* gotoPhase(int gameNumber, void* data, Phase phase);
    // The registered factory's scene node for the number, given the data pointer; null (logged)
    // when the number has no registration or the factory failed.
    static engine::Node* createNextSceneNode(int gameNumber, void* data);
    // A new engine scene holding createNextSceneNode as its only child; null when that is null.
    static engine::Scene* createNextScene(int gameNumber, void* data);
    // An interstitial is due: towards the clinic map, from a treatment game, and more than two
    // loading screens into games since the last one.
    static bool shouldDisplayChartboost(int gameNumber, bool fromGame);

    // A switch is running (from the request until the next scene is shown).
    static bool isLoading() { return s_isLoading; }
    // Starts a new day when the finished treatment was the day's last (set by the clinic's day
    // rules; without it nothing is started).
    static void setNewDayStarter(std::function<void()> starter);
    // Back to a new run: no switch running, no games counted since the last interstitial. For
    // tests.
    static void resetSwitchState();

    // Set by gotoScene: 1 with a data pointer, 2 without; 1 when the request came from a
    // treatment game, else 2. Games into which a loading screen was shown since the last
    // interstitial.
    static bool s_isLoading;
    static int s_loadingType;
    static int s_fromGame;
    static int s_gamesSinceAd;

    // ---- The loading layer ----
    Loading();
    ~Loading() override;
    // Builds the loading screen for the number (false when the layer cannot be made).
    bool init(int gameNumber, void* data, Phase phase);
    // A strip of "game/p061_loading1/bg.png" copies across the window, behind the layout.
    void initWideScreenBg();
    // Notes the start of the load step, then after 0.1 s releases, preloads and loads the sounds.
    void doLoading();
    void releaseResources();
    void loadNextSceneResources();
    void loadNextSceneSound();
    // Builds the next scene (once) and shows it no sooner than the minimum time.
    void createAndShowNextScene();
    void showNextScene(engine::Node* node);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    int getGameNumber() const { return _gameNumber; }
    void* getData() const { return _data; }
    QXLayerJson* getLayout() const { return _layout; }
    QXSkeletonAnimation* getSkeleton() const { return _skeleton; }
    int64_t getLoadStartMs() const { return _loadStartMs; }
    int getPendingPreloads() const { return _pendingPreloads; }
    int getWatchdogTicks() const { return _watchdogTicks; }
    engine::Node* getNextScene() const { return _nextScene.get(); }

private:
    void creditHearts();
    void playArrivalAnimation();
    void onWatchdogTick();
    void removePreloadListeners();
    // Ends the switch without a new scene: requests are taken again, the back key is on.
    static void endSwitch();

    int _gameNumber = 0;
    void* _data = nullptr;
    Phase _phase = PhaseSwitch;
    int64_t _loadStartMs = 0;
    int _pendingPreloads = 0;
    int _watchdogTicks = 0;
    engine::RefPtr<engine::EventListenerCustom> _startListener;
    engine::RefPtr<engine::EventListenerCustom> _completeListener;
    QXLayerJson* _layout = nullptr;  // a child
    engine::RefPtr<engine::Node> _nextScene;
    bool _nextSceneBuilt = false;
    bool _isGameScreen = false;
    QXSkeletonAnimation* _skeleton = nullptr;  // inside _layout
};
