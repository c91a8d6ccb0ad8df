// The colouring layer by read-back: the per-frame composite, strokes at the tool's tip, clearing,
// stickers, scale, and the decoration move.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "bridge/QXJavaBridge.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "foundation/DrawLayer.h"
#include "foundation/QXPenHue.h"
#include "support/EngineFixture.h"
#include "support/PaintingFixture.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXGraphics.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Vec2;
using testing_support::PixelBuffer;
using testing_support::Rgba;

namespace {

// With the picture drawn first and the canvas over it, the result is the paint times the picture's
// alpha. White paint stays white where the picture is opaque and vanishes where its alpha is 0.
const engine::BlendFunc kPaintMaskedByPicture{GL_DST_ALPHA, GL_ZERO};
// The result is the picture times the paint's alpha, so the paint's own colour drops out and the
// picture's blue appears under a stroke. An empty canvas has alpha 0 and gives a transparent
// result.
const engine::BlendFunc kPictureWherePainted{GL_ZERO, GL_SRC_ALPHA};
constexpr Rgba kWhite{255, 255, 255, 255};

// A layout at (4, 20) holding the picture "pic" (40 x 20: its left half opaque blue) centred at
// (24, 14), so that the picture covers world x 8..48 and y 24..44; the layer is put over it the
// way the game puts it.
class DrawLayerTest : public painting_test::PaintingTest {
protected:
    // Builds the scene for one layer and returns null if creation fails, in which case tool and
    // tip are not set. The check uses EXPECT because ASSERT needs a function returning void. With
    // the picture at scale 1, a world point becomes a layer point by subtracting (8, 24), so world
    // (10, 34) is layer (2, 10).
    DrawLayer* makeLayer(const engine::BlendFunc& blend, float pictureScale = 1.0f) {
        layout = engine::Node::create();
        layout->setPosition(Vec2(4, 20));
        scene->addChild(layout);
        pic = QXSprite::create("picture.png", true);
        EXPECT_NE(pic, nullptr);
        // The name must be set and the picture added to the layout before the layer is created,
        // because creation finds the picture by this name among the layout's children.
        pic->setName("pic");
        pic->setScale(pictureScale);
        pic->setPosition(Vec2(24, 14));
        layout->addChild(pic);
        DrawLayer* layer = DrawLayer::create(layout, "pic", blend);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The anchor has to count for the position, so that the centre of the layer, not its
        // corner, lands on the picture's centre.
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setPosition(pic->getPosition());
        layout->addChild(layer, 20);
        tool = engine::Node::create();
        scene->addChild(tool);
        tip = engine::Node::create();
        tool->addChild(tip);
        return layer;
    }
    // The tool's finger at a world point, its tip `tipOffset` from it; a forwarded stroke.
    void strokeWithTool(DrawLayer* layer, const std::vector<Vec2>& fingers, const Vec2& tipOffset = Vec2::ZERO) {
        // The tip is a child of the tool, so this offset is relative and the tip's world point is
        // the finger plus tipOffset.
        tip->setPosition(tipOffset);
        engine::Touch* touch = touchAt(fingers.front());
        QXTouchEvent event;
        event.touch = touch;
        // The tool is moved before each call to the layer, because the layer takes the point to
        // paint from where the tip is at that moment. Moving it afterwards would paint one step
        // behind the finger.
        tool->setPosition(fingers.front());
        layer->doDrawTouchAble(tip, &event, fingers.front(), false);
        for (size_t i = 1; i < fingers.size(); ++i) {
            moveTouch(touch, fingers[i]);
            tool->setPosition(fingers[i]);
            layer->doDrawTouchMoved(tip, &event, false);
        }
        layer->doDrawTouchEnded(tip, &event, false);
    }
    // Reads what the last rendered frame left in the composite, so a test has to step a frame
    // after painting or clearing before it calls this.
    static PixelBuffer composite(DrawLayer* layer) { return picture(layer->getComposite()); }

    // Plain pointers filled by makeLayer. The scene tree owns the nodes, so they are valid only
    // while their parents stay in the scene.
    engine::Node* layout = nullptr;
    QXSprite* pic = nullptr;
    engine::Node* tool = nullptr;
    engine::Node* tip = nullptr;
};

TEST_F(DrawLayerTest, TheFirstStrokeShowsOnlyInsideThePicture) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(pic->isVisible());
    // Only the opaque left half of the 40 x 20 picture counts: 20 columns by 20 rows, 400 pixels.
    EXPECT_EQ(layer->getPicSumAlphaCount(), 20 * 20);
    ASSERT_NE(dynamic_cast<QXPenHue*>(layer->getCanvas()->getPen()), nullptr);
    testing_support::stepFrames(2);
    EXPECT_EQ(QXGraphics::countNotAlphaPixels(layer->getComposite()).painted, 0) << "transparent after creation";

    // In layer points the stroke runs from (2, 10) to (38, 10). The brush is 4 pixels wide, so the
    // paint covers rows 8 to 11 across the full width, and the samples below lie inside and
    // outside that band.
    strokeWithTool(layer, {Vec2(10, 34), Vec2(30, 34), Vec2(46, 34)});
    testing_support::stepFrames(1);
    const PixelBuffer pixels = composite(layer);
    testing_support::dumpPng(pixels, "draw_layer_first_stroke");
    EXPECT_EQ(pixels.at(10, 10), kWhite) << "paint over the opaque half";
    EXPECT_EQ(pixels.at(30, 10), Rgba()) << "no paint over the transparent half";
    EXPECT_EQ(pixels.at(10, 2), Rgba()) << "nor beside the stroke";
    // Painted pixels are counted only where the picture is opaque: 20 columns by the 4 rows of the
    // stroke give 80, although the stroke also crosses the transparent half.
    EXPECT_EQ(layer->getHasDonePicAlphaCount(), 20 * 4);
    // The canvas and the picture copy only feed the composite. If either were visible it would
    // also be drawn on screen, unmasked.
    EXPECT_FALSE(layer->getCanvas()->isVisible());
    EXPECT_FALSE(layer->getPictureCopy()->isVisible());
}

// The composite is rendered in the middle of the frame; the frame's own drawing (the layer's
// composite on screen, a sibling sprite) is unchanged by it.
TEST_F(DrawLayerTest, TheCompositeShowsOnScreenInTheSameFrame) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    QXSprite* sibling = QXSprite::create("sticker.png", true);
    // The sibling stands to the right of the picture, whose area ends at x 48, so its colour
    // depends on nothing the layer draws.
    sibling->setPosition(Vec2(56, 8));
    scene->addChild(sibling);
    testing_support::stepFrames(1);
    strokeWithTool(layer, {Vec2(10, 34), Vec2(46, 34)});
    testing_support::stepFrames(1);
    const PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "draw_layer_frame");
    // World (18, 34) is layer (10, 10), on the stroke over the opaque half. The point at x 38 is
    // on the stroke over the transparent half, and (18, 40) is over the opaque half but off the
    // stroke, where a visible picture would show blue.
    EXPECT_EQ(frame.at(18, 34), kWhite);
    EXPECT_EQ(frame.at(38, 34).a, 0);
    EXPECT_EQ(frame.at(18, 40).a, 0) << "the picture itself is not shown";
    EXPECT_EQ(frame.at(56, 8), Rgba(0, 255, 0, 255));
}

TEST_F(DrawLayerTest, AStrokeRunsUnderTheToolsTip) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    strokeWithTool(layer, {Vec2(12, 34)}, Vec2(10, 0));  // the tip at world (22, 34)
    testing_support::stepFrames(1);
    const PixelBuffer pixels = composite(layer);
    // The tip's world point (22, 34) is layer (14, 10), while the finger at (12, 34) is layer (4,
    // 10). The total of 16 is a single 4 x 4 stamp, so ending the stroke adds no paint elsewhere.
    EXPECT_EQ(pixels.at(14, 10), kWhite);
    EXPECT_EQ(pixels.at(4, 10), Rgba()) << "nothing under the finger";
    EXPECT_EQ(pixels.countNonTransparent(), 16u);
}

TEST_F(DrawLayerTest, AForwardedTouchWithoutAStartTakesTheTip) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    tool->setPosition(Vec2(15, 30));
    tip->setPosition(Vec2(3, 4));
    auto* fresh = new engine::Touch();
    touches.emplace_back(fresh);
    // The list holds its own reference by now, so giving up the one from new leaves the touch
    // alive. Releasing it before it is in the list would destroy it.
    fresh->release();
    QXTouchEvent event;
    event.touch = fresh;
    // The point passed here is deliberately far from the tip. The touch has to start at the tip's
    // world point, (15, 30) plus (3, 4), which is (18, 34).
    layer->doDrawTouchAble(tip, &event, Vec2(99, 99), false);
    EXPECT_NEAR(fresh->getStartLocation().x, 18, 1e-3);
    EXPECT_NEAR(fresh->getStartLocation().y, 34, 1e-3);
    EXPECT_EQ(fresh->getPreviousLocation(), fresh->getLocation());
    tool->setPosition(Vec2(25, 30));
    layer->doDrawTouchMoved(tip, &event, false);
    // The move shifts the old location into the previous one, so the line runs from world x 18 to
    // 28. That is layer x 10 to 20, and the sample at 15 lies between the two ends.
    EXPECT_NEAR(fresh->getPreviousLocation().x, 18, 1e-3);
    EXPECT_NEAR(fresh->getLocation().x, 28, 1e-3);
    layer->doDrawTouchEnded(tip, &event, false);
    testing_support::stepFrames(1);
    EXPECT_EQ(composite(layer).at(15, 10), kWhite);
}

TEST_F(DrawLayerTest, ClearingLeavesATransparentCompositeForBothBlends) {
    for (const engine::BlendFunc& blend : {kPaintMaskedByPicture, kPictureWherePainted}) {
        SCOPED_TRACE(blend.src);
        DrawLayer* layer = makeLayer(blend);
        ASSERT_NE(layer, nullptr);
        testing_support::stepFrames(1);
        EXPECT_EQ(composite(layer).countNonTransparent(), 0u);
        strokeWithTool(layer, {Vec2(10, 34), Vec2(46, 34)});
        testing_support::stepFrames(1);
        const PixelBuffer painted = composite(layer);
        EXPECT_GT(painted.countNonTransparent(), 0u);
        if (blend == kPictureWherePainted) EXPECT_EQ(painted.at(10, 10), Rgba(0, 0, 255, 255));
        layer->clearDrawLayer();
        testing_support::stepFrames(1);
        EXPECT_EQ(composite(layer).countNonTransparent(), 0u);
        // makeLayer adds a new layout and tool in each round, so the old ones are removed before
        // the next blend is tried.
        scene->removeChild(layout);
        scene->removeChild(tool);
    }
}

TEST_F(DrawLayerTest, APictureAtScaleTwoGivesTwiceTheCanvas) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture, 2.0f);
    ASSERT_NE(layer, nullptr);
    // The picture's scale goes into the pixel size of the canvas, 40 x 20 times 2, and the layer's
    // content size follows it.
    EXPECT_EQ(layer->getCanvas()->getCanvasSize(), engine::Size(80, 40));
    EXPECT_EQ(layer->getComposite()->getPixelsWide(), 80);
    EXPECT_EQ(layer->getContentSize(), engine::Size(80, 40));
    // The opaque half, with at most one column of filtering fringe at its edge.
    EXPECT_GE(layer->getPicSumAlphaCount(), 40 * 40);
    EXPECT_LE(layer->getPicSumAlphaCount(), 41 * 40);
}

TEST_F(DrawLayerTest, AStickerShowsInThePaintAndEndsHidden) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    QXSprite* sticker = QXSprite::create("sticker.png", true);
    sticker->setPosition(Vec2(20, 30));  // layer point (12, 6)
    sticker->setRotation(30);
    sticker->saveCurrentRotation();
    scene->addChild(sticker);
    layer->doDrawFlowerToDrawLayer(sticker);
    // Drawing the sticker into the paint hides the original but leaves its position and rotation
    // as they were, so it could be shown again in the same place.
    EXPECT_FALSE(sticker->isVisible());
    EXPECT_EQ(sticker->getPosition(), Vec2(20, 30));
    EXPECT_FLOAT_EQ(sticker->getRotation(), 30.0f);
    testing_support::stepFrames(1);
    const PixelBuffer pixels = composite(layer);
    EXPECT_EQ(pixels.at(12, 6), Rgba(0, 255, 0, 255));
    EXPECT_EQ(pixels.at(12, 15), Rgba());
}

TEST_F(DrawLayerTest, AMissingOrPlainPictureMakesNoLayer) {
    layout = engine::Node::create();
    scene->addChild(layout);
    // Three ways to get null instead of a layer: no child of that name, a child that is a plain
    // node and not a sprite, and no layout at all.
    EXPECT_EQ(DrawLayer::create(layout, "nothing", kPaintMaskedByPicture), nullptr);
    engine::Node* plain = engine::Node::create();
    plain->setName("plain");
    layout->addChild(plain);
    EXPECT_EQ(DrawLayer::create(layout, "plain", kPaintMaskedByPicture), nullptr);
    EXPECT_EQ(DrawLayer::create(nullptr, "pic", kPaintMaskedByPicture), nullptr);
}

TEST_F(DrawLayerTest, TurnToDecoMovesUpShrinksAndPulsesWhenTapped) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    QXJavaBridge::resetBridgeState();
    const Vec2 start = layer->getPosition();
    layer->turnToDeco();
    // The layer is disabled while it moves and enabled again once the move is over, which the wait
    // of 0.55 s covers.
    EXPECT_FALSE(layer->isEnabled());
    testing_support::stepSeconds(0.55f);
    EXPECT_TRUE(layer->isEnabled());
    EXPECT_NEAR(layer->getPosition().y, start.y + 87, 1e-3);
    EXPECT_NEAR(layer->getScale(), 0.78f, 1e-4);
    QXTouchEvent tap;
    tap.owner = layer;
    // The handler is called directly, with no hit test. The pulse grows from the decoration's
    // scale of 0.78, passing 0.8424 by 0.14 s, and has to return to 0.78, not to 1.
    layer->doEventTouchEnded(layer, &tap);
    testing_support::stepSeconds(0.14f);
    EXPECT_GT(layer->getScale(), 0.78f * 1.08f) << "a pulse";
    testing_support::stepSeconds(0.8f);
    EXPECT_NEAR(layer->getScale(), 0.78f, 1e-4);
}

TEST_F(DrawLayerTest, StarModeKeepsSettledStrokes) {
    DrawLayer* layer = makeLayer(kPaintMaskedByPicture);
    ASSERT_NE(layer, nullptr);
    layer->intoPaintState();
    EXPECT_EQ(layer->getMode(), DrawLayer::kModeStar);
    ASSERT_NE(layer->getStarRender(), nullptr);
    tip->setPosition(Vec2::ZERO);
    engine::Touch* touch = touchAt(Vec2(12, 30));
    QXTouchEvent event;
    event.touch = touch;
    tool->setPosition(Vec2(12, 30));
    // The last argument selects star drawing. The stroke follows the tip from layer (4, 6) to (12,
    // 6), whatever the zero point passed here, and (8, 6) is its middle.
    layer->doDrawTouchAble(tip, &event, Vec2::ZERO, true);
    tool->setPosition(Vec2(20, 30));
    layer->doDrawTouchMoved(tip, &event, true);
    // The star picture is read without stepping a frame, so the move itself must have painted it.
    // Ending the stroke then empties the canvas, and the same pixel must survive in the star
    // picture.
    EXPECT_EQ(picture(layer->getStarRender()).at(8, 6), kWhite);
    layer->doDrawTouchEnded(tip, &event, true);
    EXPECT_EQ(layer->getCanvas()->countPaintedPixels().painted, 0) << "the canvas starts afresh";
    EXPECT_EQ(picture(layer->getStarRender()).at(8, 6), kWhite);
}

}  // namespace
