// The scene registry, the scene names, the wide-screen test, the splash's hand-over and the scene
// switch with its loading screens, driven through frames on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneSwitchTest.h"
#include "engine/base/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/TransitionFade.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Skin.h"
#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"
#include "foundation/Splash.h"
#include "screens/P050.h"
#include "screens/P051.h"
#include "screens/PBase.h"
#include "support/LogCapture.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"

namespace {

using engine::Clock;
using scene_test::SceneSwitchTest;
using testing_support::LogCapture;
using testing_support::stepFrames;
using testing_support::stepSeconds;

// ---- Scenes of these tests, under numbers the game does not use ----
constexpr int kPlain = 31;    // no resource loader
constexpr int kFailing = 32;  // its initialiser fails
constexpr int kNested = 33;   // preloads a layout with one nested layout
constexpr int kStuck = 34;    // one of its two preloads never completes

// The factories are plain functions that can capture nothing, so they report to the tests through
// these counters. This one counts calls of both factories, the failing one included, and
// LoadingTest::SetUp sets it back before each test.
int s_built = 0;
// The value -1 means no plain scene has been built since the reset, while 0 would mean one was
// built before any complete event came.
int s_completesAtBuild = -1;
int s_completesSeen = 0;

// Notes how many complete events had come at the moment of the build, which lets a test prove that
// the switch waited for its preloads instead of merely ending up with a scene.
engine::Node* buildPlain(void*) {
    ++s_built;
    s_completesAtBuild = s_completesSeen;
    return QXLayer::create();
}
// Counts the call before it returns null, so a test can tell a factory that ran and failed from
// one that was never asked.
engine::Node* buildFailing(void*) {
    ++s_built;
    return nullptr;
}
// A single request is made here, yet two complete events follow: one for the outer layout and one
// for the layout nested in it.
void preloadNested() { QXLayerJsonPreload::getInstance()->asyncPreload("preload/layout/scene.json", nullptr, {}); }
// Sends a start notification with no request behind it, then makes a real request. The loading
// screen so counts two pending preloads but receives one complete event, and one stays pending
// until a test calls dispatchComplete or the watchdog gives up. Dropping the hand-sent start would
// let the scene be built as soon as the real layout is read.
void preloadStuck() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(QXLayerJsonPreload::kStartNotification);
    QXLayerJsonPreload::getInstance()->asyncPreload("preload/layout/plain.json", nullptr, {});
}

// The constructor enters the record in the registry under its number. The registry hands out the
// address of the record itself, so these are static objects that exist before the first test and
// outlive the last one.
PLoader s_plainLoader(kPlain, buildPlain, nullptr);
PLoader s_failingLoader(kFailing, buildFailing, nullptr);
PLoader s_nestedLoader(kNested, buildPlain, preloadNested);
PLoader s_stuckLoader(kStuck, buildPlain, preloadStuck);

// Stands in for the end of a preload. The listener added in LoadingTest::SetUp hears it like a
// real one, so s_completesSeen rises with each call.
void dispatchComplete() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(QXLayerJsonPreload::kCompleteNotification);
}

class SceneRegistryTest : public SceneSwitchTest {};

// Starts each test with zeroed counters, a listener that counts complete events and an empty
// running scene to switch away from. The counters are shared by the whole file, so a test that
// runs several switches in a loop resets the ones it reads itself.
class LoadingTest : public SceneSwitchTest {
protected:
    void SetUp() override {
        SceneSwitchTest::SetUp();
        s_built = 0;
        s_completesAtBuild = -1;
        s_completesSeen = 0;
        // This listener is added before any loading screen exists. The screen builds its scene
        // inside its own handling of the complete event, so the count must already include that
        // event; counted afterwards, the nested case would note 1 at the build instead of 2.
        director()->getEventDispatcher()->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification,
                                                                 [](engine::EventCustom*) { ++s_completesSeen; });
        runEmptyScene();
    }
    // Requests the switch and steps until its load step has begun.
    Loading* switchToLoadStep(int number) {
        // The load start time stays 0 while the screen is only fading in, so the first non-zero
        // value marks the moment the load step began. A null result means the switch was refused,
        // and the callers stop on it.
        Loading* loading = Loading::gotoScene(number, nullptr, false);
        EXPECT_NE(loading, nullptr);
        if (!loading) return nullptr;
        // Holds the screen while the condition below reads it over many frames. The reference ends
        // with this function, so callers that go on stepping frames take one of their own.
        engine::RefPtr<Loading> keep(loading);
        EXPECT_TRUE(stepUntil([&] { return loading->getLoadStartMs() != 0; }));
        return loading;
    }
    // The loading screen's start time is taken from the same virtual clock, so the two can be
    // subtracted directly.
    static int64_t now() { return Clock::nowMs(); }
};

// ---------------------------------------------------------------- registry and names

TEST_F(SceneRegistryTest, EveryGameNumberTheSwitchIsAskedForIsRegisteredInTheLibrary) {
    // Numbers 1 to 12 are the treatments, two to an animal; 16 is the home page and 17 the map.
    for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17}) {
        PLoader* loader = PLoader::getLoader(number);
        ASSERT_NE(loader, nullptr) << number;
        EXPECT_EQ(loader->getGameNumber(), number);
        EXPECT_NE(loader->getCreateSceneSelector(), nullptr);
        EXPECT_NE(loader->getAsyncLoadSceneSelector(), nullptr);
    }
    // Having a name does not mean having a record: 13 is called "finish" and "test" maps to 20,
    // yet neither can be loaded.
    for (int number : {0, 13, 14, 15, 18, 19, 20}) EXPECT_EQ(PLoader::getLoader(number), nullptr) << number;
}

// What the switch relies on in each treatment's record: its resource loader reads that game's own
// layout in the background (its pictures are cached once the complete event comes), and its
// factory builds a scene of that number that keeps the switch's data pointer.
TEST_F(SceneRegistryTest, EachTreatmentRecordPreloadsItsOwnLayoutAndBuildsASceneOfItsNumber) {
    QXUtils::setAdsDisabled(true);  // a game asks for its banner, which needs a started bridge
    runEmptyScene();
    static constexpr const char* kLayouts[] = {
        "game/json/p001_rabbit_game01.json", "game/json/p001_rabbit_game02.json", "game/json/p002_poodle_game01.json",
        "game/json/p002_poodle_game02.json", "game/json/p003_parrot_game01.json", "game/json/p003_parrot_game02.json",
        "game/json/p004_dog_game01.json",    "game/json/p004_dog_game02.json",    "game/json/p005_cat_game01.json",
        "game/json/p005_cat_game02.json",    "game/json/p006_panda_game01.json",  "game/json/p006_panda_game02.json",
    };
    int completes = 0;
    director()->getEventDispatcher()->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification,
                                                             [&completes](engine::EventCustom*) { ++completes; });
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    // The layout list is indexed by number minus one, so its order must follow the game numbers.
    // Number 7, for example, takes entry 6, the first game of the dog.
    for (int number = GameNumberP001_1; number <= GameNumberP006_2; ++number) {
        SCOPED_TRACE(number);
        const char* layout = kLayouts[number - 1];
        PLoader* loader = PLoader::getLoader(number);
        ASSERT_NE(loader, nullptr);
        // The layout is also parsed directly, which gives the pictures and nested layouts to
        // expect independently of the background loader under test.
        PreloadJsonResourceInfo expected;
        ASSERT_TRUE(QXLayerJsonPreload::parseLayoutFile(layout, expected)) << layout;
        ASSERT_FALSE(expected.images.empty()) << layout;

        // Games can share pictures, so one left in the cache by the previous number could hide a
        // preload that never asked for it.
        textures->removeAllTextures();
        completes = 0;
        loader->getAsyncLoadSceneSelector()();
        // Each layout file ends with its own complete event: a layout with two nested ones gives 1
        // + 2 = 3. Waiting for fewer would check the cache too early.
        const int layouts = 1 + static_cast<int>(expected.nestedLayouts.size());
        ASSERT_TRUE(stepUntil([&] { return completes >= layouts; }));
        for (const std::string& image : expected.images) EXPECT_NE(textures->getTextureForKey(image), nullptr) << image;

        // Only the address matters here; it must come back unchanged from getSceneData.
        int data = 0;
        engine::Node* scene = loader->getCreateSceneSelector()(&data);
        ASSERT_NE(scene, nullptr);
        auto* game = dynamic_cast<PBase*>(scene);
        ASSERT_NE(game, nullptr) << "not a game scene";
        EXPECT_EQ(game->getGameNumber(), number);
        EXPECT_EQ(game->getSceneData(), &data);
        stepFrames(1);  // the unshown scene goes with the frame's release pool
    }
}

TEST_F(SceneRegistryTest, TheFirstRegistrationOfANumberWins) {
    {
        // The rival record differs in both factory and resource loader, so a replacement would
        // show. The inner block ends its life early, because its destructor must not remove the
        // entry that belongs to the first record.
        PLoader second(kPlain, buildFailing, preloadNested);
        EXPECT_EQ(PLoader::getLoader(kPlain), &s_plainLoader);
    }
    // The ignored record leaves nothing behind when it goes.
    EXPECT_EQ(PLoader::getLoader(kPlain), &s_plainLoader);
    // Null is what s_plainLoader was given; the rival would have answered preloadNested.
    EXPECT_EQ(PLoader::getLoader(kPlain)->getAsyncLoadSceneSelector(), nullptr);
}

TEST_F(SceneRegistryTest, NamesAndNumbersOfScenes) {
    // Two games belong to each treatment, so number 7 is the first game of the fourth one and is
    // named P004_1.
    EXPECT_EQ(Common::getGameName(17), "mainScene");
    EXPECT_EQ(Common::getGameName(16), "homePage");
    EXPECT_EQ(Common::getGameName(7), "P004_1");
    EXPECT_EQ(Common::getGameName(13), "finish");
    EXPECT_EQ(Common::getGameName(21), "P021");
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"homePage", 16}, {"P004_1", 7}, {"P007", 7}, {"abc", 0}, {"", 0}, {"mainscene", 0}, {"test", 20}};
    // Two spellings lead to 7: the proper name "P004_1", and "P007", whose digits are taken as the
    // number itself. Unknown names give 0, and case counts, so "mainscene" is not "mainScene".
    for (const Case& c : cases) EXPECT_EQ(Common::getGameNumber(c.name), c.number) << c.name;
}

TEST_F(SceneRegistryTest, OnlyWindowsWiderThanSixteenByNineAreWide) {
    struct Case {
        float width, height;
        bool wide;
    } cases[] = {{1920, 1080, false}, {2160, 1080, true}, {1080, 2160, true}, {1363, 768, false}, {1024, 768, false}};
    // The longer side is measured against the shorter, so 1080 x 2160 is as wide as 2160 x 1080.
    // The limit itself is not wide: 1920 x 1080 is exactly 16:9, and 1363 x 768 is about 1.775,
    // just under 1.778.
    for (const Case& c : cases) {
        director()->setOpenGLView(engine::GLView::createWithRect("t", engine::Rect(0, 0, c.width, c.height)));
        EXPECT_EQ(Common::isWideScreenDevice(), c.wide) << c.width << " x " << c.height;
    }
}

// ---------------------------------------------------------------- splash

TEST_F(SceneRegistryTest, TheSplashHandsOverAtOnceWhenBuildingTheHomePageTookLongerThanThreeSeconds) {
    // The home page shows a banner, which needs the started bridge; none here.
    QXUtils::setAdsDisabled(true);
    // One build time lies beyond the minimum show time and one within it, so both branches of the
    // hand-over run.
    for (int64_t buildMs : {3500, 1000}) {
        SCOPED_TRACE(buildMs);
        director()->reset();
        engine::Scene* scene = Splash::createScene();
        auto* splash = static_cast<Splash*>(scene->getChildren().front());
        const int64_t created = splash->getCreationMs();
        director()->runWithScene(scene);
        stepFrames(1);  // entered: the home page is built on the next frame
        // Moves the clock to exactly buildMs after the splash was created, taking off the time the
        // first frame already used. The home page built in the next frame then looks as if it had
        // taken that long.
        Clock::advanceMs(created + buildMs - Clock::nowMs());
        stepFrames(1);
        const int64_t builtAt = Clock::nowMs();
        if (buildMs < Splash::kMinimumShowMs) {
            ASSERT_NE(splash->getNextScene(), nullptr) << "kept until the hand-over";
            EXPECT_TRUE(stepUntil([&] { return director()->getRunningScene() != scene; }));
            // The minimum counts from the creation of the splash: with 1000 ms used by the build,
            // 2000 of the 3000 remain. The tolerance of 17 ms is one frame at 60 a second.
            EXPECT_NEAR(static_cast<double>(Clock::nowMs() - builtAt), 2000, 17);
        } else {
            // A replaced scene becomes the running one with the next frame, so one step is enough
            // when there is no time left to wait.
            stepFrames(1);
            EXPECT_NE(director()->getRunningScene(), scene);
        }
        auto* home = dynamic_cast<P050*>(running());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->getSceneData(), nullptr);
    }
}

// ---------------------------------------------------------------- the direct road

TEST_F(LoadingTest, OnlyFadeGoesThroughWhiteStraightToTheSceneLeavingHeartsCachesAndAdsAlone) {
    // The text chooses the road without a loading screen. The same pointer also travels on as
    // scene data and is compared by address further down, so the array must outlive the switch.
    static char onlyFade[] = "onlyFade";
    // The map shows the banner on entry, which needs the started bridge: no advertisements here.
    QXUtils::setAdsDisabled(true);
    // Hearts and counter start at values other than zero so that a credit or a reset made on this
    // road would be noticed.
    GameSaveData::getInstance()->setAddHeartCount(3);
    Loading::s_gamesSinceAd = 2;
    // Null is the normal answer here because no loading screen is made. A refused or failed
    // request also returns null, so the checks that follow look at the scene that actually runs.
    EXPECT_EQ(Loading::gotoScene(GameNumberMainScene, onlyFade, false), nullptr);
    EXPECT_FALSE(Loading::isLoading());
    EXPECT_TRUE(HVToolbar::s_backKeyEnabled);
    stepFrames(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getColor(), engine::Color3B::WHITE);
    EXPECT_FLOAT_EQ(fade->getDuration(), Loading::kFadeSeconds);
    // The extra 0.05 s is three frames, enough for the transition to finish and leave the map as
    // the running scene.
    stepSeconds(Loading::kFadeSeconds + 0.05f);
    auto* map = dynamic_cast<P051*>(running());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGameNumber(), GameNumberMainScene);
    EXPECT_EQ(map->getSceneData(), onlyFade);
    // Nothing credited on this road (the map itself drops hearts no finished game left).
    EXPECT_EQ(StoredKeys::heartNum.get(), 0);
    EXPECT_EQ(Loading::s_gamesSinceAd, 2);
}

// ---------------------------------------------------------------- loading screens

TEST_F(LoadingTest, TheScreenIntoAGameShowsThatGamesPicturesAndTheWayBackShowsItsAnimalOnce) {
    // The game's scene asks for its banner, which ends the run while the bridge is not started.
    QXUtils::setAdsDisabled(true);
    // P002_1 is game number 3, hence the pictures ending in 03 below, and it belongs to the second
    // animal, hence the index 2.
    Loading* loading = Loading::gotoScene(GameNumberP002_1, nullptr, false);
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(Loading::isLoading());
    EXPECT_FALSE(HVToolbar::s_backKeyEnabled);
    ASSERT_NE(loading->getSkeleton(), nullptr);
    EXPECT_EQ(loading->getSkeleton()->getName(), "loading2");
    for (const char* picture : {"game/p062_loading2/A03.png", "game/p062_loading2/B03.png", "game/p062_loading2/C03.png"})
        EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(picture), nullptr) << picture;
    // Only the pictures of the requested game are loaded, not those of the first.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("game/p062_loading2/A01.png"), nullptr);
    EXPECT_EQ(GameSaveData::getInstance()->getPlayAnimalIndex(), 2);
    EXPECT_FALSE(loading->getLayout()->getSubNode("layer_notice")->isVisible());
    stepFrames(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getColor(), engine::Color3B::BLACK);

    // Towards the map: the animal of the game just left, then the panda when none is noted.
    for (int expectedSkin : {2, 6}) {
        // The first pass waits for the switch into the game and the second for the switch to the
        // map. A request made before the previous switch ends would be ignored and return null.
        ASSERT_TRUE(stepUntil([] { return !Loading::isLoading(); }));
        stepSeconds(Loading::kFadeSeconds + 0.05f);
        Loading* back = Loading::gotoScene(GameNumberMainScene, nullptr, true);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->getSkeleton(), nullptr);
        EXPECT_EQ(back->getSkeleton()->getName(), "loading1");
        const engine::skeleton::Skin* skin = back->getSkeleton()->getSkeleton()->getSkin();
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->getName(), expectedSkin == 2 ? "02" : "06");
        // The request itself uses up the noted animal. That is why the second pass, with nothing
        // noted in between, falls back to skin 06.
        EXPECT_EQ(GameSaveData::getInstance()->getPlayAnimalIndex(), 0);
    }
}

TEST_F(LoadingTest, HeartsOfAFinishedTreatmentAreCreditedOnArrivalAndFlushed) {
    // Points per heart vary, so each case gives bounds: 3 hearts yield 3 x 15 = 45 to 3 x 24 = 72.
    // In the second case 290 + 45 = 335 already passes 300, so the threshold becomes 600.
    struct Case {
        int pendingHearts, got, max;
        int minPoints, maxPoints, maxAfter;
        bool newDay;
    } cases[] = {
        {3, 0, 300, 45, 72, 300, false},      // 15 to 24 points a heart
        {3, 290, 300, 45, 72, 600, true},     // the threshold is passed: raised by 300
        {40, 0, 300, 600, 960, 600, false},   // two thresholds at once: raised once
        {0, 300, 300, 0, 0, 600, false},      // standing on the threshold counts
    };
    for (const Case& c : cases) {
        // Gives each case its own trace number, for example 3 x 1000 + 290 = 3290.
        SCOPED_TRACE(c.pendingHearts * 1000 + c.got);
        ASSERT_TRUE(stepUntil([] { return !Loading::isLoading(); }));
        // Starting from 10 shows that points are added to the hearts already held; the 10 is taken
        // off again below.
        StoredKeys::heartNum.set(10);
        StoredKeys::gotedHeartNum.set(c.got);
        StoredKeys::gotedHeartMax.set(c.max);
        GameSaveData::getInstance()->setAddHeartCount(c.pendingHearts);
        GameSaveData::getInstance()->setIsFinishAll(c.newDay);
        int newDays = 0;
        // The starter refers to this round's counter, so it is set anew in every round.
        Loading::setNewDayStarter([&] { ++newDays; });
        // The map changes the heart count itself on entry, so the plain scene is the target and
        // only the credit of the switch is measured.
        ASSERT_NE(Loading::gotoScene(kPlain, nullptr, true), nullptr);
        // Long enough for the loading screen itself to fade in, which is when the hearts are
        // credited.
        stepSeconds(Loading::kFadeSeconds + 0.05f);  // arrived

        const int points = StoredKeys::heartNum.get() - 10;
        EXPECT_GE(points, c.minPoints);
        EXPECT_LE(points, c.maxPoints);
        EXPECT_EQ(StoredKeys::gotedHeartNum.get(), c.got + points);
        EXPECT_EQ(StoredKeys::gotedHeartMax.get(), c.maxAfter);
        EXPECT_EQ(GameSaveData::getInstance()->getAddHeartCount(), 0);
        EXPECT_EQ(newDays, c.newDay ? 1 : 0);
        // What the store holds on disk, as a new process would read it.
        const std::string saved = engine::FileUtils::getInstance()->getStringFromFile(_dir + "UserDefault.xml");
        EXPECT_NE(saved.find("key=\"heartNum\" value=\"" + std::to_string(10 + points) + "\""), std::string::npos)
            << saved;
    }
}

TEST_F(LoadingTest, ANestedLayoutIsWaitedForAndTheSceneIsBuiltAtTheSecondCompleteEvent) {
    Loading* loading = switchToLoadStep(kNested);
    ASSERT_NE(loading, nullptr);
    engine::RefPtr<Loading> keep(loading);
    ASSERT_TRUE(stepUntil([] { return s_built > 0; }));
    // The first complete event leaves one layout pending; the second brings the count to zero and
    // triggers the build.
    EXPECT_EQ(s_completesAtBuild, 2);
    EXPECT_EQ(s_built, 1);
    ASSERT_TRUE(stepUntil([] { return !Loading::isLoading(); }));
    stepSeconds(Loading::kFadeSeconds + 0.05f);
    EXPECT_NE(running(), nullptr);
    EXPECT_EQ(dynamic_cast<Loading*>(running()), nullptr);
    EXPECT_TRUE(HVToolbar::s_backKeyEnabled);
}

TEST_F(LoadingTest, TheWatchdogGivesUpAfterTenSecondsWithoutACompleteAndALateCompleteBuildsNothing) {
    LogCapture log;
    Loading* loading = switchToLoadStep(kStuck);
    ASSERT_NE(loading, nullptr);
    // The switch lets go of the screen once the next scene replaces it. This reference keeps the
    // pointer valid for the comparison at the end.
    engine::RefPtr<Loading> keep(loading);
    ASSERT_TRUE(stepUntil([] { return s_completesSeen == 1; }));  // the real request
    const int64_t lastComplete = now();
    // Two starts were counted and one complete has come, so 2 - 1 = 1 is left for the watchdog.
    EXPECT_EQ(loading->getPendingPreloads(), 1);
    ASSERT_TRUE(stepUntil([] { return s_built > 0; }));
    // The ticks count from the last complete event: ten of them, a second apart.
    EXPECT_NEAR(static_cast<double>(now() - lastComplete), 10000, 1000);
    EXPECT_EQ(log.count("operator(): loading error, wait async callback timeout."), 1u);

    // The first of these would bring the pending count to zero and the second would go past it;
    // after the watchdog has built the scene, neither may build another.
    dispatchComplete();
    dispatchComplete();
    stepSeconds(2);
    EXPECT_EQ(s_built, 1);
    EXPECT_EQ(log.count("loading error"), 1u);
    EXPECT_NE(running(), loading);
}

TEST_F(LoadingTest, TheNextSceneShowsNoSoonerThanHalfASecondAfterTheLoadStepBegan) {
    // The minimum is 500 ms: a build at 300 must be held back, one at 2000 must be shown at once.
    for (int64_t buildAfterMs : {300, 2000}) {
        SCOPED_TRACE(buildAfterMs);
        ASSERT_TRUE(stepUntil([] { return !Loading::isLoading(); }));
        s_built = 0;
        s_completesSeen = 0;
        Loading* loading = switchToLoadStep(kStuck);
        ASSERT_NE(loading, nullptr);
        engine::RefPtr<Loading> keep(loading);
        ASSERT_TRUE(stepUntil([] { return s_completesSeen == 1; }));
        ASSERT_LT(now() - loading->getLoadStartMs(), buildAfterMs);
        // Turns the time left until buildAfterMs into frames at 60 a second: 250 ms left gives 250
        // x 60 / 1000 = 15. The division rounds down, so the build never falls after the intended
        // moment, and the check before it keeps the count from being negative.
        stepFrames(static_cast<int>((buildAfterMs - (now() - loading->getLoadStartMs())) * 60 / 1000));
        dispatchComplete();  // the last pending preload: the scene is built now
        // The build happens inside the dispatch, without a frame between, so builtAt is the exact
        // build time.
        ASSERT_EQ(s_built, 1);
        const int64_t builtAt = now();
        if (buildAfterMs >= Loading::kMinimumLoadMs) {
            EXPECT_EQ(loading->getNextScene(), nullptr) << "shown at once";
            continue;
        }
        EXPECT_NE(loading->getNextScene(), nullptr);
        ASSERT_TRUE(stepUntil([&] { return loading->getNextScene() == nullptr; }));
        // A build at 300 ms leaves 500 - 300 = 200 to wait. The 34 ms allow for two frames of
        // rounding.
        EXPECT_NEAR(static_cast<double>(now() - builtAt), static_cast<double>(Loading::kMinimumLoadMs - buildAfterMs),
                    34);
        // The tolerance above works in both directions, so the lower limit is checked again
        // without any.
        EXPECT_GE(now() - loading->getLoadStartMs(), Loading::kMinimumLoadMs);
    }
}

TEST_F(LoadingTest, ASceneWhoseFactoryFailsIsNotShownAndTheSwitchTakesRequestsAgain) {
    static char data[] = "onlyFade";
    LogCapture log;
    engine::Scene* before = director()->getRunningScene();
    // On the direct road the scene is built within the request, so the failure shows at once as
    // null and the switch is free again.
    EXPECT_EQ(Loading::gotoScene(kFailing, data, false), nullptr);
    stepFrames(2);
    EXPECT_EQ(director()->getRunningScene(), before);
    EXPECT_FALSE(Loading::isLoading());
    EXPECT_TRUE(log.contains("the scene 32 failed to initialise"));

    Loading* loading = switchToLoadStep(kFailing);
    // On this road the request succeeds, since the factory is not called until the load step.
    ASSERT_NE(loading, nullptr);
    engine::RefPtr<Loading> keep(loading);
    // The first of the two calls came from the direct road above.
    ASSERT_TRUE(stepUntil([] { return s_built == 2; }));
    stepSeconds(1);
    EXPECT_EQ(running(), loading) << "the loading screen stays";
    EXPECT_FALSE(Loading::isLoading());
    EXPECT_TRUE(HVToolbar::s_backKeyEnabled);
    // Proves that the failure left no switch marked as running, which would have made this request
    // return null.
    EXPECT_NE(Loading::gotoScene(kPlain, nullptr, false), nullptr);
}

TEST_F(LoadingTest, ASecondRequestDuringASwitchIsIgnoredAndTheSceneIsBuiltOnce) {
    LogCapture log;
    Loading* loading = Loading::gotoScene(kPlain, nullptr, false);
    ASSERT_NE(loading, nullptr);
    engine::RefPtr<Loading> keep(loading);
    stepSeconds(1);
    static char data[] = "onlyFade";
    // Text and origin both differ from the first request, so any trace of this one would show in
    // the values checked below.
    EXPECT_EQ(Loading::gotoScene(GameNumberMainScene, data, true), nullptr);
    EXPECT_EQ(Loading::gotoPhase(GameNumberMainScene, nullptr, Loading::PhaseSwitch), nullptr);
    // One line comes from gotoScene and one from gotoPhase, so both entries keep the same guard.
    EXPECT_EQ(log.count("a switch is running; the request for 17 is ignored"), 2u);
    EXPECT_EQ(Loading::s_loadingType, 2);
    // The value belongs to the first request, which did not come from a game; the ignored one said
    // it did.
    EXPECT_EQ(Loading::s_fromGame, 2);
    ASSERT_TRUE(stepUntil([] { return !Loading::isLoading(); }));
    stepSeconds(Loading::kFadeSeconds + 0.05f);
    EXPECT_EQ(s_built, 1);
    // The scene's content hangs directly under the running scene, so the fade is over and no
    // transition stands between them.
    EXPECT_EQ(running()->getParent(), director()->getRunningScene());
    EXPECT_EQ(dynamic_cast<P051*>(running()), nullptr);
}

}  // namespace
