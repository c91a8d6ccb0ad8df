/*
 * Starts the game and handles its moves to and from the background. Launch prepares the view, the
 * scale factors and the language folder before it creates the first scene, because that scene may
 * depend on them, and then starts the bridge, the session timer and the sounds. Going to the
 * background stores a time in _lastBackgroundMs, and the return measures the pause from it. Launch
 * and a long pause both lead through SessionTimer to the same delayed more-games update and rating
 * check.
 */
#include "foundation/AppDelegate.h"

#include <iterator>
#include <string>

#include "bridge/QXAdsManager.h"
#include "bridge/QXAudioManager.h"
#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scheduler/Scheduler.h"
#include "foundation/Common.h"
#include "foundation/CommonTemplate.h"
#include "foundation/ConfigLanguageSetting.h"
#include "foundation/Splash.h"

using engine::Director;

// Visible size divided by design size; both stay 1 until launch has set the design resolution.
float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

namespace {

constexpr int kLanguageChinese = 1;
constexpr const char* kMoreGameEvent = "hvMoreGameEvent";

std::string commonValue(const char* key) {
    // A key without a row gives an empty string, so callers can use the result without a check.
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->value : std::string();
}

// The more-games dialog's own sounds: shown, closed, a game picked.
void onMoreGameEvent(engine::EventCustom* event) {
    // The user data is read as a C string; text other than the three words below plays nothing.
    const char* text = static_cast<const char*>(event->getUserData());
    if (!text) return;
    const std::string what = text;
    if (what == "show")
        Common::sound.play("Common:popup");
    else if (what == "close")
        Common::sound.play("Common:close");
    else if (what == "selected")
        Common::sound.play("Common:button");
}

}  // namespace

// ---------------------------------------------------------------- session timer

SessionTimer* SessionTimer::create() { return engine::createObject<SessionTimer>(); }

// Drops pending timers, which would otherwise call into a destroyed object.
SessionTimer::~SessionTimer() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void SessionTimer::sessionStart() {
    // Interval and repeat are both 0, so the callback runs once, after kDelaySeconds.
    Director::getInstance()->getScheduler()->schedule(schedule_selector(SessionTimer::onSessionStartTimer), this, 0,
                                                      0, kDelaySeconds, false);
}

void SessionTimer::sessionResume() {
    // A selector of its own lets the scheduler tell this timer from a start timer that is still
    // pending.
    Director::getInstance()->getScheduler()->schedule(schedule_selector(SessionTimer::onSessionResumeTimer), this, 0,
                                                      0, kDelaySeconds, false);
}

void SessionTimer::onSessionStartTimer(float) { onSessionTimer(); }

void SessionTimer::onSessionResumeTimer(float) { onSessionTimer(); }

void SessionTimer::onSessionTimer() {
    // On this store neither the more-games update nor the rating check runs.
    if (QXJavaRequests::getPlatformStoreName() == "Huawei_InTouch") return;
    // The temporary string lives until the end of the statement, so the pointer is valid during
    // the call but not after it.
    QXAdsManager::updateMoreGameData("", true, commonValue("Google:THIS_APP_ID").c_str());
    QXAdsManager::checkRatingOnStartup(nullptr, "", commonValue("Google:THIS_APP_STORE_URL").c_str(), false);
}

// ---------------------------------------------------------------- application

AppDelegate::AppDelegate() : _sessionTimer(SessionTimer::create()) {}

AppDelegate::~AppDelegate() = default;

// Eight bits each for red, green, blue and alpha, 24 for depth and 8 for stencil.
void AppDelegate::initGLContextAttrs() { setGLContextAttrs(engine::GLContextAttrs{8, 8, 8, 8, 24, 8}); }

// On a wide screen the design height is kept and the visible width follows the window; otherwise
// the design area is scaled to fill the window, and what overhangs is cropped.
void AppDelegate::applyDesignResolution(engine::GLView* view) {
    // Asked before the policy is set, the window size is the frame's.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  Common::isWideScreenDevice() ? engine::ResolutionPolicy::FIXED_HEIGHT
                                                               : engine::ResolutionPolicy::NO_BORDER);
}

const char* AppDelegate::languageFolder(int language) {
    static constexpr const char* kFolders[] = {
        nullptr,  "zh-cn/", "fr-fr/", "it-it/", "de-de/", "es-es/", "nl-nl/",
        "ru-ru/", "ko-kr/", "ja-jp/", "hu-hu/", "pt-pt/", "ar-sa/",
    };
    // The language number is the table index: 1 gives "zh-cn/" and 12 gives "ar-sa/". Negative
    // numbers and 13 or more are stopped here, and 0 gives null from the table, so in all these
    // cases no folder is added.
    if (language < 0 || language >= static_cast<int>(std::size(kFolders))) return nullptr;
    return kFolders[language];
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view that already exists is reused; otherwise one is created and handed to the director.
    if (!view) {
        view = engine::GLView::create(kWindowName);
        director->setOpenGLView(view);
    }
    director->setProjection2D();
    applyDesignResolution(view);
    // Read only after the design resolution is set, since the visible size depends on it.
    const engine::Size visible = director->getVisibleSize();
    TO_SCALE_WIDTH = visible.width / kDesignWidth;
    TO_SCALE_HEIGHT = visible.height / kDesignHeight;

    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    language->setCurLanguage(kLanguageChinese);
    // Added at the front of the search order, so a localized file is found before a default one of
    // the same name.
    if (const char* folder = languageFolder(language->getCurLanguage()))
        engine::FileUtils::getInstance()->addSearchPath(folder, true);

    // Set before the session timer starts, so the switch is already in place when its callback
    // reaches the ads manager.
    if (QXJavaRequests::getPlatformStoreName() == "China_Telecom") QXAdsManager::setAdsDisabled(true);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(Splash::createScene());

    QXJavaBridge::start();
    QXUtilsHelpers::randomize();
    _sessionTimer->sessionStart();
    Common::loadCommonEffect();

    QXAdsManager::setMoreGameEventCallbackEnabled();
    director->getEventDispatcher()->addCustomEventListener(kMoreGameEvent, onMoreGameEvent);

    qxBridgeLog(__func__, "-- APP TARGET Google --");
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    QXAudioManager::pauseSound3x();
    // The start of the pause that applicationWillEnterForeground measures.
    _lastBackgroundMs = QXUtilsHelpers::millisecond();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    QXAudioManager::resumeSound();
    // A return without a move to the background before it is no pause at all.
    const int64_t gap = _lastBackgroundMs < 0 ? 0 : QXUtilsHelpers::millisecond() - _lastBackgroundMs;
    // In whole milliseconds this means at least kLongPauseMs, so a pause of exactly that length
    // counts as long. The bridge hears of the return in both cases, with true for a long pause and
    // false for a short one.
    if (gap > kLongPauseMs - 1) {
        QXAdsManager::showChartboostOnAppResume(true, false, 1);
        _sessionTimer->sessionResume();
        QXJavaBridge::onAppResume(true);
        return;
    }
    engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s %d", __func__, "session resume less than:",
                      static_cast<int>(kLongPauseMs));
    QXJavaBridge::onAppResume(false);
}
