/*
 * Turns advertising, more-games and rating calls into numbered Java actions whose arguments travel
 * as one comma-joined string; queries read back a short text answer. Three static values are
 * shared by the calls: the interstitial count, the ads-disabled switch and the last banner y.
 * Positions and sizes arrive in design points and are converted with the current GL view's scale
 * and viewport origin just before sending. Showing a banner and updating more-games data check
 * that the bridge is started before they send.
 */
#include "bridge/QXAdsManager.h"

#include <cstring>
#include <string>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/platform/UserDefault.h"

namespace {

// One count for all placements: with every at 3, a resume, a startup and a play-button call add
// up, and the third one asks for the interstitial.
int s_interstitialCounter = 0;
bool s_adsDisabled = false;
int s_lastBannerY = -1;

// Null would be undefined behaviour in std::string and in %s. As an empty text it still fills its
// place between the commas, so later fields keep their position.
const char* orEmpty(const char* s) { return s ? s : ""; }
const char* flag(bool on) { return on ? "1" : "0"; }

void sendVoid(int code, const std::string& payload) { QXJavaBridge::callaction_void(code, payload.c_str()); }

// Banner and more-games data requests made before the bridge is started end the run, as they
// would leave the Java side without its set-up.
bool requireStarted(const char* function) {
    if (QXJavaBridge::isStarted()) return true;
    qxBridgeLog(function, "please call ::start");
    engine::Director::getInstance()->end();
    // Asking for the end does not leave the caller's function; false tells the caller to return
    // without sending.
    return false;
}

struct ViewMetrics {
    float scaleX = 1, scaleY = 1;
    engine::Vec2 origin;
};

// Read again for each conversion, so a changed view scale or viewport applies from the next call.
// Without a view the scale stays 1.
ViewMetrics viewMetrics() {
    ViewMetrics m;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        m.scaleX = view->getScaleX();
        m.scaleY = view->getScaleY();
        m.origin = view->getViewPortRect().origin;
    }
    return m;
}

// The callers already add the origin once; this factor is added on top, so -1 cancels it, 0 leaves
// it single and 1 doubles it.
int originFactor(QXAlignment a) { return a == QXAlignmentNoOrigin ? -1 : a == QXAlignmentDoubleOrigin ? 1 : 0; }

}  // namespace

// ---- Interstitials ----

void QXAdsManager::showChartboost(int every, bool force, bool force2, QXChartboostLocation location) {
    ++s_interstitialCounter;
    // The count is raised before the test, so every = 1 asks on each call, while 0 or less never
    // matches and leaves only the force flags.
    if (s_interstitialCounter == every || force || force2) {
        showChartboost(location);
        // Also reached when ads are disabled, since the call above then just returns, and after a
        // forced request, which starts the interval over.
        s_interstitialCounter = 0;
    }
}

void QXAdsManager::showChartboost(QXChartboostLocation location) {
    if (s_adsDisabled) return;
    sendVoid(QX_ACTION_INTERSTITIAL, std::to_string(static_cast<int>(location)));
}

void QXAdsManager::showChartboostOnAppResume(bool force, bool force2, int every) {
    showChartboost(every, force, force2, QXChartboostLocationAppResume);
}

void QXAdsManager::showChartboostOnPlayButton(bool, bool force, bool force2, int every) {
    // Comes first so that a filtered click neither uses up the first play nor raises the
    // interstitial count.
    if (!QXJavaBridge::canClick("playClick", 3000)) return;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // A store without this entry counts as a first play.
    bool firstPlay = store->getBoolForKey("isFirstPlay", true);
    if (!firstPlay) showChartboost(every, force, force2, QXChartboostLocationStartup);
    if (firstPlay) {
        store->setBoolForKey("isFirstPlay", false);
        store->flush();
    }
}

void QXAdsManager::showChartboostOnAppStartup(bool skip, bool force, bool force2, int every) {
    // These starts are not counted either, as the count is raised only in showChartboost.
    if (QXJavaBridge::isFirstRunAfterInstall() || skip) return;
    showChartboost(every, force, force2, QXChartboostLocationStartup);
}

void QXAdsManager::setAdsDisabled(bool disabled) { s_adsDisabled = disabled; }

bool QXAdsManager::isAdsDisabled() { return s_adsDisabled; }

bool QXAdsManager::isInterstitialReady(QXChartboostLocation) {
    if (s_adsDisabled) return false;
    // Only the exact answer "1" means ready; an empty answer means not ready.
    return QXJavaBridge::callaction_retstr(QX_ACTION_INTERSTITIAL_READY, "") == "1";
}

void QXAdsManager::prepareAdsFullScreen(const char* text) {
    if (s_adsDisabled) return;
    sendVoid(QX_ACTION_PREPARE_FULL_SCREEN_AD, orEmpty(text));
}

void QXAdsManager::showAdsFullScreen() {
    if (s_adsDisabled) return;
    sendVoid(QX_ACTION_SHOW_FULL_SCREEN_AD, "");
}

void QXAdsManager::setChartboostParentControlEnabled() { sendVoid(QX_ACTION_PARENT_CONTROL, ""); }

// ---- Banner ----

void QXAdsManager::showAds(const char* adUnitId, char sizeChar, int x, int y, int width, int height,
                           QXAlignment alignment, const engine::Vec2& offset) {
    if (!requireStarted("showAds")) return;
    // Stored in design points and ahead of the disabled check, so layout code gets the requested y
    // even when no banner is sent.
    s_lastBannerY = y;
    if (s_adsDisabled) return;
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    if (width > 0) width = design2RuntimeW(width);
    if (height > 0) height = design2RuntimeH(height);
    // An offset is a distance, so it takes the scale but no origin. Its fraction is cut before
    // scaling: 2.7 at scale 1.5 becomes 2, then 3.
    int offsetX = design2RuntimeW(static_cast<int>(offset.x));
    int offsetY = design2RuntimeH(static_cast<int>(offset.y));
    // With scale 2, origin 0, size char 'B', x 10, y -1, 320 by 50, unit "id" and no offset, the
    // payload is "B,20,-1,640,100,id,0,0".
    sendVoid(QX_ACTION_SHOW_BANNER, engine::stringFormat("%c,%d,%d,%d,%d,%s,%d,%d", sizeChar, x, y, width, height,
                                                         orEmpty(adUnitId), offsetX, offsetY));
}

int QXAdsManager::getAdsLastPosY() { return s_lastBannerY; }

void QXAdsManager::hideAds() { sendVoid(QX_ACTION_HIDE_BANNER, ""); }

bool QXAdsManager::isAdsReallyVisible() { return QXJavaBridge::callaction_retstr(QX_ACTION_BANNER_VISIBLE, "") == "Y"; }

engine::Size QXAdsManager::getAdsSize(char sizeChar) {
    // The single character needs a terminating zero to travel as a C string.
    const char payload[2] = {sizeChar, '\0'};
    float w = 0, h = 0;
    QXUtilsHelpers::parsePositionCString(QXJavaBridge::callaction_retstr(QX_ACTION_BANNER_SIZE, payload).c_str(), w, h);
    return engine::Size(runtime2DesignW(static_cast<int>(w)), runtime2DesignH(static_cast<int>(h)));
}

// ---- More games ----

void QXAdsManager::showMoreGameButton(int x, int y, int width, int height, const char* a, const char* b,
                                      QXAlignment alignment, char c) {
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    // Unlike the banner's, these sizes are scaled without a sign check; 0 stays 0.
    width = design2RuntimeW(width);
    height = design2RuntimeH(height);
    // The character c precedes a and b in the payload although it is the last parameter. Both
    // texts are appended afterwards, outside the format string.
    std::string payload = engine::stringFormat("%d,%d,%d,%d,%c", x, y, width, height, c);
    payload += ',';
    payload += orEmpty(a);
    payload += ',';
    payload += orEmpty(b);
    sendVoid(QX_ACTION_SHOW_MORE_GAME_BUTTON, payload);
}

void QXAdsManager::hideMoreGameButton() { sendVoid(QX_ACTION_HIDE_MORE_GAME_BUTTON, ""); }

void QXAdsManager::showMoreGameDialog(const char* a, const char* b) {
    sendVoid(QX_ACTION_MORE_GAME_DIALOG, std::string(orEmpty(a)) + "," + orEmpty(b));
}

void QXAdsManager::setMoreGameEventCallbackEnabled() { sendVoid(QX_ACTION_MORE_GAME_EVENTS, ""); }

bool QXAdsManager::isMoreGameEnabled() {
    // The default is the reverse of isInterstitialReady: an empty answer counts as enabled.
    return QXJavaBridge::callaction_retstr(QX_ACTION_MORE_GAME_ENABLED, "") != "0";
}

void QXAdsManager::setMoreGameFolder(const char* folder) { sendVoid(QX_ACTION_MORE_GAME_FOLDER, orEmpty(folder)); }

void QXAdsManager::setMoreGameDialogClickCallbackEnabled(bool enabled) {
    sendVoid(QX_ACTION_MORE_GAME_CLICK_CALLBACK, flag(enabled));
}

void QXAdsManager::setRateClickCallbackEnabled(bool enabled) { sendVoid(QX_ACTION_RATE_CLICK_CALLBACK, flag(enabled)); }

void QXAdsManager::updateMoreGameData(const char* data, bool on, const char* appId) {
    // Null has to be ruled out first, because the next two tests read the text. The message
    // appears even if the start check below then stops the call.
    if (!appId || !*appId || std::strcmp(appId, "debug_appid") == 0)
        QXJavaRequests::showMessage("ERROR", "please set APPID");
    if (!requireStarted("updateMoreGameData")) return;
    sendVoid(QX_ACTION_UPDATE_MORE_GAME_DATA, std::string(orEmpty(data)) + "," + flag(on) + "," + orEmpty(appId));
}

// ---- Rating ----

void QXAdsManager::callRating(bool prompt, const char* a, const char* b, const char* storeUrl, bool on) {
    // Null texts leave empty fields: a = "x", b = null, storeUrl = "u" and on = true give
    // "x,,u,1".
    std::string payload = std::string(orEmpty(a)) + "," + orEmpty(b) + "," + orEmpty(storeUrl) + "," + flag(on);
    sendVoid(prompt ? QX_ACTION_PROMPT_RATING : QX_ACTION_CHECK_RATING, payload);
}

void QXAdsManager::checkRatingOnStartup(const char* a, const char* b, const char* storeUrl, bool on) {
    callRating(false, a, b, storeUrl, on);
}

void QXAdsManager::promptForRating(const char* a, const char* b, const char* storeUrl, bool on) {
    callRating(true, a, b, storeUrl, on);
    // Counts the request for a prompt, not what the player does with it.
    QXJavaRequests::umengEvent0("initiativeRate");
}

void QXAdsManager::firstTimeRating(const char* a, const char* b, const char* storeUrl) {
    callRating(false, a, b, storeUrl, false);
}

// ---- Design points and device pixels ----

int QXAdsManager::design2RuntimeX(int x, QXAlignment alignment) {
    // With scale 2 and origin 40, x = 100 becomes 240 by default, 200 with no origin and 280 with
    // the double origin. The cast cuts any fraction towards zero.
    ViewMetrics m = viewMetrics();
    return static_cast<int>(x * m.scaleX + m.origin.x + originFactor(alignment) * m.origin.x);
}

int QXAdsManager::design2RuntimeY(int y, QXAlignment alignment) {
    ViewMetrics m = viewMetrics();
    return static_cast<int>(y * m.scaleY + m.origin.y + originFactor(alignment) * m.origin.y);
}

int QXAdsManager::design2RuntimeW(int w) { return static_cast<int>(w * viewMetrics().scaleX); }

int QXAdsManager::design2RuntimeH(int h) { return static_cast<int>(h * viewMetrics().scaleY); }

// Undoes the scaling of design2RuntimeW, but not its rounding: 5 at scale 1.5 is sent as 7 and
// comes back as about 4.67.
float QXAdsManager::runtime2DesignW(int px) { return static_cast<float>(px) / viewMetrics().scaleX; }

float QXAdsManager::runtime2DesignH(int px) { return static_cast<float>(px) / viewMetrics().scaleY; }

// The stored "isFirstPlay" entry is not touched.
void QXAdsManager::resetAdsState() {
    s_interstitialCounter = 0;
    s_adsDisabled = false;
    s_lastBannerY = -1;
}
