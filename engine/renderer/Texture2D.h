#pragma once
// A GL ES 2 texture holding RGBA8 pixels. Main thread only (it owns a GL object).
//
// Texture space: the first row uploaded (the top row of an Image) is at v = 0, so a quad shows
// an image upright with v = 0 at its top edge. Textures rendered into through a framebuffer hold
// their bottom row first and are drawn flipped.
//
// Sizes: the pixel size is the texture's; the content size, in points, is the same here (the
// engine draws at a content scale factor of 1).
#include <GLES2/gl2.h>

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    struct TexParams {
        GLenum minFilter = GL_LINEAR;
        GLenum magFilter = GL_LINEAR;
        GLenum wrapS = GL_CLAMP_TO_EDGE;
        GLenum wrapT = GL_CLAMP_TO_EDGE;
    };

    Texture2D() = default;
    ~Texture2D() override;

    // Uploads the image's pixels; the texture is premultiplied exactly when the image is.
    bool initWithImage(Image* image);
    // Uploads width x height RGBA8 pixels (rows in upload order). Null data makes an uninitialised
    // texture, as render targets use. premultipliedAlpha records what the pixels hold.
    bool initWithData(const void* rgba, int pixelsWide, int pixelsHigh, bool premultipliedAlpha);
    // Replaces a rectangle of the pixels (x, y in upload order) with RGBA8 data.
    bool updateWithData(const void* rgba, int x, int y, int width, int height);

    GLuint getName() const { return _name; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    Size getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const { return {static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh)}; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    // The texture coordinate range the content covers (always 1 here: textures are not padded).
    float getMaxS() const { return 1.0f; }
    float getMaxT() const { return 1.0f; }

    // Filtering and wrapping. GL ES 2 repeats only textures whose sides are powers of two: a
    // repeat asked of another size is logged and clamped instead.
    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _params; }
    // Linear filtering ("anti-aliased"), the default.
    void setAntiAliasTexParameters();
    // Nearest filtering.
    void setAliasTexParameters();
    bool isPowerOfTwo() const;

    // The file the texture was loaded from (or the key it was added under); informational.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

private:
    void applyTexParameters();

    GLuint _name = 0;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    TexParams _params;
    std::string _path;
};

}  // namespace engine
