/*
 * Exercises the key-value store through its public calls: values set in memory, written by flush,
 * dropped or read back by reload, read as another type, loaded from damaged text and used from two
 * threads. The store and FileUtils are process-wide singletons, so the fixture points both at a
 * folder of its own before each test and undoes the store's path afterwards. Tests of persistence
 * go set, flush, reload, get, because only a get after reload shows what reached the file. The log
 * capture helper counts the messages that the failure cases must produce.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <vector>
#include <string>
#include <thread>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name go into the folder name, so parallel runs do not share
        // files: process 4321 running ReadsAStoredFile gets userdefault_4321_ReadsAStoredFile/.
        // The closing slash is needed because file() appends the file name directly.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = ::testing::TempDir() + "userdefault_" + std::to_string(::getpid()) + "_" + info->name() + "/";
        std::filesystem::remove_all(_dir);
        files()->setWritablePath(_dir);
        store()->setFilePath("");  // the default file in the (new) writable folder
    }
    void TearDown() override {
        // The singleton outlives the fixture, so a path set by one test, such as the unwritable
        // one below, must not carry over to the next.
        store()->setFilePath("");
        std::filesystem::remove_all(_dir);
    }

    static UserDefault* store() { return UserDefault::getInstance(); }
    static FileUtils* files() { return FileUtils::getInstance(); }
    std::string file() const { return _dir + "UserDefault.xml"; }
    // Creates the folder first, since SetUp removed it. The ASSERT returns from this helper only,
    // so after a failed write the test records the failure and still runs on.
    void writeFile(const std::string& path, const std::string& text) {
        files()->createDirectory(_dir);
        ASSERT_TRUE(files()->writeStringToFile(text, path));
    }

    std::string _dir;
};
using UserDefaultThread = UserDefaultTest;

// Markup characters, quotes, line breaks, a tab, a control character, non-ASCII bytes and a
// trailing space. XML readers turn raw line breaks and tabs in an attribute into spaces, and XML
// 1.0 does not allow the control character at all, so the store must escape more than the markup
// to get this back whole.
const std::string kTricky = std::string("a&b<c>\"d\"'e' =\"/>\n\r\t\x01 \xE4\xB8\xAD ");

}  // namespace

TEST_F(UserDefaultTest, SettersStayInMemoryUntilFlushThenSurviveAReload) {
    EXPECT_EQ(store()->getFilePath(), file());
    store()->setIntegerForKey("heartNum", 120);
    store()->reload();  // never flushed: gone
    EXPECT_EQ(store()->getIntegerForKey("heartNum", -1), -1);
    EXPECT_FALSE(std::filesystem::exists(file()));

    store()->setBoolForKey("isFirstPlay", false);
    store()->setIntegerForKey("heartNum", INT_MIN);
    store()->setFloatForKey("volume", 0.1f);
    // The reads below compare with exact equality, so the stored text must carry enough digits to
    // rebuild the same value: up to 17 significant ones for a double and 9 for a float.
    store()->setDoubleForKey("ratio", 1.0 / 3.0);
    store()->setDoubleForKey("tiny", DBL_MIN);
    store()->setStringForKey("gotGifts", "0:03:11");
    store()->setStringForKey("tricky", kTricky);
    store()->setStringForKey("blank", "   ");
    store()->setStringForKey("empty", "");
    store()->setStringForKey("key with \"quotes\" & <markup>", "v");
    ASSERT_TRUE(store()->flush());
    store()->reload();

    EXPECT_FALSE(store()->getBoolForKey("isFirstPlay", true));
    EXPECT_EQ(store()->getIntegerForKey("heartNum"), INT_MIN);
    EXPECT_EQ(store()->getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(store()->getDoubleForKey("ratio"), 1.0 / 3.0);
    EXPECT_EQ(store()->getDoubleForKey("tiny"), DBL_MIN);
    EXPECT_EQ(store()->getStringForKey("gotGifts"), "0:03:11");
    EXPECT_EQ(store()->getStringForKey("tricky"), kTricky);
    EXPECT_EQ(store()->getStringForKey("blank"), "   ");
    EXPECT_EQ(store()->getStringForKey("empty", "default"), "");
    EXPECT_EQ(store()->getStringForKey("key with \"quotes\" & <markup>"), "v");
    // A round trip alone would not notice a changed root element or version, so the written text
    // is checked as well.
    EXPECT_NE(files()->getStringFromFile(file()).find("<userdefault version=\"1\">"), std::string::npos);
}

TEST_F(UserDefaultTest, GettersGiveTheDefaultForMissingOrUnreadableValues) {
    EXPECT_FALSE(store()->getBoolForKey("none"));
    EXPECT_TRUE(store()->getBoolForKey("none", true));
    EXPECT_EQ(store()->getIntegerForKey("none"), 0);
    EXPECT_EQ(store()->getIntegerForKey("LanguageType", -1), -1);
    EXPECT_EQ(store()->getFloatForKey("none"), 0.0f);
    EXPECT_EQ(store()->getDoubleForKey("none", 2.5), 2.5);
    EXPECT_EQ(store()->getStringForKey("none"), "");
    EXPECT_EQ(store()->getStringForKey("giftsPrice", "0"), "0");
    EXPECT_EQ(store()->getIntegerForKey(nullptr, 7), 7);
    store()->setIntegerForKey(nullptr, 1);  // ignored

    // Values written as one type and read as another.
    store()->setStringForKey("word", "abc");
    store()->setStringForKey("real", "3.9");
    store()->setStringForKey("huge", "1e20");
    store()->setIntegerForKey("one", 1);
    store()->setIntegerForKey("zero", 0);
    store()->setBoolForKey("yes", true);
    // Each row reads one stored value as three types, with 42, true and 42.0f as the defaults, so
    // a 42 means that the text did not parse as a number. "3.9" is cut to 3 as an integer, "1e20"
    // is held at INT_MAX, and a stored bool does not read as a number.
    struct Case { const char* key; int asInt; bool asBool; float asFloat; } cases[] = {
        {"word", 42, true, 42.0f}, {"real", 3, true, 3.9f}, {"huge", INT_MAX, true, 1e20f},
        {"one", 1, true, 1.0f}, {"zero", 0, false, 0.0f}, {"yes", 42, true, 42.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store()->getIntegerForKey(c.key, 42), c.asInt) << c.key;
        EXPECT_EQ(store()->getBoolForKey(c.key, true), c.asBool) << c.key;
        EXPECT_EQ(store()->getFloatForKey(c.key, 42.0f), c.asFloat) << c.key;
    }
    // The table passes true as the default, which a parsed true would also give; with false as the
    // default, the answer shows that "abc" is no bool at all.
    EXPECT_FALSE(store()->getBoolForKey("word", false));
}

TEST_F(UserDefaultTest, DeletedKeysAreGoneAfterFlush) {
    store()->setIntegerForKey("a", 1);
    store()->setIntegerForKey("b", 2);
    ASSERT_TRUE(store()->flush());
    // Deleting acts in memory at once, but "a" is already in the file, so the second flush has to
    // drop it there while keeping "b". Deleting a key that does not exist does nothing.
    store()->deleteValueForKey("a");
    store()->deleteValueForKey("never-there");
    EXPECT_EQ(store()->getIntegerForKey("a", -1), -1);
    ASSERT_TRUE(store()->flush());
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("a", -1), -1);
    EXPECT_EQ(store()->getIntegerForKey("b", -1), 2);
}

TEST_F(UserDefaultTest, ReadsAStoredFile) {
    // No reload is needed: the store reads its file at the first access after the path is set in
    // SetUp, so the file must be in place before the first getter runs.
    writeFile(file(), files()->getStringFromFile(CLINIC_TEST_DATA_DIR "/data/userdefault/UserDefault.xml"));
    EXPECT_EQ(store()->getIntegerForKey("LanguageType", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("heartNum"), 120);
    EXPECT_FALSE(store()->getBoolForKey("isFirstPlay", true));
    EXPECT_EQ(store()->getFloatForKey("volume"), 0.75f);
    EXPECT_EQ(store()->getStringForKey("giftsPrice"), "200:250:300");
    EXPECT_EQ(store()->getStringForKey("note"), "line\ntwo & <three>");
}

TEST_F(UserDefaultTest, TextInMemoryReadsLikeTheFileWhichStaysUntouchedUntilFlush) {
    const std::string stored = files()->getStringFromFile(CLINIC_TEST_DATA_DIR "/data/userdefault/UserDefault.xml");
    // The file holds 5 and the loaded text 120, so finding "120" in the file would mean that
    // loadFromText had written to it.
    writeFile(file(), "<userdefault version=\"1\"><entry key=\"heartNum\" value=\"5\"/></userdefault>");
    store()->loadFromText(stored);
    EXPECT_EQ(store()->getIntegerForKey("heartNum"), 120);
    EXPECT_EQ(store()->getStringForKey("note"), "line\ntwo & <three>");
    EXPECT_EQ(files()->getStringFromFile(file()).find("120"), std::string::npos);

    // What the store writes is the text it gives, and reads back to the same store.
    store()->setStringForKey("tricky", kTricky);
    const std::string text = store()->toText();
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(files()->getStringFromFile(file()), text);
    store()->loadFromText(text);
    EXPECT_EQ(store()->getStringForKey("tricky"), kTricky);
    // Loading the text and writing it again must give the same bytes, so neither the order of
    // entries nor the escaping may drift between rounds.
    EXPECT_EQ(store()->toText(), text);

    testing_support::LogCapture log;
    store()->loadFromText("<otherroot/>");
    // The store held 120 until now; the default of 300 shows that text with the wrong root empties
    // it rather than leaving the old values.
    EXPECT_EQ(store()->getIntegerForKey("heartNum", 300), 300);
    EXPECT_EQ(log.count("is corrupt"), 1u);
}

TEST_F(UserDefaultTest, FlushedValuesSurviveAnInterruptedWrite) {
    store()->setIntegerForKey("heartNum", 10);
    store()->setStringForKey("gotGifts", "1:2");
    ASSERT_TRUE(store()->flush());

    // A later flush that stopped before its rename leaves a temporary file, whole or cut short.
    for (const char* leftover : {"<?xml version=\"1.0\"?>\n<userdefault version=\"1\">\n<entry key=\"heartNum\" value=\"99\"/>\n</userdefault>\n",
                                 "<?xml version=\"1.0\"?>\n<userdefault version=\"1\">\n<entry key=\"heartNum\" va"}) {
        // The complete leftover holds 99, so a store that picked up the temporary file would
        // return 99 instead of the flushed 10.
        writeFile(file() + ".tmp.Ab12Cd", leftover);
        store()->reload();
        EXPECT_EQ(store()->getIntegerForKey("heartNum"), 10);
        EXPECT_EQ(store()->getStringForKey("gotGifts"), "1:2");
    }

    // The next flush goes through despite the stale temporary file, and leaves none of its own.
    store()->setIntegerForKey("heartNum", 11);
    ASSERT_TRUE(store()->flush());
    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file()).parent_path()))
        if (entry.path().string().starts_with(file() + ".tmp")) temporaries.push_back(entry.path().string());
    // Only the planted file may remain: a second entry would be a temporary file left by the
    // flush, and none would mean that the flush had taken or removed the old one.
    EXPECT_EQ(temporaries, (std::vector<std::string>{file() + ".tmp.Ab12Cd"}));
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("heartNum"), 11);
    EXPECT_EQ(store()->getStringForKey("gotGifts"), "1:2");
}

TEST_F(UserDefaultTest, CorruptFileIsLoggedReplacedByDefaultsAndRewritten) {
    // The binary case passes its length of 15 because it starts with a zero byte, where the string
    // constructor would otherwise stop. The three XML cases all contain a heartNum of 5, so the
    // 300 expected below also proves that nothing is salvaged from a broken file.
    const std::string corrupt[] = {
        "",
        std::string("\x00\x01\x02 binary junk", 15),
        "<userdefault version=\"1\"><entry key=\"heartNum\" value=\"5\"/>",  // cut short
        "<?xml version=\"1.0\"?><otherroot><entry key=\"heartNum\" value=\"5\"/></otherroot>",
        "<userdefault><entry key=\"heartNum\" value=\"5\"></userdefault>",
    };
    for (const auto& text : corrupt) {
        writeFile(file(), text);
        store()->reload();
        // Opening the capture after reload still catches the message, because the file is parsed
        // at the first get and not in reload itself.
        testing_support::LogCapture log;
        EXPECT_EQ(store()->getIntegerForKey("heartNum", 300), 300) << text;
        EXPECT_EQ(log.count("is corrupt"), 1u) << text;

        // Even with nothing set, the next flush replaces the bad file.
        ASSERT_TRUE(store()->flush());
        store()->reload();
        EXPECT_EQ(store()->getIntegerForKey("heartNum", 300), 300);
        store()->setIntegerForKey("heartNum", 7);
        ASSERT_TRUE(store()->flush());
        store()->reload();
        EXPECT_EQ(store()->getIntegerForKey("heartNum"), 7);
        // Two more reloads have happened since the first message; the count stays at 1 only if
        // both rewritten files parsed well.
        EXPECT_EQ(log.count("is corrupt"), 1u);
    }
}

TEST_F(UserDefaultTest, FailedFlushIsReportedAndKeepsTheChanges) {
    // /dev/null is a device and not a folder, so nothing can be created below it, whatever rights
    // the test runs with.
    store()->setFilePath("/dev/null/not-a-folder/UserDefault.xml");
    store()->setIntegerForKey("heartNum", 5);
    testing_support::LogCapture log;
    EXPECT_FALSE(store()->flush());
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_EQ(store()->getIntegerForKey("heartNum"), 5);

    // Pointed at a usable file again, flushing works.
    store()->setFilePath(file());
    store()->setIntegerForKey("heartNum", 6);
    ASSERT_TRUE(store()->flush());
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("heartNum"), 6);
}

// GoogleTest takes the suite name from the macro, so this test runs under UserDefaultThread with
// the same fixture.
TEST_F(UserDefaultThread, CallsFromTwoThreadsDoNotRace) {
    auto work = [](const std::string& prefix) {
        for (int i = 0; i < 200; ++i) {
            std::string key = prefix + std::to_string(i % 20);
            UserDefault::getInstance()->setIntegerForKey(key.c_str(), i);
            (void)UserDefault::getInstance()->getIntegerForKey(key.c_str());
            if (i % 50 == 0) UserDefault::getInstance()->flush();
        }
    };
    std::thread a(work, "a"), b(work, "b");
    a.join();
    b.join();
    // The last flush inside each thread is at i = 150, so the values from 151 to 199 still need
    // this one.
    ASSERT_TRUE(store()->flush());
    store()->reload();
    // Each thread has its own key prefix, so the final values do not depend on timing: key 19 is
    // last written at i = 199 and key 0 at i = 180.
    EXPECT_EQ(store()->getIntegerForKey("a19"), 199);
    EXPECT_EQ(store()->getIntegerForKey("b0"), 180);
}
