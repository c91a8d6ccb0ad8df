// The headless context and its offscreen default framebuffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QuadHelpers.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderCommand.h"
#include "support/GlTestContext.h"
#include "support/Pixels.h"

using namespace engine;
using testing_support::Rgba;

namespace {

class EglContextTest : public testing_support::GlTest {};

TEST_F(EglContextTest, GivesAGlesContextWithDepthAndStencilOnTheDefaultFramebuffer) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES", 9), 0) << version;
    EXPECT_EQ(FrameBuffer::currentBinding(), context().getDefaultFramebufferName());
    // The default framebuffer is an offscreen object with a name of its own, so code that goes
    // back to it must bind this name and not 0.
    EXPECT_NE(context().getDefaultFramebufferName(), 0u);
    GLint depth = 0, stencil = 0, alpha = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_GE(depth, FrameBuffer::hasPackedDepthStencil() ? 24 : 16);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(alpha, 8);
    RecordProperty("renderer", context().getRendererDescription());
}

TEST_F(EglContextTest, ResizedFrameReadsBackUprightAndSavesAsPng) {
    resizeFrame(40, 30);
    EXPECT_EQ(context().getWidth(), 40);
    EXPECT_EQ(context().getHeight(), 30);
    Texture2D* red = render_test::newSolidTexture(Color4B::RED);
    // The y axis points up, so y from 20 to 30 in a frame 30 high is the top band.
    V3F_C4B_T2F_Quad quad = render_test::makeQuad(Rect(0, 20, 10, 10));  // top-left corner
    QuadCommand command;
    command.init(0, red, render_test::spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    renderer().addCommand(&command);
    renderer().render();
    // Released only after render(), so the texture is alive while the queued command draws with
    // it.
    red->release();

    std::vector<uint8_t> pixels = context().readPixels();
    ASSERT_EQ(pixels.size(), 40u * 30u * 4u);
    EXPECT_EQ(Rgba(pixels[0], pixels[1], pixels[2], pixels[3]), Rgba(255, 0, 0, 255)) << "first row is the top";
    // Row 29 is the last of 30 and starts at byte 29 x 40 x 4 = 4640. The quad covers the top ten
    // rows only, so this pixel stays clear; an upside-down read would swap the two results.
    const size_t lastRow = 29u * 40u * 4u;
    EXPECT_EQ(Rgba(pixels[lastRow], pixels[lastRow + 1], pixels[lastRow + 2], pixels[lastRow + 3]), Rgba(0, 0, 0, 0));

    const std::string path = testing::TempDir() + "egl_frame.png";
    ASSERT_TRUE(context().saveFrame(path));
    std::vector<uint8_t> file = FileUtils::getInstance()->getDataFromFile(path);
    auto* image = new Image();
    // Decoded without premultiplying, so the bytes compare directly with those read from the
    // frame.
    ASSERT_TRUE(image->initWithImageData(file.data(), file.size(), false));
    EXPECT_EQ(std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen()), pixels);
    image->release();
}

}  // namespace
