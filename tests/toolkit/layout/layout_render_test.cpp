// Layouts of both formats drawn for real and checked by their pixels.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "support/EngineFixture.h"
#include "support/Pixels.h"
#include "toolkit/QXLayerJson1x.h"
#include "toolkit/QXLayerJson2x.h"

using namespace engine;
using layout_test::LayoutTest;
using testing_support::dumpPng;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Loads one layout of each format, steps a frame so that it is drawn, reads the frame back and
// compares single pixels with the expected colours. Each test then plays an animation and samples
// again, both where the sprite was and where it should have arrived. Samples lie a little inside
// or outside a shape's edge, so they check its size and place as well as its colour.
constexpr Rgba kRed(255, 0, 0, 255);
constexpr Rgba kGreen(0, 255, 0, 255);
constexpr Rgba kBlue(0, 0, 255, 255);
constexpr Rgba kClear(0, 0, 0, 0);

class LayoutRenderTest : public LayoutTest {
protected:
    LayoutRenderTest() {
        // GoogleTest runs the constructor before SetUp, so the size is in place by then. The
        // pixels sampled below must lie within it.
        windowWidth = 200;
        windowHeight = 150;
    }
};

TEST_F(LayoutRenderTest, NewFormatLayoutAndItsAnimation) {
    auto* layout = load<QXLayerJson2x>("render_new.json");
    ASSERT_NE(layout, nullptr);
    stepFrames(1);
    PixelBuffer frame = readFrame();
    dumpPng(frame, "layout_render_new");
    // The 120 x 80 blue panel background at (20, 20); the green sprite at (10, 10) inside it; the
    // red 20 x 20 sprite centred on (80, 60), over the panel.
    EXPECT_COLOR_NEAR(frame.at(22, 22), kBlue, 2);
    // The panel covers x 20 to 140 and y 20 to 100, so this sample and (22, 22) sit two pixels
    // inside opposite corners.
    EXPECT_COLOR_NEAR(frame.at(138, 98), kBlue, 2);
    EXPECT_COLOR_NEAR(frame.at(35, 35), kGreen, 2);
    EXPECT_COLOR_NEAR(frame.at(80, 60), kRed, 2);
    EXPECT_COLOR_NEAR(frame.at(71, 51), kRed, 2);
    EXPECT_COLOR_NEAR(frame.at(18, 60), kClear, 2);
    EXPECT_COLOR_NEAR(frame.at(150, 120), kClear, 2);

    layout->playAnimation("slide", false, false, nullptr, nullptr);
    stepSeconds(0.55f);
    frame = readFrame();
    dumpPng(frame, "layout_render_new_slid");
    EXPECT_COLOR_NEAR(frame.at(80, 60), kBlue, 2);
    EXPECT_COLOR_NEAR(frame.at(140, 60), kRed, 2);
    // The moved sprite spans x 130 to 150, and 148 lies beyond the panel's edge at 140: the sprite
    // is drawn there too, not cut off.
    EXPECT_COLOR_NEAR(frame.at(148, 60), kRed, 2);
}

TEST_F(LayoutRenderTest, OldFormatLayoutAndItsAnimation) {
    auto* layout = load<QXLayerJson1x>("render_old.json");
    ASSERT_NE(layout, nullptr);
    stepFrames(1);
    PixelBuffer frame = readFrame();
    dumpPng(frame, "layout_render_old");
    // Blue 40 x 20 centred on (40, 30); red 20 x 20 centred on (100, 90).
    EXPECT_COLOR_NEAR(frame.at(40, 30), kBlue, 2);
    EXPECT_COLOR_NEAR(frame.at(21, 21), kBlue, 2);
    EXPECT_COLOR_NEAR(frame.at(100, 90), kRed, 2);
    // Clear before the animation, so the red found here afterwards must come from "drop".
    EXPECT_COLOR_NEAR(frame.at(100, 20), kClear, 2);

    layout->playAnimation("drop", true, false, nullptr, nullptr);
    stepSeconds(0.6f);
    frame = readFrame();
    dumpPng(frame, "layout_render_old_dropped");
    EXPECT_COLOR_NEAR(frame.at(100, 20), kRed, 2);
    EXPECT_COLOR_NEAR(frame.at(100, 90), kClear, 2);
}

}  // namespace
