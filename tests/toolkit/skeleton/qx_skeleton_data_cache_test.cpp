// The skeleton data cache: one parsed copy per JSON path, shared by nodes, dropped when unused,
// safe to fill from several threads.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "SkeletonFixture.h"
#include "engine/base/Ref.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "support/LogCapture.h"
#include "support/ThreadWait.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonData.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace engine;
using skeleton_fixture::dataPath;
using skeleton_fixture::patientAtlas;
using skeleton_fixture::patientJson;
using testing_support::LogCapture;
using testing_support::stepFrames;

namespace {

// Drives the skeleton cache by four routes: direct adds, nodes created from files, two threads
// racing on one key, and the asynchronous preloader. After each step the tests look the path up
// again with getSkeletonData, and reference counts tell who still holds the data. The cache is a
// singleton, so what one step adds stays until it is removed by key or swept as unused. The node
// tests therefore step a frame to drain the autorelease pool before they expect a sweep to take
// effect. The racing test runs without the fixture and removes its own entry in each round.
class QXSkeletonDataCacheTest : public skeleton_fixture::SkeletonTest {};

QXSkeletonDataCache* cache() { return QXSkeletonDataCache::getInstance(); }

}  // namespace

TEST_F(QXSkeletonDataCacheTest, OnePathIsBuiltOnceAndTwoSpellingsAreTwoEntries) {
    QXSkeletonData* first = cache()->addSkeletonData(patientJson(), patientAtlas());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getSkeletonData(), nullptr);
    EXPECT_NE(first->getSkeletonData()->findBone("head"), nullptr);
    EXPECT_EQ(cache()->addSkeletonData(patientJson(), patientAtlas()), first);
    EXPECT_EQ(cache()->getSkeletonData(patientJson()), first);
    // Two adds and a lookup came before this, so a count of 1 shows that callers get a borrowed
    // pointer and must retain it themselves to keep it.
    EXPECT_EQ(first->getReferenceCount(), 1u);  // the cache's own

    // The doubled slash names the same file on disk, but the key is the path as spelled, so it
    // gets a separate entry.
    const std::string doubled = std::string(CLINIC_TEST_DATA_DIR) + "/skeleton//patient.json";
    QXSkeletonData* second = cache()->addSkeletonData(doubled, patientAtlas());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache()->addSkeletonData(doubled, patientAtlas()), second);
    EXPECT_EQ(cache()->getSkeletonData(patientJson()), first);
}

TEST_F(QXSkeletonDataCacheTest, FilesThatCannotBeBuiltAreLoggedAndNotCached) {
    struct Case {
        std::string json, atlas;
        std::vector<std::string> logged;
    };
    const std::string missingAtlas = dataPath("missing.atlas");
    // This file exists and can be read but holds no JSON, so the case fails while parsing rather
    // than while opening a file.
    const std::string notJson = dataPath("patient.atlas");
    const Case cases[] = {
        {patientJson(), missingAtlas, {"create spine atlas failed: " + patientJson() + ", " + missingAtlas}},
        {notJson, patientAtlas(),
         {"create spine read skeleton data file error: ", "create spine data failed: " + notJson + ", " + patientAtlas()}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(cache()->addSkeletonData(c.json, c.atlas), nullptr) << c.json;
        EXPECT_EQ(cache()->getSkeletonData(c.json), nullptr) << c.json;
        for (const std::string& line : c.logged) EXPECT_TRUE(log.contains(line)) << line;
        bool tagged = false;
        // The checks above look at the text alone; this one also wants the tag and priority. rfind
        // with position 0 can match only at the start, so it works as a prefix test.
        for (const auto& l : log.lines())
            tagged |= l.tag == "QXUtils" && l.priority == LogPriority::Debug && l.message.rfind("create spine", 0) == 0;
        EXPECT_TRUE(tagged) << c.json;
    }
    // The node factory passes the failure on as null instead of returning a node without data.
    EXPECT_EQ(QXSkeletonAnimation::createWithFile(patientJson(), missingAtlas), nullptr);
}

TEST_F(QXSkeletonDataCacheTest, UnusedDataIsRemovedOnlyOnceNoNodeHoldsIt) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* node = QXSkeletonAnimation::createWithFile(patientJson(), patientAtlas());
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    QXSkeletonData* data = cache()->getSkeletonData(patientJson());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(node->getSharedSkeletonData(), data);
    EXPECT_FALSE(node->isOwnsSkeletonData());
    // Drains the pool, so from here the node lives through the scene alone and it is the node's
    // hold that must protect the entry from the sweep below.
    stepFrames(1);

    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(patientJson()), data);

    node->removeFromParent();
    stepFrames(1);  // the last reference goes with the frame's pool
    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(patientJson()), nullptr);
}

// A copy over the raw skeleton data keeps the shared data alive after the original is gone.
TEST_F(QXSkeletonDataCacheTest, CopiesOverRawDataKeepTheSharedDataAlive) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* original = QXSkeletonAnimation::createWithFile(patientJson(), patientAtlas());
    ASSERT_NE(original, nullptr);
    original->setSkeletonDataFile(patientJson());
    original->setAtlasFile(patientAtlas());
    // With false the copy reports no shared data object, though it points at the same raw skeleton
    // data as the original.
    QXSkeletonAnimation* copy = original->cloneWithSkeletonData(false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSharedSkeletonData(), nullptr);
    EXPECT_EQ(copy->getSkeletonData(), original->getSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), patientJson());
    // Only the copy joins the scene. The original has nothing but the pool's reference, so the
    // next frame destroys it.
    scene->addChild(copy);
    stepFrames(1);  // the original is gone with the frame's pool

    cache()->removeUnusedSkeletonData();
    ASSERT_NE(cache()->getSkeletonData(patientJson()), nullptr);
    // Playing after the sweep makes the copy really read the animation and bones, which a
    // comparison of pointers would not do.
    ASSERT_NE(copy->playAnimation("aniAction", true), nullptr);
    stepFrames(30);
    EXPECT_NE(copy->getSkeletonBounds().size.width, 0);

    copy->removeFromParent();
    stepFrames(1);
    // The copy's hold must end with the copy, or the entry could never be swept.
    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(patientJson()), nullptr);
}

// Two threads building one key at once: one copy is stored and both get it; the other copy is
// disposed by the thread that made it.
TEST(QXSkeletonDataCacheThread, TwoThreadsAddingOneKeyShareOneEntry) {
    LogCapture quiet;
    TextureCache::getInstance();  // made by the main thread before any worker runs, as in the game
    QXSkeletonDataCache* c = QXSkeletonDataCache::getInstance();
    const std::string json = patientJson(), atlas = patientAtlas();
    // Whether the two builds overlap is up to the scheduler, hence the repeats. Each round starts
    // without the entry because the previous one removed it.
    for (int round = 0; round < 20; ++round) {
        QXSkeletonData* results[2] = {nullptr, nullptr};
        // Holds the first worker until the second has started, so that one add does not finish
        // before the other begins.
        std::latch start(2);
        std::vector<std::thread> workers;
        for (int i = 0; i < 2; ++i)
            workers.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each worker writes only its own slot, so no lock is needed, and the joins make
                // both results visible to the main thread. The index is captured by value because
                // the loop goes on changing it.
                results[i] = c->addSkeletonData(json, atlas);
            });
        for (auto& t : workers) t.join();
        ASSERT_NE(results[0], nullptr);
        EXPECT_EQ(results[0], results[1]) << "round " << round;
        EXPECT_EQ(c->getSkeletonData(json), results[0]);
        // Still 1 after two adds: the thread whose copy was not stored left no extra reference on
        // the stored one.
        EXPECT_EQ(results[0]->getReferenceCount(), 1u);
        // The cache held the only reference, so results must not be dereferenced after this; the
        // next line looks up by key alone.
        c->removeSkeletonData(json);
        EXPECT_EQ(c->getSkeletonData(json), nullptr);
    }
}

// Through the preloader: the atlas pages are loaded into the texture cache on the main thread,
// then a worker builds the data, then the callback runs on the main thread.
class QXSkeletonDataCacheAsyncThreadTest : public skeleton_fixture::SkeletonGlTest {
protected:
    // Destroys the preloader singleton before the base fixture takes down what it set up.
    void TearDown() override {
        QXLayerJsonPreload::destroyInstance();
        skeleton_fixture::SkeletonGlTest::TearDown();
    }
};

TEST_F(QXSkeletonDataCacheAsyncThreadTest, AsyncAddLoadsThePagesThenBuildsTheData) {
    runEmptyScene();
    int calls = 0;
    void* seenUserData = nullptr;
    std::string seenJson, seenAtlas;
    int token = 0;
    cache()->addSkeletonDataAsync(patientJson(), patientAtlas(), &token,
                                  [&](const std::string& json, const std::string& atlas, void* userData) {
                                      ++calls;
                                      seenJson = json;
                                      seenAtlas = atlas;
                                      seenUserData = userData;
                                      // Built, and the page pictures were cached first.
                                      EXPECT_NE(cache()->getSkeletonData(json), nullptr);
                                      EXPECT_NE(TextureCache::getInstance()->getTextureForKey(dataPath("patient.png")),
                                                nullptr);
                                  });
    auto* preloader = QXLayerJsonPreload::getInstance();
    // Frames have to be stepped while waiting, because the page loading and the callback both need
    // the main thread. The second lambda supplies counters for the stages, to show where a stuck
    // build stopped.
    ASSERT_TRUE(testing_support::stepFramesUntil([&] { return calls > 0; }, [&]() -> std::vector<long long> {
        return {calls, preloader->getTaskCount(), static_cast<long long>(preloader->getWaitingResultCount()),
                static_cast<long long>(TextureCache::getInstance()->getPendingAsyncCount())};
    })) << "the background build never finished";
    stepFrames(2);  // nothing more to come
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenJson, patientJson());
    EXPECT_EQ(seenAtlas, patientAtlas());
    EXPECT_EQ(seenUserData, &token);
}
