// Progress timers: bars and radial sweeps, checked on the pixels.
#include <gtest/gtest.h>

#include "DrawingTestHelpers.h"
#include "engine/actions/ProgressActions.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/SceneGlTest.h"

using namespace engine;
using namespace draw_test;
using testing_support::PixelBuffer;
using testing_support::stepFrames;

namespace {

class ProgressTimerTest : public SmallWindowTest {
protected:
    void SetUp() override {
        SmallWindowTest::SetUp();
        if (IsSkipped()) return;
        // A 32 x 32 quadrant picture centred at (32, 32): red top-left, green top-right, blue
        // bottom-left, yellow bottom-right.
        _timer = ProgressTimer::create(Sprite::createWithTexture(makeTexture(32, 32, quadrants(32, 32))));
        _timer->setPosition(32, 32);
        _scene->addChild(_timer);
    }

    ProgressTimer* _timer = nullptr;
};

TEST_F(ProgressTimerTest, StartsEmptyWithTheUsualDefaults) {
    EXPECT_EQ(_timer->getType(), ProgressTimer::Type::RADIAL);
    EXPECT_EQ(_timer->getPercentage(), 0);
    EXPECT_EQ(_timer->getMidpoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(_timer->getBarChangeRate(), Vec2(1, 1));
    EXPECT_EQ(_timer->getContentSize(), Size(32, 32));
    EXPECT_EQ(frame().countNonTransparent(), 0u);
    _timer->setPercentage(150);
    EXPECT_EQ(_timer->getPercentage(), 100);
    EXPECT_EQ(frame().countNonTransparent(), 32u * 32u) << "full: the whole picture";
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, AQuarterShowsTheRightPartOfThePicture) {
    // Picture pixels span x 16..48, y 16..48; quadrant centres at 24 and 40.
    struct Case {
        const char* name;
        ProgressTimer::Type type;
        Vec2 midpoint, rate;
        bool reverse;
        Rgba tl, tr, bl, br;
        size_t pixels;
    };
    const Case cases[] = {
        {"radial, clockwise from noon", ProgressTimer::Type::RADIAL, {0.5f, 0.5f}, {1, 1}, false, kNone, kGreen, kNone,
         kNone, 16 * 16},
        {"radial, reversed", ProgressTimer::Type::RADIAL, {0.5f, 0.5f}, {1, 1}, true, kRed, kNone, kNone, kNone, 16 * 16},
        {"bar from the left", ProgressTimer::Type::BAR, {0, 0.5f}, {1, 0}, false, kRed, kNone, kBlue, kNone, 8 * 32},
        {"bar from the bottom", ProgressTimer::Type::BAR, {0.5f, 0}, {0, 1}, false, kNone, kNone, kBlue, kYellow, 32 * 8},
        {"bar from the right", ProgressTimer::Type::BAR, {1, 0.5f}, {1, 0}, false, kNone, kGreen, kNone, kYellow,
         8 * 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _timer->setType(c.type);
        _timer->setMidpoint(c.midpoint);
        _timer->setBarChangeRate(c.rate);
        _timer->setReverseDirection(c.reverse);
        _timer->setPercentage(25);
        PixelBuffer f = frame();
        // Sample close to the picture's outer corners, where bar quarters and sectors both reach.
        EXPECT_COLOR_NEAR(f.at(19, 45), c.tl, 0);
        EXPECT_COLOR_NEAR(f.at(44, 45), c.tr, 0);
        EXPECT_COLOR_NEAR(f.at(19, 18), c.bl, 0);
        EXPECT_COLOR_NEAR(f.at(44, 18), c.br, 0);
        // Edges of triangles may round a pixel either way.
        EXPECT_NEAR(static_cast<double>(f.countNonTransparent()), static_cast<double>(c.pixels), 32.0);
    }
}

TEST_F(ProgressTimerTest, RadialSweepPassesCornersInOrder) {
    // 60 %: noon round past six o'clock to about seven; bottom-left corner not yet reached.
    _timer->setPercentage(60);
    PixelBuffer f = frame();
    EXPECT_COLOR_NEAR(f.at(44, 45), kGreen, 0);
    EXPECT_COLOR_NEAR(f.at(44, 18), kYellow, 0);
    EXPECT_COLOR_NEAR(f.at(30, 18), kBlue, 0) << "just past six o'clock";
    EXPECT_EQ(f.at(17, 20), kNone);
    EXPECT_EQ(f.at(19, 45), kNone);
    // Off-centre midpoint: the sector is measured from it.
    _timer->setMidpoint(Vec2(0, 0));
    _timer->setPercentage(12.5f);  // from straight up 45 degrees: the top-left triangle
    f = frame();
    EXPECT_COLOR_NEAR(f.at(20, 44), kRed, 0);
    EXPECT_EQ(f.at(44, 20), kNone);
}

TEST_F(ProgressTimerTest, ProgressActionsAndColourDriveIt) {
    _timer->setType(ProgressTimer::Type::BAR);
    _timer->setMidpoint(Vec2(0, 0.5f));
    _timer->setBarChangeRate(Vec2(1, 0));
    _timer->runAction(ProgressTo::create(1.0f, 50));
    testing_support::stepSeconds(0.5f);
    EXPECT_NEAR(_timer->getPercentage(), 25, 1);
    testing_support::stepSeconds(0.6f);
    EXPECT_EQ(_timer->getPercentage(), 50);
    // The timer's opacity and the sprite's colour both tint the picture (premultiplied).
    _timer->setOpacity(128);
    _timer->getSprite()->setColor(Color3B(255, 0, 0));
    PixelBuffer f = frame();
    EXPECT_COLOR_NEAR(f.at(20, 45), Rgba(128, 0, 0, 128), 1);
    EXPECT_EQ(f.at(40, 45), kNone);
}

}  // namespace
