// Picture management of the toolkit sprite: swaps that keep the look, background loads, the
// deferred state, pressed and disabled variants, the protected node's draw order and cloning.
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/Pixels.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXSpriteAni.h"
#include "toolkit/QXSpriteTile.h"

using engine::Color3B;
using engine::Color4B;
using engine::Size;
using engine::Vec2;
using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

// Runs toolkit sprites through picture changes in a live scene and compares texture, file name,
// size and loaded state after each step. The pictures are small PNGs written to a scratch folder,
// with sizes that differ within a test, so the content size often tells which one is on show. The
// background tests note the reference count and the pending requests, let finishAsyncLoads step
// frames until delivery, then expect the count to be back where it was. The drawing tests read
// pixels from the frame, where one world point is one pixel of a 64 x 64 window.
class QXSpriteTest : public sprite_test::SpriteGlTest {
protected:
    void SetUp() override {
        SpriteGlTest::SetUp();
        // When the base setup has skipped the test, folder is still empty, and picture() would
        // write relative to the working directory.
        if (IsSkipped()) return;
        red = picture("a/red.png", 8, 8, Color4B(255, 0, 0, 255));
        blue = picture("a/blue.png", 16, 4, Color4B(0, 0, 255, 255));
    }
    std::string red, blue;
};

// Background loads: the texture cache's loader thread decodes, the main thread delivers.
class QXSpriteLoadThreadTest : public QXSpriteTest {};

}  // namespace

TEST_F(QXSpriteTest, PictureSwapKeepsAnchorOpacityColourAndFlips) {
    QXSprite* sprite = QXSprite::create(red, true);
    ASSERT_NE(sprite, nullptr);
    // None of these values is a default, so a swap that reset one of them would show.
    sprite->setAnchorPoint(Vec2(0.2f, 0.7f));
    sprite->setOpacity(128);
    sprite->setColor(Color3B(10, 200, 30));
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);

    // The arguments after the file are background loading and premultiplied alpha.
    sprite->loadSpriteTexture(blue, false, true);

    EXPECT_EQ(sprite->getTexture(), cached(blue));
    EXPECT_EQ(sprite->getSpriteFileName(), blue);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), Size(16, 4));  // the size follows the picture
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.2f, 0.7f));
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(sprite->getColor(), Color3B(10, 200, 30));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(QXSpriteTest, EmptySpriteCountsAsLoadedAndStartsNoLoad) {
    QXSprite* sprite = QXSprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_TRUE(sprite->getSpriteFileName().empty());
    // The overload without a file name loads the sprite's own file. Here that name is empty, so
    // there is nothing to request.
    sprite->loadSpriteTexture(true);
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 0u);
    EXPECT_EQ(sprite->getTexture(), nullptr);
}

TEST_F(QXSpriteLoadThreadTest, DeferredSpriteShowsThePlaceholderAndTwoBackgroundLoadsMakeOneRequest) {
    // The RefPtr keeps the sprite alive when the pool is cleared below; the pool held the only
    // other reference.
    engine::RefPtr<QXSprite> owner(QXSprite::spriteWithoutLoad(blue));
    QXSprite* sprite = owner.get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), blue);
    EXPECT_EQ(sprite->getTexture(), cached(QXSprite::kPlaceholderFile));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));

    // Without this the count read next would include the reference the pool is about to release,
    // and stepping frames in finishAsyncLoads would bring it back one lower than refs.
    engine::AutoreleasePool::getInstance()->clear();
    const unsigned refs = sprite->getReferenceCount();
    sprite->loadSpriteTexture(true);
    // The repeat adds neither a request nor a reference, so the count below rises by 1 and not by
    // 2.
    sprite->loadSpriteTexture(true);
    EXPECT_TRUE(sprite->isSpriteLoaded());  // marked at once
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 1u);
    EXPECT_EQ(sprite->getReferenceCount(), refs + 1);  // kept alive by the request
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));   // the old picture until it arrives

    finishAsyncLoads();
    // A plain lookup on purpose: cached() would load the file itself and hide a delivery that
    // never came.
    EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(blue));
    EXPECT_EQ(sprite->getContentSize(), Size(16, 4));
    EXPECT_EQ(sprite->getReferenceCount(), refs);
}

TEST_F(QXSpriteLoadThreadTest, BackgroundLoadOfACachedFileShowsBeforeTheCallReturns) {
    QXSprite* sprite = QXSprite::create(red, true);
    // Puts the picture into the texture cache first, so the background load below has nothing to
    // wait for.
    engine::Texture2D* blueTexture = cached(blue);
    // The pool need not be cleared here, since no frame runs between the two readings of the
    // count.
    const unsigned refs = sprite->getReferenceCount();
    sprite->loadSpriteTexture(blue, true, true);
    EXPECT_EQ(sprite->getTexture(), blueTexture);
    // The load has already completed inside the call, so the reference it needs while under way is
    // given back too.
    EXPECT_EQ(sprite->getReferenceCount(), refs);
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 0u);
}

TEST_F(QXSpriteLoadThreadTest, TheLoadThatCompletesLastDecidesAndEachReleasesOnce) {
    engine::RefPtr<QXSprite> owner(QXSprite::create(red, true));
    QXSprite* sprite = owner.get();
    engine::AutoreleasePool::getInstance()->clear();
    const unsigned refs = sprite->getReferenceCount();
    picture("b/first.png", 3, 3, Color4B(0, 255, 0, 255));
    picture("b/second.png", 5, 5, Color4B(0, 0, 255, 255));
    sprite->loadSpriteTexture("b/first.png", true, true);
    // Unlike a repeated load of the sprite's own file, loads of two named files are both
    // requested, and each holds the sprite until it is delivered: refs + 2. The second is
    // delivered last, so its 5 x 5 picture stays.
    sprite->loadSpriteTexture("b/second.png", true, true);
    EXPECT_EQ(sprite->getReferenceCount(), refs + 2);
    finishAsyncLoads();
    EXPECT_EQ(sprite->getContentSize(), Size(5, 5));
    EXPECT_EQ(sprite->getSpriteFileName(), "b/second.png");
    EXPECT_EQ(sprite->getReferenceCount(), refs);
}

TEST_F(QXSpriteLoadThreadTest, FailedLoadsKeepTheOldPictureAndTheSpriteLoaded) {
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "background" : "synchronous");
        engine::RefPtr<QXSprite> owner(QXSprite::create(red, true));
        QXSprite* sprite = owner.get();
        engine::Texture2D* before = sprite->getTexture();
        engine::AutoreleasePool::getInstance()->clear();
        const unsigned refs = sprite->getReferenceCount();
        sprite->loadSpriteTexture("a/missing.png", async, true);
        // Only the background pass has anything pending here; the synchronous load has already
        // failed by the time the call returns.
        finishAsyncLoads();
        EXPECT_EQ(sprite->getTexture(), before);
        EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
        EXPECT_TRUE(sprite->isSpriteLoaded());
        // The name follows the latest request even when it fails, so after a failure it does not
        // name the picture on show.
        EXPECT_EQ(sprite->getSpriteFileName(), "a/missing.png");
        // A failed background load must give its reference back as well, or the sprite would never
        // be freed.
        EXPECT_EQ(sprite->getReferenceCount(), refs);
    }
}

TEST_F(QXSpriteTest, StraightAlphaLoadLeavesThePremultiplySwitchOn) {
    // Half-transparent, so the two forms differ: straight alpha keeps 200, 100, 50, while
    // premultiplying by 128/255 gives about 100, 50, 25. The file is new, so no texture cached
    // earlier in the other form can be returned.
    std::string half = picture("a/half.png", 2, 2, Color4B(200, 100, 50, 128));
    QXSprite* sprite = QXSprite::create(red, true);
    sprite->loadSpriteTexture(half, false, false);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_FALSE(sprite->getTexture()->hasPremultipliedAlpha());
    // The switch is global to the image class. Left off, it would change how PNGs loaded
    // afterwards are decoded.
    EXPECT_TRUE(engine::Image::isPNGPremultipliedAlphaEnabled());
    // A missing file switches it back on too.
    EXPECT_EQ(QXSprite::create("a/none_here.png", false), nullptr);
    EXPECT_TRUE(engine::Image::isPNGPremultipliedAlphaEnabled());
}

TEST_F(QXSpriteTest, UnloadShowsThePlaceholderAndReloadKeepsTheAnchor) {
    QXSprite* sprite = QXSprite::create(blue, true);
    sprite->setAnchorPoint(Vec2(0, 1));
    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), cached(QXSprite::kPlaceholderFile));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
    // The name outlives the unload, and the load below, which is given no file, depends on it.
    EXPECT_EQ(sprite->getSpriteFileName(), blue);

    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), cached(blue));
    EXPECT_EQ(sprite->getContentSize(), Size(16, 4));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
}

// The press feedback's texture switch: a suffix before the extension, or "|" with a whole file.
TEST_F(QXSpriteTest, PressedVariantIsShownWhilePressedAndTheNormalPictureAfter) {
    // The suffix case turns a/red.png into a/red_s.png, so this file has to exist under exactly
    // that name.
    picture("a/red_s.png", 4, 4, Color4B(0, 255, 0, 255));
    picture("c.png", 6, 6, Color4B(255, 255, 0, 255));
    struct Case {
        const char* suffix;
        const char* extra;
        const char* pressed;
    } cases[] = {{"_s", "", "a/red_s.png"}, {"|", "c.png", "c.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        QXSprite* sprite = QXSprite::create(red, true);
        sprite->setPosition(32, 32);
        sprite->setSelectedSpriteSuffix(c.suffix, c.extra);
        // The name the sprite goes back to when the press ends.
        sprite->setNormalFileName(red);
        int clicks = 0;
        sprite->setOnClick([&](engine::Node*, QXTouchEvent*) { ++clicks; });
        scene->addChild(sprite);

        // No frame is stepped before the checks, so the pressed picture must be loaded and set
        // while the touch is being handled.
        down(Vec2(32, 32));
        EXPECT_EQ(sprite->getSpriteFileName(), c.pressed);
        EXPECT_EQ(sprite->getTexture(), cached(c.pressed));
        // The pressed pictures are smaller, 4 x 4 and 6 x 6, but the point is the sprite's centre,
        // so the release still lands inside and counts as a click.
        up(Vec2(32, 32));
        EXPECT_EQ(sprite->getSpriteFileName(), red);
        EXPECT_EQ(sprite->getTexture(), cached(red));
        EXPECT_EQ(clicks, 1);
        // Takes the sprite away so that the next case's touch at the same point meets only its own
        // sprite.
        sprite->removeFromParent();
    }
}

TEST_F(QXSpriteTest, SuffixOperationsOnASpriteWithoutFileDoNothing) {
    QXSprite* sprite = QXSprite::create();
    // With an empty name there is no file to derive a variant from, so neither call may start a
    // load or invent a name.
    sprite->loadSpriteTextureAddSuffix("_s", "", false);
    sprite->loadSpriteTextureRemoveSuffix("_s", false);
    EXPECT_TRUE(sprite->getSpriteFileName().empty());
    EXPECT_EQ(sprite->getTexture(), nullptr);
}

TEST_F(QXSpriteTest, DisabledPictureIsShownAtOnceAndTheNormalOneOnEnable) {
    picture("d.png", 3, 3, Color4B(0, 0, 0, 255));
    picture("a/red_off.png", 5, 5, Color4B(0, 0, 0, 255));
    struct Case {
        const char* suffix;
        const char* extra;
        const char* disabled;
    } cases[] = {{"|", "d.png", "d.png"}, {"_off", "", "a/red_off.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disabled);
        // Not in the texture cache yet: a background load could not show it at once.
        engine::TextureCache::getInstance()->removeTextureForKey(c.disabled);
        QXSprite* sprite = QXSprite::create(red, true);
        sprite->setNormalFileName(red);
        sprite->setDisabledSpriteSuffix(c.suffix, c.extra);
        sprite->setEnabled(false);
        EXPECT_FALSE(sprite->isEnabled());
        EXPECT_EQ(sprite->getSpriteFileName(), c.disabled);
        EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(c.disabled));
        // Nothing is pending, so the disabled picture was loaded synchronously within setEnabled.
        EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 0u);
        sprite->setEnabled(true);
        EXPECT_EQ(sprite->getSpriteFileName(), red);
        EXPECT_EQ(sprite->getTexture(), cached(red));
    }
}

// Children below z 0, the sprite's picture, the protected node, then the other children.
TEST_F(QXSpriteTest, ProtectedNodeDrawsOverThePictureAndUnderChildrenOfZeroAndAbove) {
    QXSprite* sprite = QXSprite::createWithTexture(solidTexture(40, 40, Color4B(255, 0, 0, 255)));
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    auto add = [](engine::Node* parent, int size, const Color4B& color, int z) {
        engine::Sprite* s = engine::Sprite::createWithTexture(solidTexture(size, size, color));
        s->setPosition(20, 20);  // the centre of the 40 x 40 sprite
        parent->addChild(s, z);
    };
    add(sprite, 60, Color4B(0, 255, 0, 255), -1);                      // under the picture
    add(sprite, 10, Color4B(255, 255, 255, 255), 0);                   // over everything
    // Added last yet drawn under the white child of z 0: the protected node's place in the order,
    // not the order of adding, decides.
    add(sprite->getProtectedNode(), 20, Color4B(0, 0, 255, 255), 0);  // between
    stepFrames(1);

    testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "qxsprite_protected_order");
    // The squares share the centre (32, 32) and reach 5, 10, 20 and 30 pixels from it. Offsets 0,
    // 7, 15 and 25 therefore each hit the part of one square that no smaller one covers: white,
    // blue, red, then green.
    EXPECT_COLOR_NEAR(frame.at(32, 32), Rgba(255, 255, 255, 255), 1);
    EXPECT_COLOR_NEAR(frame.at(32 + 7, 32), Rgba(0, 0, 255, 255), 1);
    EXPECT_COLOR_NEAR(frame.at(32 + 15, 32), Rgba(255, 0, 0, 255), 1);
    EXPECT_COLOR_NEAR(frame.at(32 + 25, 32), Rgba(0, 255, 0, 255), 1);
}

TEST_F(QXSpriteTest, ProtectedNodeFollowsTheSpritesOpacityAndColour) {
    QXSprite* sprite = QXSprite::create(red, true);
    // Fetched before the look is changed, so the new opacity and colour have to reach a node that
    // already exists.
    engine::Node* holder = sprite->getProtectedNode();
    sprite->setOpacity(100);
    sprite->setColor(Color3B(0, 128, 255));
    EXPECT_EQ(holder->getDisplayedOpacity(), 100);
    EXPECT_EQ(holder->getDisplayedColor(), Color3B(0, 128, 255));
    EXPECT_EQ(holder->getParent(), sprite);
    // The holder has the sprite as its parent but is not among its children, so code that walks
    // getChildren() does not meet it.
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    sprite->setCascadeOpacityEnabled(false);
    sprite->setCascadeColorEnabled(false);
    // With cascading off the holder shows its own untouched values again, 255 and white, instead
    // of the sprite's 100 and blue tone.
    EXPECT_EQ(holder->getDisplayedOpacity(), 255);
    EXPECT_EQ(holder->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(QXSpriteTest, CloneCopiesPictureFileStateLookAndToolkitChildren) {
    QXSprite* source = QXSprite::create(red, true);
    source->setOpacity(90);
    source->setColor(Color3B(1, 2, 3));
    source->setFlippedX(true);
    source->setPosition(5, 6);
    // The tag 77 lets the copied child be recognised below.
    source->addChild(QXSprite::create(blue, true), 3, 77);
    source->getProtectedNode()->addChild(QXSprite::create(blue, true));

    // With both flags set, the ordinary children and those under the protected node are copied as
    // well.
    auto* copy = dynamic_cast<QXSprite*>(source->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), source->getTexture());
    EXPECT_EQ(copy->getSpriteFileName(), red);
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getOpacity(), 90);
    EXPECT_EQ(copy->getColor(), Color3B(1, 2, 3));
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    // Must be an ASSERT, because the next line indexes the first child.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getTag(), 77);
    ASSERT_TRUE(copy->hasProtectedNode());
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);

    // A deferred sprite gives a deferred copy that loads its file later.
    source->unloadSpriteTexture();
    auto* deferred = dynamic_cast<QXSprite*>(source->clone(false, false));
    ASSERT_NE(deferred, nullptr);
    EXPECT_FALSE(deferred->isSpriteLoaded());
    deferred->loadSpriteTexture(false);
    // The source was showing the placeholder when it was cloned, so the red picture can only come
    // from the file name the copy took over.
    EXPECT_EQ(deferred->getTexture(), cached(red));
}

TEST_F(QXSpriteTest, GeometryFollowsTheNodeTransform) {
    QXSprite* sprite = QXSprite::create(blue, true);  // 16 x 4
    sprite->setPosition(20, 30);
    sprite->setScale(2);
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getContentRectInNode(), engine::Rect(0, 0, 16, 4));
    // The anchor is at the middle and the scale makes 16 x 4 into 32 x 8, so the left edge is 20 -
    // 16 = 4 and the bottom edge 30 - 4 = 26. The rectangle in node space above ignores both
    // position and scale.
    EXPECT_EQ(sprite->getContentRectInWorld(), engine::Rect(4, 26, 32, 8));
    EXPECT_EQ(sprite->getContentScaleSize(), Size(32, 8));
    EXPECT_EQ(QXBase::nodeQXInstanceType(sprite), QXInstanceTypeSprite);
}

TEST_F(QXSpriteTest, FrameAnimationPlaysForwardsOrReversedAndRestoresItsFirstFrame) {
    for (int i = 1; i <= 3; ++i) picture("ani/f" + std::to_string(i) + ".png", i, i, Color4B(255, 255, 255, 255));
    // Each frame lasts 0.5 s, and the name prefix is completed with the frame number and .png.
    QXSpriteAni* sprite = QXSpriteAni::create("ani/f", 3, 1, 1, 0.5f);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getSpriteFileName(), "ani/f1.png");

    // Reversed, f3 shows from 0 s, f2 from 0.5 s and f1 from 1 s, and the run ends at 1.5 s. The
    // steps below stop just after the start, just past 0.5 s and at about 1.6 s.
    sprite->playAni(true, 1);  // 3, 2, 1 once
    stepFrames(1);
    EXPECT_EQ(sprite->getSpriteFileName(), "ani/f3.png");
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 0));  // each frame keeps the look
    testing_support::stepSeconds(0.5f);
    EXPECT_EQ(sprite->getSpriteFileName(), "ani/f2.png");
    testing_support::stepSeconds(1.1f);
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_EQ(sprite->getSpriteFileName(), "ani/f1.png");

    sprite->playAni();  // forwards, forever
    // Forwards, f2 shows from 0.5 s to 1 s, so 0.6 s falls inside it.
    testing_support::stepSeconds(0.6f);
    EXPECT_EQ(sprite->getSpriteFileName(), "ani/f2.png");
    EXPECT_NE(sprite->getActionByTag(QXSpriteAni::kAnimationTag), nullptr);
    // Stopped while f2 is on show, so seeing f1 afterwards proves that the first frame was
    // restored.
    sprite->stopAni(true);
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_EQ(sprite->getSpriteFileName(), "ani/f1.png");
    EXPECT_EQ(QXSpriteAni::create("ani/none", 2, 1, 1, 0.1f), nullptr);
}

TEST_F(QXSpriteTest, TileSpriteRepeatsItsPictureOverALargerRectangle) {
    // 2 x 2 texels: white on the left, red on the right.
    engine::Image image;
    // Both rows are alike, so the result does not depend on which row comes first, and every pixel
    // is opaque, so premultiplying changes nothing.
    const uint8_t px[] = {255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255};
    ASSERT_TRUE(image.initWithRawData(px, 2, 2, true));
    ASSERT_TRUE(image.saveToFile(folder + "/tile.png", false));
    // The rectangle is four pictures wide and one high, so the white and red pair should appear
    // four times.
    QXSpriteTile* sprite = QXSpriteTile::create("tile.png", engine::Rect(0, 0, 8, 2));
    ASSERT_NE(sprite, nullptr);
    // Repeating depends on this wrap mode. Clamping would stretch the red edge column over
    // everything from x = 2 on.
    EXPECT_EQ(sprite->getTexture()->getTexParameters().wrapS, static_cast<GLenum>(GL_REPEAT));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 2));
    // With the anchor at the corner and a whole-number position, texel column x lands exactly on
    // pixel 10 + x.
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(10, 10);
    scene->addChild(sprite);
    stepFrames(1);
    testing_support::PixelBuffer frame = readFrame();
    // Green tells the columns apart, 255 in white and 0 in red, whereas the red channel is 255 in
    // both. Even columns are white, odd ones red.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(frame.at(10 + x, 10).g, x % 2 == 0 ? 255 : 0) << x;
}
