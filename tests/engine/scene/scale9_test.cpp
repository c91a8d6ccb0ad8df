#include <gtest/gtest.h>

#include <string>

#include "DrawingTestHelpers.h"
#include "engine/base/Ref.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scale9Sprite.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using namespace engine;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::SceneGlTest;

namespace {

std::string fixture(const std::string& name) { return std::string(CLINIC_TEST_DATA_DIR) + "/scene/" + name; }

// The nine regions of nine.png (30 x 30, caps of 10), top row first.
const Rgba kNine[3][3] = {{Rgba(255, 0, 0, 255), Rgba(255, 0, 255, 255), Rgba(0, 255, 0, 255)},
                          {Rgba(128, 128, 128, 255), Rgba(255, 255, 255, 255), Rgba(255, 128, 0, 255)},
                          {Rgba(0, 0, 255, 255), Rgba(0, 255, 255, 255), Rgba(255, 255, 0, 255)}};

class Scale9Test : public SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (!IsSkipped()) useWindow(128, 128);
    }
    PixelBuffer drawAtOrigin(Scale9Sprite* s, const std::string& name) {
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(Vec2::ZERO);
        drawAlone(s);
        PixelBuffer frame = readFrame();
        testing_support::dumpPng(frame, name);
        return frame;
    }
    // Checks a 90 x 60 nine-slice drawing: corners of 10, stretched edges and centre.
    void expectStretched(const PixelBuffer& f) {
        const int xs[3] = {5, 45, 85}, ys[3] = {55, 30, 5};  // region centres, top row first
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_COLOR_NEAR(f.at(xs[col], ys[row]), kNine[row][col], 2) << "region " << row << "," << col;
        // The corners keep their size exactly: the last corner pixel and the first edge pixels.
        EXPECT_COLOR_NEAR(f.at(9, 59), kNine[0][0], 2);
        EXPECT_COLOR_NEAR(f.at(0, 50), kNine[0][0], 2);
        EXPECT_COLOR_NEAR(f.at(89, 0), kNine[2][2], 2);
        EXPECT_COLOR_NEAR(f.at(80, 9), kNine[2][2], 2);
        // Stretched parts: half a stretched texel in from their ends, where filtering blends no
        // neighbour in.
        EXPECT_COLOR_NEAR(f.at(14, 55), kNine[0][1], 2);
        EXPECT_COLOR_NEAR(f.at(75, 5), kNine[2][1], 2);
        EXPECT_COLOR_NEAR(f.at(5, 47), kNine[1][0], 2);
        EXPECT_EQ(f.at(90, 30).a, 0);
        EXPECT_EQ(f.at(45, 60).a, 0);
    }
};

}  // namespace

TEST_F(Scale9Test, CornersKeepTheirSizeWhileTheMiddleStretches) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("nine.png"), Rect::ZERO, Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    s->setPreferredSize(Size(90, 60));
    EXPECT_EQ(s->getContentSize(), Size(90, 60));
    expectStretched(drawAtOrigin(s, "scale9_stretched"));

    // Zero insets mean the middle third: the same picture here.
    Scale9Sprite* thirds = Scale9Sprite::create(fixture("nine.png"));
    thirds->setContentSize(Size(90, 60));
    expectStretched(drawAtOrigin(thirds, "scale9_thirds"));
}

TEST_F(Scale9Test, RotatedAtlasFrameSlicesTheSame) {
    // The same picture stored turned clockwise: picture pixel (px, py) at texel (29 - py, px).
    Texture2D* texture = draw_test::makeTexture(30, 30, [](int x, int y) {
        Rgba c = kNine[(29 - x) / 10][y / 10];
        return Color4B(c.r, c.g, c.b, c.a);
    });
    RefPtr<SpriteFrame> frame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 30), true, Vec2::ZERO, Size(30, 30)));
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame.get(), Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    s->setContentSize(Size(90, 60));
    expectStretched(drawAtOrigin(s, "scale9_rotated"));
}

TEST_F(Scale9Test, UnequalCapsEachKeepTheirOwnSide) {
    // A 30 x 30 picture cut at x 4 and 18, y 6 and 20 (from the top): caps of 4 left, 12 right,
    // 6 top and 10 bottom around a 14 x 14 middle, each region a colour of its own.
    const int cutsX[2] = {4, 18}, cutsY[2] = {6, 20};
    Texture2D* texture = draw_test::makeTexture(30, 30, [&](int x, int y) {
        const int col = (x >= cutsX[0]) + (x >= cutsX[1]), row = (y >= cutsY[0]) + (y >= cutsY[1]);
        const Rgba c = kNine[row][col];
        return Color4B(c.r, c.g, c.b, c.a);
    });
    Scale9Sprite* s = Scale9Sprite::createWithTexture(texture, Rect(0, 0, 30, 30), Rect(4, 6, 14, 14));
    ASSERT_NE(s, nullptr);

    // 90 x 60: the caps keep their sizes, so the right cap starts at x 78 and the top cap at y 54
    // (y counted up from the bottom cap, which ends at 10).
    s->setContentSize(Size(90, 60));
    PixelBuffer f = drawAtOrigin(s, "scale9_unequal_caps");
    struct Probe {
        int x, y, row, col;
    };
    const Probe probes[] = {
        // Each corner's innermost pixel, where a cap of the other side's size would end elsewhere.
        {3, 54, 0, 0}, {78, 54, 0, 2}, {3, 9, 2, 0}, {78, 9, 2, 2},
        {0, 59, 0, 0}, {89, 59, 0, 2}, {0, 0, 2, 0}, {89, 0, 2, 2},
        // The stretched edges and the middle, clear of the blending at their ends.
        {8, 57, 0, 1}, {74, 57, 0, 1}, {8, 5, 2, 1}, {74, 5, 2, 1},
        {2, 14, 1, 0}, {2, 50, 1, 0}, {84, 14, 1, 2}, {84, 50, 1, 2},
        {41, 32, 1, 1}, {8, 14, 1, 1}, {74, 50, 1, 1},
        // Inside the wider caps: 7 is still the bottom cap, 84 still the right cap.
        {41, 7, 2, 1}, {84, 7, 2, 2}, {84, 57, 0, 2},
    };
    for (const Probe& p : probes)
        EXPECT_COLOR_NEAR(f.at(p.x, p.y), kNine[p.row][p.col], 2) << "pixel " << p.x << "," << p.y;

    // 8 x 8 is smaller than the caps on both axes: each shrinks in proportion to its own size
    // (half here), 2 left and 6 right, 3 top and 5 bottom.
    s->setContentSize(Size(8, 8));
    f = drawAtOrigin(s, "scale9_unequal_caps_small");
    const Probe small[] = {
        {0, 7, 0, 0}, {1, 5, 0, 0}, {2, 7, 0, 2}, {7, 7, 0, 2},
        {0, 0, 2, 0}, {1, 4, 2, 0}, {2, 0, 2, 2}, {7, 4, 2, 2},
    };
    for (const Probe& p : small)
        EXPECT_COLOR_NEAR(f.at(p.x, p.y), kNine[p.row][p.col], 2) << "pixel " << p.x << "," << p.y;
}

TEST_F(Scale9Test, SlicingOffStretchesTheWholePicture) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("nine.png"), Rect::ZERO, Rect(10, 10, 10, 10));
    s->setScale9Enabled(false);
    s->setContentSize(Size(90, 60));
    PixelBuffer f = drawAtOrigin(s, "scale9_off");
    // Each region now takes a third: 30 x 20.
    EXPECT_COLOR_NEAR(f.at(25, 45), kNine[0][0], 2);
    EXPECT_COLOR_NEAR(f.at(35, 45), kNine[0][1], 2);
    EXPECT_COLOR_NEAR(f.at(35, 30), kNine[1][1], 2);
    EXPECT_COLOR_NEAR(f.at(85, 5), kNine[2][2], 2);
}

TEST_F(Scale9Test, SmallerThanItsCapsShrinksThem) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("nine.png"), Rect::ZERO, Rect(10, 10, 10, 10));
    s->setContentSize(Size(10, 10));
    PixelBuffer f = drawAtOrigin(s, "scale9_small");
    EXPECT_COLOR_NEAR(f.at(2, 7), kNine[0][0], 40);
    EXPECT_COLOR_NEAR(f.at(7, 7), kNine[0][2], 40);
    EXPECT_COLOR_NEAR(f.at(2, 2), kNine[2][0], 40);
    EXPECT_COLOR_NEAR(f.at(7, 2), kNine[2][2], 40);
    // Insets past the picture are clipped to it rather than read beyond it.
    s->setCapInsets(Rect(25, 25, 40, 40));
    s->setContentSize(Size(60, 60));
    f = drawAtOrigin(s, "scale9_clipped_insets");
    EXPECT_COLOR_NEAR(f.at(2, 57), kNine[0][0], 2);
}

TEST_F(Scale9Test, GrayStateBlendAndTint) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("nine.png"), Rect::ZERO, Rect(10, 10, 10, 10));
    s->setContentSize(Size(90, 60));
    s->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(s->getState(), Scale9Sprite::State::GRAY);
    PixelBuffer f = drawAtOrigin(s, "scale9_gray");
    EXPECT_COLOR_NEAR(f.at(5, 55), Rgba(76, 76, 76, 255), 2);       // red
    EXPECT_COLOR_NEAR(f.at(85, 55), Rgba(150, 150, 150, 255), 2);   // green
    s->setState(Scale9Sprite::State::NORMAL);
    s->setColor(Color3B(255, 0, 0));
    s->setOpacity(128);
    s->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
    f = drawAtOrigin(s, "scale9_tinted");
    // White centre tinted red at half opacity, premultiplied, added (source alpha, one) to nothing.
    Rgba centre = f.at(45, 30);
    EXPECT_NEAR(centre.r, 64, 3);
    EXPECT_EQ(centre.g, 0);
}

TEST_F(Scale9Test, InitialisersThatNameNoInsetsKeepTheSettings) {
    // As an image view sets one up: settings first, the picture after.
    Scale9Sprite* s = Scale9Sprite::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size::ZERO);
    s->setAnchorPoint(Vec2::ZERO);
    s->setCapInsets(Rect(10, 10, 10, 10));
    s->setScale9Enabled(false);
    ASSERT_TRUE(s->initWithFile(fixture("nine.png")));
    EXPECT_EQ(s->getCapInsets(), Rect(10, 10, 10, 10));
    EXPECT_FALSE(s->isScale9Enabled());
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    // A picture that cannot be loaded fails and leaves the sprite as it was.
    EXPECT_FALSE(s->initWithFile(fixture("missing.png")));
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(Scale9Sprite::create(fixture("missing.png")), nullptr);
}
