// Many requests through the two workers, in bursts that let the workers fall idle in between,
// so later requests must wake a waiting worker: every request completes exactly once and the
// preloader ends idle. Run under ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PreloadFixture.h"
#include "engine/renderer/TextureCache.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace engine;
using preload_fixture::kComplete;
using preload_fixture::kStart;
using testing_support::stepFrames;

namespace {

class QXLayerJsonPreloadStressThreadTest : public preload_fixture::PreloadTest {};

}  // namespace

TEST_F(QXLayerJsonPreloadStressThreadTest, ManyRequestsEachCompleteOnceAndTheTaskCountReturnsToZero) {
    const char* const layouts[] = {
        "preload/layout/plain.json",         "preload/layout/scene.json",  "preload/layout/inner.json",
        "preload/layout/scan_new.json",      "preload/layout/scan_old_files.json",
        "preload/old/scan_old_frames.json",  "preload/layout/self.json",   "preload/layout/none.json",
        "preload/layout/broken.json",
    };
    constexpr int kBursts = 24;
    constexpr int kPerBurst = 12;
    std::vector<int> tokens(kBursts * kPerBurst);
    std::vector<int> calls(tokens.size(), 0);
    std::mt19937 random(20240601);

    for (int burst = 0; burst < kBursts; ++burst) {
        for (int i = 0; i < kPerBurst; ++i) {
            const size_t n = static_cast<size_t>(burst * kPerBurst + i);
            auto callback = [&calls, n](const std::string&, void*) { ++calls[n]; };
            if (random() % 8 == 0)
                preloader()->asyncPreloadSpine("skeleton/patient.json", "skeleton/patient.atlas", &tokens[n],
                                               callback);
            else
                preloader()->asyncPreload(layouts[random() % std::size(layouts)], &tokens[n], callback);
        }
        switch (burst % 3) {
        case 0:  // drain completely: both workers end up waiting before the next burst
            ASSERT_TRUE(stepUntil([&] { return allCompleted(); })) << "burst " << burst;
            break;
        case 1:  // the next burst lands while work is in flight
            stepFrames(1);
            break;
        default:  // drop what no node uses, so later bursts build skeletons and pictures again
            ASSERT_TRUE(stepUntil([&] { return allCompleted(); })) << "burst " << burst;
            QXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
            TextureCache::getInstance()->removeUnusedTextures();
            break;
        }
    }
    ASSERT_TRUE(stepUntil([&] { return allCompleted(); }));
    stepFrames(3);

    for (size_t n = 0; n < tokens.size(); ++n) {
        EXPECT_EQ(calls[n], 1) << "request " << n;
        EXPECT_EQ(count(kComplete, &tokens[n]), 1u) << "request " << n;
        EXPECT_EQ(count(kStart, &tokens[n]), 1u) << "request " << n;
    }
    EXPECT_EQ(count(kStart), count(kComplete));
    EXPECT_EQ(preloader()->getTaskCount(), 0);
    EXPECT_EQ(preloader()->getWaitingResultCount(), 0u);
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 0u);
}
