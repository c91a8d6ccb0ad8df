/*
 * Joins the engine fixture to the shared GL context, so that scenes run by the director are drawn
 * and can be read back. SetUp prepares the engine before rendering, and TearDown resets the
 * director before it shuts rendering down and empties the texture cache.
 */
#include "support/SceneGlTest.h"

#include <GLES2/gl2.h>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "support/GlTestContext.h"

namespace testing_support {

using namespace engine;

void SceneGlTest::SetUp() {
    EngineTest::SetUp();
    _context = sharedGlContext();
    if (!_context) GTEST_SKIP() << "no GL ES 2 context on this machine";
    _context->makeCurrent();
    ASSERT_TRUE(Director::getInstance()->initRendering(_context));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glBlendEquation(GL_FUNC_ADD);
    // The context is shared between tests, so state that an earlier test may have changed is set
    // again here.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Director::getInstance()->setClearColor(Color4F(0, 0, 0, 0));
}

void SceneGlTest::TearDown() {
    if (_context) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error left by the test";
    }
    EngineTest::TearDown();
    // The base TearDown above runs for a skipped test as well, because its SetUp had already run;
    // only the rendering part is left out.
    if (!_context) return;
    Director::getInstance()->setClearColor(Color4F(0, 0, 0, 1));
    Director::getInstance()->shutdownRendering();
    AutoreleasePool::getInstance()->clear();
    TextureCache::getInstance()->removeAllTextures();
}

void SceneGlTest::useWindow(int width, int height) {
    auto w = static_cast<float>(width), h = static_cast<float>(height);
    // Frame and design size are equal, which makes one point one pixel.
    makeView(w, h, w, h, true);
}

Renderer& SceneGlTest::renderer() { return *Director::getInstance()->getRenderer(); }

PixelBuffer SceneGlTest::readFrame() const { return testing_support::readFrame(*_context); }

// Draws one node without stepping a frame. The whole framebuffer is cleared first, then the
// director's own viewport and projection are applied, so the node lands where the director's view
// would put it.
void SceneGlTest::drawAlone(Node* node, const Mat4& parentTransform) {
    Director* director = Director::getInstance();
    Renderer* r = director->getRenderer();
    _context->bindDefaultFramebuffer();
    r->setViewport(0, 0, _context->getWidth(), _context->getHeight());
    r->clear(Color4F(0, 0, 0, 0));
    director->setViewport();
    r->setProjection(director->getProjectionMatrix());
    node->visit(r, parentTransform, kFlagTransformDirty);
    r->render();
}

}  // namespace testing_support
