#pragma once
// Static helpers on RGBA engine images that live beside the painting canvas: pixel access, a
// colour-tolerance test, a scan-line seed fill, alpha premultiplication both ways, and counting
// painted pixels. Pixels are addressed (x, y) row-major from the first row of the image data.
// Main thread only where a render texture is read.
#include <vector>

#include "engine/base/Types.h"
#include "toolkit/QXCanvas.h"

namespace engine {
class Image;
class RenderTexture;
}  // namespace engine

class QXGraphics {
public:
    QXGraphics() = delete;

    // ---- pixels (transparent black, or nothing written, outside the image)
    static engine::Color4B getPointColor(const uint8_t* rgba, int width, int height, int x, int y);
    static void setPointColor(uint8_t* rgba, int width, int height, int x, int y, const engine::Color4B& color);
    static engine::Color4B getImagePointColor(const engine::Image* image, int x, int y);
    static void setImagePointColor(engine::Image* image, int x, int y, const engine::Color4B& color);

    // True when the summed absolute difference of the four channels to any listed colour is at
    // most the tolerance.
    static bool ccc4BEqual(const engine::Color4B& color, const std::vector<engine::Color4B>& colors, int tolerance);
    static bool ccc4BEqual(const engine::Color4B& a, const engine::Color4B& b, int tolerance);

    // Scan-line seed fill from the seed (clamped into the image): runs are filled left and right
    // up to a border-matching pixel, and runs of pixels that are neither the fill colour nor a
    // border colour in the rows above and below (never the first or last row) become new seeds.
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                          const std::vector<engine::Color4B>& borders, int tolerance);
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                          const engine::Color4B& border, int tolerance);

    // Each colour byte times alpha / 255, truncated.
    static void blendAlpha(engine::Image* image);
    // Undoes premultiplied alpha: each colour byte divided by alpha / 255, truncated (and kept
    // within 255); a pixel of alpha 0 becomes transparent black.
    static void unblendAlpha(engine::Image* image);

    // ---- counting
    // Pixels of a 32-bit RGBA image whose four bytes are not all zero; 0 of 0 for null or empty.
    static QXPixelCount traverseNotAlphaPixel(const engine::Image* image);
    // The render texture read back (everything queued is rendered first) and counted; 0 of 0
    // when there is none or it cannot be read.
    static QXPixelCount countNotAlphaPixels(engine::RenderTexture* render);
};
