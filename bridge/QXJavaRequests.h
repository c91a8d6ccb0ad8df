#pragma once
// The requests to the Java side that the game makes by name: message boxes, mail and sharing,
// device and store facts, analytics, notifications, video, voice recording and the other device
// services. Each builds its payload and sends it through the protocol of QXJavaBridge. Null text
// arguments are sent empty; booleans are sent as "1" and "0".
//
// Requests the screens send with a bare code (14 splash done, 16 exit request, 17 and 34 after
// saving a picture, 18 app version, 5 album folder, 115 and 116 sign-in button) go straight
// through QXUtils::callaction_void / callaction_retstr with the QX_ACTION_* codes.
//
// Main thread only.
#include <string>
#include <vector>

#include "bridge/QXJavaBridge.h"
#include "engine/base/Types.h"

class QXJavaRequests {
public:
    // 1: opens the address.
    static void openURL(const char* url);
    // 2: recipient, subject, body and attachment path joined by "|".
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachmentPath);

    // 7, value -1, no callback (the pending slot is emptied): "title|text", or the text alone
    // when there is no title.
    static void showMessage(const char* title, const char* text);
    static void showMessage(const char* text);
    // 3: the caller's value; the text, or "title|text". The answer reaches the callback.
    static void showMessageYesNo(const char* title, const char* text, int value, QXJavaBridge::ActionCallback callback);
    // 27: the text alone, or "title|text|button1"; then "|" and each further button given.
    static void showMessage3Button(const char* title, const char* text, const char* button1, const char* button2,
                                   const char* button3, int value, QXJavaBridge::ActionCallback callback);

    // 8: "extra|path|text" (either side may be empty).
    static void sharePhoto(const char* path, const char* text = nullptr, const char* extra = nullptr);
    static void facebookUploadPhoto(const char* path, const char* text = nullptr, const char* extra = nullptr);

    // 29: the two texts joined by "|".
    static void showAwardDialog(const char* title, const char* text);
    // 63: the two texts joined by "|".
    static void showForParentDialog(const char* a, const char* b);

    // 30: data, five flags and an extra text joined by "|".
    static void showARCamera(const char* data, bool f1, bool f2, bool f3, bool f4, bool f5, const char* extra,
                             int value, QXJavaBridge::ActionCallback callback);
    // 30 with empty data, five "0" flags and "OPEN_ALBUM," / "OPEN_CAMERA," followed by the flag.
    static void selectPhotoFromDeviceAlbum(bool flag, int value, QXJavaBridge::ActionCallback callback);
    static void selectPhotoFromDeviceCamera(bool flag, int value, QXJavaBridge::ActionCallback callback);

    // 32: true when the answer begins with "1".
    static bool backPressed();

    // 33: the device type, kept once the Java side knows it (asked again while empty).
    static std::string getDeviceType();
    // The device type begins with "iPhone".
    static bool isSmallScreen();

    // 40: a writable folder ending in "/"; callers append file names directly.
    static std::string getTemporaryFolderPath();

    // 43: the event name followed by "," and each value; the list of values ends with a null.
    static void umengEvent(const char* name, ...) __attribute__((sentinel));
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* value);

    // 45: "%f,%f,%f,%c,%f", the character "1" or "0". 46: empty. 47: "%f". 48: "1" or "0".
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int value,
                                   QXJavaBridge::ActionCallback callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float a, int value, QXJavaBridge::ActionCallback callback);
    static void talkingStopPlaying(bool flag);

    // 49: empty. 50: text, seconds as "%f", "1" or "0" and an extra text, joined by "|".
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, bool flag, const char* extra);

    // 78 and 126: the store and channel names, kept once known (an empty answer is never kept).
    static std::string getPlatformStoreName();
    static std::string getHurvoChannel();

    // 80: the answer as an integer, 0 when empty.
    static long getSystemUptime();

    // 90, value 0: file, extra text and two rectangles (design points, sent as "%d,%d,%d,%d" in
    // device pixels without the viewport offset) joined by "|".
    static void playVideo(const char* file, const char* extra, const engine::Rect& rect1, const engine::Rect& rect2,
                          QXJavaBridge::ActionCallback callback);

    // 104: true when "Y". 106, 107: texts. 114: the localized text of the key.
    static bool isWifiNetworkAvailable();
    static std::string getDeviceOSFullname();
    static std::string getVantorBIStyleDeviceType();
    static std::string getLocalizedString(const char* key);

    // 108 and 133: the integer. 117: empty.
    static void showVerificationDialog(int n);
    static void playVibrateEffect();
    static void playUIImpactFeedback(int n);

    // Forgets the kept device type, store and channel names; for tests.
    static void resetRequestCaches();
};
