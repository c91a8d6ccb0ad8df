// The Java host end to end: the build's host launcher runs qx.host.HostMain on the real java
// launcher with this build's library and a small script, as the main job does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;
    std::string output;
};

class HostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("clinic_host_" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = _dir / name;
        std::ofstream(p) << text;
        return p;
    }

    HostRun host(const std::string& arguments) {
        std::string command = std::string("'") + CLINIC_HOST_LAUNCHER + "' --writable '" +
                              (_dir / "writable").string() + "' --out '" + (_dir / "out").string() + "' " +
                              arguments + " 2>&1";
        HostRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::string readFile(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path _dir;
};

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
    HostRun run = host("--frames 60 --size 1280x720 --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // Three refreshes in the background and four during the advertisement pass without frames.
    EXPECT_NE(run.output.find("host: 60 refreshes, 53 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("report result 0 type 119 \"placement 1\""), std::string::npos) << run.output;
    fs::path shot = _dir / "out/shots/frame20.png";
    EXPECT_NE(run.output.find("screenshot " + shot.string()), std::string::npos) << run.output;
    if (run.output.find("not written") == std::string::npos) {  // machines without GL ES 2 skip it
        EXPECT_EQ(readFile(shot).substr(0, 4), "\x89PNG");
    }
    // The start hook started the bridge, which keeps the first-run flags in the store.
    EXPECT_NE(readFile(_dir / "writable/UserDefault.xml").find("isFirstRunAfterInstall2"), std::string::npos);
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
