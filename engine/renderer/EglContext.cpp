/*
 * Brings up a GL ES 2 context without a window and hands out an offscreen framebuffer as the
 * drawing target. init() works in a fixed order: display, API, config, context, a pbuffer if
 * needed, make current, and last the framebuffer, whose GL calls need a current context. When a
 * step fails, init() returns false and create() drops the object, whose destructor releases
 * whatever had been set up by then. After a successful create(), _defaultFrameBuffer is not null,
 * and the size, read and resize methods use it without checking.
 */
#include "engine/renderer/EglContext.h"

#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"

namespace engine {

namespace {

// Matches a whole name in a space-separated list. Looking for EGL_KHR_surfaceless in
// "EGL_KHR_surfaceless_context" finds the text, sees '_' after it instead of a space or the end,
// and searches on. A null list, which eglQueryString returns on failure, counts as empty.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The colour sizes are minimums, and surfaceType is a mask of required surface kinds, so 0 asks
// for none. eglChooseConfig also succeeds when no config matches, hence the test of count.
bool chooseConfig(EGLDisplay display, EGLint surfaceType, EGLConfig* config) {
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_SURFACE_TYPE,    surfaceType,
                                 EGL_RED_SIZE,        8,
                                 EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,       8,
                                 EGL_ALPHA_SIZE,      8,
                                 EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(display, attributes, config, 1, &count) && count > 0;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height) {
    // std::make_unique could not reach the private constructor.
    std::unique_ptr<EglContext> context(new EglContext());
    if (!context->init(width, height)) return nullptr;
    return context;
}

bool EglContext::init(int width, int height) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLint major = 0, minor = 0;
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        _display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (_display != EGL_NO_DISPLAY && eglInitialize(_display, &major, &minor)) {
            _platformName = "surfaceless";
        } else {
            logFormat(LogPriority::Warn, "engine", "EglContext: surfaceless display failed (EGL error 0x%x)",
                      eglGetError());
            // Back to no display, which is what leads into the fallback below.
            _display = EGL_NO_DISPLAY;
        }
    }
    if (_display == EGL_NO_DISPLAY) {
        // Mesa picks its platform for the default display from the environment; without a window
        // system here, surfaceless is the one that works.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        _display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, &major, &minor)) {
            logFormat(LogPriority::Error, "engine", "EglContext: no EGL display (EGL error 0x%x)", eglGetError());
            // Cleared so that the destructor returns at once.
            _display = EGL_NO_DISPLAY;
            return false;
        }
        _platformName = "pbuffer";
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        logFormat(LogPriority::Error, "engine", "EglContext: GL ES not available (EGL error 0x%x)", eglGetError());
        return false;
    }

    const char* displayExtensions = eglQueryString(_display, EGL_EXTENSIONS);
    // A surfaceless display is not enough: making a context current without a surface also takes
    // EGL_KHR_surfaceless_context. If that is absent, a pbuffer is made on the same display and
    // _platformName changes to "pbuffer" below.
    bool surfaceless = _platformName == "surfaceless" && hasExtension(displayExtensions, "EGL_KHR_surfaceless_context");
    EGLConfig config = nullptr;
    if (!chooseConfig(_display, surfaceless ? 0 : EGL_PBUFFER_BIT, &config)) {
        logFormat(LogPriority::Error, "engine", "EglContext: no RGBA8 GL ES 2 config");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
        logFormat(LogPriority::Error, "engine", "EglContext: cannot create a GL ES 2 context (EGL error 0x%x)",
                  eglGetError());
        return false;
    }
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        _surface = eglCreatePbufferSurface(_display, config, pbufferAttributes);
        if (_surface == EGL_NO_SURFACE) {
            logFormat(LogPriority::Error, "engine", "EglContext: cannot create a pbuffer (EGL error 0x%x)",
                      eglGetError());
            return false;
        }
        _platformName = "pbuffer";
    }
    // _defaultFrameBuffer is still null here, so this call skips binding it.
    if (!makeCurrent()) return false;

    _defaultFrameBuffer = FrameBuffer::create(width, height, FrameBuffer::DepthStencil::DEPTH24_STENCIL8);
    if (!_defaultFrameBuffer) {
        logFormat(LogPriority::Error, "engine", "EglContext: cannot create the %d x %d default framebuffer", width,
                  height);
        return false;
    }
    // The destructor gives this reference back.
    _defaultFrameBuffer->retain();
    bindDefaultFramebuffer();
    return true;
}

EglContext::~EglContext() {
    if (_display == EGL_NO_DISPLAY) return;
    if (_context != EGL_NO_CONTEXT) {
        // The framebuffer's GL names belong to this context, so it must be current while they are
        // deleted. It is then unbound before eglDestroyContext, because EGL puts off destroying a
        // context that is still current.
        makeCurrent();
        if (_defaultFrameBuffer) _defaultFrameBuffer->release();
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
    }
    if (_surface != EGL_NO_SURFACE) eglDestroySurface(_display, _surface);
    eglReleaseThread();
    // The display is left initialised: terminating it unloads the driver, whose one-time
    // allocations would then show up as leaks nobody can attribute; it lives for the process anyway.
}

bool EglContext::makeCurrent() {
    // In the surfaceless case _surface is EGL_NO_SURFACE, which the extension checked in init()
    // allows.
    if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
        logFormat(LogPriority::Error, "engine", "EglContext: eglMakeCurrent failed (EGL error 0x%x)", eglGetError());
        return false;
    }
    if (_defaultFrameBuffer) bindDefaultFramebuffer();
    return true;
}

bool EglContext::resize(int width, int height) {
    // On failure the old storage stays in use. A real change of size creates a new framebuffer
    // object, so a name obtained earlier from getDefaultFramebufferName() is no longer valid.
    if (!_defaultFrameBuffer->resize(width, height)) return false;
    bindDefaultFramebuffer();
    return true;
}

int EglContext::getWidth() const { return _defaultFrameBuffer->getWidth(); }
int EglContext::getHeight() const { return _defaultFrameBuffer->getHeight(); }
GLuint EglContext::getDefaultFramebufferName() const { return _defaultFrameBuffer->getFBO(); }

// Binding a framebuffer does not touch the viewport, so both are set together. Without the second
// call, growing from 800 x 600 to 1024 x 768 would leave drawing mapped to the old 800 x 600 area.
void EglContext::bindDefaultFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFrameBuffer->getFBO());
    glViewport(0, 0, _defaultFrameBuffer->getWidth(), _defaultFrameBuffer->getHeight());
}

std::vector<uint8_t> EglContext::readPixels() const { return _defaultFrameBuffer->readPixels(); }

Image* EglContext::newImage() const { return _defaultFrameBuffer->newImage(); }

bool EglContext::saveFrame(const std::string& path) const {
    Image* image = newImage();
    if (!image) return false;
    bool ok = image->saveToFile(path, false);
    // Released whether or not the file was written, since newImage() passes ownership to this
    // method.
    image->release();
    return ok;
}

std::string EglContext::getRendererDescription() const {
    auto str = [](GLenum e) {
        // glGetString returns null on failure, for instance with no current context, and a
        // std::string must not be built from null.
        const char* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "?");
    };
    return str(GL_VERSION) + " | " + str(GL_RENDERER) + " | EGL " + _platformName;
}

}  // namespace engine
