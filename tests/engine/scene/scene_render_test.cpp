// A running scene drawn by Director::stepFrame at the game's design resolution, scaled to the
// frame: the drawing nodes together, read back and written as a PNG for looking at.
#include <gtest/gtest.h>

#include <string>

#include "DrawingTestHelpers.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/SceneGlTest.h"

using namespace engine;
using namespace draw_test;
using testing_support::PixelBuffer;
using testing_support::stepFrames;

namespace {

class SceneRenderTest : public testing_support::SceneGlTest {};

TEST_F(SceneRenderTest, ARunningSceneRendersThroughTheFrameLoopAtTheFrameScale) {
    // The design height 768 on a frame of half that height: two points to a pixel (the fixed
    // height policy widens the design to 1364 to fill the frame).
    makeView(682, 384);
    ASSERT_EQ(Director::getInstance()->getWinSize(), Size(1364, 768));
    Scene* scene = runEmptyScene();
    scene->addChild(LayerGradient::create(Color4B(40, 40, 120, 255), Color4B(10, 10, 30, 255)));

    Texture2D* picture = makeTexture(64, 32, quadrants(64, 32));
    Sprite* upright = Sprite::createWithTexture(picture);
    upright->setPosition(200, 600);
    upright->setScale(2);  // design 136..264 x 568..632
    scene->addChild(upright);
    Sprite* flipped = Sprite::createWithTexture(picture);
    flipped->setPosition(500, 600);
    flipped->setScale(2);
    flipped->setFlippedX(true);
    flipped->setFlippedY(true);
    scene->addChild(flipped);
    Sprite* turned = Sprite::createWithTexture(picture);
    turned->setPosition(800, 600);
    turned->setScale(2);
    turned->setRotation(90);
    scene->addChild(turned);

    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(makeTexture(128, 128, quadrants(128, 128))));
    timer->setPosition(200, 250);
    timer->setPercentage(60);
    scene->addChild(timer);

    ClippingNode* clip = ClippingNode::create(Sprite::createWithTexture(
        makeTexture(128, 128, [](int x, int y) {
            int dx = x - 64, dy = y - 64;
            return dx * dx + dy * dy < 60 * 60 ? Color4B::WHITE : Color4B(0, 0, 0, 0);
        })));
    clip->setAlphaThreshold(0);
    clip->setPosition(500, 250);
    Sprite* clipped = Sprite::createWithTexture(picture);
    clipped->setScale(4);
    clip->addChild(clipped);
    scene->addChild(clip);

    RenderTexture* rt = RenderTexture::create(128, 128);
    rt->setPosition(800, 250);
    scene->addChild(rt);
    rt->schedule(
        [rt, picture](float) {
            rt->beginWithClear(0.5f, 0.5f, 0.5f, 0.5f);  // premultiplied half-transparent white
            Sprite* s = Sprite::createWithTexture(picture);
            s->setPosition(64, 64);
            s->setScale(2);  // the texture's x 0..128, y 32..96
            s->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, kFlagTransformDirty);
            rt->end();
            Director::getInstance()->getRenderer()->render();
        },
        "redraw");

    stepFrames(2);
    PixelBuffer f = readFrame();
    ASSERT_EQ(f.width(), 682);
    ASSERT_EQ(f.height(), 384);
    const std::string path = testing_support::dumpPng(f, "scene_render");
    EXPECT_FALSE(path.empty());

    // Design point (x, y) is pixel (x / 2, y / 2).
    auto at = [&](float x, float y) { return f.at(static_cast<int>(x / 2), static_cast<int>(y / 2)); };
    EXPECT_COLOR_NEAR(at(168, 616), kRed, 2);
    EXPECT_COLOR_NEAR(at(232, 616), kGreen, 2);
    EXPECT_COLOR_NEAR(at(168, 584), kBlue, 2);
    EXPECT_COLOR_NEAR(at(232, 584), kYellow, 2);
    EXPECT_COLOR_NEAR(at(468, 616), kYellow, 2);  // both flips: the picture turned half round
    EXPECT_COLOR_NEAR(at(532, 584), kRed, 2);
    EXPECT_COLOR_NEAR(at(816, 660), kRed, 2);     // a quarter turn: top-left goes top-right
    EXPECT_COLOR_NEAR(at(784, 540), kYellow, 2);
    EXPECT_COLOR_NEAR(at(240, 290), kGreen, 2);   // timer at 60 %: top-right quarter shown
    EXPECT_COLOR_NEAR(at(160, 290), at(60, 290), 2) << "top-left quarter not yet: the background";
    EXPECT_COLOR_NEAR(at(480, 270), kRed, 2);     // inside the clipping circle
    EXPECT_COLOR_NEAR(at(500, 250 + 120), Rgba(25, 25, 75, 255), 16) << "the clipped picture stops at the circle";
    // The render texture, drawn in the update and shown the same frame, upright, centred on its
    // position: design x 736..864, y 186..314; its picture's yellow quarter at x 800..864,
    // y 218..250, grey over the background above the picture.
    EXPECT_COLOR_NEAR(at(832, 234), kYellow, 2);
    EXPECT_COLOR_NEAR(at(768, 266), kRed, 2);
    Rgba veil = at(800, 300), background = at(950, 300);
    EXPECT_NEAR(veil.r, 128 + background.r / 2, 3) << "half-transparent grey over the background";
}

}  // namespace
