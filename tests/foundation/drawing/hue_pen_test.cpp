// The hue pen: its hue rules, the automatic hue step, the hue matrix and what its stamps paint.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>

#include "bridge/QXJavaBridge.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "foundation/QXPenHue.h"
#include "foundation/SpriteWithHue.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/PaintingFixture.h"
#include "toolkit/QXCanvas.h"

using engine::Vec2;
using testing_support::Rgba;

namespace {

constexpr float kPi = 3.1415927f;

class HuePenTest : public painting_test::PaintingTest {
protected:
    void SetUp() override {
        PaintingTest::SetUp();
        if (IsSkipped()) return;
        QXJavaBridge::resetBridgeState();
        canvas = QXCanvas::create(32, 32);
        pen = QXPenHue::create("pen/solid_brush.png");
        ASSERT_NE(pen, nullptr);
        canvas->setPen(pen);
        scene->addChild(canvas);
    }
    void TearDown() override {
        QXJavaBridge::resetBridgeState();
        PaintingTest::TearDown();
    }
    float degreesOf(const engine::RefPtr<QXPenSprite>& sprite) const {
        return dynamic_cast<SpriteWithHue*>(sprite.get())->getHue() * 180.0f / kPi;
    }
    // One drawing step of the canvas around one line of the pen.
    void line(const Vec2& from, const Vec2& to) {
        canvas->beginDraw();
        pen->drawLine(from, to);
        canvas->endDraw();
    }
    // A forwarded stroke of one dot and the given moves.
    void stroke(const std::vector<Vec2>& points) {
        engine::Touch* touch = touchAt(points.front());
        canvas->doTouchBegan(touch);
        for (size_t i = 1; i < points.size(); ++i) {
            moveTouch(touch, points[i]);
            canvas->doTouchMoved(touch);
        }
        canvas->doTouchEnded(touch);
    }

    QXCanvas* canvas = nullptr;
    QXPenHue* pen = nullptr;
};

TEST_F(HuePenTest, ANewPenTakesAnyHueAndMayNotChangeIt) {
    EXPECT_EQ(pen->getPenHueType(), PenColorHueAny);
    EXPECT_EQ(pen->getHueChangeAble(), 0);
    pen->setPenHue(100);
    pen->addPenHue(10);
    EXPECT_FLOAT_EQ(pen->getPenHue(), 100.0f);
}

TEST_F(HuePenTest, AddPenHueStepsToAHueOfItsType) {
    struct Case {
        PenColorHueType type;
        float from;
        float expected;
    };
    for (const Case& c : {Case{PenColorHueAny, 355, 5}, Case{PenColorHueInsideBand, 260, 270},
                          Case{PenColorHueInsideBand, 270, 80}, Case{PenColorHueOutsideBand, 60, 280}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.from);
        pen->setHueChangeAble(1);
        pen->setPenHueType(c.type);
        pen->setPenHue(c.from);
        pen->addPenHue(10);
        EXPECT_FLOAT_EQ(pen->getPenHue(), c.expected);
        for (const auto& sprite : pen->getSpritePool()) EXPECT_NEAR(degreesOf(sprite), c.expected, 1e-3);
    }
}

TEST_F(HuePenTest, AnErasingPenKeepsItsHue) {
    pen->setHueChangeAble(1);
    pen->setPenHue(200);
    pen->setPenEraserMode(true);
    pen->addPenHue(10);
    EXPECT_FLOAT_EQ(pen->getPenHue(), 200.0f);
}

// A step that can never reach a hue of the band ends with the hue unchanged.
TEST_F(HuePenTest, AHueSearchThatFindsNothingEnds) {
    pen->setHueChangeAble(1);
    pen->setPenHueType(PenColorHueInsideBand);
    for (float step : {0.0f, -360.0f, 360.0f, 720.0f}) {
        pen->setPenHue(300);
        pen->addPenHue(step);
        EXPECT_FLOAT_EQ(pen->getPenHue(), 300.0f) << step;
    }
    pen->setPenHue(300);
    pen->addPenHue(-40);  // backwards: 260 is inside
    EXPECT_FLOAT_EQ(pen->getPenHue(), 260.0f);
    pen->setPenHueType(PenColorHueOutsideBand);
    pen->setPenHue(280);
    pen->addPenHue(200);  // 120 no, 320 yes
    EXPECT_FLOAT_EQ(pen->getPenHue(), 320.0f);
}

TEST_F(HuePenTest, SetPenHueFoldsOutOfRangeValuesToZeroOnEveryStamp) {
    for (float degrees : {360.0f, -5.0f, 0.0f, 400.0f}) {
        pen->setPenHue(degrees);
        EXPECT_EQ(pen->getPenHue(), 0.0f) << degrees;
    }
    pen->setPenHue(100);
    line(Vec2(0, 5), Vec2(20, 5));  // grows the pool
    ASSERT_GT(pen->getSpritePool().size(), 1u);
    for (const auto& sprite : pen->getSpritePool()) EXPECT_NEAR(degreesOf(sprite), 100.0f, 1e-3);
}

TEST_F(HuePenTest, StartAngleChoosesTheBand) {
    pen->setStartHueAngle(70);
    EXPECT_EQ(pen->getPenHueType(), PenColorHueInsideBand);
    pen->setStartHueAngle(276);
    EXPECT_EQ(pen->getPenHueType(), PenColorHueOutsideBand);
}

// Five stamps inside the canvas in one step advance the hue by 10, four do not, and two
// qualifying steps less than 500 ms apart advance it once.
TEST_F(HuePenTest, TheHueAdvancesOnlyWhileReallyPainting) {
    pen->setHueChangeAble(1);
    pen->setAutoAddHueEachDraw(true);
    int callbacks = 0;
    pen->setOnDrawingCallBack([&](engine::Node* node) {
        EXPECT_EQ(node, pen);
        ++callbacks;
    });
    pen->setPenHue(0);
    line(Vec2(5, 5), Vec2(8, 5));  // a stroke of its own: 4 stamps
    EXPECT_EQ(pen->getEachchangeNum(), 4);
    EXPECT_FLOAT_EQ(pen->getPenHue(), 0.0f);
    line(Vec2(5, 8), Vec2(9, 8));  // 5 stamps
    EXPECT_EQ(pen->getEachchangeNum(), 5);
    EXPECT_FLOAT_EQ(pen->getPenHue(), 10.0f);
    testing_support::stepSeconds(0.2f);
    line(Vec2(5, 11), Vec2(9, 11));
    EXPECT_FLOAT_EQ(pen->getPenHue(), 10.0f) << "within 500 ms of the last step";
    testing_support::stepSeconds(0.4f);
    line(Vec2(5, 14), Vec2(9, 14));
    EXPECT_FLOAT_EQ(pen->getPenHue(), 20.0f);
    line(Vec2(40, 40), Vec2(60, 40));  // outside the canvas: counts nothing
    EXPECT_EQ(pen->getEachchangeNum(), 0);
    EXPECT_EQ(callbacks, 5);
}

TEST_F(HuePenTest, ADotAtAStrokeStartIsLoggedAndPaintsOneStamp) {
    testing_support::LogCapture log;
    stroke({Vec2(10, 10)});
    EXPECT_EQ(log.count("_drawHueLine: --------draw point near-----------"), 1u);
    EXPECT_EQ(canvas->countPaintedPixels().painted, 16);
}

TEST_F(HuePenTest, ACloneKeepsTheBrushLookAndIndexButNotTheHue) {
    pen->setPenSize(2);
    pen->setDrawStep(3);
    pen->setPenIndex(7);
    pen->setPenHue(90);
    auto* copy = dynamic_cast<QXPenHue*>(pen->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getPenSize(), 2.0f);
    EXPECT_EQ(copy->getDrawStep(), 3);
    EXPECT_EQ(copy->getPenIndex(), 7);
    EXPECT_EQ(copy->getPenHue(), 0.0f);
}

// The hue turns the brush's colour about the grey axis: red by 120 degrees is green, by 240 blue.
TEST_F(HuePenTest, StampsPaintTheTurnedColour) {
    QXPenHue* red = QXPenHue::create("pen/red_brush.png");
    ASSERT_NE(red, nullptr);
    canvas->setPen(red);
    struct Case {
        float hue;
        Rgba expected;
    };
    for (const Case& c : {Case{0, {255, 0, 0, 255}}, Case{120, {0, 255, 0, 255}}, Case{240, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.hue);
        canvas->clear(0, 0, 0, 0);
        red->setPenHue(c.hue);
        stroke({Vec2(8, 8), Vec2(20, 8)});
        const testing_support::PixelBuffer pixels = picture(canvas->getRender());
        EXPECT_COLOR_NEAR(pixels.at(14, 8), c.expected, 2);
        EXPECT_EQ(pixels.at(14, 20), Rgba());
    }
    red->setPenOpacity(128);
    red->setPenHue(120);
    canvas->clear(0, 0, 0, 0);
    stroke({Vec2(16, 16)});
    EXPECT_COLOR_NEAR(picture(canvas->getRender()).at(16, 16), Rgba(0, 128, 0, 128), 2);
}

// The hue is a uniform of the one shared program, written when a hue changes: every hue stamp
// draws with the hue written last, whichever pen it belongs to.
TEST_F(HuePenTest, AllHueStampsShareTheHueWrittenLast) {
    QXPenHue* first = QXPenHue::create("pen/red_brush.png");
    canvas->setPen(first);
    first->setPenHue(120);
    QXPenHue* second = QXPenHue::create("pen/red_brush.png");
    ASSERT_NE(second, nullptr);
    second->setPenHue(240);
    stroke({Vec2(16, 16)});  // the first pen's stamp
    EXPECT_COLOR_NEAR(picture(canvas->getRender()).at(16, 16), Rgba(0, 0, 255, 255), 2);
}

TEST(HueMatrixTest, ZeroIsTheIdentityAndAQuarterTurnMatches) {
    const std::array<float, 9> identity = SpriteWithHue::hueMatrix(0);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(identity[i], i % 4 == 0 ? 1.0f : 0.0f) << i;
    const std::array<float, 9> quarter = SpriteWithHue::hueMatrix(kPi / 2);
    const float third = 1.0f / 3.0f, root = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(quarter[0], third, 1e-6);
    EXPECT_NEAR(quarter[1], third + root, 1e-6);
    EXPECT_NEAR(quarter[2], third - root, 1e-6);
    // A rotation about grey: grey stays grey, and the columns are of unit length.
    for (int col = 0; col < 3; ++col) {
        float sum = 0, length = 0;
        for (int row = 0; row < 3; ++row) {
            sum += quarter[row * 3 + col];
            length += quarter[row * 3 + col] * quarter[row * 3 + col];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6);
        EXPECT_NEAR(length, 1.0f, 1e-6);
    }
}

}  // namespace
