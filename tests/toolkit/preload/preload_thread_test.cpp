// The background preloader end to end: workers, the main-thread picture pass, the skeleton pass,
// the start and complete events and the callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PreloadFixture.h"
#include "engine/renderer/TextureCache.h"
#include "engine/skeleton/Atlas.h"
#include "support/LogCapture.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonData.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace engine;
using preload_fixture::kCallback;
using preload_fixture::kComplete;
using preload_fixture::kStart;
using preload_fixture::Seen;
using testing_support::stepFrames;

namespace {

constexpr const char* kPlain = "preload/layout/plain.json";
constexpr const char* kScene = "preload/layout/scene.json";
constexpr const char* kSpineJson = "skeleton/patient.json";
constexpr const char* kSpineAtlas = "skeleton/patient.atlas";

// Everything scene.json and its nested inner.json name.
const char* const kScenePictures[] = {
    "preload/img/a.png", "preload/img/b.png",           "preload/img/c.png",          "preload/img/d.png",
    "preload/img/frame.png", "skeleton/patient.png", "skeleton/patient2.png",
};

TextureCache* textures() { return TextureCache::getInstance(); }

// True when every atlas page found its picture already cached while the data was built.
bool pagesWereCachedWhenBuilt(const QXSkeletonData* data) {
    const skeleton::Atlas* atlas = data->getAtlas();
    if (atlas->getPageCount() == 0) return false;
    for (int i = 0; i < atlas->getPageCount(); ++i)
        if (atlas->getPage(i).textureWidth <= 0) return false;
    return true;
}

class QXLayerJsonPreloadThreadTest : public preload_fixture::PreloadTest {};

}  // namespace

TEST_F(QXLayerJsonPreloadThreadTest, ALayoutWithoutPicturesCompletesOneFrameAfterItsResultIsTaken) {
    int token = 0;
    preloader()->asyncPreload(kPlain, &token, recordingCallback(kPlain));
    EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &token}}));
    EXPECT_EQ(preloader()->getTaskCount(), 1);

    // An idle worker takes the request at once, without a frame.
    ASSERT_TRUE(waitForResults(1));
    stepFrames(1);  // the timer takes the result
    EXPECT_EQ(preloader()->getTaskCount(), 0);
    EXPECT_EQ(seen.size(), 1u);

    stepFrames(1);
    EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &token}, {kCallback, &token}, {kComplete, &token}}));
    stepFrames(3);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(textures()->getTextureCount(), 0u);

    // Both workers are idle (waiting) now: the next request is taken at once too.
    preloader()->asyncPreload(kPlain, nullptr, nullptr);
    ASSERT_TRUE(waitForResults(1));
    stepFrames(2);
    EXPECT_EQ(count(kComplete, nullptr), 1u);
}

TEST_F(QXLayerJsonPreloadThreadTest, AMissingOrMalformedLayoutCompletesAsEmptyWithALogLine) {
    for (const char* file : {"preload/layout/none.json", "preload/layout/broken.json"}) {
        SCOPED_TRACE(file);
        seen.clear();
        testing_support::LogCapture log;
        int token = 0;
        preloader()->asyncPreload(file, &token, recordingCallback(file));
        ASSERT_TRUE(waitForResults(1));
        stepFrames(2);
        EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &token}, {kCallback, &token}, {kComplete, &token}}));
        EXPECT_TRUE(log.contains(std::string(file) + " ")) << "the failure is logged";
        EXPECT_EQ(preloader()->getTaskCount(), 0);
    }
}

TEST_F(QXLayerJsonPreloadThreadTest, ALayoutLoadsEachPictureOnceThenBuildsItsSkeletonsAndItsNestedLayout) {
    int token = 0;
    preloader()->asyncPreload(kScene, &token, recordingCallback(kScene));
    ASSERT_TRUE(stepUntil([&] { return allCompleted() && count(kComplete) == 2; }));

    // The nested layout is a request of its own, with a null pointer and no callback; the outer
    // one does not wait for it, so the two completions may come in either order.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (Seen{kStart, &token}));
    EXPECT_EQ(seen[1], (Seen{kStart, nullptr}));
    EXPECT_EQ(count(kCallback, &token), 1u);
    EXPECT_EQ(count(kComplete, &token), 1u);
    EXPECT_EQ(count(kComplete, nullptr), 1u);

    // "a.png" is named twice, and each picture is cached once.
    for (const char* picture : kScenePictures) EXPECT_NE(textures()->getTextureForKey(picture), nullptr) << picture;
    EXPECT_EQ(textures()->getTextureCount(), std::size(kScenePictures));
    EXPECT_EQ(textures()->getPendingAsyncCount(), 0u);

    // The skeleton data was built after its pages were in the texture cache.
    QXSkeletonData* data = QXSkeletonDataCache::getInstance()->getSkeletonData(kSpineJson);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(pagesWereCachedWhenBuilt(data));
    EXPECT_EQ(preloader()->getWaitingResultCount(), 0u);
}

TEST_F(QXLayerJsonPreloadThreadTest, AfterCompletionTheLayoutBuildsFromTheCachesAlone) {
    preloader()->asyncPreload(kScene, nullptr, nullptr);
    ASSERT_TRUE(stepUntil([&] { return allCompleted() && count(kComplete) == 2; }));
    const size_t cachedTextures = textures()->getTextureCount();
    QXSkeletonData* data = QXSkeletonDataCache::getInstance()->getSkeletonData(kSpineJson);
    ASSERT_NE(data, nullptr);

    // Only the layout files themselves are read: no picture is decoded and no skeleton built.
    testing_support::LogCapture log;
    QXLayerJson* layout = QXLayerJson::create(kScene);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(textures()->getTextureCount(), cachedTextures);
    EXPECT_EQ(textures()->getPendingAsyncCount(), 0u);
    EXPECT_EQ(QXSkeletonDataCache::getInstance()->getSkeletonData(kSpineJson), data);
    QXSkeletonAnimation* patient = layout->getSubSkeleton("patient");
    ASSERT_NE(patient, nullptr);
    EXPECT_GT(data->getReferenceCount(), 1u) << "the node shares the cached data";
    EXPECT_NE(layout->getSubSprite("a"), nullptr);
    EXPECT_NE(layout->getSubLayerJson("nested"), nullptr);
    EXPECT_FALSE(log.contains("not found")) << "every file the layout names was there";
}

TEST_F(QXLayerJsonPreloadThreadTest, ASkeletonRequestLoadsItsAtlasPagesThenBuildsItsData) {
    int token = 0;
    preloader()->asyncPreloadSpine(kSpineJson, kSpineAtlas, &token, recordingCallback(kSpineJson));
    EXPECT_EQ(preloader()->getTaskCount(), 1);
    ASSERT_TRUE(stepUntil([&] { return allCompleted(); }));

    // One start event for the request; the skeleton pass that follows the pictures posts none.
    EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &token}, {kCallback, &token}, {kComplete, &token}}));
    EXPECT_NE(textures()->getTextureForKey("skeleton/patient.png"), nullptr);
    EXPECT_NE(textures()->getTextureForKey("skeleton/patient2.png"), nullptr);
    QXSkeletonData* data = QXSkeletonDataCache::getInstance()->getSkeletonData(kSpineJson);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(pagesWereCachedWhenBuilt(data));
}

TEST_F(QXLayerJsonPreloadThreadTest, ALayoutThatIncludesItselfIsPreloadedOnce) {
    testing_support::LogCapture log;
    int token = 0;
    preloader()->asyncPreload("preload/layout/self.json", &token, nullptr);
    ASSERT_TRUE(stepUntil([&] { return allCompleted(); }));
    stepFrames(5);
    EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &token}, {kComplete, &token}}));
    EXPECT_TRUE(log.contains("includes itself"));
    EXPECT_NE(textures()->getTextureForKey("preload/img/a.png"), nullptr);
}

TEST_F(QXLayerJsonPreloadThreadTest, DestroyingThePreloaderWithWorkInFlightDropsItQuietly) {
    int token = 0;
    preloader()->asyncPreload(kScene, &token, recordingCallback(kScene));
    // Until the first pictures are being decoded.
    ASSERT_TRUE(stepUntil([&] { return textures()->getPendingAsyncCount() > 0 || count(kComplete) > 0; }));
    QXLayerJsonPreload::destroyInstance();
    ASSERT_TRUE(stepUntil([&] { return textures()->getPendingAsyncCount() == 0; }));
    stepFrames(3);
    EXPECT_EQ(count(kCallback), 0u);
    EXPECT_EQ(count(kComplete), 0u);

    // A new preloader starts afresh.
    seen.clear();
    preloader()->asyncPreload(kPlain, &token, nullptr);
    ASSERT_TRUE(stepUntil([&] { return allCompleted(); }));
    EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &token}, {kComplete, &token}}));
}

// While one layout's pictures load, the next layouts' pictures only decode: their textures are
// made, and their callbacks run, one layout at a time in request order. Every frame starts with
// the background threads idle, as in a replayed session.
TEST_F(QXLayerJsonPreloadThreadTest, TheNextLayoutsDecodeAheadButLoadOneLayoutAtATime) {
    constexpr const char* kFirst = "preload/layout/first.json";
    constexpr const char* kSecond = "preload/layout/second.json";
    const std::vector<std::string> firstPictures = {"preload/img/a.png", "preload/img/b.png"};
    const std::vector<std::string> secondPictures = {"preload/img/bg.png", "preload/img/hidden.png"};
    auto cached = [](const std::vector<std::string>& pictures) {
        size_t n = 0;
        for (const std::string& picture : pictures) n += textures()->getTextureForKey(picture) != nullptr;
        return n;
    };
    int first = 0, second = 0;
    preloader()->asyncPreload(kFirst, &first, recordingCallback(kFirst));
    preloader()->asyncPreload(kSecond, &second, recordingCallback(kSecond));
    for (int frame = 0; frame < 60 && !allCompleted(); ++frame) {
        preloader()->waitForWorkers();
        textures()->waitForLoaders();
        stepFrames(1);
        if (cached(secondPictures) > 0)
            EXPECT_EQ(count(kCallback, &first), 1u) << "frame " << frame << ": the second layout's textures came first";
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{kStart, &first},
                                       {kStart, &second},
                                       {kCallback, &first},
                                       {kComplete, &first},
                                       {kCallback, &second},
                                       {kComplete, &second}}));
    EXPECT_EQ(cached(firstPictures) + cached(secondPictures), 4u);
    EXPECT_EQ(textures()->getPendingAsyncCount(), 0u);
}
