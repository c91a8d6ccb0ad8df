/*
 * Checks two picture effects by reading back rendered pixels: a colour shift by hue, saturation
 * and lightness, and a glow that swings in strength around a picture. The colour shift can be
 * drawn live by a sprite or once per setting by a generator, which keeps the texture and hands it
 * out again. Flat source colours make the expected results easy to derive.
 */
#include <string>

#include "HelpersTest.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "foundation/CGlow.h"
#include "foundation/ColorAdjustableSpr.h"
#include "foundation/HSLSprGenerator.h"
#include "support/Pixels.h"
#include "toolkit/QXSprite.h"

using namespace helpers_test;
using engine::Color4B;
using engine::Vec2;
using testing_support::Rgba;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class GlowHslTest : public HelpersGlTest {
protected:
    void TearDown() override {
        // The generator is a single shared instance, so entries left in it would raise the counts
        // that a later test reads. It is emptied before the scene is torn down.
        HSLSprGenerator::getInstance()->clear();
        HelpersGlTest::TearDown();
    }
};

}  // namespace

TEST_F(GlowHslTest, HueTurnRecoloursAndTheGeneratorDrawsEachSettingOnce) {
    const std::string red = solid("red.png", 8, 8, Color4B(255, 0, 0, 255));
    ColorAdjustableSpr* turned = ColorAdjustableSpr::create(red);
    ASSERT_NE(turned, nullptr);
    // The first value is added to the hue in degrees: red at 0 becomes green at 120, and the 240
    // below gives blue.
    turned->setHSL(120, 0, 0);
    turned->setPosition(Vec2(16, 32));
    scene->addChild(turned);

    HSLSprGenerator* generator = HSLSprGenerator::getInstance();
    QXSprite* blue = generator->getSprite(red, 240, 0, 0);
    ASSERT_NE(blue, nullptr);
    // The same picture and setting must share one texture, and the count stays at 1.
    EXPECT_EQ(generator->getSprite(red, 240, 0, 0)->getTexture(), blue->getTexture());
    EXPECT_EQ(generator->size(), 1u);
    blue->setPosition(Vec2(48, 32));
    scene->addChild(blue);
    // Full lightness is white, whatever the hue.
    QXSprite* white = generator->getSprite(red, 0, 0, 1);
    white->setPosition(Vec2(32, 12));
    scene->addChild(white);

    stepFrames(1);
    const testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "hsl_adjust");
    EXPECT_COLOR_NEAR(frame.at(16, 32), Rgba(0, 255, 0, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(48, 32), Rgba(0, 0, 255, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(32, 12), Rgba(255, 255, 255, 255), 2);
    EXPECT_EQ(generator->size(), 2u);
    EXPECT_EQ(generator->getSprite("missing.png", 0, 0, 0), nullptr);
}

TEST_F(GlowHslTest, GlowStrengthSwingsAndTheGlowShowsAroundThePicture) {
    scene->addChild(engine::LayerColor::create(Color4B(20, 20, 40, 255)));
    CGlow* glow = CGlow::create(solid("gem.png", 16, 16, Color4B(0, 160, 255, 255)), engine::Color3B(255, 255, 0), 4, 3);
    ASSERT_NE(glow, nullptr);
    glow->setPosition(Vec2(32, 32));
    scene->addChild(glow);
    // The strength climbs from 0 to 1 in one second and falls back in the next, so the four
    // half-second steps read 0.5, 1, 0.5 and 0. Frames are kept at the peak and at the end of the
    // swing.
    stepSeconds(0.5f);
    EXPECT_NEAR(glow->getGlowStrength(), 0.5f, 0.02f);
    stepSeconds(0.5f);
    EXPECT_NEAR(glow->getGlowStrength(), 1.0f, 0.02f);
    const testing_support::PixelBuffer bright = readFrame();
    testing_support::dumpPng(bright, "glow");
    stepSeconds(0.5f);
    EXPECT_NEAR(glow->getGlowStrength(), 0.5f, 0.02f);
    stepSeconds(0.5f);
    EXPECT_NEAR(glow->getGlowStrength(), 0.0f, 0.02f);
    const testing_support::PixelBuffer dark = readFrame();

    // The picture itself, then a yellow halo just outside its edge (x 24..40) that fades with strength.
    EXPECT_COLOR_NEAR(bright.at(32, 32), Rgba(0, 160, 255, 255), 2);
    // Pixel 42 is two beyond the picture's edge at 40. The background there has red and green of
    // 20, so values above 120 come from the yellow glow.
    EXPECT_GT(bright.at(42, 32).r, 120);
    EXPECT_GT(bright.at(42, 32).g, 120);
    EXPECT_LT(bright.at(46, 32).r, bright.at(42, 32).r) << "the halo fades outwards";
    // Far enough out, the plain background must show even at full strength.
    EXPECT_COLOR_NEAR(bright.at(60, 32), Rgba(20, 20, 40, 255), 2);
    // At zero strength the halo is gone at the spot where it was bright.
    EXPECT_COLOR_NEAR(dark.at(42, 32), Rgba(20, 20, 40, 255), 2);
}
