// The toolkit layer: content rectangles as hit areas, scissor clipping (nested, disjoint,
// capture), the protected background node, texture recursion and cloning.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "../sprites/SpriteTestSupport.h"
#include "engine/app/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/Pixels.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerTile.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTrackBar.h"

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

// Checks a layer's hit area, clipping, drawing order, texture loading and cloning, by reading its
// rectangles and state and by counting pixels in a 64 x 64 window. The helpers add a layer to the
// scene or to another node, cover the window with one colour, and count exact matches of a colour,
// so the number of coloured pixels gives the area that a clip let through. A frame has to be
// stepped before pixels or scissor boxes are read. Capture flags and the moving touch id are
// static and are put back by the tests that change them.
class QXLayerTest : public sprite_test::SpriteGlTest {
protected:
    // A layer of the window's size at the origin.
    QXLayer* addLayer(engine::Node* parent = nullptr) {
        QXLayer* layer = QXLayer::create();
        (parent ? parent : scene)->addChild(layer);
        return layer;
    }
    // Fills the parent's whole area (the window) with a colour.
    static void fill(engine::Node* parent, const Color4B& color) {
        parent->addChild(engine::LayerColor::create(color, 64, 64));
    }
    static size_t countColor(const PixelBuffer& frame, const Rgba& color) {
        return frame.count([&](const Rgba& c) { return c == color; });
    }
};

constexpr Rgba kGreen(0, 255, 0, 255);

}  // namespace

TEST_F(QXLayerTest, ContentRectangleIsTheUnionOfToolkitChildrenAndIsTheHitArea) {
    useWindow(400, 400);
    // addLayer attaches to the fixture's scene, so this has to be one made for the new window
    // size.
    scene = runEmptyScene();
    QXLayer* layer = addLayer();
    QXSprite* sprite = QXSprite::createWithTexture(solidTexture(100, 50, Color4B::WHITE));
    sprite->setPosition(200, 300);
    layer->addChild(sprite);
    // Centred on the origin, it covers the window up to (150, 150); if plain children counted, the
    // rectangle would start far to the left and below.
    layer->addChild(engine::Sprite::createWithTexture(solidTexture(300, 300, Color4B::WHITE)));  // plain
    // A 100 x 50 sprite centred on (200, 300) starts at (200 - 50, 300 - 25).
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(150, 275, 100, 50));
    // The layer stands at the origin unscaled, so both spaces agree here.
    EXPECT_EQ(layer->getContentRectInNode(), Rect(150, 275, 100, 50));
    EXPECT_EQ(layer->getContentScaleSize(), Size(100, 50));

    int clicks = 0;
    layer->setOnClick([&](engine::Node*, QXTouchEvent*) { ++clicks; });
    // The point also lies on the plain sprite, which must not make the layer react.
    tap(Vec2(20, 20));  // inside the layer's own size, outside its toolkit child
    EXPECT_EQ(clicks, 0);
    tap(Vec2(160, 280));
    EXPECT_EQ(clicks, 1);

    sprite->setVisible(false);  // hidden children still count
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(150, 275, 100, 50));
}

TEST_F(QXLayerTest, LayerWithoutToolkitChildrenIsHitOverItsOwnRectangle) {
    QXLayer* layer = addLayer();
    layer->setContentSize(Size(30, 20));
    layer->setPosition(10, 10);
    // The position is the layer's bottom left corner, not its centre, so the rectangle starts
    // right at (10, 10).
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 10, 30, 20));  // no children
    // A child that is not a toolkit node must not switch the layer over to an empty union.
    layer->addChild(engine::Node::create());
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 10, 30, 20));  // plain children only
    EXPECT_EQ(layer->getContentRectInNode(), Rect(0, 0, 30, 20));
    EXPECT_EQ(QXBase::nodeQXInstanceType(layer), QXInstanceTypeLayer);
}

TEST_F(QXLayerTest, ClipDrawsOnlyInsideTheArea) {
    QXLayer* layer = addLayer();
    layer->setClipArea(Rect(8, 16, 20, 10));
    fill(layer, Color4B(0, 255, 0, 255));
    stepFrames(1);
    PixelBuffer frame = readFrame();
    EXPECT_EQ(frame.at(8, 16), kGreen);
    // The last pixel inside: the area runs from 8 up to but not including 28, and from 16 up to
    // but not including 26.
    EXPECT_EQ(frame.at(27, 25), kGreen);
    EXPECT_EQ(frame.at(7, 16), Rgba());
    EXPECT_EQ(frame.at(28, 20), Rgba());
    // 20 x 10 pixels. The exact count also catches a clip that is off by one on a side not probed
    // above.
    EXPECT_EQ(countColor(frame, kGreen), 200u);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));  // switched off again after the layer

    // The area stays set; only the switch is turned off, and the fill covers the whole window
    // again.
    layer->setClipEnabled(false);
    stepFrames(1);
    EXPECT_EQ(countColor(readFrame(), kGreen), 64u * 64u);
}

TEST_F(QXLayerTest, NestedClipsDrawInTheIntersectionAndNothingWithoutOverlap) {
    QXLayer* outer = addLayer();
    outer->setClipArea(Rect(10, 10, 30, 30));
    QXLayer* inner = addLayer(outer);
    inner->setClipArea(Rect(30, 20, 30, 30));
    fill(inner, Color4B(0, 255, 0, 255));
    // Drawn after the inner layer: the outer clip must be back in force.
    outer->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 255), 64, 5));
    stepFrames(1);
    PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "qxlayer_nested_clip");
    EXPECT_EQ(countColor(frame, kGreen), 10u * 20u);  // x 30..40, y 20..40
    EXPECT_EQ(frame.at(35, 30), kGreen);
    EXPECT_EQ(frame.at(45, 30), Rgba());
    EXPECT_EQ(frame.at(20, 2), Rgba());  // the blue strip lies outside the outer clip

    outer->setClipArea(Rect(10, 10, 30, 30));
    // The outer area ends at 40 and the inner starts at 45. An empty intersection must hide
    // everything and not fall back to either of the two areas.
    inner->setClipArea(Rect(45, 45, 10, 10));  // no overlap
    stepFrames(1);
    EXPECT_EQ(countColor(readFrame(), kGreen), 0u);
    // Also after a clip that drew nothing, or later drawing would be cut off.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(QXLayerTest, ClipAreaInParentSpaceIgnoresTheLayersOwnTransform) {
    engine::Node* holder = engine::Node::create();
    holder->setPosition(10, 0);
    scene->addChild(holder);
    QXLayer* layer = addLayer(holder);
    layer->setPosition(20, 0);
    layer->setClipArea(Rect(0, 0, 10, 10), true);
    fill(layer, Color4B(0, 255, 0, 255));
    stepFrames(1);
    // In the parent's space only the holder's offset of 10 counts.
    EXPECT_EQ(layer->getScissorRect(), Rect(10, 0, 10, 10));
    layer->setClipArea(Rect(0, 0, 10, 10), false);
    stepFrames(1);
    // In the layer's own space its position is added: 10 + 20.
    EXPECT_EQ(layer->getScissorRect(), Rect(30, 0, 10, 10));
}

TEST_F(QXLayerTest, CaptureModeMovesTheLastScissorBoxByTheCaptureOffset) {
    QXLayer* layer = addLayer();
    layer->setClipArea(Rect(10, 10, 10, 10));
    fill(layer, Color4B(0, 255, 0, 255));
    // This frame records the box (10, 10, 10, 10) that the capture below works from.
    stepFrames(1);
    QXCaptureFlags::s_isCaptureScreen = true;
    QXCaptureFlags::s_isCaptureScreenOffset = Vec2(20, 5);
    layer->setClipArea(Rect(0, 0, 64, 64));  // ignored while capturing: the last box is used
    stepFrames(1);
    // The flags are static and would carry over into other tests, so they are reset as soon as the
    // captured frame is drawn.
    QXCaptureFlags::s_isCaptureScreen = false;
    QXCaptureFlags::s_isCaptureScreenOffset = Vec2::ZERO;
    PixelBuffer frame = readFrame();
    // Still 10 x 10 pixels: the box moved from (10, 10) to (30, 15) and kept its size. The
    // full-window area would have given 64 x 64.
    EXPECT_EQ(countColor(frame, kGreen), 100u);
    EXPECT_EQ(frame.at(30, 15), kGreen);
    EXPECT_EQ(frame.at(15, 15), Rgba());
}

TEST_F(QXLayerTest, ProtectedNodeDrawsAboveNegativeChildrenAndBelowTheOthers) {
    QXLayer* layer = addLayer();
    auto square = [&](engine::Node* parent, int size, const Color4B& color, int z) {
        // Centred on (32, 32), the squares reach 20, 12 and 5 pixels from the middle, so each
        // larger one shows as a ring around the next.
        engine::Sprite* s = engine::Sprite::createWithTexture(solidTexture(size, size, color));
        s->setPosition(32, 32);
        parent->addChild(s, z);
    };
    square(layer, 40, Color4B(255, 0, 0, 255), -1);
    square(layer, 10, Color4B(255, 255, 255, 255), 0);
    // Its z of 5 ranks it only inside the protected node; it must not lift the blue square above
    // the white one, which is a child of the layer at z 0.
    square(layer->getProtectedNode(), 24, Color4B(0, 0, 255, 255), 5);
    stepFrames(1);
    PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "qxlayer_protected_order");
    EXPECT_EQ(frame.at(32, 32), Rgba(255, 255, 255, 255));
    // 9 pixels out is past the white square (5) but within the blue one (12).
    EXPECT_EQ(frame.at(32 + 9, 32), Rgba(0, 0, 255, 255));
    // 16 pixels out only the red square (20) is left.
    EXPECT_EQ(frame.at(32 + 16, 32), Rgba(255, 0, 0, 255));
}

TEST_F(QXLayerTest, UnloadHidesAndDefersEveryToolkitChildAndLoadBringsThemBack) {
    std::string a = picture("a.png", 4, 4, Color4B(255, 0, 0, 255));
    std::string b = picture("b.png", 6, 6, Color4B(0, 255, 0, 255));
    QXLayer* layer = addLayer();
    QXSprite* first = QXSprite::create(a, true);
    QXLayer* nested = QXLayer::create();
    QXSprite* second = QXSprite::create(b, true);
    layer->addChild(first);
    layer->addChild(nested);
    // The second sprite sits one layer deeper, so unloading has to pass through the nested layer
    // to reach it.
    nested->addChild(second);

    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(nested->isVisible());
    EXPECT_FALSE(first->isSpriteLoaded());
    EXPECT_FALSE(second->isSpriteLoaded());
    // An unloaded sprite reports a 2 x 2 size instead of the 6 x 6 of its picture, so layouts must
    // not rely on its size until it is loaded again.
    EXPECT_EQ(second->getContentSize(), Size(2, 2));

    // Passing false loads at once, so the textures can be checked in the next lines without
    // stepping frames.
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(nested->isVisible());
    EXPECT_EQ(first->getTexture(), cached(a));
    EXPECT_EQ(second->getTexture(), cached(b));
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 0u);  // synchronous
}

TEST_F(QXLayerTest, PressedSuffixPassesToTheToolkitChildren) {
    std::string a = picture("k/a.png", 4, 4, Color4B(255, 0, 0, 255));
    std::string pressed = picture("k/a_s.png", 5, 5, Color4B(0, 255, 0, 255));
    QXLayer* layer = addLayer();
    QXSprite* sprite = QXSprite::create(a, true);
    layer->addChild(sprite);
    layer->loadSpriteTextureAddSuffix("_s", "", false);
    // The suffix goes before the extension: k/a.png becomes k/a_s.png, and both files must exist
    // for the switch.
    EXPECT_EQ(sprite->getSpriteFileName(), pressed);
    layer->loadSpriteTextureRemoveSuffix("_s", false);
    EXPECT_EQ(sprite->getSpriteFileName(), a);
}

TEST_F(QXLayerTest, CloneCopiesSizeChildrenAndProtectedChildrenButNotTheClip) {
    QXLayer* layer = addLayer();
    layer->setContentSize(Size(50, 40));
    layer->setClipArea(Rect(0, 0, 5, 5));
    layer->setOpacity(120);
    layer->addChild(QXSprite::createWithTexture(solidTexture(4, 4, Color4B::WHITE)), 2, 9);
    layer->getProtectedNode()->addChild(QXSprite::createWithTexture(solidTexture(4, 4, Color4B::WHITE)));
    // The first argument copies the toolkit children, the second the plain ones.
    auto* copy = dynamic_cast<QXLayer*>(layer->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(50, 40));
    // Without this the copy would be placed by its anchor point and stand elsewhere than the
    // original at the same position.
    EXPECT_TRUE(copy->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(copy->isClipAreaEnabled());
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getTag(), 9);
    // The protected node's children are copied into the copy's own protected node and do not
    // appear in the child count above.
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
}

// With cloneOtherChildren, plain sprites, colour and gradient layers and nine-slice sprites are
// copied (one level, with their place and look); other plain nodes are not.
TEST_F(QXLayerTest, CloneCopiesPlainSpritesColourLayersAndNineSlices) {
    QXLayer* layer = addLayer();
    engine::Texture2D* white = solidTexture(12, 12, Color4B::WHITE);
    // Gives every node the same values, none of them a default, so that a property left out of the
    // copy shows. The two skews differ, which also catches mixing them up.
    auto place = [&](engine::Node* n, int z, int tag) {
        n->setPosition(3, 4);
        n->setScale(2);
        n->setRotationSkewX(10);
        n->setRotationSkewY(20);
        n->setAnchorPoint(Vec2(0.25f, 0.75f));
        n->setVisible(false);
        layer->addChild(n, z, tag);
    };
    engine::Sprite* sprite = engine::Sprite::createWithTexture(white);
    sprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
    sprite->addChild(engine::Sprite::createWithTexture(white));  // copies are not recursive
    place(sprite, 1, 1);
    place(engine::LayerColor::create(Color4B(10, 20, 30, 40), 7, 8), 2, 2);
    engine::LayerGradient* gradient = engine::LayerGradient::create(Color4B(1, 2, 3, 4), Color4B(5, 6, 7, 8), Vec2(1, 0));
    gradient->setContentSize(Size(9, 6));
    place(gradient, 3, 3);
    engine::Scale9Sprite* slices = engine::Scale9Sprite::create();
    // The true marks the texture rectangle as rotated, which the copy has to take over or it would
    // sample the wrong texels.
    ASSERT_TRUE(slices->initWithTexture(white, Rect(0, 0, 12, 12), true, Rect(4, 4, 4, 4)));  // an atlas frame stored turned
    slices->setScale9Enabled(false);
    slices->setContentSize(Size(30, 20));
    place(slices, 4, 4);
    // The plain node that must be missing from the copy: five children go in, four come out.
    place(engine::Node::create(), 5, 5);

    // With both arguments false the copy has no children at all.
    EXPECT_EQ(dynamic_cast<QXLayer*>(layer->clone(false, false))->getChildrenCount(), 0u);
    auto* copy = dynamic_cast<QXLayer*>(layer->clone(false, true));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getChildrenCount(), 4u);
    for (engine::Node* c : copy->getChildren()) {
        SCOPED_TRACE(c->getTag());
        // Each child was added with its tag as its z order, so one loop can check them all.
        EXPECT_EQ(c->getLocalZOrder(), c->getTag());
        EXPECT_EQ(c->getPosition(), Vec2(3, 4));
        EXPECT_FLOAT_EQ(c->getScale(), 2);
        EXPECT_FLOAT_EQ(c->getRotationSkewX(), 10);
        EXPECT_FLOAT_EQ(c->getRotationSkewY(), 20);
        EXPECT_EQ(c->getAnchorPoint(), Vec2(0.25f, 0.75f));
        EXPECT_FALSE(c->isVisible());
    }
    auto* spriteCopy = dynamic_cast<engine::Sprite*>(copy->getChildByTag(1));
    ASSERT_NE(spriteCopy, nullptr);
    EXPECT_EQ(spriteCopy->getTexture(), white);
    EXPECT_EQ(spriteCopy->getBlendFunc(), engine::BlendFunc::ADDITIVE);
    EXPECT_EQ(spriteCopy->getChildrenCount(), 0u);
    auto* colourCopy = dynamic_cast<engine::LayerColor*>(copy->getChildByTag(2));
    ASSERT_NE(colourCopy, nullptr);
    EXPECT_EQ(colourCopy->getContentSize(), Size(7, 8));
    EXPECT_EQ(colourCopy->getColor(), engine::Color3B(10, 20, 30));
    // The fourth component of the colour given to create is kept as the layer's opacity.
    EXPECT_EQ(colourCopy->getOpacity(), 40);
    auto* gradientCopy = dynamic_cast<engine::LayerGradient*>(copy->getChildByTag(3));
    ASSERT_NE(gradientCopy, nullptr);
    EXPECT_EQ(gradientCopy->getStartColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(gradientCopy->getStartOpacity(), 4);
    EXPECT_EQ(gradientCopy->getEndColor(), engine::Color3B(5, 6, 7));
    EXPECT_EQ(gradientCopy->getEndOpacity(), 8);
    EXPECT_EQ(gradientCopy->getVector(), Vec2(1, 0));
    EXPECT_EQ(gradientCopy->getContentSize(), Size(9, 6));
    auto* slicesCopy = dynamic_cast<engine::Scale9Sprite*>(copy->getChildByTag(4));
    ASSERT_NE(slicesCopy, nullptr);
    EXPECT_EQ(slicesCopy->getTexture(), white);
    EXPECT_EQ(slicesCopy->getCapInsets(), Rect(4, 4, 4, 4));
    EXPECT_TRUE(slicesCopy->isTextureRectRotated());
    EXPECT_FALSE(slicesCopy->isScale9Enabled());
    // The size was set by hand and differs from the 12 x 12 texture, so it has to be copied and
    // cannot be worked out from the picture.
    EXPECT_EQ(slicesCopy->getContentSize(), Size(30, 20));
}

TEST_F(QXLayerTest, ProtectedNodeRunsWithTheLayerAndFollowsItsColour) {
    QXLayer* layer = addLayer();
    // The layer has already entered the scene, so a node made now misses that call and has to be
    // started on its own.
    engine::Node* holder = layer->getProtectedNode();  // made on a running layer
    EXPECT_TRUE(holder->isRunning());
    layer->setColor(engine::Color3B(100, 50, 0));
    // The holder's own colour was not changed; what it shows comes from the layer, so its content
    // is tinted too.
    EXPECT_EQ(holder->getDisplayedColor(), engine::Color3B(100, 50, 0));
    layer->removeFromParent();
    // The protected node is not counted among the layer's children, yet it must stop together with
    // them.
    EXPECT_FALSE(holder->isRunning());
}

TEST_F(QXLayerTest, TileLayerWidensItsContentRectangleToTheGrid) {
    std::string tile = picture("tile.png", 8, 4, Color4B(255, 255, 0, 255));
    // Tiles of 8 x 4 at scale 2, in 3 columns and 2 rows.
    QXLayerTile* layer = QXLayerTile::create(tile.c_str(), 2.0f, 3, 2);
    ASSERT_NE(layer, nullptr);
    layer->setPosition(1, 2);
    scene->addChild(layer);
    // The width of a single tile, 8 x 2.
    EXPECT_FLOAT_EQ(layer->getOneTileWidth(), 16);
    // Unlike the width, this is the height of the whole grid: 2 rows of 4 x 2.
    EXPECT_FLOAT_EQ(layer->getTileHeight(), 16);
    // 3 tiles of 16 make 48, starting at the layer's position.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(1, 2, 48, 16));
    stepFrames(1);
    // The grid ends at x 49 and y 18, inside the window, so every one of its pixels is counted and
    // a gap between tiles would show.
    EXPECT_EQ(countColor(readFrame(), Rgba(255, 255, 0, 255)), 48u * 16u);
}

TEST_F(QXLayerTest, TrackBarMarksTheSelectedItem) {
    std::string dot = picture("dot.png", 4, 4, Color4B(255, 255, 255, 255));
    std::string mark = picture("mark.png", 4, 4, Color4B(255, 0, 0, 255));
    QXTrackBar* bar = QXTrackBar::create(dot.c_str(), mark.c_str(), 3, 2);
    ASSERT_NE(bar, nullptr);
    // Three items of 4 with two gaps of 2: 12 + 4 = 16.
    EXPECT_EQ(bar->getContentSize(), Size(16, 4));
    // Nothing is selected at first, so there is no item to mark.
    EXPECT_FALSE(bar->getMarker()->isVisible());
    bar->setSelectedIndex(2);
    EXPECT_TRUE(bar->getMarker()->isVisible());
    // Item 2 starts at 2 x (4 + 2) = 12 and its middle is 2 further on; the marker is placed by
    // its centre.
    EXPECT_EQ(bar->getMarker()->getPosition(), Vec2(14, 2));
    // Valid indices run from 0 to 2. A larger one is not clamped to the last item but clears the
    // selection and hides the marker.
    bar->setSelectedIndex(3);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    EXPECT_FALSE(bar->getMarker()->isVisible());
}

// Touches rank listeners in draw order: children from z 0 up, then the protected node's content,
// then the owner, then its children below z 0 (all of them overlap; nothing swallows).
TEST_F(QXLayerTest, TouchesReachTheProtectedNodeWhereItIsDrawn) {
    std::string pic = picture("square.png", 20, 20, Color4B(255, 255, 255, 255));
    for (bool layerOwner : {false, true}) {
        SCOPED_TRACE(layerOwner ? "layer" : "sprite");
        std::vector<std::string> order;
        auto listen = [&](QXBase* base, const std::string& name) {
            // Otherwise the first listener to take the touch could keep it from the others, and
            // the order would hold one name.
            base->setTouchSwallowsTouches(false);
            // The name is captured by value because the parameter is gone when the touch arrives;
            // the order list outlives the listeners' use of it in this pass.
            base->setOnTouchAble([&order, name](engine::Node*, QXTouchEvent*) {
                order.push_back(name);
                return true;
            });
            base->setOnClick([](engine::Node*, QXTouchEvent*) {});
        };
        auto sprite = [&](engine::Node* parent, const Vec2& at, int z, const std::string& name) {
            QXSprite* s = QXSprite::create(pic, true);
            s->setPosition(at);
            parent->addChild(s, z);
            listen(s, name);
        };
        engine::Node* owner;
        engine::Node* protectedNode;
        Vec2 centre;
        if (layerOwner) {
            QXLayer* layer = addLayer();
            owner = layer;
            protectedNode = layer->getProtectedNode();
            // The layer stands at the origin, so the window position serves as the local one.
            centre = Vec2(32, 32);
        } else {
            QXSprite* s = QXSprite::create(pic, true);
            s->setPosition(32, 32);
            scene->addChild(s);
            owner = s;
            protectedNode = s->getProtectedNode();
            // Children are placed from the sprite's bottom left corner, so the middle of a 20 x 20
            // picture is (10, 10), which is (32, 32) in the window.
            centre = Vec2(10, 10);
        }
        listen(QXBase::convertToQXBase(owner), "owner");
        sprite(owner, centre, 1, "above");
        sprite(owner, centre, -1, "below");
        sprite(protectedNode, centre, 0, "protected");
        tap(Vec2(32, 32));
        // The topmost drawn node comes first, so this is the drawing order read backwards.
        EXPECT_EQ(order, (std::vector<std::string>{"above", "protected", "owner", "below"}));
        // The second pass taps the same point, where these listeners would answer again.
        owner->removeFromParent();
        // The id is shared by all toolkit nodes, so the value left by this tap is cleared before
        // the next pass and later tests.
        QXBase::globalMovingTouchId = -1;
    }
}
