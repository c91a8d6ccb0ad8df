#pragma once
// Local reminders that call the player back: seven of them, for the days 2 to 8 after the call,
// scheduled on the Java side (actions 123 register, 49 clear, 50 add).
//
// When: day 2 at 22:00 of the same day when called before 06:00, 24 hours later when called
// from 06:00 to before 22:00, at 22:00 of the next day when called later; days 3 to 8 at noon
// (days 3, 5, 7) or 18:00 (days 4, 6, 8) of the day n - 1 days after the call, one day earlier
// when called before 06:00 (a night still belongs to the day before). Local time, by the engine
// clock.
//
// What: the texts under "notifi:nextday" (day 2), "notifi:thirdday" (days 3, 5, 7) or
// "notifi:fourthday" (days 4, 6, 8), each holding alternatives separated by "|||" of which one is
// drawn (QXUtilsHelpers::randomInt), as the text source gives them: the message table, which
// hands itself to the bridge when the library loads. A key without text schedules nothing for its
// days (logged). When the file "sound/notifi.mp3" exists each reminder carries its sound: flag "1"
// and the extra text "sound:notifi.mp3"; otherwise flag "0" and no extra text.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class HVLocalNotification {
public:
    static constexpr const char* kSoundFile = "sound/notifi.mp3";
    static constexpr const char* kSoundName = "sound:notifi.mp3";

    // The text of a key, empty when there is none. Without a source no reminder has a text.
    using TextSource = std::string (*)(const std::string& key);
    static void setTextSource(TextSource source);

    // Asks the Java side for leave to show reminders (action 123).
    static void registerNotification();
    // Takes back every scheduled reminder (action 49).
    static void clearLocalNotification();
    // registerNotification, clearLocalNotification, then the seven reminders (action 50), each
    // with its delay in seconds from now.
    static void scheduleLocalNotifications();
    // The times of the reminders of days 2 to 8 for a call at nowMs, in epoch milliseconds.
    static std::vector<int64_t> reminderTimes(int64_t nowMs);
};
