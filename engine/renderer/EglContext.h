#pragma once
// The GL ES 2 context, headless. EGL runs on Mesa's surfaceless platform
// (EGL_MESA_platform_surfaceless); where a machine does not offer it, the default display with a
// 1 x 1 pbuffer is used instead. Either way the engine never draws to an EGL surface: the
// "default framebuffer" is an offscreen FrameBuffer of the frame size (RGBA8 colour, 24-bit depth
// and 8-bit stencil), bound when the context is made current and after every resize.
//
// One context for the process, created and used on the main thread. Objects holding GL names
// (textures, programs, framebuffers) should be released before the context is destroyed.
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FrameBuffer;
class Image;

class EglContext {
public:
    // Creates the display, context and default framebuffer and makes the context current. Null,
    // with the reason logged, when the machine offers no GL ES 2.
    static std::unique_ptr<EglContext> create(int width, int height);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();
    // New default framebuffer storage of that size (content lost), bound again.
    bool resize(int width, int height);
    int getWidth() const;
    int getHeight() const;

    FrameBuffer* getDefaultFrameBuffer() const { return _defaultFrameBuffer; }
    GLuint getDefaultFramebufferName() const;
    void bindDefaultFramebuffer();

    // The default framebuffer's pixels, upright RGBA8 (top row first).
    std::vector<uint8_t> readPixels() const;
    // A new upright image of the default framebuffer; the caller releases it.
    Image* newImage() const;
    // Writes the default framebuffer as a PNG (with alpha).
    bool saveFrame(const std::string& path) const;

    // "surfaceless" or "pbuffer".
    const std::string& getPlatformName() const { return _platformName; }
    std::string getRendererDescription() const;

private:
    EglContext() = default;
    bool init(int width, int height);

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _surface = EGL_NO_SURFACE;
    FrameBuffer* _defaultFrameBuffer = nullptr;
    std::string _platformName;
};

}  // namespace engine
