#pragma once
// Static helpers on RGBA pictures that live beside the painting canvas: counting painted pixels.
// Main thread only where a render texture is read.
#include "toolkit/QXCanvas.h"

namespace engine {
class Image;
class RenderTexture;
}  // namespace engine

class QXGraphics {
public:
    QXGraphics() = delete;
    // Pixels of a 32-bit RGBA image whose four bytes are not all zero; 0 of 0 for null or empty.
    static QXPixelCount traverseNotAlphaPixel(const engine::Image* image);
    // The render texture read back (everything queued is rendered first) and counted; 0 of 0
    // when there is none or it cannot be read.
    static QXPixelCount countNotAlphaPixels(engine::RenderTexture* render);
};
