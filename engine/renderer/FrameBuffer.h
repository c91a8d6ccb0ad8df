#pragma once
// An offscreen render target: a GL framebuffer object with an RGBA8 colour texture and, when
// asked, a 24-bit depth and 8-bit stencil buffer (one packed buffer where GL_OES_packed_depth_stencil
// is offered, else a 16-bit depth and an 8-bit stencil buffer). The headless "default framebuffer"
// is one of these, and render textures draw into one. Main thread only.
//
// To draw into one, use Renderer::beginRenderTarget / endRenderTarget, which nest and restore the
// binding, viewport and projection. Nothing in the engine binds framebuffer 0: the default
// framebuffer is whatever the context bound.
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

class FrameBuffer : public Ref {
public:
    enum class DepthStencil { NONE, DEPTH24_STENCIL8 };

    static FrameBuffer* create(int width, int height, DepthStencil depthStencil = DepthStencil::NONE);
    bool init(int width, int height, DepthStencil depthStencil);
    ~FrameBuffer() override;

    // New storage of another size; the content is lost. False (and the old storage kept) on failure.
    bool resize(int width, int height);

    GLuint getFBO() const { return _fbo; }
    Texture2D* getTexture() const { return _texture; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    DepthStencil getDepthStencil() const { return _depthStencil; }

    // This target's pixels, upright (top row first) RGBA8; binds it for the read and restores.
    std::vector<uint8_t> readPixels() const;
    // A new image of the pixels (upright); the caller releases it. Null when the read fails.
    Image* newImage() const;

    // Pixels of the currently bound framebuffer, RGBA8; upright puts the top row first, otherwise
    // GL's order (bottom row first).
    static std::vector<uint8_t> readCurrentPixels(int x, int y, int width, int height, bool upright = true);
    static GLuint currentBinding();
    static bool hasPackedDepthStencil();

private:
    bool createStorage(int width, int height);
    void destroyStorage();

    GLuint _fbo = 0;
    Texture2D* _texture = nullptr;
    GLuint _depthStencilBuffer = 0;  // packed, or the depth buffer
    GLuint _stencilBuffer = 0;       // only when not packed
    int _width = 0;
    int _height = 0;
    DepthStencil _depthStencil = DepthStencil::NONE;
};

}  // namespace engine
