// The seven local reminders: their times around 06:00 and 22:00, their texts and their sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bridge/HVLocalNotification.h"
#include "bridge/java/BridgeTestFixture.h"
#include "bridge/ui/QXUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "foundation/ConfigLanguageSetting.h"
#include "foundation/MessageTemplate.h"

using testing_support::JavaStandIn;
using testing_support::StandInRequest;

namespace {

// Local time (the machine's zone) in epoch milliseconds.
int64_t localMs(int month, int day, int hour, int minute = 0) {
    // Zeroes the fields not set below, the seconds among them, so results fall on whole minutes.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // Months count from 0 here, so March, passed as 3, becomes 2.
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // Lets mktime work out whether summer time applies on that date; a fixed 0 would shift summer
    // dates by an hour in zones that use it.
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

// Splits a text at "|||": "a|||b" gives "a" and then, from position 4, "b". A text without the
// separator comes back as a single entry, so the list is never empty.
std::vector<std::string> alternativesOf(const std::string& key) {
    std::vector<std::string> out;
    std::string text = MessageTemplate::textOf(key);
    for (size_t start = 0;;) {
        size_t end = text.find("|||", start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 3;
    }
}

// Reads the real message texts from the assets, but starts with no search path and no sound file,
// so reminders are silent unless a test calls provideSound.
class LocalNotificationTest : public testing_support::BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(CLINIC_ASSETS_DIR);
        files->setSearchPaths({});
        ConfigLanguageSetting::release();
        _soundDir = std::filesystem::temp_directory_path() / ("qxnotifi_" + std::to_string(::getpid()));
        std::filesystem::remove_all(_soundDir);
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths({});
        std::filesystem::remove_all(_soundDir);
        ConfigLanguageSetting::release();
        BridgeTest::TearDown();
    }
    // Puts "sound/notifi.mp3" on the search path.
    void provideSound() {
        std::filesystem::create_directories(_soundDir / "sound");
        // The content is only a stub, since the reminders depend on whether the file exists.
        std::ofstream(_soundDir / "sound" / "notifi.mp3") << "ID3";
        engine::FileUtils::getInstance()->addSearchPath(_soundDir.string() + "/");
    }

    std::filesystem::path _soundDir;
};

}  // namespace

// Day 2 keeps the current time of day, except that hours outside 06:00 to 22:00 become 22:00; both
// limits themselves are kept. Days 3 to 8 alternate between 12:00 and 18:00. At 05:00 on the 10th
// the day still counts as the 9th, so day 2 is the 10th at 22:00.
TEST(LocalNotificationTimes, AroundSixAndTwentyTwo) {
    struct Case {
        const char* when;
        int64_t now;
        std::vector<int64_t> expected;  // days 2 to 8
    };
    const Case cases[] = {
        {"10:30", localMs(3, 10, 10, 30),
         {localMs(3, 11, 10, 30), localMs(3, 12, 12), localMs(3, 13, 18), localMs(3, 14, 12), localMs(3, 15, 18),
          localMs(3, 16, 12), localMs(3, 17, 18)}},
        // Before 06:00 the night still belongs to the day before.
        {"05:00", localMs(3, 10, 5),
         {localMs(3, 10, 22), localMs(3, 11, 12), localMs(3, 12, 18), localMs(3, 13, 12), localMs(3, 14, 18),
          localMs(3, 15, 12), localMs(3, 16, 18)}},
        {"06:00", localMs(3, 10, 6),
         {localMs(3, 11, 6), localMs(3, 12, 12), localMs(3, 13, 18), localMs(3, 14, 12), localMs(3, 15, 18),
          localMs(3, 16, 12), localMs(3, 17, 18)}},
        {"22:00", localMs(3, 10, 22),
         {localMs(3, 11, 22), localMs(3, 12, 12), localMs(3, 13, 18), localMs(3, 14, 12), localMs(3, 15, 18),
          localMs(3, 16, 12), localMs(3, 17, 18)}},
        {"23:30 at a month's end", localMs(3, 31, 23, 30),
         {localMs(4, 1, 22), localMs(4, 2, 12), localMs(4, 3, 18), localMs(4, 4, 12), localMs(4, 5, 18),
          localMs(4, 6, 12), localMs(4, 7, 18)}},
    };
    for (const Case& c : cases) EXPECT_EQ(HVLocalNotification::reminderTimes(c.now), c.expected) << c.when;
}

TEST_F(LocalNotificationTest, SchedulesSevenRemindersAfterClearingTheOldOnes) {
    const int64_t now = localMs(3, 10, 10, 30);
    // Fixes the clock, so the seconds sent can be compared with those worked out from the same
    // moment.
    engine::Clock::useVirtualTime(now);
    HVLocalNotification::scheduleLocalNotifications();

    std::vector<StandInRequest> requests = JavaStandIn::requests();
    // Two requests that clear, then seven reminders, which is why the loop reads from index 2.
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests[0], (StandInRequest{"void", 123, 0, ""}));
    EXPECT_EQ(requests[1], (StandInRequest{"void", 49, 0, ""}));
    const std::vector<int64_t> times = HVLocalNotification::reminderTimes(now);
    // From the second entry on, the two keys alternate in step with the 12:00 and 18:00 reminders.
    const char* keys[] = {"notifi:nextday",   "notifi:thirdday", "notifi:fourthday", "notifi:thirdday",
                          "notifi:fourthday", "notifi:thirdday", "notifi:fourthday"};
    for (size_t i = 0; i < 7; ++i) {
        const StandInRequest& r = requests[i + 2];
        EXPECT_EQ(r.form, "void");
        EXPECT_EQ(r.code, 50);
        // Without sound the payload ends in an empty field. "text|86400.000000|0|" with "|end"
        // added splits into four fields, because split leaves out the empty one; "end" in fourth
        // place shows there was no extra.
        std::vector<std::string> fields = QXUtils::split(r.payload + "|end", "|");
        // text | seconds | sound flag | extra (empty without the sound file)
        ASSERT_EQ(fields.size(), 4u) << r.payload;
        std::vector<std::string> texts = alternativesOf(keys[i]);
        // The text is drawn from the alternatives, so any of them is accepted.
        EXPECT_NE(std::find(texts.begin(), texts.end(), fields[0]), texts.end()) << fields[0];
        // Compared as text, so the float conversion and the format must match those of the sender
        // to the last digit.
        EXPECT_EQ(fields[1], engine::stringFormat("%f", static_cast<float>(times[i] - now) / 1000.0f));
        EXPECT_EQ(fields[2], "0");
        EXPECT_EQ(fields[3], "end");
    }
    // From 10:30 to 10:30 the next day is 24 * 3600 = 86400 seconds.
    EXPECT_EQ(requests[2].payload.substr(requests[2].payload.find('|')), "|86400.000000|0|");
}

TEST_F(LocalNotificationTest, ReminderSoundWhenTheFileExists) {
    // The file has to be on the search path before scheduling, which is when the sound flag and
    // name go into the payload.
    provideSound();
    engine::Clock::useVirtualTime(localMs(3, 10, 23));
    HVLocalNotification::scheduleLocalNotifications();
    std::vector<StandInRequest> requests = JavaStandIn::requests();
    ASSERT_EQ(requests.size(), 9u);
    for (size_t i = 2; i < requests.size(); ++i)
        EXPECT_TRUE(requests[i].payload.ends_with("|1|sound:notifi.mp3")) << requests[i].payload;
}

// Twenty rounds make a missed alternative very unlikely: with two equally likely texts, about one
// run in 500,000 would draw the same one throughout.
TEST_F(LocalNotificationTest, EveryAlternativeIsDrawnSometimes) {
    std::vector<std::string> texts = alternativesOf("notifi:nextday");
    ASSERT_GE(texts.size(), 2u);
    std::set<std::string> drawn;
    for (int round = 0; round < 20; ++round) {
        // Clears the recorded requests, so index 2 is this round's first reminder.
        JavaStandIn::reset();
        HVLocalNotification::scheduleLocalNotifications();
        std::string payload = JavaStandIn::requests().at(2).payload;
        drawn.insert(payload.substr(0, payload.find('|')));
    }
    // Equal sets show both that each alternative turned up and that nothing outside the list was
    // sent.
    EXPECT_EQ(drawn, std::set<std::string>(texts.begin(), texts.end()));
}
