#pragma once
// Fixture for tests of nodes that draw: the engine fixture (virtual clock, seeded random, window,
// frame stepper) with the process's shared GL context handed to the Director, so that
// Director::stepFrame draws the running scene for real.
//
//     class SpriteTest : public testing_support::SceneGlTest {};
//     TEST_F(SpriteTest, Draws) {
//         useWindow(64, 64);                      // one point per pixel, optional
//         Scene* scene = runEmptyScene();
//         scene->addChild(...);
//         stepFrames(1);
//         PixelBuffer frame = readFrame();        // origin bottom-left, one pixel per point
//     }
//
// Without a GL ES 2 context on the machine the test is skipped. After each test the GL error flag
// must be clear; the director's rendering is shut down and the texture cache emptied.
#include "engine/base/Transform.h"
#include "support/EngineFixture.h"
#include "support/Pixels.h"

namespace engine {
class EglContext;
class Node;
class Renderer;
}  // namespace engine

namespace testing_support {

class SceneGlTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of width x height pixels whose design resolution is the same size (one point per
    // pixel, visible origin at zero). The default window is 1363 x 768.
    void useWindow(int width, int height);
    engine::Renderer& renderer();
    engine::EglContext& context() { return *_context; }
    // The default framebuffer (the last frame drawn).
    PixelBuffer readFrame() const;
    // Draws one node on its own into the default framebuffer the way a frame would (cleared to
    // transparent first, the director's viewport and projection), rendering at once.
    void drawAlone(engine::Node* node, const engine::Mat4& parentTransform = engine::Mat4::IDENTITY);

private:
    engine::EglContext* _context = nullptr;
};

}  // namespace testing_support
