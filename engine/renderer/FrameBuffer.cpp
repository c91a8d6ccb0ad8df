/*
 * Builds, replaces and reads back an offscreen GL render target. createStorage() does the real
 * work for both init() and resize(): it assembles a complete new set of GL objects, checks it, and
 * only then frees the old set and takes over the new one. Creation and readPixels() bind the
 * framebuffer for a moment and put the previous binding back, so callers need not expect their
 * target to change. A GL context has to be current for all of it, the destructor included.
 */
#include "engine/renderer/FrameBuffer.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

FrameBuffer* FrameBuffer::create(int width, int height, DepthStencil depthStencil) {
    return createObject<FrameBuffer>(width, height, depthStencil);
}

bool FrameBuffer::init(int width, int height, DepthStencil depthStencil) {
    // Must come first: createStorage() reads _depthStencil to decide which buffers to attach, and
    // later resizes reuse it.
    _depthStencil = depthStencil;
    return createStorage(width, height);
}

FrameBuffer::~FrameBuffer() { destroyStorage(); }

bool FrameBuffer::hasPackedDepthStencil() {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A null string, as when no context is current, reads as not supported.
    return ext && std::strstr(ext, "GL_OES_packed_depth_stencil") != nullptr;
}

GLuint FrameBuffer::currentBinding() {
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return static_cast<GLuint>(fbo);
}

bool FrameBuffer::createStorage(int width, int height) {
    auto* texture = new (std::nothrow) Texture2D();
    // Null data reserves the texture's storage without supplying pixels.
    if (!texture || !texture->initWithData(nullptr, width, height, true)) {
        if (texture) texture->release();
        return false;
    }
    // Remembered so that the caller's target is bound again after the setup, on success and
    // failure alike.
    GLuint previous = currentBinding();
    GLuint fbo = 0, depth = 0, stencil = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    if (_depthStencil == DepthStencil::DEPTH24_STENCIL8) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        if (hasPackedDepthStencil()) {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
            // One packed renderbuffer serves both attachment points, so stencil stays 0 and
            // destroyStorage() deletes just the one.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            glGenRenderbuffers(1, &stencil);
            glBindRenderbuffer(GL_RENDERBUFFER, stencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // The status is for the bound framebuffer, so it has to be read before the previous one is
    // bound again.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ENGINE_LOG("framebuffer %d x %d incomplete: status 0x%x", width, height, status);
        glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (stencil) glDeleteRenderbuffers(1, &stencil);
        texture->release();
        return false;
    }
    // Nothing of the old storage is touched before this point, which is why a failed resize leaves
    // the target usable. If the old framebuffer was bound, deleting it makes GL fall back to
    // binding 0; resize() repairs that.
    destroyStorage();
    _fbo = fbo;
    _texture = texture;
    _depthStencilBuffer = depth;
    _stencilBuffer = stencil;
    _width = width;
    _height = height;
    return true;
}

void FrameBuffer::destroyStorage() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_depthStencilBuffer) glDeleteRenderbuffers(1, &_depthStencilBuffer);
    if (_stencilBuffer) glDeleteRenderbuffers(1, &_stencilBuffer);
    if (_texture) _texture->release();
    // Zeroed names and a null texture make a second call harmless.
    _fbo = _depthStencilBuffer = _stencilBuffer = 0;
    _texture = nullptr;
}

bool FrameBuffer::resize(int width, int height) {
    if (width == _width && height == _height) return true;
    // Asked before createStorage(), because afterwards _fbo has a different name and the old
    // binding is gone.
    bool wasBound = _fbo && currentBinding() == _fbo;
    if (!createStorage(width, height)) return false;
    if (wasBound) glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    return true;
}

std::vector<uint8_t> FrameBuffer::readCurrentPixels(int x, int y, int width, int height, bool upright) {
    if (width <= 0 || height <= 0) return {};
    // The cast widens the product to size_t before multiplying, so large sizes do not overflow
    // int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        ENGINE_LOG("glReadPixels failed: GL error 0x%x", error);
        return {};
    }
    if (upright) {
        size_t stride = static_cast<size_t>(width) * 4;
        std::vector<uint8_t> row(stride);
        // GL delivers the bottom row first, so rows are swapped from the outside in. With height
        // 5, rows 0 and 4 swap, then 1 and 3, and row 2 stays where it is.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::memcpy(row.data(), &pixels[top * stride], stride);
            std::memcpy(&pixels[top * stride], &pixels[bottom * stride], stride);
            std::memcpy(&pixels[bottom * stride], row.data(), stride);
        }
    }
    return pixels;
}

std::vector<uint8_t> FrameBuffer::readPixels() const {
    GLuint previous = currentBinding();
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    std::vector<uint8_t> pixels = readCurrentPixels(0, 0, _width, _height, true);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return pixels;
}

Image* FrameBuffer::newImage() const {
    std::vector<uint8_t> pixels = readPixels();
    // An empty result means the read failed or the size was not positive.
    if (pixels.empty()) return nullptr;
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithRawData(pixels.data(), _width, _height, true)) {
        if (image) image->release();
        return nullptr;
    }
    return image;
}

}  // namespace engine
