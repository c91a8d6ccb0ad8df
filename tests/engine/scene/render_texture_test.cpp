// Render textures: drawing into them through the queue, reading them back, showing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingTestHelpers.h"
#include "engine/actions/ColorActions.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/SceneGlTest.h"
#include "support/TouchInjector.h"

using namespace engine;
using namespace draw_test;
using testing_support::fromImage;
using testing_support::PixelBuffer;
using testing_support::stepFrames;

namespace {

class RenderTextureTest : public SmallWindowTest {
protected:
    // Draws a node on its own into the render texture, as game code does between begin and end.
    void drawInto(RenderTexture* rt, Node* node, bool clearFirst = true) {
        if (clearFirst)
            rt->beginWithClear(0, 0, 0, 0);
        else
            rt->begin();
        node->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
        rt->end();
    }

    static PixelBuffer read(RenderTexture* rt) {
        Image* image = rt->newImage();
        EXPECT_NE(image, nullptr);
        if (!image) return {};
        PixelBuffer pixels = fromImage(*image);
        image->release();
        return pixels;
    }

    static Sprite* solidSprite(const Color4B& c, int w, int h, const Vec2& position) {
        Sprite* s = Sprite::createWithTexture(makeTexture(w, h, solid(c)));
        s->setPosition(position);
        return s;
    }
};

TEST_F(RenderTextureTest, ReadsBackUprightWhatWasDrawnIntoIt) {
    // Kept across frames, which drain the autorelease pool.
    RefPtr<RenderTexture> rt = RenderTexture::create(32, 16);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->getContentSize(), Size::ZERO);
    EXPECT_EQ(read(rt.get()).countNonTransparent(), 0u) << "starts transparent";

    // A node outside the scene graph and one inside a moved parent draw with their own transform.
    RefPtr<Sprite> loose = Sprite::createWithTexture(makeTexture(16, 8, quadrants(16, 8)));
    loose->setPosition(8, 4);  // x 0..16, y 0..8
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(3);
    _scene->addChild(parent);
    Sprite* inScene = Sprite::createWithTexture(makeTexture(16, 8, quadrants(16, 8)));
    inScene->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    inScene->setPosition(16, 8);  // x 16..32, y 8..16
    parent->addChild(inScene);
    stepFrames(1);  // inScene has been placed in the scene once

    rt->beginWithClear(0, 0, 0, 0);
    loose->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
    inScene->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
    rt->end();
    PixelBuffer p = read(rt.get());
    ASSERT_EQ(p.width(), 32);
    ASSERT_EQ(p.height(), 16);
    for (int x0 : {0, 16}) {
        int y0 = x0 == 0 ? 0 : 8;
        SCOPED_TRACE(x0);
        EXPECT_COLOR_NEAR(p.at(x0 + 4, y0 + 6), kRed, 0);
        EXPECT_COLOR_NEAR(p.at(x0 + 12, y0 + 6), kGreen, 0);
        EXPECT_COLOR_NEAR(p.at(x0 + 4, y0 + 2), kBlue, 0);
        EXPECT_COLOR_NEAR(p.at(x0 + 12, y0 + 2), kYellow, 0);
    }
    EXPECT_EQ(p.at(4, 12), kNone);
    EXPECT_EQ(p.at(20, 4), kNone);

    // The same pixels through the file writers.
    const std::string png = FileUtils::getInstance()->getTemporaryPath() + "rt_test.png";
    const std::string jpg = FileUtils::getInstance()->getTemporaryPath() + "rt_test.jpg";
    ASSERT_TRUE(rt->saveToFile(png));
    ASSERT_TRUE(rt->saveToFile(jpg, false));
    for (const std::string& file : {png, jpg}) {
        SCOPED_TRACE(file);
        auto* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(file));
        PixelBuffer saved = fromImage(*image);
        image->release();
        EXPECT_COLOR_NEAR(saved.at(4, 6), kRed, 12);
        EXPECT_COLOR_NEAR(saved.at(28, 10), kYellow, 12);
        FileUtils::getInstance()->removeFile(file);
    }
}

TEST_F(RenderTextureTest, ShowsItsPictureUprightCentredOnItsPosition) {
    RenderTexture* rt = RenderTexture::create(32, 16);
    Sprite* picture = Sprite::createWithTexture(makeTexture(32, 16, quadrants(32, 16)));
    picture->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    drawInto(rt, picture);
    _scene->addChild(rt);
    // Centred whichever way its anchor is counted: the picture covers x 16..48, y 24..40.
    for (bool ignoreAnchor : {false, true}) {
        SCOPED_TRACE(ignoreAnchor ? "anchor ignored" : "anchor counted");
        rt->setIgnoreAnchorPointForPosition(ignoreAnchor);
        rt->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        rt->setPosition(32, 32);
        PixelBuffer f = frame();
        EXPECT_COLOR_NEAR(f.at(20, 36), kRed, 0);
        EXPECT_COLOR_NEAR(f.at(44, 36), kGreen, 0);
        EXPECT_COLOR_NEAR(f.at(20, 28), kBlue, 0);
        EXPECT_COLOR_NEAR(f.at(44, 28), kYellow, 0);
        EXPECT_EQ(f.at(15, 32), kNone);
        EXPECT_EQ(f.at(48, 32), kNone);
        EXPECT_EQ(f.at(32, 23), kNone);
        EXPECT_EQ(f.at(32, 40), kNone);
    }
}

TEST_F(RenderTextureTest, DrawingWithoutAClearKeepsWhatWasThere) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->clear(0, 0, 1, 1);
    // Several passes queued before one render run in order.
    drawInto(rt, solidSprite(Color4B::RED, 4, 4, Vec2(2, 2)), false);
    drawInto(rt, solidSprite(Color4B::GREEN, 4, 4, Vec2(14, 14)), false);
    PixelBuffer p = read(rt);
    EXPECT_COLOR_NEAR(p.at(2, 2), kRed, 0);
    EXPECT_COLOR_NEAR(p.at(14, 14), kGreen, 0);
    EXPECT_COLOR_NEAR(p.at(8, 8), kBlue, 0);
    // A clear then replaces everything.
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(read(rt).countNonTransparent(), 0u);
}

TEST_F(RenderTextureTest, WhatIsDrawnIntoItGoesThereWhateverItsGlobalZ) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->clear(0, 0, 1, 1);
    for (float globalZ : {-5.0f, 5.0f}) {
        Sprite* sprite = solidSprite(Color4B::RED, 4, 4, Vec2(globalZ < 0 ? 2 : 14, 2));
        sprite->setGlobalZOrder(globalZ);
        drawInto(rt, sprite, false);
    }
    renderer().render();
    PixelBuffer p = read(rt);
    EXPECT_COLOR_NEAR(p.at(2, 2), kRed, 0);
    EXPECT_COLOR_NEAR(p.at(14, 2), kRed, 0);
    EXPECT_COLOR_NEAR(p.at(8, 8), kBlue, 0);
    EXPECT_EQ(readFrame().countNonTransparent(), 0u) << "nothing spilled onto the screen";
}

TEST_F(RenderTextureTest, EraseAndMaskBlendsWorkOnThePicture) {
    // Erase: {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA} multiplies what lies below by 1 - the source alpha.
    RenderTexture* surface = RenderTexture::create(16, 16);
    surface->clear(0, 1, 0, 1);
    Sprite* eraser = solidSprite(Color4B::WHITE, 8, 16, Vec2(4, 8));  // the left half
    eraser->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    drawInto(surface, eraser, false);
    Sprite* soft = solidSprite(Color4B(128, 128, 128, 128), 8, 16, Vec2(12, 8));  // half alpha, right half
    soft->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    drawInto(surface, soft, false);
    PixelBuffer p = read(surface);
    EXPECT_EQ(p.at(3, 8), kNone);
    EXPECT_COLOR_NEAR(p.at(12, 8), Rgba(0, 127, 0, 127), 1);
    EXPECT_EQ(p.countNonTransparent(), 16u * 8u);

    // Mask: {GL_DST_ALPHA, GL_ZERO} shows the source only where the picture below is opaque.
    RenderTexture* reveal = RenderTexture::create(16, 16);
    drawInto(reveal, solidSprite(Color4B::WHITE, 8, 8, Vec2(4, 4)));  // the "strokes"
    Sprite* water = solidSprite(Color4B::BLUE, 16, 16, Vec2(8, 8));
    water->setBlendFunc({GL_DST_ALPHA, GL_ZERO});
    drawInto(reveal, water, false);
    p = read(reveal);
    EXPECT_COLOR_NEAR(p.at(2, 2), kBlue, 0);
    EXPECT_EQ(p.at(12, 12), kNone);
    EXPECT_EQ(p.countNonTransparent(), 64u);
}

TEST_F(RenderTextureTest, ARenderInsideAnUpdateIsReadyBeforeTheFrameShowsIt) {
    // A veil redrawn every frame from an update, with a hole erased by a mask, as an overlay does.
    RenderTexture* veil = RenderTexture::create(64, 64);
    veil->setPosition(32, 32);
    _scene->addChild(veil, 1);
    RefPtr<Sprite> hole = solidSprite(Color4B::WHITE, 8, 8, Vec2(16, 16));
    hole->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    Sprite* background = Sprite::create();
    background->setTextureRect(Rect(0, 0, 64, 64));
    background->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scene->addChild(background, 0);
    int pixelsSeenInUpdate = -1;
    veil->schedule(
        [&](float) {
            veil->beginWithClear(0, 0, 0, 0.8f);
            hole->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
            veil->end();
            renderer().render();
            Image* image = veil->newImage();
            pixelsSeenInUpdate = static_cast<int>(fromImage(*image).count([](const Rgba& c) { return c.a == 204; }));
            image->release();
        },
        "veil");
    veil->getSprite()->setOpacityModifyRGB(true);
    PixelBuffer f = frame();
    EXPECT_EQ(pixelsSeenInUpdate, 64 * 64 - 64);
    EXPECT_COLOR_NEAR(f.at(40, 40), Rgba(51, 51, 51, 255), 1);  // white under 80 % black
    EXPECT_COLOR_NEAR(f.at(16, 16), kWhite, 0);                 // the hole

    // With opacity-modifies-RGB on, half opacity lets half as much of the veil's darkness through.
    veil->getSprite()->setOpacity(128);
    f = frame();
    EXPECT_COLOR_NEAR(f.at(40, 40), Rgba(153, 153, 153, 255), 2);
    EXPECT_COLOR_NEAR(f.at(16, 16), kWhite, 0);

    // The sprite runs with the node: a fade on it plays.
    veil->unschedule("veil");
    veil->getSprite()->runAction(FadeOut::create(0.1f));
    testing_support::stepSeconds(0.2f);
    EXPECT_EQ(veil->getSprite()->getOpacity(), 0);
    EXPECT_COLOR_NEAR(frame().at(40, 40), kWhite, 0);
}

TEST_F(RenderTextureTest, NestedRenderTexturesAndOneShownInsideAnother) {
    RenderTexture* inner = RenderTexture::create(8, 8);
    RenderTexture* outer = RenderTexture::create(16, 16);
    // Outer begins, inner is drawn in the middle of it, then the inner picture is drawn into outer.
    outer->beginWithClear(0, 0, 1, 1);
    drawInto(inner, solidSprite(Color4B::RED, 4, 8, Vec2(2, 4)));
    inner->setPosition(8, 8);  // its picture covers 4..12 in outer
    inner->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
    outer->end();
    PixelBuffer p = read(outer);
    EXPECT_COLOR_NEAR(p.at(5, 8), kRed, 0);
    EXPECT_COLOR_NEAR(p.at(10, 8), kBlue, 0) << "the inner picture's transparent half covers nothing";
    EXPECT_COLOR_NEAR(p.at(1, 1), kBlue, 0);
}

TEST_F(RenderTextureTest, OneDestroyedWhileItsDrawingIsQueuedLeavesTheFrameIntact) {
    // A picture cleared (queued) and then replaced in the same update, as a canvas does when it
    // is cleared and resized: the old render texture goes while its pass waits in the queue.
    Sprite* before = solidSprite(Color4B(0, 0, 255, 255), 8, 8, Vec2(10, 10));
    _scene->addChild(before);
    RenderTexture* old = RenderTexture::create(16, 16);
    ASSERT_NE(old, nullptr);
    _scene->addChild(old);
    stepFrames(1);  // drains the autorelease pool: the scene holds the only reference
    ASSERT_EQ(old->getReferenceCount(), 1u);

    Sprite* into = solidSprite(Color4B(255, 0, 0, 255), 4, 4, Vec2(8, 8));
    renderer().clear(Color4F(0, 0, 0, 0));
    before->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);  // screen content queued first
    drawInto(old, into);
    old->removeFromParent();  // destroyed here, its pass still queued
    renderer().render();      // what was queued before it still draws, nothing dangles
    PixelBuffer f = readFrame();
    EXPECT_COLOR_NEAR(f.at(10, 10), kBlue, 2);
    EXPECT_EQ(renderer().getQueuedCommandCount(), 0u);

    // One dropped between begin and end closes its pass: later drawing reaches the screen again.
    auto* open = new RenderTexture();
    ASSERT_TRUE(open->initWithWidthAndHeight(8, 8, RenderTexture::PixelFormat::RGBA8888, 0));
    open->begin();
    open->release();
    renderer().clear(Color4F(0, 0, 0, 0));
    before->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
    renderer().render();
    EXPECT_COLOR_NEAR(readFrame().at(10, 10), kBlue, 2);
    before->removeFromParent();
}

TEST_F(RenderTextureTest, WithoutARendererNothingIsDrawnAndNothingBreaks) {
    Director::getInstance()->shutdownRendering();
    RenderTexture* rt = RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(fromImage(*image).countNonTransparent(), 0u);
    image->release();
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
    ASSERT_TRUE(Director::getInstance()->initRendering(&context()));
}

}  // namespace

// Touch ranking follows the drawing: the picture sits between the children below and above it.
TEST_F(RenderTextureTest, TouchesReachThePictureWhereItIsDrawn) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    rt->setPosition(32, 32);
    _scene->addChild(rt);
    std::vector<std::string> order;
    auto listen = [&](Node* node, const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(false);
        l->onTouchBegan = [&order, name](Touch*, Event*) {
            order.push_back(name);
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    };
    Node* above = Node::create();
    Node* below = Node::create();
    rt->addChild(above, 1);
    rt->addChild(below, -1);
    listen(above, "above");
    listen(below, "below");
    listen(rt->getSprite(), "picture");
    testing_support::TouchInjector().tap(Vec2(32, 32));
    EXPECT_EQ(order, (std::vector<std::string>{"above", "picture", "below"}));
}
