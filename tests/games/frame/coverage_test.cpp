// Coverage surfaces: the pixel count, the erase and reveal compositions, the done test at 90 %, a
// count of zero that finishes nothing, and the clipper step driven by touches. The fixture
// "test_hair" is 400 x 40 opaque pixels on whole points, and the test pack's brush is a fully
// opaque 40 x 40 square, so a stroke along the middle of the strip erases exactly (length + 40) x 40
// pixels.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FrameTestGame.h"
#include "engine/renderer/Image.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/RenderTexture.h"
#include "support/LogCapture.h"
#include "toolkit/QXCanvas.h"

using engine::Node;
using engine::Vec2;
using frame_test::FrameTest;
using frame_test::FrameTestGame;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::TouchInjector;

namespace {

constexpr int kHairWidth = 400;
constexpr int kHairHeight = 40;
const Vec2 kHairOrigin(481, 700);  // world; the strip's middle row is y = 720

// Puts the probe at a world point.
void probeAt(Node* probe, const Vec2& world) { probe->setPosition(probe->getParent()->convertToNodeSpace(world)); }

// A synthetic drag of the probe along the strip's middle, from canvas x0 to x1 in whole points.
void strokeAlong(CoverageSurface& surface, Node* probe, int x0, int x1, int step = 8) {
    const float y = kHairOrigin.y + kHairHeight / 2;
    probeAt(probe, Vec2(kHairOrigin.x + x0, y));
    surface.beginStroke(probe);
    for (int x = x0; x != x1;) {
        x = x1 > x ? std::min(x + step, x1) : std::max(x - step, x1);
        probeAt(probe, Vec2(kHairOrigin.x + x, y));
        surface.moveStroke(probe, true);
    }
    surface.endStroke(probe);
}

PixelBuffer readBack(engine::RenderTexture* render) {
    engine::Image* image = render->newImage();
    PixelBuffer pixels = testing_support::fromImage(*image);
    image->release();
    return pixels;
}

}  // namespace

TEST(PixelCount, AnyNonZeroByteCountsAndOnlyAllZeroIsTransparent) {
    struct Case {
        Rgba pixel;
        int counted;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, 1}, {{0, 0, 0, 0}, 0}, {{1, 0, 0, 0}, 1},      {{0, 0, 1, 0}, 1},
        {{0, 1, 0, 0}, 1}, {{255, 255, 255, 255}, 1}, {{0, 0, 0, 255}, 1},
    };
    std::vector<uint8_t> all;
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pixel));
        const uint8_t bytes[4] = {c.pixel.r, c.pixel.g, c.pixel.b, c.pixel.a};
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(bytes, 1, 1, false));
        EXPECT_EQ(CoverageSurface::traverseNotAlphaPixel(&image), c.counted);
        all.insert(all.end(), bytes, bytes + 4);
        expected += c.counted;
    }
    engine::Image strip;
    ASSERT_TRUE(strip.initWithRawData(all.data(), static_cast<int>(all.size() / 4), 1, false));
    EXPECT_EQ(CoverageSurface::traverseNotAlphaPixel(&strip), expected);
    EXPECT_EQ(CoverageSurface::traverseNotAlphaPixel(nullptr), 0);
}

TEST_F(FrameTest, TheSurfaceStartsAsTheSpritesOpaquePixelsInItsPlace) {
    FrameTestGame* game = enterGame(false);
    CoverageSurface& surface = game->hair.surface();
    ASSERT_TRUE(surface.isBuilt());
    EXPECT_EQ(surface.getPixelsAtStart(), kHairWidth * kHairHeight);
    EXPECT_EQ(surface.getRender()->getPixelsWide(), kHairWidth);
    EXPECT_EQ(surface.getRender()->getPixelsHigh(), kHairHeight);
    EXPECT_FALSE(surface.getSprite()->isVisible());
    EXPECT_FALSE(surface.getCanvas()->isVisible());
    EXPECT_EQ(surface.getRender()->getParent(), surface.getSprite()->getParent());
    EXPECT_EQ(surface.getRender()->getLocalZOrder(), surface.getSprite()->getLocalZOrder());
    // The texture holds the sprite's picture, so it counts the same.
    EXPECT_EQ(CoverageSurface::getNotAlphaPixelCount(surface.getRender()), kHairWidth * kHairHeight);
    EXPECT_FALSE(surface.build(surface.getSprite(), CoverageMode::Erase, 1));  // built once
}

TEST_F(FrameTest, ErasingNinetyPercentIsDoneAndEightyNineIsNot) {
    struct Case {
        int x1;  // the stroke runs from canvas x 20 to x1: erases [0, x1 + 20) of 400 columns
        float share;
        bool done;
    };
    const Case cases[] = {{340, 0.90f, true}, {332, 0.88f, false}, {336, 0.89f, false}, {380, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        FrameTestGame* game = enterGame(false);
        CoverageSurface& surface = game->hair.surface();
        strokeAlong(surface, game->hair.getProbe(), 20, c.x1);
        const int remaining = surface.countPixels();
        EXPECT_EQ(remaining, (kHairWidth - (c.x1 + 20)) * kHairHeight);
        EXPECT_NEAR(surface.coveredShare(remaining), c.share, 1e-6);
        EXPECT_EQ(surface.checkDone(), c.done);
        EXPECT_EQ(surface.isDone(), c.done);
        // Once done, a test reads nothing back and reports nothing new; before, each test reads.
        const int readBacks = surface.getReadBackCount();
        EXPECT_FALSE(surface.checkDone());
        EXPECT_EQ(surface.getReadBackCount(), readBacks + (c.done ? 0 : 1));
        game->removeFromParent();
    }
}

TEST_F(FrameTest, TheEraseBlendZeroesEveryByteUnderAnOpaqueStamp) {
    FrameTestGame* game = enterGame(false);
    CoverageSurface& surface = game->hair.surface();
    const PixelBuffer before = readBack(surface.getRender());
    ASSERT_EQ(before.at(100, 20).a, 255);
    strokeAlong(surface, game->hair.getProbe(), 100, 100);  // one dot at (100, 20)
    surface.compose();
    const PixelBuffer after = readBack(surface.getRender());
    for (int y = 0; y < kHairHeight; ++y) {
        for (int x = 80; x < 120; ++x) ASSERT_EQ(after.at(x, y), Rgba(0, 0, 0, 0)) << x << "," << y;
    }
    // Just beside the stamp the picture is untouched.
    EXPECT_EQ(after.at(79, 20), before.at(79, 20));
    EXPECT_EQ(after.at(120, 20), before.at(120, 20));
    EXPECT_EQ(surface.countPixels(), (kHairWidth - 40) * kHairHeight);
}

TEST_F(FrameTest, TheRevealShowsTheSpriteOnlyWhereStroked) {
    FrameTestGame* game = enterGame(false);
    QXSprite* water = game->getSceneJson()->getSubSprite("test_water");
    ASSERT_NE(water, nullptr);
    // The sprite's own picture, for comparison.
    engine::RefPtr<engine::RenderTexture> alone = engine::RenderTexture::create(200, 40);
    CoverageSurface::TZrender(alone.get(), water);
    const PixelBuffer picture = readBack(alone.get());
    EXPECT_TRUE(water->isVisible());  // the render puts its visibility back

    CoverageSurface surface;
    ASSERT_TRUE(surface.build(water, CoverageMode::Reveal, 1.0f));
    EXPECT_EQ(surface.getPixelsAtStart(), 200 * 40);
    EXPECT_EQ(surface.countPixels(), 0);  // starts empty
    Node* probe = game->hair.getProbe();
    probeAt(probe, Vec2(181 + 50, 620));
    surface.beginStroke(probe);
    surface.moveStroke(probe, false);
    surface.endStroke(probe);
    const PixelBuffer shown = readBack(surface.getRender());
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool stroked = x >= 30 && x < 70;
            ASSERT_EQ(shown.at(x, y), stroked ? picture.at(x, y) : Rgba(0, 0, 0, 0)) << x << "," << y;
        }
    }
    EXPECT_NEAR(surface.coveredShare(surface.countPixels()), 40.0f / 200.0f, 1e-6);
}

TEST_F(FrameTest, AnEmptyPictureNeverFinishesAndIsLoggedOnce) {
    FrameTestGame* game = enterGame(false);
    QXSprite* water = game->getSceneJson()->getSubSprite("test_water");
    water->setOpacity(0);  // draws nothing: 0 opaque pixels
    CoverageSurface surface;
    ASSERT_TRUE(surface.build(water, CoverageMode::Erase, 1.0f));
    EXPECT_EQ(surface.getPixelsAtStart(), 0);
    testing_support::LogCapture log;
    EXPECT_FALSE(surface.checkDone());
    EXPECT_FALSE(surface.checkDone());
    EXPECT_FALSE(surface.isDone());
    EXPECT_EQ(log.count("never done"), 1u);
    EXPECT_EQ(surface.getReadBackCount(), 0);
    EXPECT_EQ(surface.coveredShare(0), 0);
}

// A read-back that fails reads as no pixels at all, which an erase surface would take for all
// erased: it must count as not done, logged once, and a later test that reads decides.
TEST_F(FrameTest, AFailedReadBackIsNotDoneAndIsLoggedOnce) {
    FrameTestGame* game = enterGame(false);
    CoverageSurface& surface = game->hair.surface();
    strokeAlong(surface, game->hair.getProbe(), 20, 100);
    testing_support::LogCapture log;
    for (int test = 0; test < 2; ++test) {
        glEnable(0);  // a GL error pending at the read-back makes it fail
        EXPECT_EQ(surface.countPixels(), CoverageSurface::kUnreadable);
        EXPECT_EQ(surface.coveredShare(CoverageSurface::kUnreadable), 0);
        glEnable(0);
        EXPECT_FALSE(surface.checkDone());
        EXPECT_FALSE(surface.isDone());
    }
    EXPECT_EQ(log.count("could not be read back"), 1u);
    strokeAlong(surface, game->hair.getProbe(), 100, 380);
    EXPECT_TRUE(surface.checkDone());
}

TEST_F(FrameTest, ThePeriodicTestReadsOnlyInItsStepAndNothingOnceDone) {
    FrameTestGame* game = enterGame(false);
    CoverageSurface& surface = game->hair.surface();
    stepSeconds(0.5f);
    EXPECT_EQ(surface.getReadBackCount(), 0);  // not its step

    game->setStep(FrameTestGame::kShaveStep);
    stepSeconds(0.35f);
    const int whileActive = surface.getReadBackCount();
    EXPECT_GE(whileActive, 3);
    EXPECT_LE(whileActive, 4);
    EXPECT_FALSE(surface.isDone());

    strokeAlong(surface, game->hair.getProbe(), 20, 380);
    stepSeconds(0.12f);
    EXPECT_TRUE(surface.isDone());
    EXPECT_EQ(plays("Effect:vary"), 1u);
    EXPECT_EQ(plays("Narrator:girl"), 1u);
    EXPECT_TRUE(game->getSceneJson()->getSubParticle("particle_body")->isVisible());
    EXPECT_EQ(game->getStep(), FrameTestGame::kShaveStep);  // the step moves on at the release
    const int atDone = surface.getReadBackCount();
    stepSeconds(1.0f);
    EXPECT_EQ(surface.getReadBackCount(), atDone);
}

TEST_F(FrameTest, TheClipperErasesWhereItsProbeGoesAndTheDoneReleaseMovesTheStepOn) {
    FrameTestGame* game = enterGame(false);
    game->setStep(FrameTestGame::kShaveStep);
    QXLayer* shaver = game->hair.getTool();
    shaver->setVisible(true);
    CoverageSurface& surface = game->hair.surface();
    TouchInjector touches;

    // Half the strip, then a release: the tool goes back, the strokes stay.
    Vec2 finger = touches.screenOfWorld(Vec2(kHairOrigin.x, 720));
    shaver->setPosition(shaver->getParent()->convertToNodeSpace(Vec2(kHairOrigin.x, 720)));
    touches.down(0, finger);
    stepFrames(1);
    for (int i = 1; i <= 25; ++i) {
        touches.move(0, finger + Vec2(8.0f * i, 0));
        stepFrames(1);
    }
    touches.up(0, finger + Vec2(200, 0));
    stepFrames(1);
    const int remainingAfterMiss = surface.countPixels();
    EXPECT_LT(remainingAfterMiss, kHairWidth * kHairHeight * 6 / 10);
    EXPECT_GT(remainingAfterMiss, kHairWidth * kHairHeight * 3 / 10);
    EXPECT_FALSE(shaver->isEnabled());
    stepSeconds(1.0f);  // fade, back home, shown again
    EXPECT_TRUE(shaver->isEnabled());
    EXPECT_EQ(shaver->getPosition(), shaver->getSavedPosition());
    EXPECT_EQ(game->getStep(), FrameTestGame::kShaveStep);
    EXPECT_GE(plays("P00501:002"), 1u);  // the running sound
    EXPECT_GE(plays("P00501:003"), 1u);  // cutting over the hair layer

    // The rest: the test sees 90 % while the finger is still down; the release moves on.
    shaver->setPosition(shaver->getParent()->convertToNodeSpace(Vec2(kHairOrigin.x + 150, 720)));
    finger = touches.screenOfWorld(Vec2(kHairOrigin.x + 150, 720));
    touches.down(0, finger);
    stepFrames(1);
    for (int i = 1; i <= 40; ++i) {
        touches.move(0, finger + Vec2(8.0f * i, 0));
        stepFrames(1);
    }
    stepSeconds(0.15f);
    EXPECT_TRUE(surface.isDone());
    EXPECT_EQ(game->getStep(), FrameTestGame::kShaveStep);
    touches.up(0, finger + Vec2(320, 0));
    stepFrames(1);
    EXPECT_EQ(game->getStep(), FrameTestGame::kShaveStep + 1);
    EXPECT_FALSE(shaver->isEnabled());
    EXPECT_EQ(shaver->getParent(), game->getSceneJson());
    stepSeconds(1.2f);
    EXPECT_FALSE(shaver->isVisible());
    EXPECT_EQ(surface.getRender()->getSprite()->getOpacity(), 0);
    EXPECT_EQ(game->stepsRun[FrameTestGame::kShaveStep + 1], 1);  // nextStep from the tray's exit
}

TEST_F(FrameTest, TheWaterBoxRevealsThePoolAndItsDoneReleaseFadesTheWaterAndMovesOn) {
    FrameTestGame* game = enterGame(false);
    game->setStep(FrameTestGame::kWaterStep);
    QXLayer* box = game->water.getTool();
    box->setVisible(true);
    CoverageSurface& surface = game->water.surface();
    ASSERT_EQ(surface.getMode(), CoverageMode::Reveal);
    EXPECT_EQ(surface.getPixelsAtStart(), 200 * 40);
    EXPECT_EQ(game->water.getProbe()->getParent(), game->water.getItem());
    TouchInjector touches;

    // A short wipe, released: the box goes back, the water stays where it was wiped.
    const Vec2 poolLeft(900, 620);
    box->setPosition(box->getParent()->convertToNodeSpace(poolLeft));
    Vec2 finger = touches.screenOfWorld(poolLeft);
    touches.down(0, finger);
    stepFrames(1);
    for (int i = 1; i <= 5; ++i) {
        touches.move(0, finger + Vec2(8.0f * i, 0));
        stepFrames(1);
    }
    touches.up(0, finger + Vec2(40, 0));
    stepFrames(1);
    const int painted = surface.countPixels();
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 200 * 40 / 2);
    stepSeconds(1.0f);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->getPosition(), box->getSavedPosition());
    EXPECT_GE(plays("P00501:001"), 1u);

    // The whole pool: done while held, and the release moves the step on.
    box->setPosition(box->getParent()->convertToNodeSpace(poolLeft));
    touches.down(0, finger);
    stepFrames(1);
    for (int i = 1; i <= 30; ++i) {
        touches.move(0, finger + Vec2(8.0f * i, 0));
        stepFrames(1);
    }
    stepSeconds(0.15f);
    EXPECT_TRUE(surface.isDone());
    EXPECT_GE(surface.coveredShare(surface.countPixels()), 0.9f);
    touches.up(0, finger + Vec2(240, 0));
    stepFrames(1);
    EXPECT_EQ(game->getStep(), FrameTestGame::kWaterStep + 1);
    stepSeconds(0.5f);
    const int fading = surface.getRender()->getSprite()->getOpacity();
    EXPECT_GT(fading, 0);  // the water takes 1.0 s to go
    EXPECT_LT(fading, 255);
    stepSeconds(1.0f);
    EXPECT_EQ(surface.getRender()->getSprite()->getOpacity(), 0);
    EXPECT_EQ(game->stepsRun[FrameTestGame::kWaterStep + 1], 1);
}
