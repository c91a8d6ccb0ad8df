// The tutorial spotlight: taps blocked while the hole shrinks, the one closing tap, the end
// callback once 0.8 s later, and the veil with its hole by pixels.
#include <gtest/gtest.h>

#include "../base/SceneBaseTestSupport.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "screens/GuideCircle.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using engine::Vec2;
using namespace scene_base_test;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class GuideCircleTest : public SceneBaseTest {
protected:
    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        useWindow(400, 300);
        engineScene = runEmptyScene();
        // The screen beneath: white, and counting the taps that reach it.
        engineScene->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 400, 300));
        below = QXLayer::create();
        below->setContentSize(engine::Size(400, 300));
        below->setOnClick([this](engine::Node*, QXTouchEvent*) { ++belowTaps; });
        engineScene->addChild(below);
        layout = QXLayerJson::create("game/json/infoDialog.json");
        ASSERT_NE(layout, nullptr);
        layout->setVisible(false);
        engineScene->addChild(layout);
        guide = GuideCircle::create(layout);
        ASSERT_NE(guide, nullptr);
        guide->setEndTechCallBack([this] { ++ends; });
        guide->setMaskEndPos(kHole);
        engineScene->addChild(guide, 10);
    }
    void tapAt(const Vec2& world) {
        testing_support::TouchInjector touches;
        touches.tap(touches.screenOfWorld(world));
    }

    static constexpr Vec2 kHole{150, 120};
    QXLayer* below = nullptr;
    QXLayerJson* layout = nullptr;
    GuideCircle* guide = nullptr;
    int belowTaps = 0;
    int ends = 0;
};

TEST_F(GuideCircleTest, CreateFailsWithoutALayout) { EXPECT_EQ(GuideCircle::create(nullptr), nullptr); }

TEST_F(GuideCircleTest, TapsOfTheFirstSecondReachNothingTheNextOneClosesItAndTheEndRunsOnce) {
    ASSERT_TRUE(guide->beginTeach());
    for (float wait : {0.1f, 0.4f, 0.4f}) {  // at 0.1, 0.5 and 0.9 s
        stepSeconds(wait);
        tapAt(Vec2(30, 30));
        tapAt(kHole);
    }
    stepSeconds(0.2f);  // the hole is at its point
    EXPECT_EQ(belowTaps, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_FLOAT_EQ(guide->getMaskSprite()->getScale(), GuideCircle::kPointScale);

    tapAt(Vec2(380, 280));  // far from the hole: any tap closes
    stepFrames(1);
    tapAt(kHole);
    tapAt(Vec2(10, 10));
    stepSeconds(GuideCircle::kOpenSeconds - 0.05f);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(guide->isVisible());
    stepSeconds(0.1f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(belowTaps, 0) << "no tap went through while it showed";
    stepSeconds(1);
    guide->endTeach();
    EXPECT_EQ(ends, 1);
    // Hidden, it takes no touches any more.
    tapAt(Vec2(30, 30));
    EXPECT_EQ(belowTaps, 1);
}

TEST_F(GuideCircleTest, TheVeilDarkensTheScreenAndItsHoleShowsTheScreenBeneath) {
    ASSERT_TRUE(guide->beginTeach());
    stepSeconds(1.2f);
    const testing_support::PixelBuffer frame = readFrame();
    // 80 % black over white.
    for (const Vec2& p : {Vec2(10, 10), Vec2(390, 290), Vec2(kHole.x, kHole.y - 70), Vec2(kHole.x, kHole.y + 70)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_NEAR(frame.at(p.x, p.y).r, 51, 3);
    }
    // The mask is a 100 x 100 ellipse: the screen shows through around its point.
    for (const Vec2& p : {kHole, Vec2(kHole.x, kHole.y + 35), Vec2(kHole.x, kHole.y - 35), Vec2(kHole.x + 35, kHole.y)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_GT(frame.at(p.x, p.y).r, 240);
    }
    // Opened, the veil is gone.
    tapAt(kHole);
    stepSeconds(GuideCircle::kOpenSeconds + 0.1f);
    EXPECT_GT(readFrame().at(10, 10).r, 250);
}

// A scene centres its layout on a screen wider than the design, so the layout lies off the
// scene's origin: the veil and the blocker still cover the whole screen.
TEST_F(GuideCircleTest, OverALayoutOffTheScenesOriginTheVeilAndTheBlockerCoverTheScreen) {
    guide->removeFromParent();
    layout->setPosition(Vec2(60, 0));
    guide = GuideCircle::create(layout);
    ASSERT_NE(guide, nullptr);
    guide->setMaskEndPos(kHole);
    engineScene->addChild(guide, 10);
    ASSERT_TRUE(guide->beginTeach());
    stepSeconds(1.2f);
    const testing_support::PixelBuffer frame = readFrame();
    for (const Vec2& p : {Vec2(10, 150), Vec2(390, 150), Vec2(395, 20)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_NEAR(frame.at(p.x, p.y).r, 51, 3);
    }
    EXPECT_GT(frame.at(kHole.x, kHole.y).r, 240);
    // A tap at the right edge closes the spotlight and reaches nothing beneath.
    tapAt(Vec2(390, 150));
    stepSeconds(GuideCircle::kOpenSeconds + 0.1f);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(belowTaps, 0);
}

}  // namespace
