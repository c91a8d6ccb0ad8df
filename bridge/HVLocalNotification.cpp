/*
 * Replaces the pending local notifications with a new set of reminders, one a day for a week. The
 * times are worked out from a single reading of the clock, each day's text is drawn from the
 * registered text source, and the request carries the delay in seconds. A day without text is left
 * out, and the others keep their times.
 */
#include "bridge/HVLocalNotification.h"

#include <ctime>
#include <string>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

// Today counts as day 1, so day 2 is tomorrow and owns entry 0 of reminderTimes.
constexpr int kFirstDay = 2;
constexpr int kLastDay = 8;
constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;

HVLocalNotification::TextSource s_textSource = nullptr;

const char* messageKeyOfDay(int day) {
    if (day == kFirstDay) return "notifi:nextday";
    return day % 2 ? "notifi:thirdday" : "notifi:fourthday";
}

// One of the "|||"-separated alternatives of the key's text, drawn at random; "" when it has none.
std::string drawText(const char* key) {
    static constexpr std::string_view kSeparator = "|||";
    const std::string text = s_textSource ? s_textSource(key) : std::string();
    std::vector<std::string> alternatives;
    // Empty pieces are dropped: "a|||b" gives "a" and "b", and so does "a||||||b".
    for (size_t start = 0;;) {
        size_t end = text.find(kSeparator, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) alternatives.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + kSeparator.size();
    }
    if (alternatives.empty()) return {};
    return alternatives[static_cast<size_t>(QXUtilsHelpers::randomInt(static_cast<int>(alternatives.size())))];
}

}  // namespace

void HVLocalNotification::setTextSource(TextSource source) { s_textSource = source; }

void HVLocalNotification::registerNotification() { QXJavaBridge::callaction_void(QX_ACTION_REGISTER_NOTIFICATIONS, ""); }

void HVLocalNotification::clearLocalNotification() { QXJavaRequests::clearAllLocalNotifications(); }

std::vector<int64_t> HVLocalNotification::reminderTimes(int64_t nowMs) {
    const std::time_t nowSeconds = static_cast<std::time_t>(nowMs / 1000);
    std::tm now{};
    localtime_r(&nowSeconds, &now);
    // Before 6:00 the player's day is taken to be still the previous one, which moves each
    // reminder one date earlier.
    const bool night = now.tm_hour < 6;
    // hour:00 local of the day `days` after today.
    auto at = [&now](int days, int hour) {
        std::tm t = now;
        // May run past the month's end; mktime turns January 32 into February 1.
        t.tm_mday += days;
        t.tm_hour = hour;
        t.tm_min = 0;
        t.tm_sec = 0;
        // Lets mktime work out daylight saving for that date, so the hour stays right across a
        // clock change.
        t.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&t)) * 1000;
    };
    std::vector<int64_t> times;
    // At 02:00 this gives 22:00 the same day, at 15:30 the same time tomorrow, and at 23:10
    // tomorrow at 22:00.
    times.push_back(night ? at(0, 22) : now.tm_hour < 22 ? nowMs + kDayMs : at(1, 22));
    // Odd days come at 12:00 and even days at 18:00. Day 3 is two dates ahead, or one when it is
    // night.
    for (int day = kFirstDay + 1; day <= kLastDay; ++day)
        times.push_back(at(day - 1 - (night ? 1 : 0), day % 2 ? 12 : 18));
    return times;
}

void HVLocalNotification::scheduleLocalNotifications() {
    registerNotification();
    clearLocalNotification();
    const int64_t nowMs = engine::Clock::nowMs();
    const bool withSound = engine::FileUtils::getInstance()->isFileExist(kSoundFile);
    const std::vector<int64_t> times = reminderTimes(nowMs);
    for (int day = kFirstDay; day <= kLastDay; ++day) {
        const char* key = messageKeyOfDay(day);
        std::string text = drawText(key);
        if (text.empty()) {
            qxBridgeLog("HVLocalNotification", std::string("no text under ") + key);
            continue;
        }
        // Subtracts as integers first, since a float cannot hold epoch milliseconds exactly.
        const float seconds = static_cast<float>(times[static_cast<size_t>(day - kFirstDay)] - nowMs) / 1000.0f;
        QXJavaRequests::addLocalNotification(text.c_str(), seconds, withSound, withSound ? kSoundName : "");
    }
}
