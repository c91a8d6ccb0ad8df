// The protocol with the Java side: the three call forms, the report dispatch, the pending
// callback and the bridge's delayed events, against the stand-in Java class in a real VM.
#include <gtest/gtest.h>

#include "BridgeTestFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

using testing_support::BridgeTest;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::Heard;

namespace {

// 1 leaves effects at their own volume and 0 silences them; the reports that pause and resume the
// game's sound are checked through this value.
float soundFactor() { return engine::AudioEngine::getGlobalVolumeFactor(); }
engine::Director* director() { return engine::Director::getInstance(); }

// A type no case of the dispatch handles.
constexpr int kUnhandled = 200;

// ---- Requests ----

TEST_F(BridgeTest, EachCallFormReachesItsJavaMethodWithCodeValueAndPayload) {
    // Answers are kept by request code and have to be set before the query is made.
    JavaStandIn::setAnswer(33, "Pixel 7");
    QXUtils::callaction_void(43, "gameIn_free,p001");
    // A null payload reaches Java as an empty string, as the second expected request shows.
    QXUtils::callaction_void(13, nullptr);
    QXUtils::callaction_void_callback(3, 42, "title|text", nullptr);
    EXPECT_EQ(QXUtils::callaction_retstr(33, nullptr), "Pixel 7");
    // Only the callback form changes this value: the query with code 33 came later, yet it still
    // reads 3.
    EXPECT_EQ(QXUtils::getLastActionCallbackType(), 3);
    std::vector<StandInRequest> expected = {
        {"void", 43, 0, "gameIn_free,p001"},
        {"void", 13, 0, ""},
        {"callback", 3, 42, "title|text"},
        {"query", 33, 0, ""},
    };
    EXPECT_EQ(JavaStandIn::requests(), expected);
}

TEST_F(BridgeTest, TextOutsideAsciiCrossesTheBridgeIntactBothWays) {
    // The emoji matters most: JNI's own string functions use modified UTF-8, which writes a
    // character above U+FFFF as two 3-byte surrogates, so plain 4-byte UTF-8 does not pass through
    // them unchanged.
    const std::string text = "熊猫,\xF0\x9F\x90\xBC|caf\xC3\xA9";  // CJK, a 4-byte emoji, an accent
    JavaStandIn::setAnswer(114, text.c_str());
    QXUtils::callaction_void(43, text.c_str());
    EXPECT_EQ(QXUtils::callaction_retstr(114, text.c_str()), text);
    ASSERT_EQ(JavaStandIn::requests().size(), 2u);
    EXPECT_EQ(JavaStandIn::requests()[0].payload, text);

    listen({"熊猫"});
    // The text is split at its first comma, so the name is the two CJK characters and the rest
    // arrives as data.
    report(0, text, QX_REPORT_EVENT);
    EXPECT_EQ(heard, (std::vector<Heard>{{"熊猫", "\xF0\x9F\x90\xBC|caf\xC3\xA9"}}));
}

TEST_F(BridgeTest, QueriesAnswerEmptyForNullAnswersJavaExceptionsAndNoVm) {
    testing_support::LogCapture log;
    JavaStandIn::setAnswer(78, nullptr);
    EXPECT_EQ(QXUtils::callaction_retstr(78, ""), "");

    JavaStandIn::setThrowing(126);
    EXPECT_EQ(QXUtils::callaction_retstr(126, ""), "");
    QXUtils::callaction_void(126, "x");  // the void form clears it too
    // A Java exception left pending would upset the JNI calls that follow, so each form must clear
    // it before returning.
    EXPECT_FALSE(testing_support::javaTestEnv()->ExceptionCheck());
    EXPECT_EQ(log.count("stand-in failure for action 126"), 2u);

    JavaVM* vm = engine::JniHelper::getJavaVM();
    engine::JniHelper::setJavaVM(nullptr);
    EXPECT_EQ(QXUtils::callaction_retstr(33, ""), "");
    QXUtils::callaction_void(13, "");
    engine::JniHelper::setJavaVM(vm);
    // The three are the query 78 and both calls with code 126; a request is recorded even when it
    // then throws.
    EXPECT_EQ(JavaStandIn::requests().size(), 3u);  // nothing was sent without a VM
}

// ---- Reports handled at once or through the bridge's delayed events ----

TEST_F(BridgeTest, HandledReportTypes) {
    struct Case {
        int type;
        std::vector<Heard> events;
        float factor;  // the global sound factor afterwards
    } cases[] = {
        {68, {{"hvMoreGameEvent", "show"}}, 1},
        {69, {{"hvMoreGameEvent", "close"}}, 1},
        {70, {{"hvMoreGameEvent", "selected"}}, 1},
        {94, {}, 0},
        {121, {{"hvInterstitialFailNotif", "txt"}}, 1},
        {122, {{"hvAdsClick", "txt"}}, 1},
    };
    listenToBridgeEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        heard.clear();
        // Type 94 leaves the factor at 0, so each row starts again from 1 and its result does not
        // depend on the row before.
        engine::AudioEngine::applyGlobalVolumeFactor(1.0f);
        // Types 68 to 70 replace the text by a fixed word, such as "show" for 68, while 121 and
        // 122 pass "txt" on.
        report(0, "txt", c.type);
        EXPECT_TRUE(heard.empty()) << "bridge events wait 0.1 s";
        stepSeconds(0.12f);
        EXPECT_EQ(heard, c.events);
        EXPECT_FLOAT_EQ(soundFactor(), c.factor);
    }
    for (int resume : {76, 95}) {
        // Brings the factor down first; without this the 1 expected below would hold even if the
        // report did nothing.
        QXUtils::pauseGameSound();
        report(0, "", resume);
        EXPECT_FLOAT_EQ(soundFactor(), 1.0f) << resume;
    }
    EXPECT_FALSE(director()->isEnded());
    // Comes last because it ends the director, which the rows above need for their frames.
    report(0, "", QX_REPORT_QUIT);
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(BridgeTest, InterstitialStopsLoopAndSoundAndItsEventsArriveInOrderOnceTheLoopRuns) {
    listenToBridgeEvents();
    // Looped, so that it is still there to be heard again when the interstitial closes.
    int effect = engine::AudioEngine::play2d("sound/effect_long.mp3", true);
    ASSERT_TRUE(audio.backend().isAudible(effect));

    report(0, "started", QX_REPORT_INTERSTITIAL_STARTED);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_FALSE(audio.backend().isAudible(effect));
    // If these calls ran frames, 30 of them would be well past the 0.1 s delay and the events
    // would show up.
    for (int i = 0; i < 30; ++i) director()->mainLoop();  // the loop is stopped: no frames
    EXPECT_TRUE(heard.empty());

    report(0, "closed", QX_REPORT_INTERSTITIAL_CLOSED);
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(audio.backend().isAudible(effect));
    // With frames of 1/60 s, five make about 0.083 s, short of the delay; the three after them
    // bring it to about 0.133 s.
    for (int i = 0; i < 5; ++i) director()->mainLoop();
    EXPECT_TRUE(heard.empty()) << "not before 0.1 s of frames";
    for (int i = 0; i < 3; ++i) director()->mainLoop();
    std::vector<Heard> expected = {
        {"_hvFullScreenAdStartedQXBase", ""},
        {"hvInterstitialStartedNotif", "started"},
        {"hvInterstitialClosedNotif", "closed"},
    };
    // Both reports were waiting when the loop came back, so the order in which they were made must
    // survive: the two started events, then the closed one.
    EXPECT_EQ(heard, expected);
}

// The purge request is a result; the type still decides, so an advertisement that closes always
// brings the frame loop and the sound back.
TEST_F(BridgeTest, PurgeResultAloneOnlyPurgesButAnAdCloseCarryingItStillRestarts) {
    listenToBridgeEvents();
    // An unhandled type would normally reach this callback, so its silence shows that the purge
    // result was taken out before.
    QXUtils::callaction_void_callback(3, 0, "", recorder());
    report(QX_RESULT_PURGE_TEXTURES, "memory", kUnhandled);
    stepSeconds(0.2f);
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_FLOAT_EQ(soundFactor(), 1.0f);

    report(0, "", QX_REPORT_INTERSTITIAL_STARTED);
    ASSERT_FALSE(director()->isAnimating());
    report(QX_RESULT_PURGE_TEXTURES, "closed", QX_REPORT_INTERSTITIAL_CLOSED);
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_FLOAT_EQ(soundFactor(), 1.0f);
    stepSeconds(0.2f);
    // Only the last event is compared, because the started report queued its own two events ahead
    // of it.
    EXPECT_EQ(heard.back(), (Heard{"hvInterstitialClosedNotif", "closed"}));
    EXPECT_TRUE(delivered.empty());
}

TEST_F(BridgeTest, PurgeResultDropsUnusedTextures) {
    engine::EglContext* gl = testing_support::sharedGlContext();
    if (!gl) GTEST_SKIP() << "no GL ES 2 context on this machine";
    gl->makeCurrent();
    auto* cache = engine::TextureCache::getInstance();
    // The cache is shared by the whole process, so textures of other tests would spoil the count
    // below.
    cache->removeAllTextures();
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    for (const char* key : {"unused", "held"}) {
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();  // the RefPtr holds the one reference
        ASSERT_TRUE(image->initWithRawData(pixels, 2, 2, true));
        ASSERT_NE(cache->addImage(image.get(), key), nullptr);
    }
    // This second reference is what marks the texture as used; "unused" is held by the cache alone
    // and goes with the purge.
    engine::RefPtr<engine::Texture2D> held(cache->getTextureForKey("held"));
    report(QX_RESULT_PURGE_TEXTURES, "", 0);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("held"), held.get());
    // The reference is given up before the cache is emptied, so neither texture outlives this
    // step.
    held.reset();
    cache->removeAllTextures();
}

TEST_F(BridgeTest, EventRequestsOfType56) {
    struct Case {
        const char* text;
        std::vector<Heard> events;
    } cases[] = {
        {"nocomma", {}},
        {",x", {}},                       // a comma at index 0: no name
        {"", {}},
        {"a,", {{"a", ""}}},              // a comma at index 1
        {"a,b", {{"a", "b"}}},
        {"a,b,c", {{"a", "b,c"}}},        // the rest keeps its commas
    };
    // The names a wrong split could produce are listened to as well, so a faulty event would be
    // heard and not go by unnoticed.
    listen({"a", "nocomma", "", "x"});
    for (const Case& c : cases) {
        heard.clear();
        report(0, c.text, QX_REPORT_EVENT);
        EXPECT_EQ(heard, c.events) << "at once, no frame needed: " << c.text;
    }
}

TEST_F(BridgeTest, EventRequestsMayNotUseTheSystemsOwnEventNames) {
    testing_support::LogCapture log;
    const char* reserved[] = {"AsyncPreloadStartNotification", "AsyncPreloadCompleteNotification",
                              "_hvFullScreenAdStartedQXBase", "hvMoreGameEvent",          "hvInterstitialStartedNotif",
                              "hvInterstitialClosedNotif",    "hvInterstitialFailNotif",   "hvAdsClick"};
    // Names are added one at a time because listen takes an initializer list, which an array
    // cannot be turned into.
    for (const char* name : reserved) listen({name});
    for (const char* name : reserved) report(0, std::string(name) + ",1", QX_REPORT_EVENT);
    // Long enough for an event that was wrongly put on the 0.1 s delay to arrive.
    stepSeconds(0.2f);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.count("refused an event from Java with a reserved name"), std::size(reserved));
    listen({"hvGameSpecific"});
    report(0, "hvGameSpecific,1", QX_REPORT_EVENT);  // other names, "hv" ones included, pass
    EXPECT_EQ(heard, (std::vector<Heard>{{"hvGameSpecific", "1"}}));
}

// ---- The pending callback ----

TEST_F(BridgeTest, TwoUnhandledReportsBeforeOneTickGiveOneCallWithTheSecond) {
    QXUtils::callaction_void_callback(30, 1, "", recorder());
    report(1, "first", kUnhandled);
    // Only one report can be pending, so this one overwrites the result and the text of the first.
    report(2, "second", kUnhandled + 1);
    EXPECT_TRUE(delivered.empty()) << "delivered on the next tick, not inside the report";
    stepFrames(1);
    EXPECT_EQ(delivered, (std::vector<std::pair<int, std::string>>{{2, "second"}}));
    // More ticks without a new report must not deliver the same one again.
    stepFrames(3);
    EXPECT_EQ(delivered.size(), 1u);

    report(3, "later", kUnhandled);  // the callback stays in its slot
    stepFrames(1);
    EXPECT_EQ(delivered.back(), std::make_pair(3, std::string("later")));
}

TEST_F(BridgeTest, HandledReportsBeforeTheTickLeaveThePendingDeliveryAlone) {
    listenToBridgeEvents();
    QXUtils::callaction_void_callback(30, 1, "", recorder());
    report(7, "picked", kUnhandled);
    report(0, "clicked", QX_REPORT_ADS_CLICK);
    report(0, "x,y", QX_REPORT_EVENT);
    // The type is unhandled, but the purge result keeps this report from replacing "picked".
    report(QX_RESULT_PURGE_TEXTURES, "purge", kUnhandled);
    stepFrames(1);
    EXPECT_EQ(delivered, (std::vector<std::pair<int, std::string>>{{7, "picked"}}));
    stepSeconds(0.2f);
    // The "x" event does not appear because nobody listens to that name here.
    EXPECT_EQ(heard, (std::vector<Heard>{{"hvAdsClick", "clicked"}}));
}

TEST_F(BridgeTest, UnhandledReportWithAnEmptySlotIsDropped) {
    // The report is not kept for later: a callback installed after the tick gets nothing.
    report(1, "nobody", kUnhandled);
    stepFrames(2);
    QXUtils::callaction_void_callback(30, 1, "", recorder());
    stepFrames(2);
    EXPECT_TRUE(delivered.empty());

    report(2, "cleared", kUnhandled);
    QXUtils::clearActionCallback();  // emptied before the tick: nobody receives it
    stepFrames(2);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(BridgeTest, ShowMessageSendsTitleBarTextWithValueMinusOneAndEmptiesTheSlot) {
    // Puts a callback in the slot so that its removal can be seen; showMessage uses the callback
    // form without one and so displaces it.
    QXUtils::callaction_void_callback(30, 1, "", recorder());
    QXUtils::showMessage("ERROR", "please set APPID");
    // Without a title the text goes out alone, with no bar in front.
    QXUtils::showMessage("only text");
    std::vector<StandInRequest> expected = {
        {"callback", 30, 1, ""},
        {"callback", 7, -1, "ERROR|please set APPID"},
        {"callback", 7, -1, "only text"},
    };
    EXPECT_EQ(JavaStandIn::requests(), expected);
    report(1, "after", kUnhandled);
    stepFrames(2);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(BridgeTest, TheCallbackIsInItsSlotBeforeTheRequestLeaves) {
    // The Java side answers from inside the request.
    JavaStandIn::reportDuring(3, 5, "at once", kUnhandled);
    // showMessageYesNo sends code 3, which sets off the report during the call. A callback stored
    // only after the call returned would come too late, as a report that meets an empty slot is
    // dropped.
    QXUtils::showMessageYesNo("t", "q", 9, recorder());
    stepFrames(1);
    EXPECT_EQ(delivered, (std::vector<std::pair<int, std::string>>{{5, "at once"}}));
}

TEST_F(BridgeTest, TheCallbackMayReplaceItselfAndMeetNewReportsWhileRunning) {
    std::vector<std::string> texts;
    // The running callback replaces itself in the slot and a nested report replaces the pending
    // text, so both the function and its text have to stay alive outside those places until it
    // returns.
    QXUtils::callaction_void_callback(30, 1, "", [&](int, const char* text) {
        texts.emplace_back(text);
        report(9, "nested", kUnhandled);  // a new report while the text is in use
        QXUtils::callaction_void_callback(30, 2, "", [&](int, const char* t) { texts.emplace_back(t); });
        texts.emplace_back(text);  // still the first report's text
    });
    report(1, "outer", kUnhandled);
    // The first frame runs the outer callback; the nested report waits for the second and goes to
    // the replacement.
    stepFrames(2);
    EXPECT_EQ(texts, (std::vector<std::string>{"outer", "outer", "nested"}));
}

}  // namespace
