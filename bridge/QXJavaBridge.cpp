/*
 * Sends numbered requests to static Java methods and turns the reports that come back into engine
 * events, sound and frame-loop changes, or a call of the pending callback. A report enters through
 * onActionReport, which deals with purges and custom events itself and leaves the other types to
 * handleActionCallback. What that does not handle is parked until the bridge timer has
 * deliverPendingReport pass it on. The callback, the report in dispatch and the parked report
 * share one state object, and start must run once to make the timer and cache the Java class.
 */
#include "bridge/QXJavaBridge.h"

#include <jni.h>

#include <optional>
#include <string_view>
#include <utility>

#include "bridge/QXAdsManager.h"
#include "bridge/QXAudioManager.h"
#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "bridge/QXUtilsTimer.h"
#include "engine/app/Director.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/TextureCache.h"

using engine::JniHelper;
using engine::JniLocalRef;
using engine::JniMethodInfo;

std::map<std::string, int64_t> QXJavaBridge::s_canClickLastTimeMap;

namespace {

// There is room for one callback and one parked report; a second unhandled report before the tick
// replaces the first.
struct BridgeState {
    QXJavaBridge::ActionCallback callback;  // the pending slot
    int lastCallbackCode = 0;
    // The report being dispatched.
    int lastResult = 0;
    int lastType = 0;
    std::string reportText;
    // The unhandled report waiting for the next tick; it owns its result and text, so reports
    // handled in between leave it alone.
    bool hasPending = false;
    int pendingResult = 0;
    std::string pendingText;
    bool started = false;
};

BridgeState s;

constexpr float kEventDelay = 0.1f;

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

// Posts one of the bridge's events kEventDelay after the report; with a value, the user data is
// an engine::Value holding it.
void postEvent(const char* name, std::optional<std::string> value) {
    // The name is captured as a bare pointer, so it must outlive the delay: pass literals or
    // static constants. The value is moved into the closure because the report text is cleared
    // long before the event runs.
    QXJavaBridge::delayExecute(kEventDelay, [name, value = std::move(value)](float) {
        if (value) {
            // Lives on the stack, so listeners may use the pointer only during the dispatch and
            // must copy what they keep.
            engine::Value data(*value);
            dispatcher()->dispatchCustomEvent(name, &data);
        } else {
            dispatcher()->dispatchCustomEvent(name, nullptr);
        }
    });
}

// The more-games event carries a plain zero-terminated text.
void postMoreGameEvent(const char* text) {
    // Only the pointer is captured, so the text must be a literal or otherwise outlive the delay.
    // Listeners must not write to it, although the cast takes the const away.
    QXJavaBridge::delayExecute(kEventDelay, [text](float) {
        dispatcher()->dispatchCustomEvent("hvMoreGameEvent", const_cast<char*>(text));
    });
}

// Names the Java side may not post: the game's own notifications would fake a preload result,
// end every touch, or pose as an advertisement report.
bool isReservedEventName(std::string_view name) {
    static constexpr std::string_view kReserved[] = {
        "AsyncPreloadStartNotification", "AsyncPreloadCompleteNotification", QXJavaBridge::kFullScreenAdStartedEvent,
        "hvMoreGameEvent", "hvInterstitialStartedNotif", "hvInterstitialClosedNotif",
        "hvInterstitialFailNotif", "hvAdsClick",
    };
    for (std::string_view r : kReserved)
        if (name == r) return true;
    return false;
}

// "name,value": the event "name" with the value after the first comma, dispatched at once.
void dispatchJavaEvent(const std::string& text) {
    // Only the first comma splits: "score,1,2" dispatches "score" with "1,2", and "score," carries
    // an empty text. A text without a comma, or with nothing before it, is dropped without a log
    // line.
    size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0) return;
    std::string name = text.substr(0, comma);
    if (isReservedEventName(name)) {
        qxBridgeLog(__func__, "refused an event from Java with a reserved name: " + name);
        return;
    }
    engine::Value data(text.substr(comma + 1));
    dispatcher()->dispatchCustomEvent(name, &data);
}

// Calls one of the three static methods; returns the answer of the query form.
template <class Call>
bool withJavaMethod(const char* method, const char* signature, const char* payload, Call&& call) {
    JniMethodInfo m;
    if (!JniHelper::getStaticMethodInfo(m, QXJavaBridge::kJavaClassName, method, signature)) return false;
    JniLocalRef<jstring> arg(m.env, JniHelper::newString(m.env, payload ? payload : ""));
    if (!arg) return false;
    call(m, arg.get());
    // A Java exception left pending would make most further JNI calls illegal, so it is cleared
    // after each call. The result is still true then: it says that the call was made, not that it
    // succeeded.
    JniHelper::clearException(m.env, method);
    return true;
}

}  // namespace

void QXJavaBridge::callaction_void(int code, const char* payload) {
    withJavaMethod("cpp_actionvoid", "(ILjava/lang/String;)V", payload, [&](JniMethodInfo& m, jstring arg) {
        m.env->CallStaticVoidMethod(m.classID, m.methodID, static_cast<jint>(code), arg);
    });
}

void QXJavaBridge::callaction_void_callback(int code, int value, const char* payload, ActionCallback callback) {
    // Stored before the Java call, so a report that arrives while the Java method is still running
    // already finds the new callback. The slot and the code change even when the method cannot be
    // found.
    s.callback = std::move(callback);
    s.lastCallbackCode = code;
    withJavaMethod("cpp_actionvoid_callback", "(IILjava/lang/String;)V", payload, [&](JniMethodInfo& m, jstring arg) {
        m.env->CallStaticVoidMethod(m.classID, m.methodID, static_cast<jint>(code), static_cast<jint>(value), arg);
    });
}

std::string QXJavaBridge::callaction_retstr(int code, const char* payload) {
    std::string answer;
    withJavaMethod("cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;", payload,
                   [&](JniMethodInfo& m, jstring arg) {
                       JniLocalRef<jstring> result(m.env, static_cast<jstring>(m.env->CallStaticObjectMethod(
                                                              m.classID, m.methodID, static_cast<jint>(code), arg)));
                       // The string must not be read while an exception is pending; returning here
                       // leaves the answer empty.
                       if (m.env->ExceptionCheck()) return;  // cleared (and logged) by the caller
                       answer = JniHelper::getString(m.env, result.get());
                   });
    return answer;
}

void QXJavaBridge::onActionReport(int result, const std::string& text, int type) {
    const bool purge = result == QX_RESULT_PURGE_TEXTURES;
    // Does not end the handling: result 15 with type 120 drops the unused textures and then also
    // restarts the frame loop and the sound.
    if (purge) engine::TextureCache::getInstance()->removeUnusedTextures();

    if (type == QX_REPORT_EVENT) {
        dispatchJavaEvent(text);
        return;
    }
    // handleActionCallback takes no arguments and reads the report from these fields, so they must
    // be set before it is called.
    s.lastResult = result;
    s.lastType = type;
    s.reportText = text;
    bool handled = handleActionCallback();
    // A purge request of an unknown type is only a purge.
    if (!handled && !purge && s.callback) {
        // The callback runs from the timer's tick, not inside the Java call that brought the
        // report. With an empty slot the report is dropped.
        s.hasPending = true;
        s.pendingResult = s.lastResult;
        s.pendingText = std::move(s.reportText);
        QXUtilsTimer::getBridgeTimer()->start();
    }
    s.reportText.clear();
}

bool QXJavaBridge::handleActionCallback() {
    // Refers to the shared state, which onActionReport clears after the dispatch; postEvent makes
    // its own copy, so delayed events keep their text.
    const std::string& text = s.reportText;
    engine::Director* director = engine::Director::getInstance();
    switch (s.lastType) {
        case QX_REPORT_QUIT:
            director->end();
            return true;
        case QX_REPORT_MORE_GAME_SHOW:
            postMoreGameEvent("show");
            return true;
        case QX_REPORT_MORE_GAME_CLOSE:
            postMoreGameEvent("close");
            return true;
        case QX_REPORT_MORE_GAME_SELECTED:
            postMoreGameEvent("selected");
            return true;
        case QX_REPORT_RESUME_SOUND:
        case QX_REPORT_RESUME_SOUND_2:
            QXAudioManager::resumeGameSound();
            return true;
        case QX_REPORT_PAUSE_SOUND:
            QXAudioManager::pauseGameSound();
            return true;
        case QX_REPORT_INTERSTITIAL_STARTED:
            QXAudioManager::pauseGameSound();
            // With the loop stopped, the two events posted below reach listeners only once it runs
            // again, normally after the closing report.
            director->stopAnimation();
            postEvent(QXJavaBridge::kFullScreenAdStartedEvent, std::nullopt);
            postEvent("hvInterstitialStartedNotif", text);
            return true;
        case QX_REPORT_INTERSTITIAL_CLOSED:
            // Undoes the stop made by the started report; without it no frame, and none of the
            // delayed events, would run again.
            director->startAnimation();
            QXAudioManager::resumeGameSound();
            postEvent("hvInterstitialClosedNotif", text);
            return true;
        case QX_REPORT_INTERSTITIAL_FAILED:
            // Leaves frame loop and sound as they are.
            postEvent("hvInterstitialFailNotif", text);
            return true;
        case QX_REPORT_ADS_CLICK:
            postEvent("hvAdsClick", text);
            return true;
        default:
            return false;
    }
}

void QXJavaBridge::deliverPendingReport() {
    if (!s.hasPending) return;
    // The call may send a new request or meet a new report: work on copies.
    int result = s.pendingResult;
    std::string text = std::move(s.pendingText);
    s.hasPending = false;
    s.pendingText.clear();
    // The copy keeps the function alive while it runs, even if it fills or empties the slot
    // itself. The slot is read at delivery, not when the report came in, so a report whose
    // callback has been cleared meanwhile is discarded.
    ActionCallback callback = s.callback;
    if (callback) callback(result, text.c_str());
}

void QXJavaBridge::clearActionCallback() { s.callback = nullptr; }

int QXJavaBridge::getLastActionCallbackType() { return s.lastCallbackCode; }

void QXJavaBridge::start() {
    if (s.started) return;
    s.started = true;
    QXUtilsTimer::renewBridgeTimer();
    // Cached now, while a Java caller's class loader is at hand; native threads could not find it.
    if (JniHelper::getJavaVM()) JniHelper::getClass(kJavaClassName);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // On the first launch both keys are missing and read as true, so only
    // "isFirstRunAfterInstall2" turns false and "isFirstRunAfterInstall" stays true. The second
    // launch finds the former false and turns the latter false too.
    if (store->getBoolForKey("isFirstRunAfterInstall2", true))
        store->setBoolForKey("isFirstRunAfterInstall2", false);
    else
        store->setBoolForKey("isFirstRunAfterInstall", false);
    store->flush();
}

bool QXJavaBridge::isStarted() { return s.started; }

// Meaningful only after start: before it, the second launch would still read true.
bool QXJavaBridge::isFirstRunAfterInstall() {
    return engine::UserDefault::getInstance()->getBoolForKey("isFirstRunAfterInstall", true);
}

// start turns this key false during the first launch, so a caller that wants to see true must ask
// before start.
bool QXJavaBridge::isInstallRun() {
    return engine::UserDefault::getInstance()->getBoolForKey("isFirstRunAfterInstall2", true);
}

void QXJavaBridge::onAppResume(bool) {}

void QXJavaBridge::delayExecute(float seconds, const std::function<void(float)>& fn) {
    QXUtilsTimer::delayExecute(seconds, fn);
}

// With ms = 500 and a call accepted at 1000, one at 1500 is refused and one at 1501 accepted.
// Refused calls do not move the recorded time, so steady tapping cannot block a name for good. A
// null name shares the entry of the empty name.
bool QXJavaBridge::canClick(const char* name, long ms) {
    int64_t now = QXUtilsHelpers::millisecond();
    auto [it, inserted] = s_canClickLastTimeMap.try_emplace(name ? name : "", now);
    if (inserted) return true;
    if (now - it->second > static_cast<int64_t>(ms)) {
        it->second = now;
        return true;
    }
    return false;
}

void QXJavaBridge::resetBridgeState() {
    // Drops the queued one-shots, so no delayed event of the old run fires into the fresh state.
    QXUtilsTimer::unscheduleAllTimers();
    s = BridgeState();
    s_canClickLastTimeMap.clear();
    QXJavaRequests::resetRequestCaches();
    QXAdsManager::resetAdsState();
}

// The Java runtime finds this function by its exported name, built from package, class and method,
// so renaming any of them on one side only breaks the link. The text is copied into a std::string
// before handling, so nothing later depends on the Java reference.
extern "C" JNIEXPORT void JNICALL Java_qx_utils_QXUtils_cppcallback(JNIEnv* env, jclass, jint result, jstring text,
                                                                    jint type) {
    QXJavaBridge::onActionReport(result, JniHelper::getString(env, text), type);
}
