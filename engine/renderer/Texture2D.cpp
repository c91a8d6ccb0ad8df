/*
 * Owns one GL texture object and keeps its size, alpha flag and sampling settings beside it. Image
 * loads go through initWithData, which checks the size, creates the GL name if needed, uploads and
 * then applies the stored settings. Uploads and setting changes bind this texture to unit 0 and
 * leave it bound, so drawing code must not count on an earlier binding there.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/renderer/Image.h"

namespace engine {

namespace {
// A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass the bit
// test, hence v > 0.
bool isPOT(int v) { return v > 0 && (v & (v - 1)) == 0; }
}  // namespace

Texture2D::~Texture2D() {
    if (_name) glDeleteTextures(1, &_name);
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || !image->getDataLen()) {
        ENGINE_LOG("no image data");
        return false;
    }
    if (!initWithData(image->getData(), image->getWidth(), image->getHeight(), image->hasPremultipliedAlpha()))
        return false;
    // An image without a file path leaves an earlier _path in place.
    if (!image->getFilePath().empty()) _path = image->getFilePath();
    return true;
}

bool Texture2D::initWithData(const void* rgba, int pixelsWide, int pixelsHigh, bool premultipliedAlpha) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > maxSize || pixelsHigh > maxSize) {
        ENGINE_LOG("unsupported texture size %d x %d (maximum %d)", pixelsWide, pixelsHigh, maxSize);
        return false;
    }
    // A second init reuses the GL name, so the object is refilled rather than replaced.
    if (!_name) glGenTextures(1, &_name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide, pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _hasPremultipliedAlpha = premultipliedAlpha;
    // Needed after creation: GL's default minifying filter expects mipmaps, and only level 0 is
    // uploaded.
    applyTexParameters();
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        ENGINE_LOG("texture upload failed: GL error 0x%x", error);
        return false;
    }
    return true;
}

bool Texture2D::updateWithData(const void* rgba, int x, int y, int width, int height) {
    // The rectangle may touch the edge: in a texture 64 wide, x = 60 allows width 4 but not 5.
    if (!_name || !rgba || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _pixelsWide ||
        y + height > _pixelsHigh)
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool Texture2D::isPowerOfTwo() const { return isPOT(_pixelsWide) && isPOT(_pixelsHigh); }

void Texture2D::setTexParameters(const TexParams& params) {
    _params = params;
    bool repeats = params.wrapS != GL_CLAMP_TO_EDGE || params.wrapT != GL_CLAMP_TO_EDGE;
    if (repeats && !isPowerOfTwo()) {
        ENGINE_LOG("repeat needs power-of-two sides; %d x %d texture \"%s\" is clamped", _pixelsWide, _pixelsHigh,
                   _path.c_str());
        // Both axes are clamped even if only one asked to repeat; the filters stay as requested.
        // Before an init the sides are 0, which also counts as not a power of two.
        _params.wrapS = _params.wrapT = GL_CLAMP_TO_EDGE;
    }
    // Without a GL object the settings are just stored, and initWithData applies them.
    if (_name) applyTexParameters();
}

void Texture2D::setAntiAliasTexParameters() {
    // Starting from the current settings keeps the wrap modes.
    TexParams p = _params;
    p.minFilter = p.magFilter = GL_LINEAR;
    setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = _params;
    p.minFilter = p.magFilter = GL_NEAREST;
    setTexParameters(p);
}

void Texture2D::applyTexParameters() {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(_params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(_params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(_params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(_params.wrapT));
}

}  // namespace engine
