// The bridge's start, one-shot timer, tap filter, advertisement pacing and the payloads of its
// named requests, against the stand-in Java class in a real VM.
#include <gtest/gtest.h>

#include <functional>

#include "BridgeTestFixture.h"
#include "bridge/QXUtilsTimer.h"
#include "engine/base/Clock.h"
#include "engine/platform/GLView.h"
#include "engine/scheduler/Scheduler.h"
#include "support/LogCapture.h"

using testing_support::BridgeTest;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;
using testing_support::stepFrames;
using namespace std::string_literals;

namespace {

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

// Returns the action codes of the recorded requests in the order they were sent, payloads dropped.
// Queries are recorded like void requests, so the list also shows how often Java was asked for
// something.
std::vector<int> codesSent() {
    std::vector<int> codes;
    for (const auto& r : JavaStandIn::requests()) codes.push_back(r.code);
    return codes;
}

// ---- Start and first-run flags ----

TEST_F(BridgeTest, FirstRunFlagsAcrossTwoLaunches) {
    struct Launch {
        bool installRun, firstRunAfterInstall;
    };
    // Only the first launch reports the first run after installation. The install-run flag stays
    // false in all three, and the third launch shows that the second one's result is stable.
    const Launch expected[] = {{false, true}, {false, false}, {false, false}};
    for (const Launch& launch : expected) {
        // The reset drops the state held in memory and the reload drops unsaved store values, so
        // the second launch can know of the first only through what start() wrote to the file.
        QXUtils::resetBridgeState();  // a new process...
        store()->reload();            // ...reads the store from its file
        QXUtils::start();
        QXUtils::start();  // later calls in a run change nothing
        EXPECT_TRUE(QXUtils::isStarted());
        EXPECT_EQ(QXUtils::isInstallRun(), launch.installRun);
        EXPECT_EQ(QXUtils::isFirstRunAfterInstall(), launch.firstRunAfterInstall);
    }
}

// ---- One-shot timer ----

TEST_F(BridgeTest, DelayExecuteRunsOnceInScheduleOrderUnderRunningKeys) {
    std::vector<int> order;
    // The two equal delays show that ties run in the order they were scheduled. The zero delay is
    // scheduled last and still runs first, because its time comes earlier.
    std::string k1 = QXUtilsTimer::delayExecute(0.05f, [&](float) { order.push_back(1); });
    std::string k2 = QXUtilsTimer::delayExecute(0.05f, [&](float) { order.push_back(2); });
    QXUtils::delayExecute(0.0f, [&](float) { order.push_back(0); });
    // rfind with position 0 matches only at the start, so this is a prefix test. The prefix has 11
    // characters, hence substr(11) below is the running number. Only the difference of the two
    // numbers is compared, so it does not matter where the count stood before.
    ASSERT_EQ(k1.rfind("_utilsTimer", 0), 0u);
    EXPECT_EQ(std::stoi(k2.substr(11)), std::stoi(k1.substr(11)) + 1);
    // One frame is about 0.017 s, enough for the zero delay and too short for the 0.05 s ones.
    stepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{0}));
    stepFrames(3);  // 0.067 s
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // One more second without a further entry shows that each callback is gone after its single
    // run.
    stepFrames(60);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(BridgeTest, StartRenewsTheTimerAndWhatTheOldOneHoldsStillRuns) {
    int ran = 0;
    QXUtils::delayExecute(0.1f, [&](float) { ++ran; });
    // Taken after the first delay is scheduled, so the old timer already holds a pending callback
    // when start() puts a new one in its place. The pointer is only compared, not used to reach
    // the object.
    QXUtilsTimer* before = QXUtilsTimer::getBridgeTimer();
    QXUtils::start();
    EXPECT_NE(QXUtilsTimer::getBridgeTimer(), before);
    QXUtils::delayExecute(0.1f, [&](float) { ++ran; });
    // Ten frames are about 0.167 s, past both 0.1 s delays. A total of 2 therefore needs one run
    // from the old timer and one from the new.
    stepFrames(10);
    EXPECT_EQ(ran, 2);
}

// ---- Tap filter ----

TEST_F(BridgeTest, CanClickAcceptsOnlyStrictlyAfterTheInterval) {
    // The first call for a name is accepted and sets its time. At exactly 3000 ms the next is
    // refused, at 3001 ms it is accepted, and that acceptance sets a new time, so an immediate
    // repeat is refused again.
    EXPECT_TRUE(QXUtils::canClick("playClick", 3000));
    engine::Clock::advanceMs(3000);
    EXPECT_FALSE(QXUtils::canClick("playClick", 3000));
    EXPECT_TRUE(QXUtils::canClick("camera", 2000)) << "names are independent";
    engine::Clock::advanceMs(1);
    EXPECT_TRUE(QXUtils::canClick("playClick", 3000)) << "the refusal did not move the time";
    EXPECT_FALSE(QXUtils::canClick("playClick", 3000));
    EXPECT_TRUE(QXUtils::canClick("", 500));
    EXPECT_FALSE(QXUtils::canClick(nullptr, 500)) << "null is the empty name";
}

// ---- Interstitial pacing ----

TEST_F(BridgeTest, InterstitialPacing) {
    using Call = std::function<void()>;
    // Each case runs its calls in order on fresh bridge state. In the force case the first call
    // counts 1, the forced one sends placement 3 and sets the count back, and the last two reach
    // only 2 of 3. Had the count survived, one of them would have sent placement 1 as well.
    struct Case {
        const char* what;
        std::vector<Call> calls;
        std::vector<int> placements;  // the payloads of the action-31 requests sent
    } cases[] = {
        {"every third call",
         {[] { QXUtils::showChartboost(3, false, false, QXChartboostLocationStartup); },
          [] { QXUtils::showChartboost(3, false, false, QXChartboostLocationStartup); },
          [] { QXUtils::showChartboost(3, false, false, QXChartboostLocationStartup); }},
         {1}},
        {"force sends at once and restarts the count",
         {[] { QXUtils::showChartboost(3, false, false, QXChartboostLocationStartup); },
          [] { QXUtils::showChartboost(3, true, false, QXChartboostLocationLoadingToMap); },
          [] { QXUtils::showChartboost(3, false, false, QXChartboostLocationStartup); },
          [] { QXUtils::showChartboost(3, false, false, QXChartboostLocationStartup); }},
         {3}},
        {"force2 as well", {[] { QXUtils::showChartboost(5, false, true, QXChartboostLocationSnapshotClosed); }}, {0}},
        {"app resume", {[] { QXUtils::showChartboostOnAppResume(true, false, 1); }}, {2}},
        {"ads disabled",
         {[] { QXUtils::setAdsDisabled(true); }, [] { QXUtils::showChartboostOnAppResume(true, false, 1); }},
         {}},
    };
    for (const Case& c : cases) {
        // The call count and the disabled switch are state shared by all calls, so each case has
        // to begin from a reset, or the result would depend on the order of the table.
        QXUtils::resetBridgeState();
        JavaStandIn::reset();
        for (const Call& call : c.calls) call();
        std::vector<int> placements;
        for (const auto& r : JavaStandIn::requests()) {
            // Fatal on purpose of the next step: std::stoi throws on a payload that does not begin
            // with a number, which a request of another kind could have.
            ASSERT_EQ(r.code, QX_ACTION_INTERSTITIAL) << c.what;
            placements.push_back(std::stoi(r.payload));
        }
        EXPECT_EQ(placements, c.placements) << c.what;
    }
}

TEST_F(BridgeTest, PlayButtonShowsNothingOnTheFirstPlayAndIsTapFiltered) {
    QXUtils::showChartboostOnPlayButton(true, true, true, 1);
    EXPECT_TRUE(JavaStandIn::requests().empty()) << "the first play of an installation";
    // The default is true, so false can only be a value that the press has written.
    EXPECT_FALSE(store()->getBoolForKey("isFirstPlay", true));
    store()->reload();
    EXPECT_FALSE(store()->getBoolForKey("isFirstPlay", true)) << "flushed";

    // The first press showed nothing but still counted as accepted for the tap filter, so the
    // clock has to pass its 3000 ms before the next press can have an effect.
    engine::Clock::advanceMs(3001);
    QXUtils::showChartboostOnPlayButton(true, true, true, 1);
    EXPECT_EQ(JavaStandIn::requests(), (std::vector<StandInRequest>{{"void", 31, 0, "1"}}));

    // Within 3000 ms of an accepted press nothing happens, not even clearing the key.
    JavaStandIn::reset();
    // The key is set back to true so that an accepted press would be noticed by its clearing it.
    // The clock then moves exactly 3000 ms, which is still inside the filter. The final read
    // defaults to false, so true proves the stored value was left alone.
    store()->setBoolForKey("isFirstPlay", true);
    engine::Clock::advanceMs(3000);
    QXUtils::showChartboostOnPlayButton(true, true, true, 1);
    EXPECT_TRUE(JavaStandIn::requests().empty());
    EXPECT_TRUE(store()->getBoolForKey("isFirstPlay", false));
}

TEST_F(BridgeTest, AppStartupInterstitialSkipsTheFirstRunAfterInstall) {
    QXUtils::start();  // first launch: the first run after installation
    QXUtils::showChartboostOnAppStartup(false, true, false, 1);
    EXPECT_TRUE(JavaStandIn::requests().empty());
    // Stands for a new process. The store keeps its record of the first launch, so the next
    // start() no longer reports a first run after installation.
    QXUtils::resetBridgeState();
    QXUtils::start();  // second launch
    QXUtils::showChartboostOnAppStartup(true, true, false, 1);
    EXPECT_TRUE(JavaStandIn::requests().empty()) << "skip";
    // The same arguments as in the first launch now send the request, so the silence there came
    // from the first run and the silence just above from the skip argument.
    QXUtils::showChartboostOnAppStartup(false, true, false, 1);
    EXPECT_EQ(codesSent(), (std::vector<int>{31}));
}

// ---- Banner ----

TEST_F(BridgeTest, BannerBeforeStartLogsAndEndsTheRun) {
    testing_support::LogCapture log;
    // The fixture has not called start(), so the call stops before it records the Y position,
    // which stays at its initial -1, and before it sends anything.
    QXUtils::showAds("unit", '5', -2, -1, 0, 0, QXAlignmentDefault, engine::Vec2::ZERO);
    EXPECT_TRUE(log.contains("showAds: please call ::start"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_EQ(QXUtils::getAdsLastPosY(), -1);
    EXPECT_TRUE(JavaStandIn::requests().empty());
}

TEST_F(BridgeTest, BannerPositionsAndSizesGoOutInDevicePixels) {
    makeView(2726, 1536);  // twice the design size: scale 2, viewport origin 0
    QXUtils::start();
    EXPECT_EQ(QXUtils::getAdsLastPosY(), -1);
    QXUtils::showAds("ca-app-pub/123", '5', -2, -2, 0, 0, QXAlignmentDefault, engine::Vec2::ZERO);
    EXPECT_EQ(QXUtils::getAdsLastPosY(), -2);
    // Positions and sizes are doubled: 10,20,300,50 go out as 20,40,600,100. The offset is cut to
    // whole numbers before scaling, so 3.7 becomes 3 and then 6, where scaling first would give 7;
    // -4.2 becomes -4 and then -8. The negative positions of the call above are passed on
    // unscaled.
    QXUtils::showAds("u", 'B', 10, 20, 300, 50, QXAlignmentDefault, engine::Vec2(3.7f, -4.2f));
    QXUtils::setAdsDisabled(true);
    // Sends nothing, which is why the expected list has two entries for three calls.
    QXUtils::showAds("u", 'B', 1, 7, 1, 1, QXAlignmentDefault, engine::Vec2::ZERO);
    EXPECT_EQ(QXUtils::getAdsLastPosY(), 7) << "recorded even with ads disabled";
    std::vector<StandInRequest> expected = {
        {"void", 12, 0, "5,-2,-2,0,0,ca-app-pub/123,0,0"},
        {"void", 12, 0, "B,20,40,600,100,u,6,-8"},
    };
    EXPECT_EQ(JavaStandIn::requests(), expected);
}

TEST_F(BridgeTest, DesignAndRuntimeCoordinatesWithAViewportOffset) {
    makeView(1363, 1000, 1363, 768, /*fixedHeight=*/false);  // no border: scale 1.30208, origin x -205.87
    // 100 * 1.30208 is 130.2. With the origin added it is -75.7, with the origin added twice
    // -281.5, and without it 130.2. The results are cut toward zero, so -75 and -281 rather than
    // -76 and -282. Y has no offset here, and widths and heights are scaled without the origin.
    EXPECT_EQ(QXUtils::design2RuntimeX(100, QXAlignmentDefault), -75);
    EXPECT_EQ(QXUtils::design2RuntimeX(100, QXAlignmentNoOrigin), 130);
    EXPECT_EQ(QXUtils::design2RuntimeX(100, QXAlignmentDoubleOrigin), -281);
    EXPECT_EQ(QXUtils::design2RuntimeY(100, QXAlignmentDefault), 130);
    EXPECT_EQ(QXUtils::design2RuntimeW(100), 130);
    EXPECT_EQ(QXUtils::design2RuntimeH(100), 130);
    EXPECT_NEAR(QXUtils::runtime2DesignW(130), 99.84f, 0.01f);

    // The answer is in device pixels and comes back in design units: 640 / 1.30208 is 491.52 and
    // 100 / 1.30208 is 76.8. An answer that cannot be parsed gives a zero size.
    JavaStandIn::setAnswer(102, "{640,100}");
    engine::Size size = QXUtils::getAdsSize('5');
    EXPECT_NEAR(size.width, 491.52f, 0.01f);
    EXPECT_NEAR(size.height, 76.8f, 0.01f);
    EXPECT_EQ(JavaStandIn::requests().back(), (StandInRequest{"query", 102, 0, "5"}));
    JavaStandIn::setAnswer(102, "garbage");
    EXPECT_EQ(QXUtils::getAdsSize('5'), engine::Size(0, 0));
}

// ---- Store facts ----

TEST_F(BridgeTest, StoreAndChannelNamesAreAskedAgainWhileEmptyThenKept) {
    JavaStandIn::setAnswer(78, "");
    EXPECT_EQ(QXUtils::getPlatformStoreName(), "");
    EXPECT_EQ(QXUtils::getPlatformStoreName(), "");
    JavaStandIn::setAnswer(78, "GOOGLE_PLAY");
    JavaStandIn::setAnswer(126, "google");
    JavaStandIn::setAnswer(33, "iPhone 15");
    // The second pass has to be served from the kept values. Code 78 was sent twice for the empty
    // answers and once for the real one, while 126 and 33 were sent once each, as the list of
    // codes below shows.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QXUtils::getPlatformStoreName(), "GOOGLE_PLAY");
        EXPECT_EQ(QXUtils::getHurvoChannel(), "google");
        EXPECT_TRUE(QXUtils::isSmallScreen());
    }
    EXPECT_EQ(codesSent(), (std::vector<int>{78, 78, 78, 126, 33}));
}

// ---- Payloads of the named requests ----

TEST_F(BridgeTest, RequestPayloads) {
    makeView(2726, 1536);  // scale 2
    // Some of the calls need a started bridge: updateMoreGameData, for one, otherwise logs an
    // error, ends the run and sends nothing.
    QXUtils::start();
    // Each entry pairs a call with the one request it must produce: kind, action code, the number
    // handed on for the callback, and payload. Null text mostly becomes an empty field, but
    // showMessage3Button and umengEvent leave out trailing nulls with their separators, and a null
    // title vanishes from the message boxes. Coordinates are doubled, as in 74 to 148, while -1
    // stays as it is. The order of fields can differ from that of the arguments, as in sharePhoto,
    // whose third argument goes first.
    struct Case {
        std::function<void()> call;
        StandInRequest sent;
    } cases[] = {
        {[] { QXUtils::openURL("https://example.org/a?b=c"); }, {"void", 1, 0, "https://example.org/a?b=c"}},
        {[] { QXUtils::sendEMail(nullptr, "subject", nullptr, "/tmp/a.png"); }, {"void", 2, 0, "|subject||/tmp/a.png"}},
        {[] { QXUtils::sharePhoto("/tmp/p.png", "second", "third"); }, {"void", 8, 0, "third|/tmp/p.png|second"}},
        {[] { QXUtils::facebookUploadPhoto("/tmp/p.png"); }, {"void", 8, 0, "|/tmp/p.png|"}},
        {[] { QXUtils::showMessage3Button("T", "X", "ok", "no", nullptr, 4, nullptr); },
         {"callback", 27, 4, "T|X|ok|no"}},
        {[] { QXUtils::showMessage3Button(nullptr, "X", nullptr, nullptr, nullptr, 4, nullptr); },
         {"callback", 27, 4, "X"}},
        {[] { QXUtils::showMessageYesNo(nullptr, "sure?", 2, nullptr); }, {"callback", 3, 2, "sure?"}},
        {[] { QXUtils::showMoreGameButton(-1, -1, 74, 74, "app", "link", QXAlignmentDefault, '1'); },
         {"void", 19, 0, "-1,-1,148,148,1,app,link"}},
        {[] { QXUtils::showMoreGameDialog("a", nullptr); }, {"void", 25, 0, "a,"}},
        {[] { QXUtils::updateMoreGameData("", true, "app-7"); }, {"void", 21, 0, ",1,app-7"}},
        {[] { QXUtils::checkRatingOnStartup(nullptr, "", "market://x", false); }, {"void", 22, 0, ",,market://x,0"}},
        {[] { QXUtils::firstTimeRating("a", "b", "s"); }, {"void", 22, 0, "a,b,s,0"}},
        {[] { QXUtils::umengEvent("gameTime", "p001", "35", nullptr); }, {"void", 43, 0, "gameTime,p001,35"}},
        {[] { QXUtils::umengEvent0("gameOut"); }, {"void", 43, 0, "gameOut"}},
        {[] { QXUtils::umengEvent1("heartToGet", "3"); }, {"void", 43, 0, "heartToGet,3"}},
        {[] { QXUtils::showForParentDialog("a", "b"); }, {"void", 63, 0, "a|b"}},
        {[] { QXUtils::showAwardDialog("a", "b"); }, {"void", 29, 0, "a|b"}},
        {[] { QXUtils::selectPhotoFromDeviceAlbum(true, 6, nullptr); }, {"callback", 30, 6, "|0|0|0|0|0|OPEN_ALBUM,1"}},
        {[] { QXUtils::selectPhotoFromDeviceCamera(false, 6, nullptr); },
         {"callback", 30, 6, "|0|0|0|0|0|OPEN_CAMERA,0"}},
        {[] { QXUtils::talkingStartRecord(1, 0.5f, 2, true, 3, 8, nullptr); },
         {"callback", 45, 8, "1.000000,0.500000,2.000000,1,3.000000"}},
        {[] { QXUtils::talkingStopPlaying(true); }, {"void", 48, 0, "1"}},
        {[] { QXUtils::addLocalNotification("come back", 86400, false, "x"); },
         {"void", 50, 0, "come back|86400.000000|0|x"}},
        {[] { QXUtils::playVideo("movie/cg.mp4", "e", engine::Rect(1, 2, 3, 4), engine::Rect(0, 0, 10, 10), nullptr); },
         {"callback", 90, 0, "movie/cg.mp4|e|2,4,6,8|0,0,20,20"}},
        {[] { QXUtils::setMoreGameDialogClickCallbackEnabled(false); }, {"void", 83, 0, "0"}},
        {[] { QXUtils::playUIImpactFeedback(2); }, {"void", 133, 0, "2"}},
    };
    for (const Case& c : cases) {
        JavaStandIn::reset();
        c.call();
        // Must be fatal, since the next line reads element 0. It also catches a call that sends an
        // extra request.
        ASSERT_EQ(JavaStandIn::requests().size(), 1u) << c.sent.code;
        EXPECT_EQ(JavaStandIn::requests()[0], c.sent);
    }
}

TEST_F(BridgeTest, PromptForRatingAlsoSendsItsAnalyticsEvent) {
    // Two requests leave in this order, the rating first and the event second, so this call does
    // not fit the table above, which demands exactly one.
    QXUtils::promptForRating(nullptr, "", "market://x", true);
    std::vector<StandInRequest> expected = {{"void", 23, 0, ",,market://x,1"}, {"void", 43, 0, "initiativeRate"}};
    EXPECT_EQ(JavaStandIn::requests(), expected);
}

TEST_F(BridgeTest, MoreGameDataWithoutAnAppIdShowsTheErrorAndStillSends) {
    QXUtils::start();
    // Null, the empty string and the placeholder id all count as no app id. The error message goes
    // out first, then the data request with the id as given, so null ends the payload as "d,0,"
    // and the placeholder is passed on unchanged.
    for (const char* id : {static_cast<const char*>(nullptr), "", "debug_appid"}) {
        JavaStandIn::reset();
        QXUtils::updateMoreGameData("d", false, id);
        std::vector<StandInRequest> expected = {{"callback", 7, -1, "ERROR|please set APPID"},
                                                {"void", 21, 0, "d,0,"s + (id ? id : "")}};
        EXPECT_EQ(JavaStandIn::requests(), expected);
    }
    // Takes back the start() above. The valid id then shows that the missing start alone stops the
    // call, before either request is sent.
    QXUtils::resetBridgeState();
    testing_support::LogCapture log;
    JavaStandIn::reset();
    QXUtils::updateMoreGameData("d", false, "app");  // not started
    EXPECT_TRUE(log.contains("updateMoreGameData: please call ::start"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_TRUE(JavaStandIn::requests().empty());
}

TEST_F(BridgeTest, QueriesReadTheirAnswers) {
    JavaStandIn::setAnswer(57, "Y");
    JavaStandIn::setAnswer(79, "0");
    // An answer need not be exactly "1" to mean yes: this one and "Y" are read as true, "0" and
    // "N" as false.
    JavaStandIn::setAnswer(32, "1yes");
    JavaStandIn::setAnswer(80, "12345");
    JavaStandIn::setAnswer(104, "N");
    JavaStandIn::setAnswer(118, "1");
    EXPECT_TRUE(QXUtils::isAdsReallyVisible());
    EXPECT_FALSE(QXUtils::isMoreGameEnabled());
    EXPECT_TRUE(QXUtils::backPressed());
    EXPECT_EQ(QXUtils::getSystemUptime(), 12345);
    JavaStandIn::setAnswer(28, "b.png|c.png|a.png|");
    // Sort 0 keeps the order of the answer and 1 sorts by name. Sort 2 is the answer reversed, not
    // names descending, which would begin with c.png. The separator at the end of the answer adds
    // no empty name.
    for (const auto& [sort, expected] : {std::pair{0, std::vector<std::string>{"b.png", "c.png", "a.png"}},
                                         std::pair{1, std::vector<std::string>{"a.png", "b.png", "c.png"}},
                                         std::pair{2, std::vector<std::string>{"a.png", "c.png", "b.png"}}}) {
        std::vector<std::string> names;
        QXUtils::getFolderFiles("/sdcard/pictures", names, ".png", sort);
        EXPECT_EQ(names, expected) << "sort " << sort;
    }
    EXPECT_FALSE(QXUtils::isWifiNetworkAvailable());
    EXPECT_TRUE(QXUtils::isInterstitialReady(QXChartboostLocationStartup));
    QXUtils::setAdsDisabled(true);
    // Clears the requests of the queries above, so the empty list at the end speaks only for the
    // three calls made with ads disabled.
    JavaStandIn::reset();
    EXPECT_FALSE(QXUtils::isInterstitialReady(QXChartboostLocationStartup));
    QXUtils::prepareAdsFullScreen("x");
    QXUtils::showAdsFullScreen();
    EXPECT_TRUE(JavaStandIn::requests().empty()) << "nothing is asked while ads are disabled";
}

}  // namespace
