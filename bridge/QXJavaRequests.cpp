/*
 * Turns typed calls into a numeric action code and one text payload, and hands both to
 * QXJavaBridge. Fields are mostly put together by joinBars, whose order is what the receiver sees,
 * so a field must keep its place even when it is empty. Requests with nothing to report use
 * callaction_void, questions use callaction_retstr and read the text that comes back, and requests
 * with a later answer pass the caller's value and callback to callaction_void_callback. The only
 * state is three remembered answers, filled on first use by cachedQuery and emptied by
 * resetRequestCaches.
 */
#include "bridge/QXJavaRequests.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "bridge/QXAdsManager.h"
#include "engine/base/Log.h"

namespace {

// In these three strings, empty means "not known yet", so cachedQuery needs no separate flag.
std::string s_deviceType;
std::string s_storeName;
std::string s_channelName;

const char* orEmpty(const char* s) { return s ? s : ""; }
const char* flag(bool on) { return on ? "1" : "0"; }

// Null and empty fields still hold their position: {"a", null, "c"} becomes "a||c".
std::string joinBars(std::initializer_list<const char*> fields) {
    std::string out;
    // The flag decides about the bar, not out.empty(), because an empty first field must still be
    // followed by one: {"", "x"} gives "|x".
    bool first = true;
    for (const char* f : fields) {
        if (!first) out += '|';
        out += orEmpty(f);
        first = false;
    }
    return out;
}

void sendVoid(int code, const std::string& payload) { QXJavaBridge::callaction_void(code, payload.c_str()); }

// The default payload serves questions that take no argument.
std::string query(int code, const char* payload = "") { return QXJavaBridge::callaction_retstr(code, payload); }

// A query whose answer is kept once it is not empty.
const std::string& cachedQuery(std::string& cache, int code) {
    // An empty answer leaves the cache empty, so the next call asks again. The reference returned
    // below is to the static string itself; the public getters return by value and so hand out
    // copies.
    if (cache.empty()) cache = query(code);
    return cache;
}

// The fraction is cut off before the conversion, so 10.9 is converted as 10. Horizontal values go
// through design2RuntimeW and vertical ones through design2RuntimeH.
std::string rectText(const engine::Rect& r) {
    return engine::stringFormat("%d,%d,%d,%d", QXAdsManager::design2RuntimeW(static_cast<int>(r.origin.x)),
                                QXAdsManager::design2RuntimeH(static_cast<int>(r.origin.y)),
                                QXAdsManager::design2RuntimeW(static_cast<int>(r.size.width)),
                                QXAdsManager::design2RuntimeH(static_cast<int>(r.size.height)));
}

}  // namespace

void QXJavaRequests::openURL(const char* url) { QXJavaBridge::callaction_void(QX_ACTION_OPEN_URL, orEmpty(url)); }

void QXJavaRequests::sendEMail(const char* to, const char* subject, const char* body, const char* attachmentPath) {
    sendVoid(QX_ACTION_SEND_EMAIL, joinBars({to, subject, body, attachmentPath}));
}

void QXJavaRequests::showMessage(const char* title, const char* text) {
    // A null title and an empty one differ: null gives "text" with no bar, while "" gives "|text".
    std::string payload = title ? joinBars({title, text}) : std::string(orEmpty(text));
    QXJavaBridge::callaction_void_callback(QX_ACTION_SHOW_MESSAGE, -1, payload.c_str(), nullptr);
}

void QXJavaRequests::showMessage(const char* text) { showMessage(nullptr, text); }

void QXJavaRequests::showMessageYesNo(const char* title, const char* text, int value,
                                      QXJavaBridge::ActionCallback callback) {
    std::string payload = title ? joinBars({title, text}) : std::string(orEmpty(text));
    QXJavaBridge::callaction_void_callback(QX_ACTION_MESSAGE_YES_NO, value, payload.c_str(), std::move(callback));
}

void QXJavaRequests::showMessage3Button(const char* title, const char* text, const char* button1,
                                        const char* button2, const char* button3, int value,
                                        QXJavaBridge::ActionCallback callback) {
    // With a title, button1 keeps its field even when null, as in "T|A|". Without a title, button1
    // is not sent.
    std::string payload = title ? joinBars({title, text, button1}) : std::string(orEmpty(text));
    // A null button adds no empty field here, so a later one moves up: title "T", text "A",
    // buttons "B1", null and "B3" give "T|A|B1|B3".
    for (const char* button : {button2, button3}) {
        if (!button) continue;
        payload += '|';
        payload += button;
    }
    QXJavaBridge::callaction_void_callback(QX_ACTION_MESSAGE_3_BUTTONS, value, payload.c_str(), std::move(callback));
}

void QXJavaRequests::sharePhoto(const char* path, const char* text, const char* extra) {
    // The payload order is not the argument order. A call with just the path "p.png" sends
    // "|p.png|".
    sendVoid(QX_ACTION_SHARE_PHOTO, joinBars({extra, path, text}));
}

// Sends the same action code and payload as sharePhoto, so a change there reaches this request
// too.
void QXJavaRequests::facebookUploadPhoto(const char* path, const char* text, const char* extra) {
    sharePhoto(path, text, extra);
}

void QXJavaRequests::showAwardDialog(const char* title, const char* text) {
    sendVoid(QX_ACTION_AWARD_DIALOG, joinBars({title, text}));
}

void QXJavaRequests::showForParentDialog(const char* a, const char* b) {
    sendVoid(QX_ACTION_FOR_PARENT_DIALOG, joinBars({a, b}));
}

void QXJavaRequests::showARCamera(const char* data, bool f1, bool f2, bool f3, bool f4, bool f5, const char* extra,
                                  int value, QXJavaBridge::ActionCallback callback) {
    // The payload has seven fields whatever is empty, so the extra text comes after the sixth bar.
    std::string payload = joinBars({data, flag(f1), flag(f2), flag(f3), flag(f4), flag(f5), extra});
    QXJavaBridge::callaction_void_callback(QX_ACTION_CAMERA, value, payload.c_str(), std::move(callback));
}

// With on set, the payload is "|0|0|0|0|0|OPEN_ALBUM,1". The comma keeps the word and its flag
// inside the one extra field.
void QXJavaRequests::selectPhotoFromDeviceAlbum(bool on, int value, QXJavaBridge::ActionCallback callback) {
    std::string extra = std::string("OPEN_ALBUM,") + flag(on);
    showARCamera("", false, false, false, false, false, extra.c_str(), value, std::move(callback));
}

void QXJavaRequests::selectPhotoFromDeviceCamera(bool on, int value, QXJavaBridge::ActionCallback callback) {
    std::string extra = std::string("OPEN_CAMERA,") + flag(on);
    showARCamera("", false, false, false, false, false, extra.c_str(), value, std::move(callback));
}

// rfind with position 0 tests just the first character: "1" and "1,x" are true, "01" and an empty
// answer are false.
bool QXJavaRequests::backPressed() { return query(QX_ACTION_BACK_PRESSED).rfind('1', 0) == 0; }

std::string QXJavaRequests::getDeviceType() { return cachedQuery(s_deviceType, QX_ACTION_DEVICE_TYPE); }

// False while the device type is still unknown, so the result can change once a later query is
// answered.
bool QXJavaRequests::isSmallScreen() { return getDeviceType().rfind("iPhone", 0) == 0; }

std::string QXJavaRequests::getTemporaryFolderPath() { return query(QX_ACTION_TEMPORARY_FOLDER); }

// The values must be C strings, since va_arg reads each as a const char*. For example, ("buy",
// "gold", "5", nullptr) sends "buy,gold,5".
void QXJavaRequests::umengEvent(const char* name, ...) {
    std::string payload = orEmpty(name);
    va_list args;
    va_start(args, name);
    // The first null ends the list, so a null in the middle would drop the values after it.
    while (const char* value = va_arg(args, const char*)) {
        payload += ',';
        payload += value;
    }
    va_end(args);
    sendVoid(QX_ACTION_ANALYTICS_EVENT, payload);
}

void QXJavaRequests::umengEvent0(const char* name) { umengEvent(name, nullptr); }

void QXJavaRequests::umengEvent1(const char* name, const char* value) {
    // A null value would act as the end marker; made empty, it still sends "name," with its comma.
    umengEvent(name, orEmpty(value), nullptr);
}

void QXJavaRequests::talkingStartRecord(float a, float b, float c, bool on, float d, int value,
                                        QXJavaBridge::ActionCallback callback) {
    // "%f" writes six decimals, so 1.5 is sent as "1.500000".
    std::string payload = engine::stringFormat("%f,%f,%f,%c,%f", a, b, c, on ? '1' : '0', d);
    QXJavaBridge::callaction_void_callback(QX_ACTION_TALKING_START_RECORD, value, payload.c_str(),
                                           std::move(callback));
}

void QXJavaRequests::talkingStopRecord() { sendVoid(QX_ACTION_TALKING_STOP_RECORD, ""); }

void QXJavaRequests::talkingStartPlayLast(float a, int value, QXJavaBridge::ActionCallback callback) {
    std::string payload = engine::stringFormat("%f", a);
    QXJavaBridge::callaction_void_callback(QX_ACTION_TALKING_START_PLAY, value, payload.c_str(), std::move(callback));
}

void QXJavaRequests::talkingStopPlaying(bool on) { sendVoid(QX_ACTION_TALKING_STOP_PLAY, flag(on)); }

void QXJavaRequests::clearAllLocalNotifications() { sendVoid(QX_ACTION_CLEAR_NOTIFICATIONS, ""); }

void QXJavaRequests::addLocalNotification(const char* text, float seconds, bool on, const char* extra) {
    // Kept in a named string because joinBars takes raw pointers, which must stay valid until the
    // payload is built.
    std::string secondsText = engine::stringFormat("%f", seconds);
    sendVoid(QX_ACTION_ADD_NOTIFICATION, joinBars({text, secondsText.c_str(), flag(on), extra}));
}

std::string QXJavaRequests::getPlatformStoreName() { return cachedQuery(s_storeName, QX_ACTION_STORE_NAME); }

std::string QXJavaRequests::getHurvoChannel() { return cachedQuery(s_channelName, QX_ACTION_CHANNEL_NAME); }

// atol stops at the first character that is not part of the number and gives 0 when there is none.
long QXJavaRequests::getSystemUptime() { return std::atol(query(QX_ACTION_SYSTEM_UPTIME).c_str()); }

void QXJavaRequests::playVideo(const char* file, const char* extra, const engine::Rect& rect1,
                               const engine::Rect& rect2, QXJavaBridge::ActionCallback callback) {
    // Both texts need names of their own so that their c_str() pointers outlive the joinBars call.
    std::string r1 = rectText(rect1), r2 = rectText(rect2);
    std::string payload = joinBars({file, extra, r1.c_str(), r2.c_str()});
    QXJavaBridge::callaction_void_callback(QX_ACTION_PLAY_VIDEO, 0, payload.c_str(), std::move(callback));
}

// The whole answer must equal "Y"; unlike backPressed, a longer answer with the right first letter
// is false.
bool QXJavaRequests::isWifiNetworkAvailable() { return query(QX_ACTION_WIFI_AVAILABLE) == "Y"; }

std::string QXJavaRequests::getDeviceOSFullname() { return query(QX_ACTION_OS_FULL_NAME); }

std::string QXJavaRequests::getVantorBIStyleDeviceType() { return query(QX_ACTION_BI_DEVICE_TYPE); }

std::string QXJavaRequests::getLocalizedString(const char* key) {
    return query(QX_ACTION_LOCALIZED_STRING, orEmpty(key));
}

void QXJavaRequests::showVerificationDialog(int n) { sendVoid(QX_ACTION_VERIFICATION_DIALOG, std::to_string(n)); }

void QXJavaRequests::playVibrateEffect() { sendVoid(QX_ACTION_VIBRATE, ""); }

void QXJavaRequests::playUIImpactFeedback(int n) { sendVoid(QX_ACTION_IMPACT_FEEDBACK, std::to_string(n)); }

// Clearing returns each string to the unknown state, so the next getter call queries the Java side
// again.
void QXJavaRequests::resetRequestCaches() {
    s_deviceType.clear();
    s_storeName.clear();
    s_channelName.clear();
}
