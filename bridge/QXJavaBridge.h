#pragma once
// The protocol between the game and the Java side of the app.
//
// Requests are numbered actions with one UTF-8 text payload, sent to three static methods of the
// Java class "qx/utils/QXUtils":
//   cpp_actionvoid          (ILjava/lang/String;)V                    fire and forget
//   cpp_actionvoid_callback (IILjava/lang/String;)V                   with a value; the answer
//                                                                     comes back as a report
//   cpp_action_retstring    (ILjava/lang/String;)Ljava/lang/String;   synchronous query
// Reports come back through the class's native method cppcallback(int result, String text,
// int type), on the main thread, and are handled in this order:
//   - result 15 asks for the texture cache to drop every unused texture;
//   - type 56 asks for a custom event: "name,value" is dispatched at once as the event "name"
//     with an engine::Value holding "value" (the system's own event names are refused);
//   - a type of the dispatch table (handleActionCallback) is handled: quit, the more-games
//     events, game sound, and the full-screen advertisement, which stops the frame loop and all
//     game sound until it closes. The events these post reach listeners 0.1 s later, through the
//     bridge's one-shot timer, so they wait while the frame loop is stopped;
//   - any other type goes to the one pending callback on the next scheduler tick (unless the
//     report also asked for the purge); the callback stays in its slot for later reports.
// The type is looked at even when the result asks for the purge, so a report that closes an
// advertisement always brings the frame loop and the sound back.
//
// Main thread only; the bridge keeps no lock.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Action codes of requests to the Java side.
enum QXJavaAction : int {
    QX_ACTION_OPEN_URL = 1,
    QX_ACTION_SEND_EMAIL = 2,
    QX_ACTION_MESSAGE_YES_NO = 3,
    QX_ACTION_ALBUM_FOLDER = 5,               // query
    QX_ACTION_SHOW_MESSAGE = 7,
    QX_ACTION_SHARE_PHOTO = 8,
    QX_ACTION_SHOW_BANNER = 12,
    QX_ACTION_HIDE_BANNER = 13,
    QX_ACTION_SPLASH_DONE = 14,
    QX_ACTION_EXIT_REQUEST = 16,
    QX_ACTION_PICTURE_SAVED = 17,
    QX_ACTION_APP_VERSION = 18,               // query
    QX_ACTION_SHOW_MORE_GAME_BUTTON = 19,
    QX_ACTION_HIDE_MORE_GAME_BUTTON = 20,
    QX_ACTION_UPDATE_MORE_GAME_DATA = 21,
    QX_ACTION_CHECK_RATING = 22,
    QX_ACTION_PROMPT_RATING = 23,
    QX_ACTION_MORE_GAME_FOLDER = 24,
    QX_ACTION_MORE_GAME_DIALOG = 25,
    QX_ACTION_MESSAGE_3_BUTTONS = 27,
    QX_ACTION_FOLDER_FILES = 28,              // query
    QX_ACTION_AWARD_DIALOG = 29,
    QX_ACTION_CAMERA = 30,
    QX_ACTION_INTERSTITIAL = 31,
    QX_ACTION_BACK_PRESSED = 32,              // query
    QX_ACTION_DEVICE_TYPE = 33,               // query
    QX_ACTION_ALBUM_REFRESH = 34,
    QX_ACTION_TEMPORARY_FOLDER = 40,          // query
    QX_ACTION_PREPARE_FULL_SCREEN_AD = 41,
    QX_ACTION_SHOW_FULL_SCREEN_AD = 42,
    QX_ACTION_ANALYTICS_EVENT = 43,
    QX_ACTION_TALKING_START_RECORD = 45,
    QX_ACTION_TALKING_STOP_RECORD = 46,
    QX_ACTION_TALKING_START_PLAY = 47,
    QX_ACTION_TALKING_STOP_PLAY = 48,
    QX_ACTION_CLEAR_NOTIFICATIONS = 49,
    QX_ACTION_ADD_NOTIFICATION = 50,
    QX_ACTION_BANNER_VISIBLE = 57,            // query
    QX_ACTION_FOR_PARENT_DIALOG = 63,
    QX_ACTION_STORE_NAME = 78,                // query
    QX_ACTION_MORE_GAME_ENABLED = 79,         // query
    QX_ACTION_SYSTEM_UPTIME = 80,             // query
    QX_ACTION_MORE_GAME_CLICK_CALLBACK = 83,
    QX_ACTION_RATE_CLICK_CALLBACK = 86,
    QX_ACTION_MORE_GAME_EVENTS = 89,
    QX_ACTION_PLAY_VIDEO = 90,
    QX_ACTION_PARENT_CONTROL = 97,
    QX_ACTION_BANNER_SIZE = 102,              // query
    QX_ACTION_WIFI_AVAILABLE = 104,           // query
    QX_ACTION_OS_FULL_NAME = 106,             // query
    QX_ACTION_BI_DEVICE_TYPE = 107,           // query
    QX_ACTION_VERIFICATION_DIALOG = 108,
    QX_ACTION_LOCALIZED_STRING = 114,         // query
    QX_ACTION_SHOW_SIGN_IN_BUTTON = 115,
    QX_ACTION_HIDE_SIGN_IN_BUTTON = 116,
    QX_ACTION_VIBRATE = 117,
    QX_ACTION_INTERSTITIAL_READY = 118,       // query
    QX_ACTION_REGISTER_NOTIFICATIONS = 123,
    QX_ACTION_CHANNEL_NAME = 126,             // query
    QX_ACTION_IMPACT_FEEDBACK = 133,
};

// Report types and results the Java side sends back.
enum QXJavaReport : int {
    QX_RESULT_PURGE_TEXTURES = 15,            // a result, whatever the type
    QX_REPORT_QUIT = 16,
    QX_REPORT_EVENT = 56,                     // text "name,value"
    QX_REPORT_MORE_GAME_SHOW = 68,
    QX_REPORT_MORE_GAME_CLOSE = 69,
    QX_REPORT_MORE_GAME_SELECTED = 70,
    QX_REPORT_RESUME_SOUND = 76,
    QX_REPORT_PAUSE_SOUND = 94,
    QX_REPORT_RESUME_SOUND_2 = 95,
    QX_REPORT_INTERSTITIAL_STARTED = 119,
    QX_REPORT_INTERSTITIAL_CLOSED = 120,
    QX_REPORT_INTERSTITIAL_FAILED = 121,
    QX_REPORT_ADS_CLICK = 122,
};

class QXJavaBridge {
public:
    static constexpr const char* kJavaClassName = "qx/utils/QXUtils";
    // Custom event posted when a full-screen advertisement starts (toolkit nodes end their touch).
    static constexpr const char* kFullScreenAdStartedEvent = "_hvFullScreenAdStartedQXBase";

    // Receives an answer the Java side reports later: (result, text). The text lives for the call.
    using ActionCallback = std::function<void(int result, const char* text)>;

    // ---- Requests ----
    // A null payload is sent empty. A Java method that cannot be found makes the call do nothing;
    // a query then answers "" (as does a null answer or a Java exception, which is logged).
    static void callaction_void(int code, const char* payload);
    // Moves the callback into the pending slot (an empty one empties it, the previous callback is
    // dropped), remembers the code, then sends the request with its value.
    static void callaction_void_callback(int code, int value, const char* payload, ActionCallback callback);
    static std::string callaction_retstr(int code, const char* payload);

    // ---- Reports ----
    // What the native entry Java_qx_utils_QXUtils_cppcallback does with one report.
    // (Java_qx_utils_QXUtils_cppcallback is exported by QXJavaBridge.cpp.)
    static void onActionReport(int result, const std::string& text, int type);
    // The type dispatch of the report being handled; true when a case handled it.
    static bool handleActionCallback();
    // Empties the pending slot.
    static void clearActionCallback();
    // Code of the last request sent with a callback.
    static int getLastActionCallbackType();
    // Runs the pending callback with the pending report, if both are there (QXUtilsTimer::onTimer).
    static void deliverPendingReport();

    // ---- Start ----
    // Once per run: sets the started flag, makes a new bridge timer, caches the Java class and
    // updates the first-run flags: "isFirstRunAfterInstall" stays true through the whole first
    // run after installation and turns false at the second launch.
    static void start();
    static bool isStarted();
    // The stored "isFirstRunAfterInstall" (default true).
    static bool isFirstRunAfterInstall();
    // The stored "isFirstRunAfterInstall2" (default true).
    static bool isInstallRun();
    // Called by the application on every return to the foreground (true after a long pause).
    static void onAppResume(bool afterLongPause);

    // Runs fn once on the main loop after the delay (QXUtilsTimer::delayExecute).
    static void delayExecute(float seconds, const std::function<void(float)>& fn);

    // ---- Tap filter ----
    // True, recording the time, when the name is new or strictly more than ms milliseconds have
    // passed since the last accepted call under that name; else false and nothing changes.
    static bool canClick(const char* name, long ms);
    static std::map<std::string, int64_t> s_canClickLastTimeMap;

    // Back to the state of a new run: not started, no pending callback or report, no one-shots,
    // tap filter empty. For tests.
    static void resetBridgeState();
};
