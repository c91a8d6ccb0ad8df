// The application delegate against the Java stand-in: the launch steps and their effects, the
// return to the foreground, the session timer, the more-games sounds, and the two Java requests
// of the loading screens (the interstitial towards the map, the heart analytics event).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../SceneSwitchTest.h"
#include "bridge/java/JavaTestVm.h"
#include "engine/base/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "foundation/AppDelegate.h"
#include "foundation/Splash.h"
#include "support/LogCapture.h"

namespace {

using testing_support::JavaStandIn;
using testing_support::StandInRequest;
using testing_support::stepFrames;
using testing_support::stepSeconds;

constexpr int kStoreQuery = 78;

class StartUpTest : public scene_test::SceneSwitchTest {
protected:
    void SetUp() override {
        SceneSwitchTest::SetUp();
        if (IsSkipped()) return;
        JavaStandIn::reset();
    }
    void TearDown() override {
        // This also runs after a skipped set-up, when there is no delegate and the reset does
        // nothing. The delegate goes first, ahead of the base fixture's own clean-up.
        _app.reset();
        JavaStandIn::reset();
        SceneSwitchTest::TearDown();
    }

    // A launch on a window of that frame size, as the platform's glue runs it.
    void launch(float width, float height) {
        // The window is in place before the delegate exists, because the launch picks its
        // resolution policy from the size of that window.
        director()->setOpenGLView(engine::GLView::createWithRect("glue", engine::Rect(0, 0, width, height)));
        _app = std::make_unique<AppDelegate>();
        _app->initGLContextAttrs();
        ASSERT_TRUE(_app->applicationDidFinishLaunching());
    }
    // Keeps the order in which the requests were sent, so index 0 is the earliest of its code.
    static std::vector<StandInRequest> requestsOf(int code) {
        std::vector<StandInRequest> out;
        for (const StandInRequest& r : JavaStandIn::requests())
            if (r.code == code) out.push_back(r);
        return out;
    }
    // Gives the position of the first request with that code, used to compare the order of two
    // requests. A code that was never sent gives the total number of requests, one past the last
    // index.
    static size_t indexOf(int code) {
        const auto all = JavaStandIn::requests();
        auto it = std::find_if(all.begin(), all.end(), [code](const StandInRequest& r) { return r.code == code; });
        return static_cast<size_t>(it - all.begin());
    }

    // Kept by the fixture because a test goes on sending the delegate to the background and back
    // after launch has returned.
    std::unique_ptr<AppDelegate> _app;
};

TEST_F(StartUpTest, LaunchSetsTheResolutionTheLanguageAndTheSplashThenStartsTheBridgeBeforeTheSessionTimer) {
    // The launch overrides the stored choice: further down the stored language is 1 and the
    // Chinese folder is searched first.
    ConfigLanguageSetting::instance()->setCurLanguage(2);  // French, stored by an earlier run
    launch(2160, 1080);
    EXPECT_EQ(engine::Application::getGLContextAttrs(), (engine::GLContextAttrs{8, 8, 8, 8, 24, 8}));

    engine::GLView* view = director()->getOpenGLView();
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    // With the height fixed at 768, a window twice as wide as high shows 768 x 2 = 1536 units,
    // measured against the design width of 1363.
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, 1536.0f / 1363.0f);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.0f);
    EXPECT_EQ(store()->getIntegerForKey("LanguageType", -1), 1);
    const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), engine::FileUtils::getInstance()->getResourceRoot() + "zh-cn/");
    EXPECT_FALSE(QXUtils::isAdsDisabled());
    EXPECT_TRUE(QXUtils::isStarted());
    EXPECT_FLOAT_EQ(static_cast<float>(director()->getAnimationInterval()), 1.0f / 60.0f);
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_FALSE(audio.backend().eventsOf(testing_support::RecordingAudioBackend::Kind::Preload).empty())
        << "the Common sounds are preloaded";
    // The launch only hands the splash to the director; it becomes the running scene with the
    // first frame.
    stepFrames(1);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_NE(dynamic_cast<Splash*>(director()->getRunningScene()->getChildren().front()), nullptr);

    // The store is asked before the more-games events are switched on; the session timer sends
    // its two requests 2 s after launch, the bridge running.
    EXPECT_LT(indexOf(kStoreQuery), indexOf(QX_ACTION_MORE_GAME_EVENTS));
    EXPECT_TRUE(requestsOf(QX_ACTION_UPDATE_MORE_GAME_DATA).empty());
    // The margin of 0.05 s is three frames past the timer's 2 s.
    stepSeconds(2.05f);
    EXPECT_FALSE(director()->isEnded()) << "no request was made before the bridge started";
    ASSERT_EQ(requestsOf(QX_ACTION_UPDATE_MORE_GAME_DATA).size(), 1u);
    EXPECT_EQ(requestsOf(QX_ACTION_UPDATE_MORE_GAME_DATA)[0].payload, ",1,73819546dhk");
    EXPECT_EQ(requestsOf(QX_ACTION_CHECK_RATING).size(), 1u);
}

TEST_F(StartUpTest, TheStoreDecidesAdvertisementsAndTheSessionRequests) {
    struct Case {
        const char* store;
        bool adsOff;
        size_t sessionRequests;
    } cases[] = {{"China_Telecom", true, 1}, {"Huawei_InTouch", false, 0}, {"", false, 1}};
    // The two effects are independent: the first store turns advertisements off but keeps the
    // session requests, and the second does the reverse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        // The bridge, the advertisement state and the request caches outlast a launch. Without
        // these resets, a round would see the answers of the store before it.
        director()->reset();
        QXUtils::resetBridgeState();
        QXUtils::resetAdsState();
        QXUtils::resetRequestCaches();
        JavaStandIn::reset();
        JavaStandIn::setAnswer(kStoreQuery, c.store);
        launch(1920, 1080);
        // A 16:9 window does not count as wide, so it gets another policy than the 2160 x 1080
        // launch above.
        EXPECT_EQ(director()->getOpenGLView()->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
        EXPECT_EQ(QXUtils::isAdsDisabled(), c.adsOff);
        stepSeconds(2.05f);
        EXPECT_EQ(requestsOf(QX_ACTION_UPDATE_MORE_GAME_DATA).size(), c.sessionRequests);
        EXPECT_EQ(requestsOf(QX_ACTION_CHECK_RATING).size(), c.sessionRequests);
    }
}

TEST_F(StartUpTest, AReturnAfterNinetySecondsIsANewSessionAndOneAMillisecondSoonerIsNot) {
    // The limit belongs to the new session: 90000 ms starts one and 89999 does not.
    for (int64_t pauseMs : {90000, 89999}) {
        SCOPED_TRACE(pauseMs);
        director()->reset();
        QXUtils::resetBridgeState();
        QXUtils::resetAdsState();
        JavaStandIn::reset();
        launch(1363, 768);
        stepSeconds(2.05f);  // the session timer of the launch
        JavaStandIn::reset();
        testing_support::LogCapture log;

        _app->applicationDidEnterBackground();
        EXPECT_FALSE(director()->isAnimating());
        // Only the clock moves and no frames run, as for an application in the background.
        engine::Clock::advanceMs(pauseMs);
        _app->applicationWillEnterForeground();
        EXPECT_TRUE(director()->isAnimating());
        const bool newSession = pauseMs >= AppDelegate::kLongPauseMs;
        const auto interstitials = requestsOf(QX_ACTION_INTERSTITIAL);
        ASSERT_EQ(interstitials.size(), newSession ? 1u : 0u);
        if (newSession) {
            EXPECT_EQ(interstitials[0].payload, "2");
        }
        EXPECT_EQ(log.contains("applicationWillEnterForeground: session resume less than: 90000"), !newSession);
        // A new session starts its own 2 s timer, so its request is looked for only after that
        // time has passed.
        stepSeconds(2.05f);
        EXPECT_EQ(requestsOf(QX_ACTION_UPDATE_MORE_GAME_DATA).size(), newSession ? 1u : 0u);
    }
}

TEST_F(StartUpTest, TheMoreGamesDialogPlaysItsThreeSounds) {
    launch(1363, 768);
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {{"show", "Common:popup"}, {"close", "Common:close"}, {"selected", "Common:button"}, {"other", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The expected file is taken from the table, so this test checks which key is played and
        // not how its file is named. A null key stands for a text that must stay silent.
        const SoundTemplate* row = c.key ? SoundTemplate::Tem(c.key) : nullptr;
        // Launching already left preload events in the backend, and each round adds a play;
        // clearing keeps the count to the current text.
        audio.backend().clearEvents();
        director()->getEventDispatcher()->dispatchCustomEvent("hvMoreGameEvent", const_cast<char*>(c.text));
        const auto plays = audio.backend().eventsOf(testing_support::RecordingAudioBackend::Kind::Play);
        ASSERT_EQ(plays.size(), row ? 1u : 0u);
        if (row) {
            EXPECT_EQ(plays[0].file, row->files);
        }
    }
}

// ---------------------------------------------------------------- the loading screens' requests

class LoadingRequestTest : public StartUpTest {
protected:
    // A switch on the loading-screen road, stepped until the next scene has faded in.
    void switchTo(int number, bool fromGame) {
        // The null check also proves that the request was accepted. Stepping on past the fade
        // means the next call does not meet a switch still running.
        ASSERT_NE(Loading::gotoScene(number, nullptr, fromGame), nullptr);
        ASSERT_TRUE(stepUntil([] { return !Loading::isLoading(); }));
        stepSeconds(Loading::kFadeSeconds + 0.05f);
    }
};

TEST_F(LoadingRequestTest, OnlyTheThirdGameLeftForTheMapShowsTheInterstitial) {
    runEmptyScene();
    // The application is not launched in this test, so the bridge that requests need is started by
    // hand.
    QXUtils::start();
    std::vector<size_t> shownAfterRound;
    for (int round = 1; round <= 4; ++round) {
        // The rounds enter games 2 to 5; which game it is plays no part in the counting.
        switchTo(GameNumberP001_1 + round, false);
        switchTo(GameNumberMainScene, true);
        shownAfterRound.push_back(requestsOf(QX_ACTION_INTERSTITIAL).size());
    }
    // Each return from a game raises the counter. The third return shows the interstitial and
    // starts the count again, so the fourth leaves it at 1.
    EXPECT_EQ(shownAfterRound, (std::vector<size_t>{0, 0, 1, 1}));
    EXPECT_EQ(requestsOf(QX_ACTION_INTERSTITIAL).at(0).payload, "3");
    EXPECT_EQ(Loading::s_gamesSinceAd, 1);

    // From the home page (not from a game) the counter never shows one.
    for (int round = 0; round < 2; ++round) switchTo(GameNumberP001_1, false);
    // The counter stands at 1. If entering a game counted, the two entries above would have
    // brought it to 3 and this arrival would show a second interstitial.
    switchTo(GameNumberMainScene, false);
    EXPECT_EQ(requestsOf(QX_ACTION_INTERSTITIAL).size(), 1u);
}

TEST_F(LoadingRequestTest, ReachingTheHeartThresholdSendsItsAnalyticsEvent) {
    runEmptyScene();
    QXUtils::start();
    // One heart is worth 15 to 24 points, so the total lands between 305 and 314. That always
    // passes 300 and never 600, which makes the single event certain whatever the heart yields.
    StoredKeys::gotedHeartNum.set(290);
    GameSaveData::getInstance()->setAddHeartCount(1);
    ASSERT_NE(Loading::gotoScene(GameNumberMainScene, nullptr, true), nullptr);
    stepSeconds(Loading::kFadeSeconds + 0.05f);
    const auto events = requestsOf(QX_ACTION_ANALYTICS_EVENT);
    ASSERT_EQ(events.size(), 1u);
    // The event names the threshold that was reached, 300, and not the raised one of 600.
    EXPECT_EQ(events[0].payload, "heartToGet,heartGet300");
    EXPECT_EQ(StoredKeys::gotedHeartMax.get(), 600);
}

}  // namespace
