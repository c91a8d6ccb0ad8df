// Stencil clipping: shape by alpha threshold, inversion, nesting, render textures.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "DrawingTestHelpers.h"
#include "engine/app/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/SceneGlTest.h"

using namespace engine;
using namespace draw_test;
using testing_support::PixelBuffer;
using testing_support::stepFrames;

namespace {

class ClippingNodeTest : public SmallWindowTest {
protected:
    // A 16 x 16 stencil picture: the left half opaque, the right half fully transparent.
    static Sprite* halfStencil() {
        return Sprite::createWithTexture(
            makeTexture(16, 16, [](int x, int) { return x < 8 ? Color4B::WHITE : Color4B(0, 0, 0, 0); }));
    }

    // A clipping node at (32, 32) over a window-sized red content layer.
    static ClippingNode* clipOverRed(Node* stencil) {
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setPosition(32, 32);
        LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 64, 64);
        content->setPosition(-32, -32);
        clip->addChild(content);
        return clip;
    }
};

TEST_F(ClippingNodeTest, ShapeFollowsTheAlphaThresholdAndInversion) {
    // The stencil covers x 24..40, y 24..40; its opaque half x 24..32.
    struct Case {
        const char* name;
        float threshold;
        bool inverted;
        Rgba leftHalf, rightHalf, outside;
    };
    const Case cases[] = {
        {"every drawn pixel", 1.0f, false, kRed, kRed, kNone},
        {"alpha above 0", 0.0f, false, kRed, kNone, kNone},
        {"alpha above 0, inverted", 0.0f, true, kNone, kRed, kRed},
        {"every drawn pixel, inverted", 1.0f, true, kNone, kNone, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _scene->removeAllChildren();
        ClippingNode* clip = clipOverRed(halfStencil());
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        _scene->addChild(clip);
        // Drawn after the clipping node, unclipped: the stencil state is put back.
        Sprite* after = Sprite::createWithTexture(makeTexture(4, 4, solid(Color4B::BLUE)));
        after->setPosition(60, 60);
        _scene->addChild(after);
        PixelBuffer f = frame();
        EXPECT_COLOR_NEAR(f.at(28, 32), c.leftHalf, 0);
        EXPECT_COLOR_NEAR(f.at(36, 32), c.rightHalf, 0);
        EXPECT_COLOR_NEAR(f.at(10, 10), c.outside, 0);
        EXPECT_COLOR_NEAR(f.at(60, 60), kBlue, 0);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        // The stencil itself never shows and keeps its own program.
        EXPECT_NE(clip->getStencil()->getGLProgramState(), nullptr);
        EXPECT_EQ(clip->getStencil()->getParent(), clip);
    }
}

TEST_F(ClippingNodeTest, NestedClipsShowOnlyWhereBothShapesAre) {
    // Outer square x 16..40, inner square x 32..56 (both y 16..40): content only at x 32..40.
    auto square = [] {
        return Sprite::createWithTexture(makeTexture(24, 24, solid(Color4B::WHITE)));
    };
    ClippingNode* outer = ClippingNode::create(square());
    outer->setPosition(28, 28);
    ClippingNode* inner = ClippingNode::create(square());
    inner->setPosition(16, 0);  // (44, 28) in the window
    LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 64, 64);
    content->setPosition(-44, -28);
    inner->addChild(content);
    outer->addChild(inner);
    _scene->addChild(outer);
    PixelBuffer f = frame();
    EXPECT_COLOR_NEAR(f.at(36, 28), kGreen, 0);
    EXPECT_EQ(f.at(20, 28), kNone) << "inside the outer shape only";
    EXPECT_EQ(f.at(50, 28), kNone) << "inside the inner shape only";
    EXPECT_EQ(f.countNonTransparent(), 8u * 24u);
    // An inverted inner clip cuts its shape out of the outer one.
    inner->setInverted(true);
    f = frame();
    EXPECT_COLOR_NEAR(f.at(20, 28), kGreen, 0);
    EXPECT_EQ(f.at(36, 28), kNone);
    EXPECT_EQ(f.at(50, 28), kNone);
    EXPECT_EQ(f.countNonTransparent(), 16u * 24u);
}

TEST_F(ClippingNodeTest, WithoutAStencilOnlyTheInvertedFormShowsItsChildren) {
    ClippingNode* clip = clipOverRed(nullptr);
    _scene->addChild(clip);
    EXPECT_EQ(frame().countNonTransparent(), 0u);
    clip->setInverted(true);
    EXPECT_EQ(frame().countNonTransparent(), 64u * 64u);
    // An invisible stencil is an empty shape too.
    clip->setStencil(halfStencil());
    clip->getStencil()->setVisible(false);
    EXPECT_EQ(frame().countNonTransparent(), 64u * 64u);
    EXPECT_TRUE(clip->getStencil()->isRunning()) << "the stencil runs with the node";
}

TEST_F(ClippingNodeTest, ClipsInsideARenderTextureWithAStencilBuffer) {
    // As a screen capture draws a scene: into a render texture with depth and stencil.
    RefPtr<ClippingNode> clip = clipOverRed(halfStencil());
    clip->setAlphaThreshold(0);
    RenderTexture* rt = RenderTexture::create(64, 64, RenderTexture::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    clip->visit(&renderer(), Mat4::IDENTITY, kFlagTransformDirty);
    rt->end();
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    PixelBuffer p = testing_support::fromImage(*image);
    image->release();
    EXPECT_COLOR_NEAR(p.at(28, 32), kRed, 0);
    EXPECT_EQ(p.at(36, 32), kNone);
    EXPECT_EQ(p.countNonTransparent(), 8u * 16u);
}

}  // namespace
