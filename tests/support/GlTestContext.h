#pragma once
// The headless GL context for tests: created once per test binary on first use, destroyed when
// the binary's tests are over (after the texture, sprite-frame and program caches are emptied).
//
//     class MyTest : public testing_support::GlTest {};
//     TEST_F(MyTest, Draws) { resizeFrame(64, 64); renderer().clear(...); ... }
//
// Each test starts on the default framebuffer at the fixture's frame size (128 x 128 unless
// resized), cleared to transparent black, with the projection set to one point per pixel over
// the frame, scissor and stencil tests off. After each test the GL error flag must be clear and
// the texture cache is emptied.
#include <gtest/gtest.h>

#include <memory>

#include "engine/renderer/EglContext.h"
#include "engine/renderer/Renderer.h"

namespace testing_support {

// The process's context, created on first call; null (test skipped by GlTest) when the machine
// has no GL ES 2.
engine::EglContext* sharedGlContext();

class GlTest : public ::testing::Test {
public:
    static constexpr int kDefaultFrameSize = 128;

protected:
    void SetUp() override;
    void TearDown() override;

    engine::EglContext& context() { return *_context; }
    engine::Renderer& renderer() { return *_renderer; }
    // New default framebuffer size (content lost); projection and viewport follow.
    void resizeFrame(int width, int height);

private:
    engine::EglContext* _context = nullptr;
    std::unique_ptr<engine::Renderer> _renderer;
};

}  // namespace testing_support
