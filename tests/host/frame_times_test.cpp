// The frame-time report's grouping and format, fed with given times.
#include <gtest/gtest.h>

#include <string>

#include "host/native/FrameTimes.h"

namespace {

using host::FrameTimes;

// A frame of the given time at the next refresh.
void frame(FrameTimes& times, FrameTimes::Group group, int64_t micros) {
    times.add(micros * 1000 - 300);  // rounded to the nearest microsecond
    times.add(300);
    times.endFrame(group, times.frames() + 1);
}

TEST(FrameTimes, GroupsFramesBySceneAndStepWithMedianAndWorst) {
    FrameTimes times;
    frame(times, {17, FrameTimes::kNoStep}, 500);
    frame(times, {17, FrameTimes::kNoStep}, 300);
    frame(times, {17, FrameTimes::kNoStep}, 900);
    frame(times, {3, 2}, 40);
    frame(times, {3, 2}, 60);
    frame(times, {3, 0}, 2000);
    frame(times, {FrameTimes::kLoading, FrameTimes::kNoStep}, 7000);
    frame(times, {16, FrameTimes::kNoStep}, 100);
    frame(times, {FrameTimes::kFade, FrameTimes::kNoStep}, 10);
    frame(times, {4, FrameTimes::kNoStep}, 80);  // a scene with no steps
    times.add(5000 * 1000);  // a touch while no frame was drawn (5 ms): it counts with the next frame
    frame(times, {16, FrameTimes::kNoStep}, 200);

    const std::string table = times.table();
    // Scenes in game-number order, a treatment's steps under its own row, the unnumbered scenes
    // after the numbered ones; the median of an even count is the lower middle frame.
    const std::string rows =
        "scene        step     frames   median    worst worst at\n"
        "3 P002_1     all           3       60     2000        6\n"
        "3 P002_1     0             1     2000     2000        6\n"
        "3 P002_1     2             2       40       60        5\n"
        "4 P002_2     -             1       80       80       10\n"
        "16 home      -             2      100     5200       11\n"
        "17 map       -             3      500      900        3\n"
        "loading      -             1     7000     7000        7\n"
        "fade         -             1       10       10        9\n"
        "run          -            11      300     7000        7\n";
    ASSERT_GE(table.size(), rows.size());
    EXPECT_EQ(table.substr(table.size() - rows.size()), rows) << table;
    EXPECT_EQ(table.front(), '#');  // what the times are, above the rows
    EXPECT_EQ(times.frames(), 11);
    EXPECT_EQ(times.summary(), "11 frames, median 300 us, worst 7000 us (loading, refresh 7)");

    times.clear();
    EXPECT_EQ(times.summary(), "0 frames, median 0 us, worst 0 us (none, refresh 0)");
    frame(times, {1, 3}, 50);
    EXPECT_EQ(times.summary(), "1 frames, median 50 us, worst 50 us (1 P001_1 step 3, refresh 1)");
}

TEST(FrameTimes, AWorkScopeAddsTheThreadsCpuTime) {
    FrameTimes times;
    {
        FrameTimes::Work work(times);
        volatile uint64_t sum = 0;
        for (uint64_t i = 0; i < 2000000; ++i) sum = sum + i;
    }
    times.endFrame({}, 1);
    const std::string table = times.table();
    EXPECT_NE(table.find("other        -             1"), std::string::npos) << table;
    EXPECT_EQ(table.find("        0        0        1\n"), std::string::npos) << table;  // some time was counted
}

}  // namespace
