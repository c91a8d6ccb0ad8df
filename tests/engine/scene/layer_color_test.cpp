// Colour and gradient layers, checked on the pixels.
#include <gtest/gtest.h>

#include "DrawingTestHelpers.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "support/SceneGlTest.h"

using namespace engine;
using namespace draw_test;
using testing_support::PixelBuffer;
using testing_support::stepFrames;

namespace {

class LayerColorTest : public SmallWindowTest {};

TEST_F(LayerColorTest, FillsItsRectangleWithStraightAlphaColour) {
    LayerColor* full = LayerColor::create(Color4B(0, 0, 255, 255));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(64, 64)) << "the window by default";
    EXPECT_EQ(full->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    _scene->addChild(full);
    LayerColor* box = LayerColor::create(Color4B(255, 0, 0, 128), 10, 20);
    box->setPosition(5, 6);  // its position names its bottom-left corner: x 5..15, y 6..26
    _scene->addChild(box);
    PixelBuffer f = frame();
    // Straight alpha blends the alpha channel too: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_COLOR_NEAR(f.at(10, 16), Rgba(128, 0, 127, 191), 1);
    EXPECT_COLOR_NEAR(f.at(4, 16), kBlue, 0);
    EXPECT_COLOR_NEAR(f.at(15, 16), kBlue, 0);
    EXPECT_COLOR_NEAR(f.at(10, 26), kBlue, 0);

    box->changeWidthAndHeight(30, 2);
    box->setOpacity(255);
    box->setColor(Color3B(0, 255, 0));
    f = frame();
    EXPECT_COLOR_NEAR(f.at(30, 7), kGreen, 0);
    EXPECT_COLOR_NEAR(f.at(10, 16), kBlue, 0);
    box->changeWidth(0);
    EXPECT_COLOR_NEAR(frame().at(30, 7), kBlue, 0);
}

TEST_F(LayerColorTest, GradientRunsFromStartToEndAlongItsVector) {
    LayerGradient* g = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getVector(), Vec2(0, -1));
    EXPECT_TRUE(g->isCompressedInterpolation());
    _scene->addChild(g);
    // Top to bottom: red at the top row, blue at the bottom, half way in the middle.
    PixelBuffer f = frame();
    EXPECT_COLOR_NEAR(f.at(32, 63), kRed, 6);
    EXPECT_COLOR_NEAR(f.at(32, 0), kBlue, 6);
    EXPECT_COLOR_NEAR(f.at(5, 32), Rgba(127, 0, 127, 255), 6);
    EXPECT_COLOR_NEAR(f.at(60, 32), Rgba(127, 0, 127, 255), 6);

    // Left to right without compression: a straight vector leaves the ends short of the colours.
    g->setVector(Vec2(1, 0));
    g->setCompressedInterpolation(false);
    f = frame();
    // sqrt(2) + 1 over 2 sqrt(2): 85 % of the start colour at the left edge.
    EXPECT_COLOR_NEAR(f.at(0, 32), Rgba(217, 0, 38, 255), 6);
    EXPECT_COLOR_NEAR(f.at(63, 32), Rgba(38, 0, 217, 255), 6);
    g->setCompressedInterpolation(true);
    f = frame();
    EXPECT_COLOR_NEAR(f.at(0, 32), kRed, 6);
    EXPECT_COLOR_NEAR(f.at(63, 32), kBlue, 6);

    // Opacities at the two ends, scaled by the node's opacity.
    g->setStartOpacity(0);
    g->setEndColor(Color3B(0, 255, 0));
    g->setOpacity(128);
    f = frame();
    EXPECT_COLOR_NEAR(f.at(0, 32), Rgba(0, 0, 0, 0), 4);
    // Straight green at half opacity over transparent black: colour x 0.5, alpha 0.5 x 0.5.
    EXPECT_COLOR_NEAR(f.at(63, 32), Rgba(0, 127, 0, 64), 4);
}

}  // namespace
