/*
 * Exercises file look-up, reading and atomic writing against a real folder tree in the system's
 * temporary directory. Each test points the shared FileUtils instance at its own tree, and the
 * fixture puts the old settings back afterwards. The files hold different texts, so the content
 * read shows which search path won. The last two tests run look-ups on several threads while the
 * cache is purged or the search paths change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <atomic>
#include <unistd.h>

#include "engine/platform/FileUtils.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a fresh tree per test and lends it to the FileUtils singleton. The previous root and
// search paths are saved before they are overwritten, because the instance outlives the test and
// later tests would otherwise inherit a deleted folder.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // folders.
        root = fs::temp_directory_path() / ("clinic_fu_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "zh-cn" / "game");
        fs::create_directories(root / "game");
        write(root / "game" / "a.txt", "base");
        write(root / "zh-cn" / "game" / "a.txt", "chinese");
        write(root / "game" / "b.txt", "only base");
        fu = FileUtils::getInstance();
        savedRoot = fu->getResourceRoot();
        savedPaths = fu->getSearchPaths();
        fu->setResourceRoot(root.string());
        fu->setSearchPaths({""});
    }
    void TearDown() override {
        fu->setResourceRoot(savedRoot);
        fu->setSearchPaths(savedPaths);
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next line reads it. It creates no folders; the parent must exist.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    fs::path root;
    FileUtils* fu = nullptr;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

class FileUtilsThreadTest : public FileUtilsTest {};

}  // namespace

TEST_F(FileUtilsTest, TheLanguageFolderInFrontWinsAndTheRootStaysTheFallback) {
    EXPECT_EQ(fu->getStringFromFile("game/a.txt"), "base");
    fu->addSearchPath("zh-cn/", true);
    EXPECT_EQ(fu->getStringFromFile("game/a.txt"), "chinese");
    EXPECT_EQ(fu->getStringFromFile("game/b.txt"), "only base");
    EXPECT_EQ(fu->fullPathForFilename("game/a.txt"), (root / "zh-cn/game/a.txt").string());
    // Changing the search paths drops what was cached.
    fu->setSearchPaths({""});
    // The same name gave "chinese" above, so a stale cache entry would show up here.
    EXPECT_EQ(fu->getStringFromFile("game/a.txt"), "base");
}

TEST_F(FileUtilsTest, EverySpellingOfANameResolvesToOnePath) {
    const std::string expected = (root / "game/a.txt").string();
    // The results are compared as strings, so a path that merely opens the right file is not
    // enough; it must come out normalised.
    for (const char* name : {"game/a.txt", "./game/a.txt", "game//a.txt", "game/../game/a.txt", "game/./a.txt"})
        EXPECT_EQ(fu->fullPathForFilename(name), expected) << name;
    EXPECT_EQ(fu->fullPathForFilename((root / "game/../game/./a.txt").string()), expected);
}

TEST_F(FileUtilsTest, TheFormWithTheCallersStringGivesTheSameAnswers) {
    // Starts non-empty and is reused in each round, so a failed look-up has to clear it instead of
    // leaving the previous path.
    std::string full = "left from before";
    for (const char* name : {"game/a.txt", "./game/a.txt", "game//a.txt", "/game/../game/a.txt", "game/", "game/none.txt", ""}) {
        const std::string expected = fu->fullPathForFilename(std::string(name));
        EXPECT_EQ(fu->fullPathForFilename(std::string_view(name), full), !expected.empty()) << name;
        EXPECT_EQ(full, expected) << name;
    }
}

TEST_F(FileUtilsTest, MissingFilesAreEmptyAndToldApart) {
    // Starts as the opposite of the expected result, so the false below must come from the call.
    bool ok = true;
    EXPECT_EQ(fu->getStringFromFile("game/none.txt", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fu->isFileExist("game/none.txt"));
    EXPECT_EQ(fu->fullPathForFilename("game/none.txt"), "");
    // An empty file reads the same as a missing one; only the flag separates them.
    write(root / "game" / "empty.txt", "");
    EXPECT_EQ(fu->getStringFromFile("game/empty.txt", &ok), "");
    EXPECT_TRUE(ok);
    // A file written after a failed look-up is found: misses are not cached.
    write(root / "game" / "none.txt", "late");
    EXPECT_EQ(fu->getStringFromFile("game/none.txt"), "late");
    EXPECT_TRUE(fu->isDirectoryExist("game"));
    EXPECT_FALSE(fu->isDirectoryExist("game/a.txt"));
    // A folder resolves but is no file to read.
    EXPECT_TRUE(fu->getDataFromFile("game/", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(fu->getStringFromFile("zh-cn", &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    std::string target = (root / "settings.xml").string();
    ASSERT_TRUE(fu->writeFileAtomically("first", target));
    ASSERT_TRUE(fu->writeFileAtomically("second version", target));
    EXPECT_EQ(fu->getStringFromFile(target), "second version");
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    // Another writer's temporary file beside the target is left alone, and ours is gone.
    write(target + ".tmp", "another writer's");
    ASSERT_TRUE(fu->writeFileAtomically("third", target));
    // Shorter than the text it replaces: overwriting in place without truncating would leave
    // "thirdd version".
    EXPECT_EQ(fu->getStringFromFile(target), "third");
    EXPECT_EQ(fu->getStringFromFile(target + ".tmp"), "another writer's");
    // Counting entries also catches a temporary left under some other name. The iterator does not
    // descend into subfolders.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root)) ++entries;
    EXPECT_EQ(entries, 4u) << "game, zh-cn, the target and the other writer's file";
    // A folder that cannot be written fails and keeps nothing.
    EXPECT_FALSE(fu->writeFileAtomically("x", (root / "no" / "such" / "dir.xml").string()));
}

TEST_F(FileUtilsThreadTest, ResolutionAgreesWithTheMainThread) {
    fu->addSearchPath("zh-cn/", true);
    std::vector<std::thread> threads;
    // Atomic because all four threads may add to it.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (fu->getStringFromFile(i % 2 ? "game/a.txt" : "game/b.txt") != (i % 2 ? "chinese" : "only base"))
                    ++wrong;
                // Runs at i = 0, 100, 200, 300 and 400 in each thread, so entries vanish while the
                // others are reading.
                if (i % 100 == 0) fu->purgeCachedEntries();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Guards against a worker that resolves a name under the old paths and stores the answer after the
// change. For instance, "chinese" found in round 0 and cached after the reset in round 1 would
// make that round read the wrong file.
TEST_F(FileUtilsThreadTest, AWorkerStillResolvingNeverUndoesASearchPathChange) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                fu->fullPathForFilename("game/a.txt");
                std::this_thread::yield();  // leave the writer a gap: reader-preferring locks can starve it
            }
        });
    // Mismatches are counted and checked after the join. A fatal assertion inside the loop would
    // return with joinable threads, and destroying those ends the process.
    int wrong = 0;
    for (int i = 0; i < 300; ++i) {
        bool chinese = i % 2 == 0;
        if (chinese)
            fu->addSearchPath("zh-cn/", true);
        else
            fu->setSearchPaths({""});
        if (fu->getStringFromFile("game/a.txt") != (chinese ? "chinese" : "base")) ++wrong;
    }
    // Must come before the joins, as the workers loop until they see it.
    stop = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong, 0);
}
