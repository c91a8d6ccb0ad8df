// Sprite frames from texture-atlas property lists, formats 0 to 3.
#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Loads small atlas property lists into the shared sprite frame cache and checks the frames that
// come out, together with who keeps them and their texture alive. A plist adds named frames; each
// frame refers to an atlas texture that the texture cache also holds under its own path. Both
// caches are singletons, so frames left by one test would be visible to the next unless they are
// removed.
const std::string kDir = std::string(CLINIC_TEST_DATA_DIR) + "/renderer/";

class SpriteFrameCacheTest : public testing_support::GlTest {
protected:
    // Frames hold references to GL textures, so they are dropped before the base class takes its
    // context down.
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        testing_support::GlTest::TearDown();
    }
    SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SpriteFrameCacheTest, ReadsEveryAtlasFormat) {
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // Without this, "red.png" from the previous format could answer the lookup and hide a
        // parser that read nothing.
        frames()->removeSpriteFrames();
        const std::string plist = kDir + "atlas" + std::to_string(format) + ".plist";
        ASSERT_TRUE(frames()->addSpriteFramesWithFile(plist));
        EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded(plist));
        SpriteFrame* red = frames()->getSpriteFrameByName("red.png");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->getRect(), Rect(0, 0, 4, 4));
        EXPECT_EQ(red->getOffset(), Vec2(1, -1));
        EXPECT_EQ(red->getOriginalSize(), Size(6, 6));
        EXPECT_FALSE(red->isRotated());
        ASSERT_NE(red->getTexture(), nullptr);
        // The plists of the four formats name the same image, and the frame must share the cached
        // texture instead of loading a copy.
        EXPECT_EQ(red->getTexture(), TextureCache::getInstance()->getTextureForKey(kDir + "atlas.png"));
    }
    // Format 2 carries the rotation flag; format 3 aliases.
    frames()->removeSpriteFrames();
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(kDir + "atlas2.plist"));
    ASSERT_NE(frames()->getSpriteFrameByName("blue.png"), nullptr);
    EXPECT_TRUE(frames()->getSpriteFrameByName("blue.png")->isRotated());
    EXPECT_EQ(frames()->getSpriteFrameByName("blue.png")->getRect(), Rect(4, 0, 4, 4));
    // This sheet is added on top of format 2's frames. The alias "crimson" must lead to the very
    // same frame object as "red.png", not to an equal copy.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(kDir + "atlas3.plist"));
    EXPECT_EQ(frames()->getSpriteFrameByName("crimson"), frames()->getSpriteFrameByName("red.png"));
    EXPECT_EQ(frames()->getSpriteFrameByName("nothing.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, FramesKeepTheirTextureAndUnusedOnesGo) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(kDir + "atlas2.plist"));
    // References waiting in the autorelease pool would make every frame look used and defeat the
    // removal below.
    AutoreleasePool::getInstance()->clear();  // the frame ends: only the cache holds the frames
    SpriteFrame* kept = frames()->getSpriteFrameByName("red.png");
    kept->retain();  // as a sprite showing it would
    Texture2D* texture = kept->getTexture();

    // The frames hold the atlas texture, so the texture cache keeps it.
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(kDir + "atlas.png"), texture);

    // "red.png" has the test's reference besides the cache's and stays; "blue.png" has the cache's
    // alone and goes.
    frames()->removeUnusedSpriteFrames();
    EXPECT_EQ(frames()->getSpriteFrameByName("red.png"), kept);
    EXPECT_EQ(frames()->getSpriteFrameByName("blue.png"), nullptr);
    frames()->removeSpriteFramesFromFile(kDir + "atlas2.plist");
    EXPECT_EQ(frames()->getSpriteFrameByName("red.png"), nullptr);
    // Removing the sheet took away the cache's reference, but the retained frame is still alive
    // and still holds its texture.
    EXPECT_EQ(kept->getTexture(), texture);
    kept->release();
}

TEST_F(SpriteFrameCacheTest, SheetsWithoutTextureOrFramesAreRefused) {
    testing_support::LogCapture log;
    EXPECT_FALSE(frames()->addSpriteFramesWithFile(kDir + "no_such.plist"));
    // A file that is not an atlas has no frames.
    EXPECT_FALSE(frames()->addSpriteFramesWithFile(kDir + "atlas.png"));
    // A refused sheet must leave nothing behind, not even part of its frames.
    EXPECT_EQ(frames()->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(log.lines().empty());
}

}  // namespace
