// Sprites drawn through the director's frame, checked on the pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DrawingTestHelpers.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/LogCapture.h"
#include "support/SceneGlTest.h"

using namespace engine;
using namespace draw_test;
using testing_support::PixelBuffer;
using testing_support::stepFrames;

namespace {

// Draws sprites through the running scene, reads each frame back and compares single pixels with
// colours worked out by hand. A typical test puts a sprite in _scene, calls frame() and samples
// the buffer it returns, where y counts up from the bottom, while texture rows and texture
// rectangles count down from the top. Most start from a picture with a different colour in each
// quadrant, so that a wrong turn, flip or offset puts a wrong colour under a sample. Several tests
// carry one sprite through successive steps, so their later expectations rest on the state set
// earlier.
class SpriteTest : public SmallWindowTest {
protected:
    // The frame cache is a singleton that outlives a test, so a frame registered under a name by
    // one test would still be found by the next. It is emptied first, before the base class takes
    // its own set-up down.
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SmallWindowTest::TearDown();
    }

    // A 16 x 8 picture in four colour quadrants.
    Sprite* quadrantSprite() { return Sprite::createWithTexture(makeTexture(16, 8, quadrants(16, 8))); }
};

// Samples the middle of each quadrant of a picture whose bottom-left pixel is (x, y).
void expectQuadrants(const PixelBuffer& f, int x, int y, int w, int h, Rgba tl, Rgba tr, Rgba bl, Rgba br) {
    // Sampling at a quarter and three quarters keeps clear of the seams between quadrants, where
    // filtering may mix colours. A 16 x 8 picture at (12, 26) is read at x 16 and 24, y 28 and 32.
    EXPECT_COLOR_NEAR(f.at(x + w / 4, y + 3 * h / 4), tl, 2) << "top-left";
    EXPECT_COLOR_NEAR(f.at(x + 3 * w / 4, y + 3 * h / 4), tr, 2) << "top-right";
    EXPECT_COLOR_NEAR(f.at(x + w / 4, y + h / 4), bl, 2) << "bottom-left";
    EXPECT_COLOR_NEAR(f.at(x + 3 * w / 4, y + h / 4), br, 2) << "bottom-right";
}

// One sprite goes through three placements: alone, inside a scaled parent, then turned. Each step
// changes only what it needs and inherits the rest from the step before.
TEST_F(SpriteTest, LandsWhereItsTransformSaysUprightAndInItsColour) {
    Sprite* sprite = quadrantSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    sprite->setPosition(20, 30);  // covers x 12..28, y 26..34
    _scene->addChild(sprite);
    PixelBuffer f = frame();
    expectQuadrants(f, 12, 26, 16, 8, kRed, kGreen, kBlue, kYellow);
    // The covered ranges leave out their upper end: x 12..28 fills pixels 12 to 27. These four are
    // the first pixels outside on each side, so a shift by a single pixel shows up.
    EXPECT_EQ(f.at(11, 30), kNone);
    EXPECT_EQ(f.at(28, 30), kNone);
    EXPECT_EQ(f.at(20, 25), kNone);
    EXPECT_EQ(f.at(20, 34), kNone);

    // Inside a scaled parent, anchored at its corner, tinted.
    Node* parent = Node::create();
    parent->setPosition(30, 2);
    parent->setScale(2);
    // Holds a reference while the sprite has no parent. Without it, removeFromParent could drop
    // the last one and destroy the sprite before addChild takes it over.
    RefPtr<Sprite> keep(sprite);
    sprite->removeFromParent();
    parent->addChild(sprite);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(0, 0);  // x 30..62, y 2..18
    sprite->setColor(Color3B(255, 255, 0));
    _scene->addChild(parent);
    f = frame();
    // The tint multiplies channel by channel. Yellow (255, 255, 0) leaves red, green and yellow as
    // they are but takes all the blue from the blue quadrant, which turns opaque black.
    expectQuadrants(f, 30, 2, 32, 16, kRed, Rgba(0, 255, 0, 255), Rgba(0, 0, 0, 255), kYellow);
    EXPECT_EQ(f.at(29, 10), kNone);
    EXPECT_EQ(f.at(62, 10), kNone);

    // A quarter turn clockwise around the anchor: the picture's top edge ends on the right.
    sprite->setColor(Color3B::WHITE);
    sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // With the parent back at scale 1 and the origin, the sprite's own coordinates are the scene's
    // again, so the numbers below can be read directly as pixels.
    parent->setScale(1);
    parent->setPosition(0, 0);
    sprite->setPosition(32, 32);
    // The turn swaps the extents: the 16 x 8 picture becomes 8 wide and 16 tall, reaching 4 to
    // each side and 8 up and down from (32, 32).
    sprite->setRotation(90);  // x 28..36, y 24..40
    f = frame();
    EXPECT_COLOR_NEAR(f.at(34, 38), kRed, 2);     // picture top-left -> top-right
    EXPECT_COLOR_NEAR(f.at(34, 26), kGreen, 2);   // top-right -> bottom-right
    EXPECT_COLOR_NEAR(f.at(30, 38), kBlue, 2);    // bottom-left -> top-left
    EXPECT_COLOR_NEAR(f.at(30, 26), kYellow, 2);  // bottom-right -> bottom-left
    EXPECT_EQ(f.at(27, 32), kNone);
    EXPECT_EQ(f.at(36, 32), kNone);
}

TEST_F(SpriteTest, FlipsMirrorThePictureInPlace) {
    struct Case {
        bool x, y;
        Rgba tl, tr, bl, br;
    };
    const Case cases[] = {
        {false, false, kRed, kGreen, kBlue, kYellow},
        {true, false, kGreen, kRed, kYellow, kBlue},
        {false, true, kBlue, kYellow, kRed, kGreen},
        {true, true, kYellow, kBlue, kGreen, kRed},
    };
    Sprite* sprite = quadrantSprite();
    // Anchoring at a corner tells mirroring in place from mirroring around the anchor: the latter
    // would move the picture from x 8..24 to -8..8 and miss every sample.
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(8, 8);
    _scene->addChild(sprite);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip x " << c.x << " y " << c.y);
        // Both flags are set in every case, because the sprite is reused: the third case has to
        // clear the horizontal flip left by the second.
        sprite->setFlippedX(c.x);
        sprite->setFlippedY(c.y);
        EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
        expectQuadrants(frame(), 8, 8, 16, 8, c.tl, c.tr, c.bl, c.br);
    }
}

TEST_F(SpriteTest, HalfTransparentPicturesBlendAsPremultipliedOrStraightAlphaSays) {
    // Over opaque white, half-transparent red shows as (255, 127, 127) whichever way it gets there.
    // Straight alpha also scales the destination's alpha by the source alpha (GL blends the
    // alpha channel with the same factors): 0.5 * 0.5 + 1 * 0.5 = 0.75.
    struct Case {
        const char* name;
        Color4B texel;
        bool premultiplied;
        uint8_t opacity;
        BlendFunc expectedBlend;
        bool expectedModifyRGB;
        uint8_t expectedAlpha;
    };
    // Red comes to 128 + 127 = 255 and green and blue to 0 + 127 in every row. The premultiplied
    // rows add the source as it is, so alpha is 128 + 127 = 255. The straight rows scale the
    // source by its alpha first, so alpha is 64 + 127 = 191.
    const Case cases[] = {
        {"premultiplied texels", Color4B(128, 0, 0, 128), true, 255, BlendFunc::ALPHA_PREMULTIPLIED, true, 255},
        {"straight texels", Color4B(255, 0, 0, 128), false, 255, BlendFunc::ALPHA_NON_PREMULTIPLIED, false, 191},
        {"opaque texels, half opacity", Color4B(255, 0, 0, 255), true, 128, BlendFunc::ALPHA_PREMULTIPLIED, true,
         255},
        {"straight texels, half opacity", Color4B(255, 0, 0, 255), false, 128, BlendFunc::ALPHA_NON_PREMULTIPLIED,
         false, 191},
    };
    // A sprite without a texture draws as a solid box once it has a rectangle, in white while no
    // colour is set. This gives the opaque white the cases blend over.
    Sprite* background = Sprite::create();
    background->setTextureRect(Rect(0, 0, 64, 64));
    background->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scene->addChild(background);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(makeTexture(8, 8, solid(c.texel), c.premultiplied));
        // The test sets neither the blend function nor the opacity flag. Both must follow from the
        // premultiplied flag the texture was made with.
        EXPECT_EQ(sprite->getBlendFunc(), c.expectedBlend);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.expectedModifyRGB);
        sprite->setOpacity(c.opacity);
        sprite->setPosition(32, 32);
        _scene->addChild(sprite);
        EXPECT_COLOR_NEAR(frame().at(32, 32), Rgba(255, 127, 127, c.expectedAlpha), 2);
        // Each case draws at the same place, so the sprite has to go before the next one, which
        // would otherwise blend over this red instead of the white.
        sprite->removeFromParent();
    }
}

TEST_F(SpriteTest, CustomBlendFunctionsAndTheColouredBox) {
    // An empty sprite shows nothing; given a rectangle it is a box in its colour.
    Sprite* box = Sprite::create();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTexture(), nullptr);
    box->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scene->addChild(box);
    EXPECT_EQ(frame().countNonTransparent(), 0u);
    box->setTextureRect(Rect(0, 0, 64, 64));
    box->setColor(Color3B(0, 0, 255));
    EXPECT_COLOR_NEAR(frame().at(10, 10), kBlue, 0);

    // {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA} erases what lies under the opaque part of the picture.
    Sprite* eraser = Sprite::createWithTexture(makeTexture(8, 8, solid(Color4B(255, 255, 255, 255))));
    // The result is source * 0 + destination * (1 - source alpha). The opaque texels have alpha 1,
    // so colour and alpha both drop to zero.
    eraser->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    eraser->setPosition(32, 32);
    _scene->addChild(eraser);
    PixelBuffer f = frame();
    EXPECT_EQ(f.at(32, 32), kNone);
    // The eraser covers x and y 28..36 only, so the box must be untouched at (10, 10).
    EXPECT_COLOR_NEAR(f.at(10, 10), kBlue, 0);

    // An explicit blend function survives a texture change; the default one follows the texture.
    eraser->setTexture(makeTexture(8, 8, solid(Color4B::RED), false));
    // The extra parentheses are needed because the macro would otherwise take the comma inside the
    // braces as a separator between its arguments.
    EXPECT_EQ(eraser->getBlendFunc(), (BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}));
    Sprite* plain = quadrantSprite();
    plain->setTexture(makeTexture(8, 8, solid(Color4B::RED), false));
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    // The new texture is only 8 x 8, yet the 16 x 8 rectangle is kept: setTexture does not refit
    // it, so a caller changing to a picture of another size must also call setTextureRect.
    EXPECT_EQ(plain->getTextureRect(), Rect(0, 0, 16, 8)) << "the rectangle stays";
}

TEST_F(SpriteTest, LocalAndGlobalZDecideWhatLiesOnTop) {
    // Red and blue overlap at (33, 33); each case builds its own arrangement.
    struct Case {
        const char* name;
        // Adds both sprites to the scene. They arrive without a parent, already placed at (32, 32)
        // and (34, 34), so an arrangement that nests one in the other has to place the child anew.
        std::function<void(Sprite* red, Sprite* blue)> arrange;
        Rgba expected;
    };
    // Returns a closure that runs only later, in the loop below. The z values are therefore
    // captured by copy, as references to these parameters would dangle by then.
    auto siblings = [this](int redZ, int blueZ) {
        return [=, this](Sprite* red, Sprite* blue) {
            _scene->addChild(red, redZ);
            _scene->addChild(blue, blueZ);
        };
    };
    auto childOfBlue = [this](int redZ) {
        return [=, this](Sprite* red, Sprite* blue) {
            _scene->addChild(blue);
            blue->addChild(red, redZ);
            red->setPosition(2, 2);  // blue's bottom-left is (30, 30): red is at (32, 32) again
        };
    };
    const Case cases[] = {
        {"later sibling on top", siblings(0, 0), kBlue},
        {"higher local z on top", siblings(1, 0), kRed},
        {"child with negative z under its parent", childOfBlue(-1), kBlue},
        {"child with z 0 over its parent", childOfBlue(0), kRed},
        {"higher global z wins over scene order",
         [this](Sprite* red, Sprite* blue) {
             // The sprites sit under separate parents, so local z cannot compare them. By scene
             // order blue would be on top, being under the later parent; the higher global z must
             // bring red forward across the branches.
             Node* first = Node::create();
             Node* second = Node::create();
             _scene->addChild(first);
             _scene->addChild(second);
             first->addChild(red);
             second->addChild(blue);
             red->setGlobalZOrder(2);
             blue->setGlobalZOrder(1);
         },
         kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the whole previous arrangement, including the extra parent nodes, so that the
        // cases do not pile up.
        _scene->removeAllChildren();
        Sprite* red = Sprite::createWithTexture(makeTexture(8, 8, solid(Color4B::RED)));
        Sprite* blue = Sprite::createWithTexture(makeTexture(8, 8, solid(Color4B::BLUE)));
        red->setPosition(32, 32);
        blue->setPosition(34, 34);
        c.arrange(red, blue);
        // Red covers 28..36 and blue 30..38 on both axes, so (33, 33) lies in both. The colours
        // are solid and opaque, hence no tolerance.
        EXPECT_COLOR_NEAR(frame().at(33, 33), c.expected, 0);
    }
}

TEST_F(SpriteTest, SpritesOfOneTextureBatchIntoOneDrawCall) {
    Texture2D* texture = makeTexture(4, 4, solid(Color4B::GREEN));
    for (int i = 0; i < 20; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(4.0f + static_cast<float>(i) * 3, 10);
        _scene->addChild(s);
    }
    // Zeroes the counters just before the frame, so that only the drawing of this frame is
    // counted.
    Director::getInstance()->getRenderer()->resetStats();
    frame();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getStats().drawCalls, 1u);
    // Another texture in the middle of the scene order splits the batch.
    Sprite* other = Sprite::createWithTexture(makeTexture(4, 4, solid(Color4B::RED)));
    _scene->reorderChild(_scene->getChildren()[10], 0);
    // A child is drawn straight after its parent, so the red sprite falls between green ones. The
    // frame becomes a green run, a red one and another green run: three draw calls.
    _scene->getChildren()[5]->addChild(other);
    Director::getInstance()->getRenderer()->resetStats();
    frame();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getStats().drawCalls, 3u);
}

TEST_F(SpriteTest, RotatedAndTrimmedFramesShowUprightAtTheirOffset) {
    // The 8 x 4 quadrant picture stored a quarter turn clockwise in a 4 x 8 region at x 2 of a
    // 6 x 8 texture.
    PixelFn picture = quadrants(8, 4);
    // Works backwards, asking which picture pixel each texel holds. Region (0, 0) gets picture (0,
    // 3), the bottom-left pixel, and region (3, 0) gets picture (0, 0), the top-left one, as a
    // clockwise turn moves them. The two columns before the region stay transparent, so reading
    // from the wrong x would show.
    auto stored = [&](int x, int y) {
        if (x < 2) return Color4B(0, 0, 0, 0);
        int rx = x - 2;  // region column 0..3, row 0..7
        // Turned clockwise: region (rx, y) holds picture (y, 3 - rx).
        return picture(y, 3 - rx);
    };
    // The rectangle given for this texture below keeps the picture's upright size, 8 x 4, although
    // the turned region covers 4 columns and 8 rows, x 2..6.
    Texture2D* texture = makeTexture(6, 8, stored);
    // Untrimmed 12 x 8, the trimmed picture 1 right and 1 down of the centre.
    RefPtr<SpriteFrame> rotated =
        SpriteFrame::createWithTexture(texture, Rect(2, 0, 8, 4), true, Vec2(1, -1), Size(12, 8));
    // The same picture stored upright and untrimmed, as a control: both frames must show the same
    // quadrants and differ only in size and offset.
    RefPtr<SpriteFrame> plain = SpriteFrame::createWithTexture(makeTexture(8, 4, picture), Rect(0, 0, 8, 4));
    for (SpriteFrame* frameUsed : {rotated.get(), plain.get()}) {
        SCOPED_TRACE(frameUsed == rotated ? "rotated, trimmed" : "plain");
        _scene->removeAllChildren();
        Sprite* sprite = Sprite::createWithSpriteFrame(frameUsed);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isFrameDisplayed(frameUsed));
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(10, 10);
        _scene->addChild(sprite);
        PixelBuffer f = frame();
        if (frameUsed == rotated) {
            EXPECT_EQ(sprite->getContentSize(), Size(12, 8));
            // (12 - 8) / 2 + 1 = 3 across, (8 - 4) / 2 - 1 = 1 up.
            expectQuadrants(f, 13, 11, 8, 4, kRed, kGreen, kBlue, kYellow);
            // These pixels lie within the 12 x 8 content, x 10..22 and y 10..18, but just outside
            // the picture at x 13..21, y 11..15. The trimmed margin counts towards the size and
            // draws nothing.
            EXPECT_EQ(f.at(12, 12), kNone);
            EXPECT_EQ(f.at(21, 12), kNone);
            EXPECT_EQ(f.at(15, 10), kNone);
            // Flipped, the offset mirrors too: 3 - 2 = 1 across.
            sprite->setFlippedX(true);
            // The margin of 3 on the left changes sides, leaving 12 - 8 - 3 = 1, so the picture
            // starts at x 11.
            expectQuadrants(frame(), 11, 11, 8, 4, kGreen, kRed, kYellow, kBlue);
        } else {
            expectQuadrants(f, 10, 10, 8, 4, kRed, kGreen, kBlue, kYellow);
        }
    }
}

TEST_F(SpriteTest, ChangingThePictureKeepsTheLookAndReinitialisingResetsIt) {
    Sprite* sprite = quadrantSprite();
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(4, 4);
    sprite->setColor(Color3B(255, 0, 0));
    sprite->setOpacity(255);
    sprite->setFlippedX(true);
    _scene->addChild(sprite);

    // Another picture through setTexture, setTextureRect or setSpriteFrame: the look stays.
    Texture2D* white = makeTexture(8, 8, solid(Color4B::WHITE));
    sprite->setTexture(white);
    // Needed after setTexture, which leaves the old 16 x 8 rectangle in place.
    sprite->setTextureRect(Rect(0, 0, 8, 8));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    // White texels show the tint itself, so plain red here means the colour survived the change of
    // texture.
    EXPECT_COLOR_NEAR(frame().at(8, 8), kRed, 0);
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(makeTexture(4, 4, solid(Color4B::WHITE)), Rect(0, 0, 4, 4)));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
    EXPECT_EQ(sprite->getColor(), Color3B(255, 0, 0));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    PixelBuffer f = frame();
    EXPECT_COLOR_NEAR(f.at(5, 5), kRed, 0);
    // The 4 x 4 frame covers 4..8. This pixel belonged to the 8 x 8 picture before, so it is empty
    // only if the drawn size really shrank.
    EXPECT_EQ(f.at(9, 5), kNone);

    // initWith... resets the look; the toolkit records and restores it around the call.
    sprite->setOpacity(128);
    // These must be read before initWithTexture, which puts the defaults back. The position is not
    // recorded: the samples below rely on it still being (4, 4).
    Vec2 anchor = sprite->getAnchorPoint();
    uint8_t opacity = sprite->getOpacity();
    Color3B color = sprite->getColor();
    ASSERT_TRUE(sprite->initWithTexture(makeTexture(16, 8, quadrants(16, 8))));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getColor(), Color3B::WHITE);
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getParent(), _scene) << "the node itself stays where it is";
    sprite->setAnchorPoint(anchor);
    sprite->setOpacity(opacity);
    sprite->setColor(color);
    sprite->setFlippedX(true);
    f = frame();
    // Flipped: green top-left; red tint kills green, so that quadrant is black at half opacity.
    EXPECT_COLOR_NEAR(f.at(8, 10), Rgba(0, 0, 0, 128), 2);
    // The flipped picture has red in its top-right quadrant, which the red tint keeps. Half
    // opacity scales colour and alpha alike, giving 128 for both over the empty frame.
    EXPECT_COLOR_NEAR(f.at(16, 10), Rgba(128, 0, 0, 128), 2);
}

TEST_F(SpriteTest, FromFilesAndNamedFramesAndWhatIsMissing) {
    const std::string dir = FileUtils::getInstance()->getTemporaryPath();
    const std::string file = dir + "sprite_test_quadrants.png";
    // The picture is written to disk first, so that the sprites below go through real file loading
    // and the texture cache.
    ASSERT_TRUE(writePng(file, 16, 8, quadrants(16, 8)));

    Sprite* whole = Sprite::create(file);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(16, 8));
    EXPECT_TRUE(whole->getTexture()->hasPremultipliedAlpha());
    // The right half: green over yellow.
    Sprite* half = Sprite::create(file, Rect(8, 0, 8, 8));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->getTexture(), whole->getTexture()) << "one texture from the cache";
    for (Sprite* s : {whole, half}) s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    whole->setPosition(2, 2);
    half->setPosition(30, 2);
    _scene->addChild(whole);
    _scene->addChild(half);
    PixelBuffer f = frame();
    expectQuadrants(f, 2, 2, 16, 8, kRed, kGreen, kBlue, kYellow);
    // Half the picture is only 8 wide, so the left and right samples fall in the same source
    // quadrant and must agree.
    expectQuadrants(f, 30, 2, 8, 8, kGreen, kGreen, kYellow, kYellow);
    EXPECT_EQ(f.at(38, 4), kNone);

    // The rectangle counts rows from the top of the texture, so y 4 starts the lower half and (0,
    // 4, 8, 4) is exactly the blue quadrant.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(whole->getTexture(), Rect(0, 4, 8, 4)), "blue_part");
    Sprite* named = Sprite::createWithSpriteFrameName("blue_part");
    ASSERT_NE(named, nullptr);
    named->setPosition(50, 50);
    _scene->addChild(named);
    EXPECT_COLOR_NEAR(frame().at(50, 50), kBlue, 0);

    // Capturing starts just before the calls that fail. Creation must return null for a missing
    // file, an empty name, a null texture or frame and an unknown frame name, and the log must
    // name the missing file and frame.
    testing_support::LogCapture log;
    EXPECT_EQ(Sprite::create(dir + "no_such_picture.png"), nullptr);
    EXPECT_TRUE(log.contains("no_such_picture.png"));
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame"), nullptr);
    EXPECT_TRUE(log.contains("no_such_frame"));
    // A failed picture change leaves the picture as it was.
    named->setTexture(dir + "no_such_picture.png");
    named->setSpriteFrame("no_such_frame");
    // Neither failed change may alter the rectangle, which still selects the blue quadrant.
    EXPECT_EQ(named->getTextureRect(), Rect(0, 4, 8, 4));
    FileUtils::getInstance()->removeFile(file);
}

}  // namespace
