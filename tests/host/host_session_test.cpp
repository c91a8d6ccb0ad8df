// Session scripts, replay, the random player and the contact sheet, through the real host.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "host/HostFixture.h"
#include "support/GlTestContext.h"

namespace {

using host_testing::HostEndToEnd;
using host_testing::HostRun;
namespace fs = std::filesystem;

// The "hash H" of every screenshot line, in order.
std::vector<std::string> hashes(const std::string& output) {
    std::vector<std::string> found;
    // The hash group may match nothing, so a shot printed with an empty hash still takes its place
    // in the list and the count stays equal to the number of screenshot lines.
    static const std::regex line("host: screenshot \\S+ frame [0-9]+ hash ([0-9a-f]*)");
    // The default-constructed iterator is the end mark. The matches point into the caller's
    // string, so each hash is copied out before the function returns.
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

TEST_F(HostEndToEnd, ScriptErrorsNameTheFileAndLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The messages are matched as substrings, so a case pins only the text it gives. Where a good
    // line comes first, as in "frame 9 back" before "frame 3 menu", the expected number shows that
    // the bad line is blamed and not the start of the script.
    const Case cases[] = {
        {"wait 3\ntapp p050_homepage/ani_button\n", "bad.txt line 2: unknown command \"tapp\""},
        {"# a comment\n\ntap p050_homepage//ani_button\n", "bad.txt line 3: bad node path \"p050_homepage//ani_button\""},
        {"tap\n", "bad.txt line 1: expected \"tap PATH\" (the node's path is missing)"},
        {"wait node\n", "bad.txt line 1: expected \"wait node PATH [timeout FRAMES]\" (the node's path is missing)"},
        {"wait scene 16 timeout -4\n", "bad.txt line 1: the timeout must be positive"},
        {"drag a to b steps 0\n", "bad.txt line 1: expected \"steps N\" (N > 0) after the drag's end"},
        {"press a\naim a/touch_node on b steps 0\n", "bad.txt line 2: expected \"steps N\" (N > 0) after the aim's target"},
        {"press a\nsweep a/touch_node on b steps 4 rows 2\n", "bad.txt line 2: expected \"rows N\" then \"steps M\" after the sweep's target"},
        {"sweep a on b rows 0\n", "bad.txt line 1: the sweep's rows must be positive"},
        {"release b\n", "bad.txt line 1: unexpected words after release"},
        {"expect colour red\n", "bad.txt line 1: unknown expectation \"colour\""},
        {"frame 9 back\nframe 3 menu\n", "bad.txt line 2: frame 3 comes after frame 9"},
        {"wait 1\ninclude parts/missing.txt\n", "bad.txt line 2: no such script to include: parts/missing.txt"},
        {"include ../outside.txt\n", "bad.txt line 1: include outside the scripts folder"},
        {"include bad.txt\n", "included by itself"},
        {"set patients\n", "bad.txt line 1: expected \"set patients N...\" (one or more games)"},
        {"set patients 1 13\n", "bad.txt line 1: no treatment game 13 (1-12)"},
        {"set patients 3 1 4\n", "bad.txt line 1: two games of animal 2 (games 3 and 4)"},
        {"set patients 1 3 5 7 9\n", "bad.txt line 1: at most 4 patients a day, not 5"},
    };
    // Every turn overwrites the same bad.txt, which is why all the messages can name that file,
    // and why "include bad.txt" is a script including itself.
    for (const Case& c : cases) {
        fs::path script = write("bad.txt", c.script);
        HostRun run = host("--quiet --script '" + script.string() + "'");
        // A script that cannot be read ends with 2, apart from the 3 of a command that fails while
        // running and the 4 of a soft lock. The fixture gives -1 when the launcher did not exit
        // normally.
        EXPECT_EQ(run.status, 2) << c.script << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << run.output;
    }
    // An error inside an included fragment names the fragment.
    fs::create_directories(_dir / "games");
    write("games/P001_1.txt", "wait scene 1\ntap layer_tool extra\n");
    fs::path script = write("session.txt", "include games/P001_1.txt\n");
    HostRun run = host("--quiet --script '" + script.string() + "'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("games/P001_1.txt line 2: expected \"tap PATH\""), std::string::npos) << run.output;
}

TEST_F(HostEndToEnd, AFailedWaitStopsWithTheLineAndAScreenshot) {
    // The third line can't succeed, so the last one must not run. Its shot is called "never"
    // because that word is searched for in the whole output below, and nothing else printed may
    // contain it.
    fs::path script = write("wait.txt",
                            "wait 5\n"
                            "screenshot early\n"
                            "wait node p050_homepage/no_such_button timeout 40\n"
                            "screenshot never\n");
    HostRun run = host("--quiet --size 320x180 --sheet '" + (_dir / "out/sheet.png").string() + "' --script '" +
                       script.string() + "'");
    EXPECT_EQ(run.status, 3) << run.output;
    // The refresh is the sum of both waits: 5 from the first line and 40 from the timeout make 45.
    // The screenshot between them adds no refresh.
    EXPECT_NE(run.output.find("host: FAILED at wait.txt line 3 (wait node p050_homepage/no_such_button timeout 40), "
                              "refresh 45: waited 40 frames for node p050_homepage/no_such_button"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("never"), std::string::npos) << run.output;
    // The failure shot is named after the script and the failing line, with the dot of wait.txt
    // turned into an underscore.
    EXPECT_TRUE(fs::exists(_dir / "out/failed_wait_txt_3.png")) << run.output;
    // The contact sheet is still made when the script stops early.
    EXPECT_NE(run.output.find("host: contact sheet"), std::string::npos) << run.output;
    // The memory report opens and closes the run.
    EXPECT_NE(run.output.find("host: start: peak resident"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("live engine objects"), std::string::npos) << run.output;
}

TEST_F(HostEndToEnd, ExpectationsOnTheHomePage) {
    fs::path script = write("home.txt",
                            "wait scene 16 timeout 400\n"
                            "expect scene 16\n"
                            "wait node p050_homepage/ani_button\n"
                            "expect node p050_homepage/ani_button\n"
                            "expect sound Common:homepage01\n"
                            "expect key isFirstRunAfterInstall2 false\n"
                            "expect sound Common:homepage01\n");
    HostRun run = host("--quiet --size 320x180 --script '" + script.string() + "'");
    EXPECT_EQ(run.status, 3) << run.output;
    // Everything holds up to the second look for a sound that played once.
    EXPECT_NE(run.output.find("FAILED at home.txt line 7 (expect sound Common:homepage01)"), std::string::npos)
        << run.output;
}

TEST_F(HostEndToEnd, TwoRunsOfAScriptHashAlike) {
    if (!testing_support::sharedGlContext()) GTEST_SKIP() << "no GL ES 2 context on this machine";
    fs::path script = write("replay.txt",
                            "wait 20\n"
                            "screenshot splash\n"
                            "wait scene 16 timeout 400\n"
                            "screenshot home\n"
                            "wait 90\n"
                            "screenshot home_later\n");
    // Both runs share one argument string, so nothing on the command line can make their hashes
    // differ.
    const std::string arguments = "--quiet --size 320x180 --script '" + script.string() + "'";
    HostRun first = host(arguments);
    // Whatever the first run saved must go, or the second would start from a different state and
    // could draw other pictures.
    fs::remove_all(_dir / "writable");
    HostRun second = host(arguments);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<std::string> a = hashes(first.output), b = hashes(second.output);
    // This must stop the test on a wrong count, since a[1] and a[2] are read below. The second
    // list needs no such check, because comparing the vectors compares their lengths too.
    ASSERT_EQ(a.size(), 3u) << first.output;
    EXPECT_EQ(a, b) << first.output << second.output;
    // Equal lists would prove little if every picture hashed the same. These two shots are 90
    // refreshes apart, so their hashes have to differ.
    EXPECT_NE(a[1], a[2]) << "the home page moves between the two shots";
}

// A finger event ends its refresh's commands: the next line reads the screen only after a frame
// has taken the touch (a tool moved by it and whatever follows the tool have settled). Lines with
// a frame number keep theirs.
TEST_F(HostEndToEnd, TheCommandAfterATouchStartsAtTheNextRefresh) {
    fs::path script = write("touches.txt",
                            "wait 5\n"
                            "screenshot a\n"
                            "touch down 0 10 10\n"
                            "screenshot b\n"
                            "touch move 0 12 12\n"
                            "touch up 0 12 12\n"
                            "screenshot c\n"
                            "frame 30 touch down 0 10 10\n"
                            "frame 30 touch up 0 10 10\n"
                            "frame 30 screenshot d\n"
                            "screenshot e\n");
    HostRun run = host("--quiet --size 320x180 --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<int> frames;
    // Unlike hashes(), this captures the frame number, because the test is about when each shot is
    // taken and not what it shows.
    static const std::regex line("host: screenshot \\S+ frame ([0-9]+) hash");
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), line); it != std::sregex_iterator(); ++it)
        frames.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(frames.size(), 5u) << run.output;
    // The first three shots are checked relative to the first. If a is 5, the down ends refresh 5,
    // b and the move fall on 6, the up on 7 and c on 8. Shot d stays at 30 despite two touches
    // before it, and e, which has no number, moves on to 31.
    const int a = frames[0];
    // b waits for the down's frame; the move shares b's refresh; the up comes a refresh later.
    EXPECT_EQ(frames, (std::vector<int>{a, a + 1, a + 3, 30, 31})) << run.output;
}

TEST_F(HostEndToEnd, TheRandomPlayerReportsASceneThatRefusesEveryTouch) {
    // Scene 90 is the host's planted soft lock: its one touch node takes no finger.
    fs::path script = write("lock.txt", "wait scene 16 timeout 400\ngoto 90\nwait 120\n");
    // The script runs first and leaves the player in scene 90. The 5000 steps are only a ceiling,
    // as the run is expected to end earlier with the soft lock.
    HostRun run = host("--quiet --size 320x180 --monkey 5000 --seed 7 --script '" + script.string() + "'");
    EXPECT_EQ(run.status, 4) << run.output;
    EXPECT_NE(run.output.find("host: monkey: soft lock: no touch node took a touch in 20 s of game time"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(_dir / "out/soft_lock.png")) << run.output;
}

TEST_F(HostEndToEnd, TheRandomPlayerPlaysTheHomePageWithoutALock) {
    // With no script the player starts from the host's own launch. Status 0 together with the full
    // count of 300 shows that it was not cut short.
    HostRun run = host("--quiet --size 320x180 --monkey 300 --seed 3");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("host: monkey: 300 steps"), std::string::npos) << run.output;
}

TEST_F(HostEndToEnd, TheRandomPlayerComparesTheEndWithTheWarmUpOnTheClinicMap) {
    fs::path script = write("map.txt", "wait scene 16 timeout 400\ngoto 17\nwait scene 17 timeout 900\n");
    HostRun run = host("--quiet --size 320x180 --monkey 10 --seed 5 --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // Returns the first output line from the given start up to its newline, or an empty string
    // when the start is not found. If the last line has no newline, the length becomes huge and
    // substr cuts it at the end of the output.
    auto line = [&](const std::string& start) {
        const size_t at = run.output.find(start);
        return at == std::string::npos ? std::string() : run.output.substr(at, run.output.find('\n', at) - at);
    };
    // The whole line is compared, so this also requires that ten steps with this seed show no
    // scene besides the map.
    EXPECT_EQ(line("host: monkey: scenes shown"), "host: monkey: scenes shown, first at: 17 at step 1");
    // The warm-up is the map's first arrival (the player plays from the map), the end a second
    // one the host makes after the last step.
    EXPECT_NE(line("host: monkey: warm-up, on the clinic map after step 1: peak resident "), "") << run.output;
    EXPECT_NE(line("host: monkey: end, on the clinic map after step 10: peak resident "), "") << run.output;
    const std::string against = line("host: monkey: end against warm-up: peak resident ");
    // An empty line must end the test here, because size() - 2 below would wrap around and make
    // substr throw.
    ASSERT_FALSE(against.empty()) << run.output;
    for (const char* part : {" %, resident ", " %, live engine objects "})
        EXPECT_NE(against.find(part), std::string::npos) << part << run.output;
    // The loop above finds the percent signs that close the first two figures; this one closes the
    // third, the live engine objects.
    EXPECT_EQ(against.substr(against.size() - 2), " %") << run.output;
}

TEST_F(HostEndToEnd, TheRandomPlayerGoesIntoTreatmentsFromTheClinicMap) {
    fs::path script = write("map.txt", "wait scene 16 timeout 400\ngoto 17\nwait scene 17 timeout 900\n");
    HostRun run = host("--quiet --size 320x180 --monkey 80 --seed 1 --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::smatch m;
    static const std::regex counts("host: monkey: 80 steps \\(.*treatment ([0-9]+)\\)");
    // Without a match m[1] would be empty and std::stoi would throw, so the test stops here first.
    ASSERT_TRUE(std::regex_search(run.output, m, counts)) << run.output;
    EXPECT_GT(std::stoi(m[1]), 0) << run.output;
    // A treatment's number (1-12) among the scenes shown.
    static const std::regex shown("host: monkey: scenes shown, first at:.*[ ,]([1-9]|1[0-2]) at step");
    // The space or comma required before the number keeps the map from passing as a treatment: in
    // "17 at step" the 7 follows a 1, so it does not match.
    EXPECT_TRUE(std::regex_search(run.output, m, shown)) << run.output;
}

TEST_F(HostEndToEnd, TheContactSheetHasACaptionedCellPerScreenshot) {
    if (!testing_support::sharedGlContext()) GTEST_SKIP() << "no GL ES 2 context on this machine";
    std::string text;
    // Five is one more than a row holds, so the second row has a single cell and the sheet keeps
    // its full width: 12 + 4 * 396 = 1596 pixels wide and 12 + 2 * 254 = 520 high.
    for (int i = 1; i <= 5; ++i) text += "wait 3\nscreenshot shot" + std::to_string(i) + "\n";
    fs::path script = write("sheet.txt", text);
    const fs::path sheet = _dir / "out/sheet.png";
    // The cell height follows from this size: 384 * 180 / 320 = 216. Another shape here would
    // change the expected sheet height.
    HostRun run = host("--quiet --size 320x180 --sheet '" + sheet.string() + "' --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("host: contact sheet " + sheet.string() + " of 5 screenshots"), std::string::npos)
        << run.output;
    // Five shots, four to a row: two rows of 384-pixel cells (216 high for 16:9) with a 26-pixel
    // caption, 12 pixels apart and around.
    EXPECT_EQ(host_testing::pngSize(readFile(sheet)), std::make_pair(12u + 4u * (384u + 12u), 12u + 2u * (216u + 26u + 12u)));
}

}  // namespace
