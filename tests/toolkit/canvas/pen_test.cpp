// Pens: where the stamps of a line fall (from the pooled stamp sprites' places), the pool, the
// look applied to every stamp, curves, and strokes that carry from step to step.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "support/PaintingFixture.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXPen.h"

using engine::Vec2;

namespace {

// Draws lines and curves with a pen set on a canvas and checks where the stamps land, mostly by
// reading the places of the pen's pooled sprites rather than pixels. SetUp gives each test its own
// 64 x 64 canvas and solid-brush pen. Each drawing step runs between beginDraw and endDraw, and
// the pool is filled again from its first sprite in the next step, so a sprite not needed by a
// step still shows an older place.
class PenTest : public painting_test::PaintingTest {
protected:
    void SetUp() override {
        PaintingTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        canvas = QXCanvas::create(64, 64);
        pen = QXPen::create("pen/solid_brush.png");
        // A fatal failure here keeps the test body from running, so the tests use the pen without
        // checking it.
        ASSERT_NE(pen, nullptr);
        canvas->setPen(pen);
        scene->addChild(canvas);
    }
    // One drawing step of lines with a pen whose pool is no larger than the step needs (a fresh
    // pen, or a step at least as long as any before): the places of the whole pool, in order.
    std::vector<float> stepXs(const std::vector<std::pair<Vec2, Vec2>>& lines) {
        canvas->beginDraw();
        for (const auto& [from, to] : lines) pen->drawLine(from, to);
        std::vector<float> xs;
        for (const auto& sprite : pen->getSpritePool()) xs.push_back(sprite->getPosition().x);
        canvas->endDraw();
        return xs;
    }

    QXCanvas* canvas = nullptr;
    QXPen* pen = nullptr;
};

TEST_F(PenTest, StampsFallEveryDrawStepFromTheStartOfTheStroke) {
    struct Case {
        int step;
        std::vector<float> xs;
    };
    // With step 3 on a line of 10 the stamps are 0, 3, 6 and 9; the next would be at 12, past the
    // end, and the end point gets no stamp of its own.
    for (const Case& c : {Case{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, Case{3, {0, 3, 6, 9}}}) {
        SCOPED_TRACE(c.step);
        // A new pen for each case: the 11 sprites of the first would otherwise still be in the
        // pool, and stepXs returns the whole pool.
        pen = QXPen::create("pen/solid_brush.png");
        canvas->setPen(pen);
        pen->setDrawStep(c.step);
        EXPECT_EQ(stepXs({{Vec2(0, 0), Vec2(10, 0)}}), c.xs);
    }
}

TEST_F(PenTest, WithinAStrokeSegmentsContinueFromTheLastStamp) {
    pen->setDrawStep(3);
    pen->beginDrawContinuousLine();
    canvas->beginDraw();
    pen->drawLine(Vec2(0, 0), Vec2(10, 0));  // 0, 3, 6, 9
    canvas->endDraw();
    canvas->beginDraw();
    // The distance counts from the stamp at 9, not from the start of this line at 10, so the one
    // stamp falls at 12, in slot 0.
    pen->drawLine(Vec2(10, 0), Vec2(12, 0));  // 3 from the last stamp
    EXPECT_FLOAT_EQ(pen->getSpritePool()[0]->getPosition().x, 12.0f);
    canvas->endDraw();
    canvas->beginDraw();
    pen->drawLine(Vec2(12, 0), Vec2(14.5f, 0));  // 2.5: nothing yet
    pen->drawLine(Vec2(14.5f, 0), Vec2(15, 0));  // 3 from 12 in all
    EXPECT_FLOAT_EQ(pen->getSpritePool()[0]->getPosition().x, 15.0f);
    // The 3 dates from the first step, which filled slots 0 to 3; the later steps wrote slot 0
    // only.
    EXPECT_FLOAT_EQ(pen->getSpritePool()[1]->getPosition().x, 3.0f) << "one stamp in this step: the second keeps its place";
    canvas->endDraw();
    pen->endDrawContinuousLine();
    EXPECT_FALSE(pen->isDrawContinuousLine());
}

TEST_F(PenTest, ATapIsOneStampAndAShortBezierIsOneSegment) {
    EXPECT_EQ(stepXs({{Vec2(7, 7), Vec2(7, 7)}}), std::vector<float>{7});
    // The step is far longer than the curve, so the spacing alone would give no stamp.
    pen->setDrawStep(100);
    canvas->beginDraw();
    pen->drawBezier(Vec2(1, 1), Vec2(2, 1), Vec2(2, 2), Vec2(3, 2));  // polygon of 3 px
    EXPECT_EQ(pen->getSpritePool()[0]->getPosition(), Vec2(3, 2)) << "a stroke start stamps its end point";
    canvas->endDraw();
}

TEST_F(PenTest, ACurveStampsAlongItsPath) {
    canvas->beginDraw();
    pen->drawQuadraticBezier(Vec2(10, 10), Vec2(30, 50), Vec2(50, 10));
    canvas->endDraw();
    const testing_support::PixelBuffer pixels = picture(canvas->getRender());
    testing_support::dumpPng(pixels, "pen_quadratic");
    EXPECT_EQ(pixels.at(10, 10).a, 255);
    // Halfway along, y is 0.25 x 10 + 0.5 x 50 + 0.25 x 10 = 30: the curve reaches only half the
    // height of its control point.
    EXPECT_EQ(pixels.at(30, 30).a, 255) << "the apex of the curve";
    EXPECT_EQ(pixels.at(50, 10).a, 255);
    EXPECT_EQ(pixels.at(30, 12).a, 0);
}

TEST_F(PenTest, ThePoolGrowsOnlyForTheLargestStep) {
    // Both ends are stamped, so a length of 299 at step 1 takes 300 stamps.
    EXPECT_EQ(stepXs({{Vec2(0, 1), Vec2(299, 1)}}).size(), 300u);
    EXPECT_EQ(pen->getSpritePool().size(), 300u);
    // The result is not compared: it would hold 100 new places followed by 200 old ones.
    stepXs({{Vec2(0, 2), Vec2(99, 2)}});
    EXPECT_EQ(pen->getSpritePool().size(), 300u) << "the next step reuses the pool";
}

TEST_F(PenTest, TheLookReachesEveryStampIncludingLaterOnes) {
    pen->setPenSize(2.5f);
    pen->setPenOpacity(128);
    pen->setPenColor(engine::Color3B(10, 20, 30));
    pen->setPenEraserMode(true);
    stepXs({{Vec2(0, 0), Vec2(20, 0)}});
    ASSERT_EQ(pen->getSpritePool().size(), 21u);
    for (const auto& sprite : pen->getSpritePool()) {
        EXPECT_FLOAT_EQ(sprite->getScale(), 2.5f);
        EXPECT_EQ(sprite->getOpacity(), 128);
        EXPECT_EQ(sprite->getColor(), engine::Color3B(10, 20, 30));
        // A zero source factor adds no colour, and the destination keeps 1 - alpha of itself, so a
        // stamp erases by its own alpha.
        EXPECT_EQ(sprite->getBlendFunc(), (engine::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}));
    }
    EXPECT_FLOAT_EQ(pen->getPenSize(), 2.5f);
    EXPECT_FLOAT_EQ(pen->getPenTextureSize(), 10.0f);
    pen->setPenEraserMode(false);
    EXPECT_EQ(pen->getPenBlendMode(), (engine::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(PenTest, StampsTurnAlongTheStrokeOrAtRandom) {
    pen->setPenAutoRotate(true);
    pen->beginDrawContinuousLine();
    EXPECT_EQ(stepXs({{Vec2(10, 10), Vec2(10, 20)}}).size(), 11u) << "the start stamp waits for a direction";
    const auto& pool = pen->getSpritePool();
    EXPECT_EQ(pool[0]->getPosition(), Vec2(10, 10));
    EXPECT_EQ(pool[10]->getPosition(), Vec2(10, 20));
    // A line straight up gives -90 because rotation counts clockwise as positive.
    for (const auto& sprite : pool) EXPECT_NEAR(sprite->getRotation(), -90.0f, 1e-3);
    pen->endDrawContinuousLine();

    pen->setPenAutoRotate(false);
    pen->setRandomPenRotate(true, 30);
    stepXs({{Vec2(0, 30), Vec2(40, 30)}});
    for (const auto& sprite : pen->getSpritePool()) {
        const float r = sprite->getRotation();
        // The lower limit is exclusive and the upper inclusive: whole degrees from -29 to 30.
        EXPECT_GT(r, -30.0f);
        EXPECT_LE(r, 30.0f);
        EXPECT_EQ(r, std::round(r));
    }
}

TEST_F(PenTest, BadValuesAreIgnored) {
    pen->setDrawStep(0);
    pen->setDrawStep(-3);
    // Both calls leave the default step of 1 in place.
    EXPECT_EQ(pen->getDrawStep(), 1);
    EXPECT_EQ(QXPen::create("pen/missing.png"), nullptr);
}

TEST_F(PenTest, ACloneHasTheSameBrushAndLook) {
    pen->setPenSize(3.0f);
    pen->setDrawStep(4);
    pen->setPenOpacity(90);
    QXPen* copy = pen->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPenImageFileName(), "pen/solid_brush.png");
    EXPECT_FLOAT_EQ(copy->getPenSize(), 3.0f);
    EXPECT_EQ(copy->getDrawStep(), 4);
    EXPECT_EQ(copy->getPenOpacity(), 90);
}

TEST_F(PenTest, AGlidingPaletteWalksBetweenItsColours) {
    pen->setPenColorArray({engine::Color3B(0, 0, 0), engine::Color3B(100, 200, 40)});
    pen->setSmoothPenColorEveryPoint(true, 4);
    // Four steps lead from one entry to the next, so each adds a quarter of the difference; the
    // first call already returns step 1, not the entry itself.
    EXPECT_EQ(pen->getNextSmoothPenColor(), engine::Color3B(25, 50, 10));
    EXPECT_EQ(pen->getNextSmoothPenColor(), engine::Color3B(50, 100, 20));
    // 7 is one entry of 4 steps plus 3. From the second entry the walk wraps towards the first,
    // and three quarters of the way from (100, 200, 40) to black is (25, 50, 10).
    pen->setSmoothPenColor(0, 7);  // folds into the second entry, step 3
    EXPECT_EQ(pen->getPenColor(), engine::Color3B(25, 50, 10));
}

}  // namespace
