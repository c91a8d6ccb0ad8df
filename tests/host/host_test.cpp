// The Java host end to end: the build's host launcher runs qx.host.HostMain on the real java
// launcher with this build's library and a small script, as the main job does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/HostFixture.h"
#include "support/GlTestContext.h"

namespace {

namespace fs = std::filesystem;
using host_testing::HostEndToEnd;
using host_testing::HostRun;

TEST_F(HostEndToEnd, RunsAScriptAndExitsCleanly) {
    fs::create_directories(_dir / "writable");
    fs::path script = write("script.txt",
                            "# touches, keys, lifecycle, an advertisement and a screenshot\n"
                            "frame 1 touch down 0 100 100\n"
                            "frame 2 touch move 0 140 120\n"
                            "frame 3 touch up 0 140 120\n"
                            "frame 4 key back\n"
                            "frame 4 key menu\n"
                            "frame 5 background\n"
                            "frame 8 foreground\n"
                            "frame 10 report 0 119 placement 1\n"
                            "frame 14 report 0 120 closed\n"
                            "frame 20 screenshot shots/frame20.png\n");
    HostRun run = host("--frames 60 --size 1280x720 --echo-input --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // Three refreshes in the background and four during the advertisement pass without frames.
    EXPECT_NE(run.output.find("host: 60 refreshes, 53 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("report result 0 type 119 \"placement 1\""), std::string::npos) << run.output;
    // Every frame drawn is in the frame-time table, written in the output folder.
    EXPECT_NE(run.output.find("host: frame times " + (_dir / "out/frame_times.txt").string() + ": 53 frames"),
              std::string::npos)
        << run.output;
    EXPECT_NE(readFile(_dir / "out/frame_times.txt").find("\nrun          -            53 "), std::string::npos);
    fs::path shot = _dir / "out/shots/frame20.png";
    EXPECT_NE(run.output.find("screenshot " + shot.string()), std::string::npos) << run.output;

    // The touch and key lines reached the engine as the game sees them: 1280 x 720 shows the
    // 1363 x 768 design with no border at 1280 / 1363 pixels a point, centred, y up, so the
    // screen pixel (x, y) is the point (1363 / 2 + (x - 640) * 1363 / 1280, 384 + (360 - y) * 1363 / 1280).
    for (const char* line : {"host: touch began 0 at 106.5, 660.9\n", "host: touch moved 0 at 149.1, 639.6\n",
                             "host: touch ended 0 at 149.1, 639.6\n", "host: key back\nhost: key menu\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    EXPECT_EQ(run.output.find("host: touch cancelled"), std::string::npos) << run.output;

    // The start hook started the bridge, which keeps the first-run flags in the store.
    EXPECT_NE(readFile(_dir / "writable/UserDefault.xml").find("isFirstRunAfterInstall2"), std::string::npos);

    // The screenshot is a failure when it is missing; only a machine where no test can draw
    // (no GL ES 2 at all) goes without it.
    if (!testing_support::sharedGlContext()) GTEST_SKIP() << "no GL ES 2 context on this machine";
    EXPECT_EQ(run.output.find("not written"), std::string::npos) << run.output;
    const std::string png = readFile(shot);
    ASSERT_GE(png.size(), 24u) << "no screenshot at " << shot;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The frame's 1280 x 720.
    EXPECT_EQ(host_testing::pngSize(png), std::make_pair(1280u, 720u));
}

TEST_F(HostEndToEnd, EndsWhenTheJavaSideReportsQuit) {
    fs::path script = write("quit.txt", "frame 10 report 0 16\n");
    HostRun run = host("--frames 600 --quiet --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("host: 11 refreshes, 11 frames, 0 screenshots, ended by the game"), std::string::npos)
        << run.output;
}

TEST_F(HostEndToEnd, RefusesABadScript) {
    fs::path script = write("bad.txt", "frame 3 touch sideways 0 1 2\n");
    HostRun run = host("--script '" + script.string() + "'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("line 1"), std::string::npos) << run.output;
}

}  // namespace
