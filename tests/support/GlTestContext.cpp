/*
 * Shares one GL context between the tests of a binary and gives each test its own renderer on it.
 * The context is made when a test first asks for it and lives in a function-local static, which
 * the global environment empties after the last test. A failed creation leads to skipped tests,
 * not failed ones.
 */
#include "support/GlTestContext.h"

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/TextureCache.h"

namespace testing_support {

namespace {

std::unique_ptr<engine::EglContext>& contextSlot() {
    static std::unique_ptr<engine::EglContext> context;
    return context;
}

// Remembers a failed creation, so later tests skip at once instead of trying again.
bool& contextFailed() {
    static bool failed = false;
    return failed;
}

// Tears the GL objects down while the context still exists, then the context.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!contextSlot()) return;
        contextSlot()->makeCurrent();
        engine::Director::destroyGLCaches();
        contextSlot().reset();
    }
};

// Registered during static initialisation, before any test runs; googletest owns and deletes the
// environment.
[[maybe_unused]] ::testing::Environment* const kGlEnvironment =
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

engine::EglContext* sharedGlContext() {
    if (!contextSlot() && !contextFailed()) {
        contextSlot() = engine::EglContext::create(GlTest::kDefaultFrameSize, GlTest::kDefaultFrameSize);
        contextFailed() = !contextSlot();
    }
    return contextSlot().get();
}

void GlTest::SetUp() {
    _context = sharedGlContext();
    if (!_context) GTEST_SKIP() << "no GL ES 2 context on this machine";
    _context->makeCurrent();
    _renderer = std::make_unique<engine::Renderer>();
    resizeFrame(kDefaultFrameSize, kDefaultFrameSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glBlendEquation(GL_FUNC_ADD);
    _renderer->clear(engine::Color4F(0, 0, 0, 0));
}

void GlTest::TearDown() {
    // googletest calls TearDown for a skipped test too, and then there is no renderer or context
    // to clean up.
    if (!_context) return;
    // Read before the cleanup, so errors from the cleanup are not blamed on the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error left by the test";
    _renderer.reset();
    engine::AutoreleasePool::getInstance()->clear();
    engine::TextureCache::getInstance()->removeAllTextures();
}

void GlTest::resizeFrame(int width, int height) {
    // The assertion returns from this function only: after a failed resize the caller goes on with
    // the old viewport and projection.
    ASSERT_TRUE(_context->resize(width, height));
    _renderer->setViewport(0, 0, width, height);
    _renderer->setProjection2D(engine::Size(static_cast<float>(width), static_cast<float>(height)));
}

}  // namespace testing_support
