// Texture2D and the texture cache: synchronous and asynchronous loads, keys, removal.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QuadHelpers.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/ThreadWait.h"

using namespace engine;
using testing_support::Rgba;

namespace {

// Exercises textures and their cache with small image files: how pixels arrive on screen, which
// key a file gets, who holds references, and how background decoding reports back. A synchronous
// load returns its texture at once. An asynchronous one decodes on a loader thread and is finished
// by pumpAsyncResults(), which makes the texture and runs the callback on the main thread, so
// those tests pump until no request is pending. The cache, the search paths and the
// premultiplication switch are shared by the whole process, so tests that change the last two put
// them back.
const std::string kDir = std::string(CLINIC_TEST_DATA_DIR) + "/renderer/";
const std::string kRgba = kDir + "rgba_2x2.png";
const std::string kAtlas = kDir + "atlas.png";
const std::string kCorrupt = kDir + "corrupt.png";
const std::string kMissing = kDir + "no_such_file.png";

TextureCache* cache() { return TextureCache::getInstance(); }

// Runs the cache's per-frame pump until every request has been answered.
void pumpUntilIdle() {
    auto pending = [] { return std::vector<long long>{static_cast<long long>(cache()->getPendingAsyncCount())}; };
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its own
    // checks.
    ASSERT_TRUE(testing_support::waitUntil([] { return cache()->getPendingAsyncCount() == 0; }, pending,
                                           [] { cache()->pumpAsyncResults(); }))
        << "asynchronous loads never finished";
}

class TextureTest : public testing_support::GlTest {};

TEST_F(TextureTest, ImageTextureDrawsUprightWithItsPremultiplication) {
    Texture2D* texture = cache()->addImage(kRgba);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(texture->getContentSize(), Size(2, 2));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // Turns off smoothing, so that each texel fills a flat 10 by 10 block of the quad. With linear
    // filtering the sampled pixels would take in some of their neighbours and the exact
    // comparisons would fail.
    texture->setAliasTexParameters();

    V3F_C4B_T2F_Quad quad = render_test::makeQuad(Rect(0, 0, 20, 20));
    QuadCommand command;
    command.init(0, texture, render_test::spriteState(), BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    renderer().addCommand(&command);
    renderer().render();
    testing_support::PixelBuffer frame = testing_support::readFrame(context());
    // The image's first row (red, half green) is the quad's top.
    EXPECT_EQ(frame.at(5, 15), Rgba(255, 0, 0, 255));
    // Blending is disabled, so the stored texel is read back unchanged: green 255 at alpha 128 was
    // premultiplied to 128.
    EXPECT_EQ(frame.at(15, 15), Rgba(0, 128, 0, 128));
    EXPECT_EQ(frame.at(5, 5), Rgba(0, 0, 0, 0));
    EXPECT_EQ(frame.at(15, 5), Rgba(64, 64, 64, 64));

    // With the switch off, a synchronous load keeps straight alpha.
    cache()->removeAllTextures();
    Image::setPNGPremultipliedAlphaEnabled(false);
    Texture2D* straight = cache()->addImage(kRgba);
    // The switch is global, so it goes back on before the ASSERT below can end the test early.
    Image::setPNGPremultipliedAlphaEnabled(true);
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
}

TEST_F(TextureTest, UpdateWithDataReplacesOneRectangle) {
    RefPtr<Texture2D> texture(render_test::newSolidTexture(Color4B::RED, 2, 2));
    // The RefPtr has taken its own reference, so the creation reference is given up here and the
    // pointer becomes the sole owner.
    texture->release();
    texture->setAliasTexParameters();
    const uint8_t blue[4] = {0, 0, 255, 255};
    // Texel (1, 0) is in the first row, which is drawn at the top, so it shows at x 10..19, y
    // 10..19 of the quad. The next call starts at x 2 of a texture 2 wide and must be refused.
    EXPECT_TRUE(texture->updateWithData(blue, 1, 0, 1, 1));  // second texel of the first row
    EXPECT_FALSE(texture->updateWithData(blue, 2, 0, 1, 1));  // outside
    V3F_C4B_T2F_Quad quad = render_test::makeQuad(Rect(0, 0, 20, 20));
    QuadCommand command;
    command.init(0, texture.get(), render_test::spriteState(), BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    renderer().addCommand(&command);
    renderer().render();
    testing_support::PixelBuffer frame = testing_support::readFrame(context());
    EXPECT_EQ(frame.at(15, 15), Rgba(0, 0, 255, 255));
    EXPECT_EQ(frame.at(5, 15), Rgba(255, 0, 0, 255));
    EXPECT_EQ(frame.at(15, 5), Rgba(255, 0, 0, 255));
}

TEST_F(TextureTest, RepeatIsKeptOnlyForPowerOfTwoSides) {
    testing_support::LogCapture log;
    Texture2D::TexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};

    Texture2D* npot = cache()->addImage(kDir + "npot_6x6.png");
    ASSERT_NE(npot, nullptr);
    EXPECT_FALSE(npot->isPowerOfTwo());
    // Six is not a power of two, so the requested repeat is replaced by clamping on both axes and
    // a message is logged. The 2 by 2 texture further down keeps the same request.
    npot->setTexParameters(repeat);
    EXPECT_EQ(npot->getTexParameters().wrapS, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(npot->getTexParameters().wrapT, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_TRUE(log.contains("power-of-two"));

    Texture2D* pot = cache()->addImage(kRgba);
    pot->setTexParameters(repeat);
    EXPECT_EQ(pot->getTexParameters().wrapS, static_cast<GLenum>(GL_REPEAT));
}

TEST_F(TextureTest, CacheKeysAreResolvedFullPaths) {
    FileUtils* files = FileUtils::getInstance();
    // Search paths are shared by the process; the list is saved here and put back at the end.
    std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(kDir, true);

    Texture2D* byPath = cache()->addImage(kRgba);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(cache()->addImage(kRgba), byPath);
    // The short name is resolved through the search path first, so it meets the entry made under
    // the full path and no second texture is loaded.
    EXPECT_EQ(cache()->addImage("rgba_2x2.png"), byPath);
    EXPECT_EQ(cache()->getTextureForKey("rgba_2x2.png"), byPath);
    EXPECT_EQ(cache()->getTextureForKey(kRgba), byPath);
    EXPECT_EQ(cache()->getTextureCount(), 1u);

    testing_support::LogCapture log;
    EXPECT_EQ(cache()->addImage(kMissing), nullptr);
    EXPECT_EQ(cache()->addImage(kCorrupt), nullptr);
    // Neither the missing nor the undecodable file may leave an entry in the cache.
    EXPECT_EQ(cache()->getTextureCount(), 1u);

    cache()->removeTextureForKey("rgba_2x2.png");
    EXPECT_EQ(cache()->getTextureForKey(kRgba), nullptr);

    // Every spelling of one file is one texture, and removing it by any spelling removes it.
    files->addSearchPath(kDir + "../", true);
    // With the parent directory also on the search path, "renderer/..." names reach the same file.
    // The dot, double slash and parent steps have to be folded away before the key is compared.
    Texture2D* first = cache()->addImage("./renderer/rgba_2x2.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache()->addImage("renderer//rgba_2x2.png"), first);
    EXPECT_EQ(cache()->addImage("renderer/../renderer/rgba_2x2.png"), first);
    EXPECT_EQ(cache()->addImage(kRgba), first);
    EXPECT_EQ(cache()->getTextureCount(), 1u);
    cache()->removeTextureForKey("renderer/./rgba_2x2.png");
    EXPECT_EQ(cache()->getTextureForKey("./renderer/rgba_2x2.png"), nullptr);
    EXPECT_EQ(cache()->getTextureCount(), 0u);
    files->setSearchPaths(searchPaths);
}

TEST_F(TextureTest, RemovingUnusedTexturesKeepsTheOnesInUse) {
    Texture2D* used = cache()->addImage(kRgba);
    Texture2D* unused = cache()->addImage(kAtlas);
    ASSERT_TRUE(used && unused);
    used->retain();  // as a sprite holding it would
    // Unused means that the cache's reference is the last one. addImage() gives its caller no
    // reference, so without the retain() above both textures would go.
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->getTextureForKey(kRgba), used);
    EXPECT_EQ(cache()->getTextureForKey(kAtlas), nullptr);
    EXPECT_EQ(used->getReferenceCount(), 2u);

    cache()->removeTexture(used);
    EXPECT_EQ(cache()->getTextureForKey(kRgba), nullptr);
    // The cache gave up its reference, leaving the test's own, which the release() below then
    // drops.
    EXPECT_EQ(used->getReferenceCount(), 1u);
    used->release();
}

// A purge deletes GL textures, so it comes and goes with rendering: once the context is shut down
// a purge (a low-memory report, say) leaves the cache alone.
TEST_F(TextureTest, ThePurgeOfCachedDataRunsOnlyWhileRenderingIsUp) {
    Director* director = Director::getInstance();
    // The director works on the fixture's context, so its purge acts on the same cache the test
    // fills.
    ASSERT_TRUE(director->initRendering(&context()));
    ASSERT_NE(cache()->addImage(kAtlas), nullptr);
    director->purgeCachedData();
    EXPECT_EQ(cache()->getTextureForKey(kAtlas), nullptr);

    director->shutdownRendering();
    // Loading another texture needs a current context, and shutdownRendering() cannot be relied on
    // to leave one.
    context().makeCurrent();
    ASSERT_NE(cache()->addImage(kAtlas), nullptr);
    director->purgeCachedData();
    EXPECT_NE(cache()->getTextureForKey(kAtlas), nullptr);
    // The purge left this texture in place, so it is removed by hand while the context is still
    // current.
    cache()->removeAllTextures();
}

TEST_F(TextureTest, ImageAddedUnderAKeyReplacesTheTextureThere) {
    auto makeImage = [](uint8_t value) {
        auto* image = new Image();
        // Sixteen bytes are 2 * 2 pixels of four channels, all with the same value.
        std::vector<uint8_t> rgba(16, value);
        image->initWithRawData(rgba.data(), 2, 2, true);
        return image;
    };
    Image* first = makeImage(10);
    Image* second = makeImage(20);
    Texture2D* a = cache()->addImage(first, "_K_QX_SC");
    // Keeps the first texture alive after the cache replaces it. Without this, reading its
    // reference count below would touch a deleted object.
    a->retain();
    Texture2D* b = cache()->addImage(second, "_K_QX_SC");
    first->release();
    second->release();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache()->getTextureForKey("_K_QX_SC"), b);
    // Two references, the cache's and the test's, must have dropped to one.
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the replaced texture was not released by the cache";
    EXPECT_EQ(cache()->getTextureCount(), 1u);
    a->release();
}

class TextureCacheThreadTest : public testing_support::GlTest {};

TEST_F(TextureCacheThreadTest, AsyncLoadAnswersExactlyOnceOnTheMainThread) {
    struct Case {
        const char* name;
        std::string path;
        bool cachedFirst;
        bool succeeds;
    };
    // A cached texture is handed over inside the addImageAsync() call itself. The other cases have
    // to wait for the pump, including the missing file, whose failure is not reported early.
    const Case cases[] = {
        {"already cached: success before returning", kRgba, true, true},
        {"decoded on the loader thread", kRgba, false, true},
        {"missing file", kMissing, false, false},
        {"undecodable file", kCorrupt, false, false},
    };
    testing_support::LogCapture log;
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case caches the same file that the second one needs to find absent.
        cache()->removeAllTextures();
        if (c.cachedFirst) {
            ASSERT_NE(cache()->addImage(c.path), nullptr);
        }
        // The callbacks write to these locals by reference, so the requests must be answered
        // before this iteration ends; pumpUntilIdle() sees to that.
        int successes = 0, failures = 0;
        Texture2D* delivered = nullptr;
        bool onMainThread = true;
        cache()->addImageAsync(
            c.path,
            [&](Texture2D* t) {
                ++successes;
                delivered = t;
                // The flag is combined with &=, so one call on a wrong thread keeps it false
                // whatever comes later.
                onMainThread &= std::this_thread::get_id() == mainThread;
            },
            [&] {
                ++failures;
                onMainThread &= std::this_thread::get_id() == mainThread;
            });
        EXPECT_EQ(successes, c.cachedFirst ? 1 : 0) << "before the request returned";
        EXPECT_EQ(failures, 0) << "before the request returned";
        pumpUntilIdle();
        // The sum catches a request answered twice, or both as success and as failure; the next
        // check tells which answer it was.
        EXPECT_EQ(successes + failures, 1);
        EXPECT_EQ(successes, c.succeeds ? 1 : 0);
        EXPECT_TRUE(onMainThread);
        if (c.succeeds) {
            EXPECT_EQ(delivered, cache()->getTextureForKey(c.path));
            EXPECT_TRUE(delivered->hasPremultipliedAlpha());
        }
    }
}

TEST_F(TextureCacheThreadTest, RequestsForOneFileShareOneDecode) {
    testing_support::LogCapture log;
    std::vector<std::string> order;
    Texture2D* first = nullptr;
    Texture2D* second = nullptr;
    cache()->addImageAsync(kAtlas, [&](Texture2D* t) { first = t; order.push_back("atlas 1"); }, [] {});
    // The second request arrives before any pump, so it joins the first one. Both callbacks still
    // run and receive the same texture.
    cache()->addImageAsync(kAtlas, [&](Texture2D* t) { second = t; order.push_back("atlas 2"); }, [] {});
    cache()->addImageAsync(kCorrupt, [](Texture2D*) {}, [&] { order.push_back("corrupt 1"); });
    cache()->addImageAsync(kCorrupt, [](Texture2D*) {}, [&] { order.push_back("corrupt 2"); });
    pumpUntilIdle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache()->getTextureCount(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"atlas 1", "atlas 2", "corrupt 1", "corrupt 2"}));
    // A decode that fails logs once, so the count shows that the second request shared the failure
    // too.
    EXPECT_EQ(log.count("cannot decode"), 1u) << "the undecodable file was decoded more than once";
}

// Decodes run on several loaders, so a small file asked after a large one finishes first; the
// callbacks still come in request order.
TEST_F(TextureCacheThreadTest, CallbacksComeInRequestOrderWhateverDecodesFinishFirst) {
    const std::string dir = FileUtils::getInstance()->getTemporaryPath() + "texture_order/";
    FileUtils::getInstance()->createDirectory(dir);
    // Noise hardly compresses, so the 1024 by 1024 file is large and slow to decode next to the 4
    // by 4 ones. That gives the small files every chance to finish first.
    auto writeNoise = [&](const std::string& name, int side) {
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
        // The seed depends on the side alone, so the pixels are the same in every run. The three
        // small files have equal contents and differ just in name, which is enough to make them
        // separate requests.
        uint32_t state = static_cast<uint32_t>(side) * 2654435761u;
        // The state is unsigned, so the multiplication wraps around modulo 2^32 by definition. The
        // top eight bits of each step become the byte.
        for (uint8_t& byte : rgba) byte = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
        Image image;
        image.initWithRawData(rgba.data(), side, side, false);
        EXPECT_TRUE(image.saveToFile(dir + name, false));
        return dir + name;
    };
    const std::vector<std::string> files = {writeNoise("large.png", 1024), writeNoise("small1.png", 4),
                                            writeNoise("small2.png", 4), writeNoise("small3.png", 4)};
    std::vector<std::string> order;
    for (const std::string& file : files)
        cache()->addImageAsync(file, [&order, file](Texture2D*) { order.push_back(file); }, [] {});
    pumpUntilIdle();
    // The large file was asked for first, so its callback must come first even if the others were
    // decoded long before.
    EXPECT_EQ(order, files);
}

// A decode started ahead makes no texture and runs no callback; the request that follows takes
// it over, in its place among the other requests, and a synchronous load uses a finished one.
TEST_F(TextureCacheThreadTest, ARequestTakesOverTheDecodeStartedAheadOfIt) {
    const std::string kNpot = kDir + "npot_6x6.png";
    const std::string kPalette = kDir + "palette_2x1.png";
    testing_support::LogCapture log;
    cache()->removeAllTextures();
    for (const std::string& file : {kAtlas, kCorrupt, kNpot}) cache()->prefetchImage(file);
    // Waits for the decodes to finish and then pumps once, so a texture made from a prefetch by
    // mistake would show in the count below.
    cache()->waitForLoaders();
    cache()->pumpAsyncResults();
    EXPECT_EQ(cache()->getTextureCount(), 0u);
    // The corrupt file logs while it is decoded ahead, before anyone has asked for it.
    EXPECT_EQ(log.count("cannot decode"), 1u);

    std::vector<std::string> order;
    // This file was not prefetched, so its decode starts now while the atlas is already finished.
    // Its callback still comes first because it was requested first.
    cache()->addImageAsync(kRgba, [&](Texture2D*) { order.push_back("rgba"); }, [] {});
    cache()->addImageAsync(kAtlas, [&](Texture2D*) { order.push_back("atlas"); }, [] {});
    cache()->addImageAsync(kCorrupt, [](Texture2D*) {}, [&] { order.push_back("corrupt failed"); });
    // Asked while its decode may still be running.
    cache()->prefetchImage(kPalette);
    cache()->addImageAsync(kPalette, [&](Texture2D*) { order.push_back("palette"); }, [] {});
    pumpUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"rgba", "atlas", "corrupt failed", "palette"}));
    // The later request reused the stored failure, so the count has not moved from 1.
    EXPECT_EQ(log.count("cannot decode"), 1u) << "the file decoded ahead was decoded again";

    // The prefetched decode is finished but no texture exists yet; this synchronous load makes one
    // from it without pumping.
    Texture2D* npot = cache()->addImage(kNpot);
    ASSERT_NE(npot, nullptr);
    EXPECT_EQ(npot->getPixelsWide(), 6);
    // The four are rgba, atlas, palette and npot; the corrupt file adds none.
    EXPECT_EQ(cache()->getTextureCount(), 4u);

    // A load that keeps straight alpha decodes afresh.
    cache()->removeAllTextures();
    cache()->prefetchImage(kRgba);
    cache()->waitForLoaders();
    // The decode waiting in the cache is premultiplied, so it cannot serve a load made with the
    // switch off.
    Image::setPNGPremultipliedAlphaEnabled(false);
    Texture2D* straight = cache()->addImage(kRgba);
    Image::setPNGPremultipliedAlphaEnabled(true);
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
}

TEST_F(TextureCacheThreadTest, AsyncLoadsPremultiplyWhateverTheSwitchSays) {
    Texture2D* texture = nullptr;
    // The switch stays off until the pump is done, so it covers the decode on the loader thread as
    // well as the request.
    Image::setPNGPremultipliedAlphaEnabled(false);
    cache()->addImageAsync(kRgba, [&](Texture2D* t) { texture = t; }, [] {});
    pumpUntilIdle();
    Image::setPNGPremultipliedAlphaEnabled(true);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
}

TEST_F(TextureCacheThreadTest, WorkersFindCachedTexturesWithoutCreatingAny) {
    Texture2D* texture = cache()->addImage(kRgba);
    ASSERT_NE(texture, nullptr);
    Texture2D* found = nullptr;
    // A marker that is neither null nor a real texture: finding nullptr afterwards proves that the
    // lookup wrote its answer. It is compared but never dereferenced.
    Texture2D* notCached = reinterpret_cast<Texture2D*>(1);
    std::thread worker([&] {
        found = cache()->findTextureThreadSafe(kRgba);
        notCached = cache()->findTextureThreadSafe(kAtlas);
    });
    // Joining makes the worker's writes to both pointers visible here; reading them earlier would
    // be a data race.
    worker.join();
    EXPECT_EQ(found, texture);
    EXPECT_EQ(notCached, nullptr);
    // Looking up the atlas found nothing and must not have started a load for it.
    EXPECT_EQ(cache()->getTextureCount(), 1u);
}

}  // namespace
