// The renderer's queue, batching, blending and render targets, checked on the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "QuadHelpers.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "support/GlTestContext.h"
#include "support/Pixels.h"

using namespace engine;
using render_test::makeQuad;
using render_test::newSolidTexture;
using testing_support::PixelBuffer;
using testing_support::Rgba;

namespace {

// Queues quads and callbacks, runs render(), and compares pixels read back from the screen or from
// a frame buffer with colours worked out by hand; the batching test compares draw-call statistics
// instead. The fixture's helpers build a command, keep it in fixture storage and hand its address
// to the renderer, so the drawing happens later, when render() works through the queue. Positions
// in a read-back frame use the same axes as the quads, with y growing upwards. A rectangle covers
// its start but not its end: x 30 with width 40 is pixels 30 to 69.
constexpr Rgba kClear(0, 0, 0, 0);

class RendererTest : public testing_support::GlTest {
protected:
    // The textures go before the base teardown runs, while the base fixture's GL context can still
    // be used to delete them.
    void TearDown() override {
        for (Texture2D* t : _textures) t->release();
        testing_support::GlTest::TearDown();
    }

    // The fixture keeps the creation reference and drops it in TearDown(), so a test must not
    // release the returned texture itself.
    Texture2D* solid(const Color4B& c, bool premultiplied = true) {
        _textures.push_back(newSolidTexture(c, 2, 2, premultiplied));
        return _textures.back();
    }

    // Queues one quad; commands and quads stay alive until the fixture ends.
    QuadCommand* quad(const Rect& rect, Texture2D* texture, float z = 0, const Mat4& mv = Mat4::IDENTITY,
                      const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED, const Color4B& tint = Color4B::WHITE) {
        // The quad has to be in its deque before init() runs, because the command is given the
        // address of the stored element, not of a temporary.
        _quads.push_back(makeQuad(rect, tint));
        _commands.emplace_back();
        _commands.back().init(z, texture, render_test::spriteState(), blend, &_quads.back(), 1, mv);
        renderer().addCommand(&_commands.back());
        return &_commands.back();
    }

    // The callback runs when render() reaches the command, not here. The fixture keeps the
    // function longer than a test's locals live, so a callback that captures locals by reference
    // must be rendered before they go out of scope.
    CustomCommand* custom(std::function<void()> fn, float z = 0) {
        _customs.emplace_back();
        _customs.back().init(z, std::move(fn));
        renderer().addCommand(&_customs.back());
        return &_customs.back();
    }

    // Holds one owned reference per entry. A test that creates a texture by hand can push it here
    // to pass its reference on.
    std::vector<Texture2D*> _textures;
    std::deque<V3F_C4B_T2F_Quad> _quads;  // deques: pointers stay valid while growing
    std::deque<QuadCommand> _commands;
    std::deque<CustomCommand> _customs;
};

TEST_F(RendererTest, TexturedQuadLandsWhereItsMatrixSaysWithItsColour) {
    struct Case {
        const char* name;
        Mat4 modelView;
        Rgba tint;
        std::vector<std::pair<int, int>> inside, outside;
    };
    // The right-hand matrix applies first: x 0..20 is doubled to 0..40 and then moved to 30..70.
    // With the factors swapped the offset would be doubled too, giving x 60..100.
    const Mat4 translateScale = Mat4::translation(30, 40) * Mat4::scaling(2, 1);  // x 30..70, y 40..50
    const Mat4 rotated = Mat4::translation(60, 60) * Mat4::fromAffine(AffineTransform::rotation(kPi / 2));
    const Case cases[] = {
        {"translate and scale", translateScale, Rgba(255, 255, 255, 255), {{30, 40}, {69, 49}, {50, 45}},
         {{29, 45}, {70, 45}, {50, 39}, {50, 50}}},
        // (0,0)-(20,10) turned a quarter counter-clockwise: x -10..0, y 0..20, then moved by (60, 60).
        {"rotate", rotated, Rgba(255, 255, 255, 255), {{50, 60}, {59, 79}}, {{49, 70}, {60, 70}, {55, 80}}},
        {"tinted", translateScale, Rgba(255, 0, 0, 255), {{50, 45}}, {{50, 39}}},
    };
    Texture2D* texture = solid(Color4B(200, 100, 50, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the case from an empty frame, so that pixels left by the previous case cannot
        // satisfy or spoil this one's checks.
        renderer().clear();
        quad(Rect(0, 0, 20, 10), texture, 0, c.modelView, BlendFunc::ALPHA_PREMULTIPLIED,
             Color4B(c.tint.r, c.tint.g, c.tint.b, c.tint.a));
        renderer().render();
        PixelBuffer frame = testing_support::readFrame(context());
        // The tint multiplies the texture channel by channel: (200, 100, 50) under a red tint
        // gives (200, 0, 0), and under white stays as it is. The integer division rounds down,
        // which the tolerance of 1 in the comparison absorbs.
        Rgba expected(200 * c.tint.r / 255, 100 * c.tint.g / 255, 50 * c.tint.b / 255, 255);
        for (auto [x, y] : c.inside) EXPECT_COLOR_NEAR(frame.at(x, y), expected, 1) << x << "," << y;
        for (auto [x, y] : c.outside) EXPECT_EQ(frame.at(x, y), kClear) << x << "," << y;
        // This compares pointers, not text. It works because c refers to the array element itself,
        // so the image is written for the second case alone.
        if (c.name == cases[1].name) testing_support::dumpPng(frame, "renderer_rotated_quad");
    }
}

TEST_F(RendererTest, HalfTransparentQuadBlendsOverAColour) {
    // Straight red at alpha 128 over opaque blue, once premultiplied (the default for loaded
    // textures) and once straight with the matching blend function.
    auto* image = new Image();
    const uint8_t straight[4] = {255, 0, 0, 128};
    ASSERT_TRUE(image->initWithRawData(straight, 1, 1, false));
    image->premultiplyAlpha();
    // Premultiplying scales red by the alpha: 255 * 128 / 255 = 128.
    EXPECT_EQ(image->getData()[0], 128);
    auto* premultiplied = new Texture2D();
    ASSERT_TRUE(premultiplied->initWithImage(image));
    image->release();
    // Hands the creation reference to the fixture, which releases it in TearDown().
    _textures.push_back(premultiplied);
    EXPECT_TRUE(premultiplied->hasPremultipliedAlpha());

    renderer().clear(Color4F(0, 0, 1, 1));
    quad(Rect(0, 0, 64, 128), premultiplied, 0, Mat4::IDENTITY, BlendFunc::ALPHA_PREMULTIPLIED);
    quad(Rect(64, 0, 64, 128), solid(Color4B(255, 0, 0, 128), false), 0, Mat4::IDENTITY,
         BlendFunc::ALPHA_NON_PREMULTIPLIED);
    renderer().render();
    PixelBuffer frame = testing_support::readFrame(context());
    // Premultiplied blending adds the source to the destination times (1 - a). Red is 128 + 0,
    // blue is 255 * 127 / 255 = 127, and alpha is 128 + 127 = 255. The straight quad gets the same
    // colour, but its alpha is scaled by itself first: about 64 + 127 = 191.
    EXPECT_COLOR_NEAR(frame.at(10, 10), Rgba(128, 0, 127, 255), 1);
    // Straight blending also scales the destination alpha by (1 - a): 128 * a + 255 * (1 - a).
    EXPECT_COLOR_NEAR(frame.at(100, 10), Rgba(128, 0, 127, 191), 1);
}

TEST_F(RendererTest, GlobalZOrdersBeforeInsertionOrder) {
    struct Case {
        float z[3];   // of red, green, blue, added in that order
        Rgba top;
    };
    const Rgba red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // The highest z is drawn last and so ends on top; equal values keep the order of insertion.
    // For {-1, 2, 2} red goes first, green and blue tie, and blue wins because it was added after
    // green.
    const Case cases[] = {
        {{1, 0, -1}, red},
        {{0, 0, 0}, blue},
        {{-1, 2, 2}, blue},
        {{5, -5, 0}, red},
        {{0, 3, -3}, green},
    };
    Texture2D* textures[3] = {solid(Color4B(255, 0, 0, 255)), solid(Color4B(0, 255, 0, 255)),
                              solid(Color4B(0, 0, 255, 255))};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z[0] << " " << c.z[1] << " " << c.z[2]);
        renderer().clear();
        // The three quads cover the same rectangle, so one pixel shows which was drawn last.
        for (int i = 0; i < 3; ++i) quad(Rect(10, 10, 50, 50), textures[i], c.z[i]);
        renderer().render();
        EXPECT_EQ(testing_support::readFrame(context()).at(30, 30), c.top);
    }
}

TEST_F(RendererTest, CustomCommandsScissorTheQuadsBetweenThem) {
    // Custom commands share z 0 with the quads and so run at the place where they were queued. The
    // scissor state set here stays on for whatever the renderer draws next, which means the green
    // quad must not be batched past either callback.
    custom([] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(10, 20, 30, 40);
    });
    quad(Rect(0, 0, 128, 128), solid(Color4B(0, 255, 0, 255)));
    // Without this the red quad at (100, 100) would be clipped away, since it lies wholly outside
    // the scissor box.
    custom([] { glDisable(GL_SCISSOR_TEST); });
    quad(Rect(100, 100, 10, 10), solid(Color4B(255, 0, 0, 255)));
    renderer().render();

    PixelBuffer frame = testing_support::readFrame(context());
    const Rgba green(0, 255, 0, 255);
    // The box starts at (10, 20) and is 30 wide and 40 high, so it covers x 10..39 and y 20..59.
    // The checks take two opposite corners inside and one pixel just beyond each edge.
    EXPECT_EQ(frame.at(10, 20), green);
    EXPECT_EQ(frame.at(39, 59), green);
    EXPECT_EQ(frame.at(9, 30), kClear);
    EXPECT_EQ(frame.at(40, 30), kClear);
    EXPECT_EQ(frame.at(20, 60), kClear);
    EXPECT_EQ(frame.at(20, 19), kClear);
    EXPECT_EQ(frame.at(105, 105), Rgba(255, 0, 0, 255)) << "scissor still on after the closing command";
}

TEST_F(RendererTest, GroupDrawsIntoAFrameBufferThatReadsBackUpright) {
    RefPtr<FrameBuffer> target(FrameBuffer::create(32, 16));
    ASSERT_TRUE(target);
    // A local group is enough here because render() runs before the function returns; the queue
    // holds its address until then.
    GroupCommand group;
    group.init(0);
    // The group takes its own place in the queue before pushGroup() redirects the commands that
    // follow into it. popGroup() ends the redirection.
    renderer().addCommand(&group);
    renderer().pushGroup(&group);
    // The target is switched inside a callback so that it happens when the group executes. Called
    // directly, it would take effect while the quads were still being queued.
    custom([&] {
        renderer().beginRenderTarget(target.get());
        renderer().clear(Color4F(0, 0, 0, 0));
    });
    quad(Rect(0, 8, 32, 8), solid(Color4B(255, 0, 0, 255)));  // top half
    quad(Rect(0, 0, 16, 8), solid(Color4B(0, 255, 0, 255)));  // bottom-left quarter
    custom([&] { renderer().endRenderTarget(); });
    renderer().popGroup();
    // Queued after the group: the screen again, with the screen's projection.
    quad(Rect(0, 0, 10, 10), solid(Color4B(0, 0, 255, 255)));
    renderer().render();

    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    testing_support::dumpPng(testing_support::fromImage(*image), "renderer_group_target");
    // Image rows count from the top while quads count from the bottom. The red quad at y 8..15 is
    // therefore rows 0..7, and the green one at y 0..7 is rows 8..15.
    auto px = [&](int x, int y) {
        const uint8_t* p = image->pixelAt(x, y);  // (0, 0) top-left
        return Rgba(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(px(0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(px(31, 7), Rgba(255, 0, 0, 255));
    EXPECT_EQ(px(0, 15), Rgba(0, 255, 0, 255));
    EXPECT_EQ(px(15, 8), Rgba(0, 255, 0, 255));
    EXPECT_EQ(px(16, 8), kClear);
    image->release();

    PixelBuffer frame = testing_support::readFrame(context());
    EXPECT_EQ(frame.at(5, 5), Rgba(0, 0, 255, 255));
    // Red would cover this point had it been drawn on the screen; the blue quad ends at 9 and
    // cannot hide it.
    EXPECT_EQ(frame.at(5, 12), kClear) << "the group's drawing reached the screen";
    EXPECT_EQ(frame.at(20, 12), kClear);
    // endRenderTarget() has to give back the screen's viewport, not leave the 32 by 16 one of the
    // target.
    EXPECT_EQ(renderer().getViewport(), Rect(0, 0, 128, 128));
}

TEST_F(RendererTest, DrawingWithoutAClearKeepsWhatWasThere) {
    RefPtr<FrameBuffer> target(FrameBuffer::create(16, 8));
    auto drawInto = [&](const Rect& rect, Texture2D* texture, bool clear) {
        auto* group = new GroupCommand();  // freed below, after render()
        group->init(0);
        renderer().addCommand(group);
        renderer().pushGroup(group);
        // The target is captured by reference and the flag by value. Both are still valid when the
        // callback runs, since render() is called inside this same lambda.
        custom([&, clear] {
            renderer().beginRenderTarget(target.get());
            if (clear) renderer().clear(Color4F(0, 0, 0, 0));
        });
        quad(rect, texture);
        custom([&] { renderer().endRenderTarget(); });
        renderer().popGroup();
        renderer().render();
        // The queue refers to the group until render() has executed it, so deleting it any earlier
        // would leave a dangling pointer.
        delete group;
    };
    drawInto(Rect(0, 0, 8, 8), solid(Color4B(255, 0, 0, 255)), true);
    // This pass binds the target again without clearing, so the red half from the first pass has
    // to survive beside the new blue half.
    drawInto(Rect(8, 0, 8, 8), solid(Color4B(0, 0, 255, 255)), false);
    PixelBuffer pixels = testing_support::readFrameBuffer(*target);
    EXPECT_EQ(pixels.at(2, 2), Rgba(255, 0, 0, 255));
    EXPECT_EQ(pixels.at(12, 2), Rgba(0, 0, 255, 255));
}

TEST_F(RendererTest, EraseAndMaskBlendFunctions) {
    RefPtr<FrameBuffer> target(FrameBuffer::create(16, 8));
    // Here the target is bound directly instead of through callbacks, so render() must run before
    // endRenderTarget(); otherwise the queued quads would land on the screen.
    auto drawInto = [&](auto&& queue) {
        renderer().beginRenderTarget(target.get());
        queue();
        renderer().render();
        renderer().endRenderTarget();
    };
    // The source factor is zero, so the stroke's colour does not matter, just its alpha. Green 255
    // under alpha 128 becomes 255 * 127 / 255 = 127, and the alpha shrinks alike.
    const BlendFunc erase{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    // The result is the source times the destination's alpha, with the old destination dropped.
    // Opaque red over alpha 128 gives (128, 0, 0, 128), whatever colour was there.
    const BlendFunc mask{GL_DST_ALPHA, GL_ZERO};

    // Erase: what lies below is multiplied by (1 - stroke alpha); an opaque stroke zeroes it.
    drawInto([&] {
        renderer().clear(Color4F(0, 1, 0, 1));
        quad(Rect(0, 0, 8, 8), solid(Color4B(255, 255, 255, 255)), 0, Mat4::IDENTITY, erase);
        quad(Rect(8, 0, 8, 8), solid(Color4B(128, 128, 128, 128)), 0, Mat4::IDENTITY, erase);
    });
    PixelBuffer erased = testing_support::readFrameBuffer(*target);
    EXPECT_EQ(erased.at(3, 3), kClear);
    EXPECT_COLOR_NEAR(erased.at(12, 3), Rgba(0, 127, 0, 127), 1);

    // Mask: the source shows only as far as the destination is opaque.
    drawInto([&] {
        renderer().clear(Color4F(0, 0, 0, 0));
        // With blending disabled the mask shapes are stored as they are: alpha 255 at x 0..5, 128
        // at x 6..10, and the cleared 0 from x 11 on.
        quad(Rect(0, 0, 6, 8), solid(Color4B(255, 255, 255, 255)), 0, Mat4::IDENTITY, BlendFunc::DISABLE);
        quad(Rect(6, 0, 5, 8), solid(Color4B(64, 64, 64, 128)), 0, Mat4::IDENTITY, BlendFunc::DISABLE);
        quad(Rect(0, 0, 16, 8), solid(Color4B(255, 0, 0, 255)), 1, Mat4::IDENTITY, mask);
    });
    PixelBuffer masked = testing_support::readFrameBuffer(*target);
    testing_support::dumpPng(masked, "renderer_mask_blend");
    EXPECT_EQ(masked.at(2, 2), Rgba(255, 0, 0, 255));
    EXPECT_COLOR_NEAR(masked.at(8, 2), Rgba(128, 0, 0, 128), 1);
    EXPECT_EQ(masked.at(13, 2), kClear);
}

TEST_F(RendererTest, ConsecutiveQuadsOfOneMaterialShareADrawCall) {
    struct Case {
        const char* name;
        std::vector<int> sequence;  // texture index per quad; -1 = a custom command
        uint32_t drawCalls;
    };
    // Neighbours in the queue merge when they share a texture, and the renderer does not reorder
    // to find more: ten alternating quads cost ten calls. A custom command makes no draw call of
    // its own, but it ends the running batch even when its callback is empty.
    const Case cases[] = {
        {"one texture", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"grouped", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 2},
        {"interleaved", {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, 10},
        {"custom command splits", {0, 0, -1, 0, 0}, 2},
    };
    Texture2D* textures[2] = {solid(Color4B::RED), solid(Color4B::GREEN)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer().resetStats();
        for (size_t i = 0; i < c.sequence.size(); ++i) {
            if (c.sequence[i] < 0)
                custom([] {});
            else
                quad(Rect(static_cast<float>(i) * 10, 0, 10, 10), textures[c.sequence[i]]);
        }
        renderer().render();
        EXPECT_EQ(renderer().getStats().drawCalls, c.drawCalls);
        // Each quad counts four vertices however it is batched, so ten quads give 40 in one call
        // or in ten.
        size_t quads = std::count_if(c.sequence.begin(), c.sequence.end(), [](int t) { return t >= 0; });
        EXPECT_EQ(renderer().getStats().vertices, quads * 4);
    }
}

TEST_F(RendererTest, RenderInTheMiddleOfAFrameExecutesWhatIsQueuedSoFar) {
    quad(Rect(0, 0, 10, 10), solid(Color4B(255, 0, 0, 255)));
    renderer().render();
    EXPECT_EQ(renderer().getQueuedCommandCount(), 0u);
    EXPECT_EQ(testing_support::readFrame(context()).at(5, 5), Rgba(255, 0, 0, 255));

    // A command queued while the queue executes waits for the next render().
    custom([&] { quad(Rect(20, 0, 10, 10), solid(Color4B(0, 255, 0, 255))); });
    renderer().render();
    // This render() ran just the callback, which queued the green quad. The pixel is still clear
    // and one command is waiting for the next call.
    EXPECT_EQ(testing_support::readFrame(context()).at(25, 5), kClear);
    EXPECT_EQ(renderer().getQueuedCommandCount(), 1u);
    renderer().render();
    EXPECT_EQ(testing_support::readFrame(context()).at(25, 5), Rgba(0, 255, 0, 255));
}

}  // namespace
