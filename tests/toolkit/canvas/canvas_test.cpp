// The painting canvas by read-back: strokes from forwarded and own touches, erasing, clearing,
// resizing, flip-Y, cloning, and pixel counting.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/renderer/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/PaintingFixture.h"
#include "support/TouchInjector.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXGraphics.h"
#include "toolkit/QXPen.h"

using engine::Vec2;
using testing_support::PixelBuffer;
using testing_support::Rgba;

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Runs strokes through a canvas and reads its picture back to check exact pixels; the 4 x 4 brush
// makes the expected areas easy to work out by hand.
class CanvasTest : public painting_test::PaintingTest {
protected:
    // A canvas at the scene's origin with the 4 x 4 solid brush.
    QXCanvas* makeCanvas(int width, int height) {
        QXCanvas* canvas = QXCanvas::create(static_cast<float>(width), static_cast<float>(height));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_NE(canvas, nullptr);
        canvas->setPen(QXPen::create("pen/solid_brush.png"));
        EXPECT_NE(canvas->getPen(), nullptr);
        scene->addChild(canvas);
        return canvas;
    }
    // Forwards one touch straight to the canvas, bypassing its own listener, so touch drawing need
    // not be enabled. The points must not be empty, as the first is read unchecked; a single point
    // makes a tap with no move.
    void stroke(QXCanvas* canvas, const std::vector<Vec2>& points) {
        engine::Touch* touch = touchAt(points.front());
        canvas->doTouchBegan(touch);
        for (size_t i = 1; i < points.size(); ++i) {
            moveTouch(touch, points[i]);
            canvas->doTouchMoved(touch);
        }
        canvas->doTouchEnded(touch);
    }
};

TEST_F(CanvasTest, AStrokePaintsWhereDraggedAndNowhereElse) {
    QXCanvas* canvas = makeCanvas(64, 32);
    stroke(canvas, {Vec2(10, 16), Vec2(30, 16), Vec2(50, 16)});
    const PixelBuffer pixels = picture(canvas->getRender());
    testing_support::dumpPng(pixels, "canvas_stroke");
    // 4 x 4 stamps every pixel from x 10 to 50 cover x 8..51 and y 14..17.
    for (int x = 8; x < 52; ++x)
        for (int y = 14; y < 18; ++y) ASSERT_EQ(pixels.at(x, y), kWhite) << x << "," << y;
    EXPECT_EQ(pixels.countNonTransparent(), 44u * 4u);
    EXPECT_EQ(canvas->countPaintedPixels().painted, 44 * 4);
    EXPECT_EQ(canvas->countPaintedPixels().total, 64 * 32);
}

// A 4 x 4 stamp centred on (10, 20) covers x 8 to 11 and y 18 to 21; the two pixels read are its
// opposite corners.
TEST_F(CanvasTest, ATapPaintsOneStamp) {
    QXCanvas* canvas = makeCanvas(32, 32);
    stroke(canvas, {Vec2(10, 20)});
    const PixelBuffer pixels = picture(canvas->getRender());
    EXPECT_EQ(pixels.countNonTransparent(), 16u);
    EXPECT_EQ(pixels.at(8, 18), kWhite);
    EXPECT_EQ(pixels.at(11, 21), kWhite);
    EXPECT_FALSE(canvas->isTouchDrawing());
}

// Stamps from x 10 to 20 erase x 8 to 21 and y 8 to 11, which is 14 x 4 = 56 of the 1024 red
// pixels, so 968 stay.
TEST_F(CanvasTest, TheEraserZeroesAllFourBytesUnderAnOpaqueStamp) {
    QXCanvas* canvas = makeCanvas(32, 32);
    canvas->clear(1.0f, 0.0f, 0.0f, 1.0f);
    canvas->getPen()->setPenEraserMode(true);
    stroke(canvas, {Vec2(10, 10), Vec2(20, 10)});
    const PixelBuffer pixels = picture(canvas->getRender());
    for (int x = 8; x < 22; ++x)
        for (int y = 8; y < 12; ++y) ASSERT_EQ(pixels.at(x, y), kClear) << x << "," << y;
    EXPECT_EQ(pixels.at(5, 10), Rgba(255, 0, 0, 255));
    EXPECT_EQ(pixels.at(15, 13), Rgba(255, 0, 0, 255));
    EXPECT_EQ(pixels.countNonTransparent(), 32u * 32u - 14u * 4u);
}

TEST_F(CanvasTest, ClearFillsThePictureAndClearingToTransparentEmptiesIt) {
    QXCanvas* canvas = makeCanvas(16, 16);
    stroke(canvas, {Vec2(5, 5), Vec2(10, 10)});
    canvas->clear(0, 0, 1, 1);
    EXPECT_EQ(picture(canvas->getRender()).at(8, 8), Rgba(0, 0, 255, 255));
    canvas->clear(0, 0, 0, 0);
    EXPECT_EQ(canvas->countPaintedPixels().painted, 0);
}

// The offset moves x from 10 to 14, and the flip turns y 6 into 32 - 6 = 26.
TEST_F(CanvasTest, AStrokeFollowsTheOffsetAndFlipY) {
    QXCanvas* canvas = makeCanvas(32, 32);
    canvas->setTouchDrawOffset(Vec2(4, 0), true);
    canvas->setTouchDrawFlipY(true);
    stroke(canvas, {Vec2(10, 6)});
    const PixelBuffer pixels = picture(canvas->getRender());
    EXPECT_EQ(pixels.at(14, 26), kWhite);
    EXPECT_EQ(pixels.countNonTransparent(), 16u);
}

// Growing from 20 to 40 adds 10 on every side, so the stamp at (5, 15) moves to (15, 25). A
// picture copied upside down would put it at (15, 15).
TEST_F(CanvasTest, ResizingKeepsThePictureCentredAndUpright) {
    QXCanvas* canvas = makeCanvas(20, 20);
    stroke(canvas, {Vec2(5, 15)});  // top-left quarter
    engine::RenderTexture* before = canvas->getRender();
    canvas->setCanvasSize(20, 20);
    EXPECT_EQ(canvas->getRender(), before) << "the same size changes nothing";
    canvas->setCanvasSize(40, 40);
    const PixelBuffer pixels = picture(canvas->getRender());
    testing_support::dumpPng(pixels, "canvas_resized");
    EXPECT_EQ(pixels.width(), 40);
    EXPECT_EQ(pixels.at(15, 25), kWhite);
    EXPECT_EQ(pixels.countNonTransparent(), 16u);
    EXPECT_EQ(canvas->getTouchDrawRect().size.width, 40);
    EXPECT_EQ(canvas->getContentSize().height, 40);
}

TEST_F(CanvasTest, WithoutAPenStrokesPaintNothingAndFireNoCallback) {
    QXCanvas* canvas = makeCanvas(16, 16);
    QXPen* pen = canvas->getPen();
    // Handing back the pen already held must keep it alive; dropping the old reference before
    // taking the new one could destroy it.
    canvas->setPen(pen);
    EXPECT_EQ(canvas->getPen(), pen);
    int began = 0;
    canvas->setOnTouchDrawBegan([&](QXCanvas*, engine::Touch*) { ++began; });
    canvas->setPen(nullptr);
    stroke(canvas, {Vec2(4, 4), Vec2(10, 10)});
    EXPECT_EQ(began, 0);
    EXPECT_FALSE(canvas->isTouchDrawing());
    EXPECT_EQ(canvas->countPaintedPixels().painted, 0);
}

// Two moves give the two Ms. A question mark would appear if the canvas were not drawing yet in
// the began callback, or already finished in the end callback.
TEST_F(CanvasTest, CallbacksRunInStrokeOrder) {
    QXCanvas* canvas = makeCanvas(16, 16);
    std::string order;
    canvas->setOnTouchDrawBegan([&](QXCanvas* c, engine::Touch*) { order += c->isTouchDrawing() ? "B" : "?"; });
    canvas->setOnTouchDrawBeganAfter([&](QXCanvas*, engine::Touch*) { order += "A"; });
    canvas->setOnTouchDrawing([&](QXCanvas*, engine::Touch*) { order += "M"; });
    canvas->setOnTouchDrawEnd([&](QXCanvas* c, engine::Touch*) { order += c->isTouchDrawing() ? "E" : "?"; });
    stroke(canvas, {Vec2(2, 2), Vec2(5, 5), Vec2(8, 8)});
    EXPECT_EQ(order, "BAMME");
}

// The canvas's own listener: strokes begin only inside the touch rectangle, keep painting when
// they leave it, and a second finger starts nothing while one stroke is in progress.
TEST_F(CanvasTest, OwnTouchesBeginInsideTheRectangleOneStrokeAtATime) {
    QXCanvas* canvas = makeCanvas(64, 64);
    // The first flag lets the canvas listen for its own touches, which the injector then sends
    // through the window.
    canvas->setTouchDrawEnabled(true, false, false, false);
    // Covers the left half of the 64 wide canvas, so x 40 is outside while x 10 and 20 are inside.
    canvas->setCustomizeTouchRect(engine::Rect(0, 0, 32, 64));
    testing_support::TouchInjector injector;
    const auto screen = [&](float x, float y) { return injector.screenOfWorld(Vec2(x, y)); };

    injector.drag(screen(40, 10), screen(60, 10), 4);  // begins outside
    EXPECT_EQ(canvas->countPaintedPixels().painted, 0);

    injector.down(0, screen(10, 30));
    // Inside the rectangle too, so what refuses it is the stroke already in progress and not its
    // place.
    injector.down(1, screen(20, 50));  // a second finger
    injector.move(0, screen(50, 30));
    injector.move(1, screen(30, 50));
    injector.up(1, screen(30, 50));
    injector.up(0, screen(50, 30));
    const PixelBuffer pixels = picture(canvas->getRender());
    EXPECT_EQ(pixels.at(45, 30), kWhite) << "the stroke keeps painting outside the rectangle";
    EXPECT_EQ(pixels.at(25, 50), kClear) << "the second finger painted";
    // The first finger alone: x 8 to 51 by y 28 to 31, well past the rectangle's edge at 32.
    EXPECT_EQ(pixels.countNonTransparent(), 44u * 4u);
}

// Touch drawing is off until enabled, so the kind of drag through the window that paints in an
// enabled canvas does nothing here.
TEST_F(CanvasTest, TouchDrawingOffRefusesOwnTouches) {
    QXCanvas* canvas = makeCanvas(32, 32);
    testing_support::TouchInjector injector;
    injector.drag(injector.screenOfWorld(Vec2(5, 5)), injector.screenOfWorld(Vec2(20, 5)), 3);
    EXPECT_EQ(canvas->countPaintedPixels().painted, 0);
}

// The copy must match in content but own its pen: sharing it would let a later change of size or
// step on one canvas alter the other.
TEST_F(CanvasTest, ACloneCarriesThePictureThePenAndTheSettings) {
    QXCanvas* canvas = makeCanvas(24, 24);
    canvas->getPen()->setPenSize(2.0f);
    canvas->getPen()->setDrawStep(2);
    canvas->setTouchDrawFlipY(true);
    stroke(canvas, {Vec2(6, 6)});
    auto* copy = dynamic_cast<QXCanvas*>(canvas->clone(true, true)->nodeInstance());
    ASSERT_NE(copy, nullptr);
    scene->addChild(copy);
    EXPECT_EQ(copy->getCanvasSize().width, 24);
    ASSERT_NE(copy->getPen(), nullptr);
    EXPECT_NE(copy->getPen(), canvas->getPen());
    EXPECT_FLOAT_EQ(copy->getPen()->getPenSize(), 2.0f);
    EXPECT_EQ(copy->getPen()->getDrawStep(), 2);
    EXPECT_TRUE(copy->isTouchDrawFlipY());
    const PixelBuffer original = picture(canvas->getRender());
    const PixelBuffer copied = picture(copy->getRender());
    EXPECT_EQ(copied.data(), original.data());
    // Flip-Y was on for the stroke, so y 6 was painted at 24 - 6 = 18.
    EXPECT_EQ(copied.at(6, 18), kWhite);
}

// With a history of one entry, the first stroke stores the blank picture, and the second drops
// that and stores the picture with one stamp. Undo therefore returns to the first stamp, and the
// blank picture is out of reach.
TEST_F(CanvasTest, UndoPutsBackThePictureBeforeTheStroke) {
    QXCanvas* canvas = makeCanvas(16, 16);
    std::vector<CanvasUndoType> events;
    canvas->setOnUndoChanged([&](QXCanvas*, CanvasUndoType t) { events.push_back(t); });
    canvas->setEnableUndo(true, 1);
    stroke(canvas, {Vec2(4, 4)});
    stroke(canvas, {Vec2(12, 12)});
    EXPECT_EQ(canvas->getUndoSize(), 1);
    canvas->undo();
    const PixelBuffer pixels = picture(canvas->getRender());
    EXPECT_EQ(pixels.at(4, 4), kWhite);
    EXPECT_EQ(pixels.at(12, 12), kClear);
    EXPECT_EQ(pixels.countNonTransparent(), 16u);
    EXPECT_EQ(events, (std::vector<CanvasUndoType>{CanvasUndoPushed, CanvasUndoPushedDroppingOldest, CanvasUndoUndone}));
}

TEST_F(CanvasTest, ADrawnSpriteLandsInThePictureAtItsPlace) {
    QXCanvas* canvas = makeCanvas(32, 32);
    engine::Sprite* sticker = engine::Sprite::create("sticker.png");
    ASSERT_NE(sticker, nullptr);
    canvas->drawSprite(sticker, Vec2(20, 10));
    const PixelBuffer pixels = picture(canvas->getRender());
    EXPECT_EQ(pixels.at(18, 8), Rgba(0, 255, 0, 255));
    EXPECT_EQ(pixels.countNonTransparent(), 36u);
}

// Smooth mode paints the stroke on the temporary layer and, at its end, draws it again into the
// picture as one curve through its key points; keep mode never lets it reach the picture.
TEST_F(CanvasTest, SmoothAndKeepStrokesGoThroughTheTemporaryLayer) {
    QXCanvas* canvas = makeCanvas(64, 64);
    canvas->setTouchDrawEnabled(false, false, true, false);
    engine::Touch* touch = touchAt(Vec2(10, 10));
    canvas->doTouchBegan(touch);
    // An L: right along y 10 to x 40, then up to y 40, so the one sharp turn is at (40, 10).
    for (const Vec2& p : {Vec2(20, 10), Vec2(30, 10), Vec2(40, 10), Vec2(40, 20), Vec2(40, 30), Vec2(40, 40)}) {
        moveTouch(touch, p);
        canvas->doTouchMoved(touch);
    }
    EXPECT_EQ(canvas->countPaintedPixels().painted, 0) << "the stroke is still on the temporary layer";
    canvas->doTouchEnded(touch);
    const PixelBuffer pixels = picture(canvas->getRender());
    testing_support::dumpPng(pixels, "canvas_smooth");
    EXPECT_EQ(pixels.at(10, 10), kWhite);
    EXPECT_EQ(pixels.at(40, 40), kWhite);
    // The curve bends a little inside the corner, so look for it across each leg.
    const auto crossed = [&](int x0, int y0, int dx, int dy) {
        for (int i = -4; i <= 4; ++i)
            if (pixels.at(x0 + i * dx, y0 + i * dy).a == 255) return true;
        return false;
    };
    EXPECT_TRUE(crossed(25, 10, 0, 1));
    EXPECT_TRUE(crossed(40, 30, 1, 0));
    EXPECT_EQ(pixels.at(20, 30), kClear);
    // Seven touch points reduce to three: the start, the corner and the end.
    ASSERT_EQ(canvas->getTouchDrawSmoothPoints().size(), 3u);
    EXPECT_EQ(*canvas->getTouchDrawSmoothPoints()[1], Vec2(40, 10)) << "the corner is a key point";

    canvas->clear(0, 0, 0, 0);
    canvas->setTouchDrawEnabled(false, true, false, false);
    stroke(canvas, {Vec2(10, 50), Vec2(50, 50)});
    EXPECT_EQ(canvas->countPaintedPixels().painted, 0);
}

TEST_F(CanvasTest, ADoublePenPaintsItsInnerPenOverItself) {
    QXCanvas* canvas = QXCanvas::create(32, 32);
    scene->addChild(canvas);
    QXPenDouble* pen = QXPenDouble::create("pen/solid_brush.png", 128, "pen/red_brush.png");
    ASSERT_NE(pen, nullptr);
    EXPECT_TRUE(pen->isDoublePen());
    pen->setPenSize(2.0f);
    EXPECT_FLOAT_EQ(pen->getInnerPen()->getPenSize(), 2.0f);
    canvas->setPen(pen);
    stroke(canvas, {Vec2(8, 16), Vec2(24, 16)});
    const PixelBuffer pixels = picture(canvas->getRender());
    // Red at the middle of the stroke shows that the inner pen is drawn after the outer one and
    // covers it.
    EXPECT_EQ(pixels.at(16, 16), Rgba(255, 0, 0, 255));
    EXPECT_EQ(pixels.at(16, 28), kClear);
}

// Nine points along a right angle keep three: the first, the corner and the last. The function
// returns newly allocated points, so the caller owns and deletes them.
TEST(KeyPointTest, TheSharpestCornerOfEachTurnIsKept) {
    std::vector<Vec2*> points;
    for (const Vec2& p : {Vec2(0, 0), Vec2(5, 0), Vec2(10, 0), Vec2(15, 0), Vec2(20, 0), Vec2(20, 5), Vec2(20, 10),
                          Vec2(20, 15), Vec2(20, 20)})
        points.push_back(new Vec2(p));
    std::vector<Vec2*> keys = QXCanvas::computeBezierCurveKeyPoint(points);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(*keys[0], Vec2(0, 0));
    EXPECT_EQ(*keys[1], Vec2(20, 0));
    EXPECT_EQ(*keys[2], Vec2(20, 20));
    // Borrows pointers that `points` still owns, which is why this list is left out of the deletes
    // below; including it would free them twice.
    std::vector<Vec2*> two(points.begin(), points.begin() + 2);
    std::vector<Vec2*> copies = QXCanvas::computeBezierCurveKeyPoint(two);
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], two[0]) << "copies, not the same points";
    for (auto* list : {&points, &keys, &copies})
        for (Vec2* p : *list) delete p;
}

// ---------------------------------------------------------------- pixel counting

TEST(PixelCountTest, APixelCountsWhenAnyByteIsNonZero) {
    // Six pixels: the middle four have one non-zero byte each, in red, green, blue and alpha in
    // turn, and the first and last have none. Colour without alpha counts, giving 4 of 6.
    const uint8_t rgba[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(rgba, 3, 2, true));
    const QXPixelCount count = QXGraphics::traverseNotAlphaPixel(&image);
    EXPECT_EQ(count.painted, 4);
    EXPECT_EQ(count.total, 6);
    EXPECT_FLOAT_EQ(count.share(), 4.0f / 6.0f);
}

TEST(PixelCountTest, NothingToCountIsZeroOfZeroWithAShareOfZero) {
    engine::Image empty;
    for (const QXPixelCount& count :
         {QXGraphics::traverseNotAlphaPixel(nullptr), QXGraphics::traverseNotAlphaPixel(&empty),
          QXGraphics::countNotAlphaPixels(nullptr)}) {
        EXPECT_EQ(count.painted, 0);
        EXPECT_EQ(count.total, 0);
        // 0 / 0 in floating point is NaN, so an empty count has to be answered separately.
        EXPECT_EQ(count.share(), 0.0f);
        EXPECT_FALSE(std::isnan(count.share()));
    }
}

TEST(GraphicsTest, PixelsToleranceAndPremultiplication) {
    engine::Image image;
    const uint8_t rgba[] = {64, 32, 0, 128, 0, 0, 0, 0, 200, 100, 50, 51, 9, 8, 7, 255};
    ASSERT_TRUE(image.initWithRawData(rgba, 2, 2, true));
    EXPECT_EQ(QXGraphics::getImagePointColor(&image, 0, 1), engine::Color4B(200, 100, 50, 51)) << "row-major from the first row";
    // x 5 is past the 2 pixel width; such a read gives transparent black instead of another
    // pixel's colour.
    EXPECT_EQ(QXGraphics::getImagePointColor(&image, 5, 0), engine::Color4B(0, 0, 0, 0));
    QXGraphics::unblendAlpha(&image);
    // 64 * 255 / 128 = 127.5 and 32 * 255 / 128 = 63.75, both cut down to whole numbers.
    EXPECT_EQ(QXGraphics::getImagePointColor(&image, 0, 0), engine::Color4B(127, 63, 0, 128));
    EXPECT_EQ(QXGraphics::getImagePointColor(&image, 1, 0), engine::Color4B(0, 0, 0, 0));
    EXPECT_EQ(QXGraphics::getImagePointColor(&image, 1, 1), engine::Color4B(9, 8, 7, 255));
    // A colour at its alpha is full intensity, for every alpha.
    for (int alpha = 1; alpha < 256; ++alpha) {
        const auto a = static_cast<uint8_t>(alpha);
        // Rewritten on each pass because unblendAlpha changes the image in place. Colour equal to
        // alpha must give exactly 255; a ratio rounded before the multiplication could come out as
        // 254.
        QXGraphics::setImagePointColor(&image, 0, 1, engine::Color4B(a, a, 0, a));
        QXGraphics::unblendAlpha(&image);
        ASSERT_EQ(QXGraphics::getImagePointColor(&image, 0, 1), engine::Color4B(255, 255, 0, a)) << "alpha " << alpha;
    }
    QXGraphics::setImagePointColor(&image, 0, 1, engine::Color4B(200, 100, 50, 51));
    QXGraphics::blendAlpha(&image);
    // The colour channels are scaled by 51 / 255, a fifth: 200, 100 and 50 become 40, 20 and 10.
    EXPECT_EQ(QXGraphics::getImagePointColor(&image, 0, 1), engine::Color4B(40, 20, 10, 51));
    // The list form matches when one of its colours is close enough. Differences are judged
    // together: 1 + 1 fits a tolerance of 2, while the next colour is off by 1 in three channels
    // and fails.
    EXPECT_TRUE(QXGraphics::ccc4BEqual(engine::Color4B(10, 10, 10, 10), {engine::Color4B(0, 0, 0, 0), engine::Color4B(11, 9, 10, 10)}, 2));
    EXPECT_FALSE(QXGraphics::ccc4BEqual(engine::Color4B(10, 10, 10, 10), engine::Color4B(11, 9, 10, 9), 2));
}

// A wall down column 3: the fill stays on the seed's side, and (as described) neither the first
// nor the last row is reached from the seed's row.
TEST(GraphicsTest, SeedFillStopsAtTheBorder) {
    constexpr int kSide = 7;
    std::vector<uint8_t> rgba(kSide * kSide * 4, 0);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), kSide, kSide, true));
    const engine::Color4B wall(0, 0, 0, 255), red(255, 0, 0, 255);
    for (int y = 0; y < kSide; ++y) QXGraphics::setImagePointColor(&image, 3, y, wall);
    // The seed lies left of the image, yet the fill still takes columns 0 to 2, up to the wall.
    QXGraphics::fillColor(&image, Vec2(-5, 3), red, wall, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const engine::Color4B expected = x == 3 ? wall : (x < 3 && y > 0 && y < kSide - 1) ? red : engine::Color4B(0, 0, 0, 0);
            EXPECT_EQ(QXGraphics::getImagePointColor(&image, x, y), expected) << x << "," << y;
        }
}

// A canvas made without a size has no render texture. The pen, clear and touch calls at the end
// carry no checks, as coming through them without a crash is the test.
TEST_F(CanvasTest, ACanvasWithoutASizeCountsZeroOfZero) {
    QXCanvas* canvas = QXCanvas::create();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getRender(), nullptr);
    EXPECT_EQ(canvas->getCanvasImageNew(), nullptr);
    const QXPixelCount count = canvas->countPaintedPixels();
    EXPECT_EQ(count.total, 0);
    EXPECT_EQ(count.share(), 0.0f);
    canvas->setPen(QXPen::create("pen/solid_brush.png"));
    canvas->clear(1, 1, 1, 1);
    engine::Touch* touch = touchAt(Vec2(1, 1));
    canvas->doTouchBegan(touch);
    canvas->doTouchEnded(touch);
}

}  // namespace
