/*
 * Reads and edits 32-bit pictures in place, four bytes per pixel. Work on an image starts at
 * pixelsOf, which yields the byte pointer or null, so an image without a full picture is left
 * alone, reads as transparent black or counts as 0 of 0. Single-pixel access is bounds-checked in
 * getPointColor and setPointColor, and the seed fill is built on these two and the colour
 * comparison. The whole-image passes walk the bytes directly instead. No state is kept between
 * calls.
 */
#include "toolkit/QXGraphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/renderer/Image.h"
#include "engine/scene/RenderTexture.h"

using engine::Color4B;

namespace {

// The image's pixels when it holds a whole 32-bit picture, else null.
uint8_t* pixelsOf(const engine::Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return nullptr;
    // Widening before multiplying keeps a large picture's byte count from overflowing int.
    const size_t needed = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight()) * 4;
    if (image->getDataLen() < needed) return nullptr;
    // Dropping const lets readers and writers share this check; callers given a const image must
    // only read.
    return const_cast<uint8_t*>(image->getData());
}

// Does not test for null, so call it only after pixelsOf has succeeded.
size_t pixelCount(const engine::Image* image) {
    return static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
}

}  // namespace

// ---------------------------------------------------------------- pixels

Color4B QXGraphics::getPointColor(const uint8_t* rgba, int width, int height, int x, int y) {
    if (!rgba || x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    // In a picture 100 wide, pixel (3, 2) starts at byte (2 * 100 + 3) * 4 = 812.
    const uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

void QXGraphics::setPointColor(uint8_t* rgba, int width, int height, int x, int y, const Color4B& c) {
    if (!rgba || x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Color4B QXGraphics::getImagePointColor(const engine::Image* image, int x, int y) {
    const uint8_t* data = pixelsOf(image);
    return data ? getPointColor(data, image->getWidth(), image->getHeight(), x, y) : Color4B(0, 0, 0, 0);
}

void QXGraphics::setImagePointColor(engine::Image* image, int x, int y, const Color4B& color) {
    if (uint8_t* data = pixelsOf(image)) setPointColor(data, image->getWidth(), image->getHeight(), x, y, color);
}

bool QXGraphics::ccc4BEqual(const Color4B& a, const Color4B& b, int tolerance) {
    // Differences add up over the channels: (10, 20, 30, 255) and (12, 19, 30, 255) differ by 3,
    // so they match from tolerance 3 upwards.
    const int diff = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
    return diff <= tolerance;
}

bool QXGraphics::ccc4BEqual(const Color4B& color, const std::vector<Color4B>& colors, int tolerance) {
    // An empty list matches nothing, which leaves a fill bounded by the image edges alone.
    return std::any_of(colors.begin(), colors.end(), [&](const Color4B& c) { return ccc4BEqual(color, c, tolerance); });
}

// ---------------------------------------------------------------- fill

void QXGraphics::fillColor(engine::Image* image, const engine::Vec2& seed, const Color4B& fill,
                           const std::vector<Color4B>& borders, int tolerance) {
    uint8_t* data = pixelsOf(image);
    if (!data) return;
    const int w = image->getWidth();
    const int h = image->getHeight();
    const auto at = [&](int x, int y) { return getPointColor(data, w, h, x, y); };
    const auto isBorder = [&](int x, int y) { return ccc4BEqual(at(x, y), borders, tolerance); };
    const auto isFill = [&](int x, int y) { return at(x, y) == fill; };

    std::vector<std::pair<int, int>> seeds;
    // The clamp needs w and h of at least 1, which pixelsOf has ensured.
    seeds.emplace_back(std::clamp(static_cast<int>(seed.x), 0, w - 1), std::clamp(static_cast<int>(seed.y), 0, h - 1));
    while (!seeds.empty()) {
        const auto [sx, y] = seeds.back();
        seeds.pop_back();
        // A waiting seed may have been painted by another run since it was pushed; skipping it
        // here is also what lets the loop finish.
        if (isBorder(sx, y) || isFill(sx, y)) continue;
        // Only borders stop the scan, so it passes over pixels that already have the fill colour.
        int left = sx;
        while (left > 0 && !isBorder(left - 1, y)) --left;
        int right = sx;
        while (right < w - 1 && !isBorder(right + 1, y)) ++right;
        for (int x = left; x <= right; ++x) setPointColor(data, w, h, x, y, fill);
        // Runs to fill in the neighbouring rows: the last pixel of each becomes a seed.
        for (int row : {y - 1, y + 1}) {
            if (row <= 0 || row >= h - 1) continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool open = !isFill(x, row) && !isBorder(x, row);
                // The run closed one pixel earlier. With left 2, right 8 and a border at 5, the
                // seeds are 4 and, from the check after the loop, 8.
                if (inRun && !open) seeds.emplace_back(x - 1, row);
                inRun = open;
            }
            // A run that reaches the right end meets no closing pixel, so it is seeded here.
            if (inRun) seeds.emplace_back(right, row);
        }
    }
}

void QXGraphics::fillColor(engine::Image* image, const engine::Vec2& seed, const Color4B& fill, const Color4B& border,
                           int tolerance) {
    fillColor(image, seed, fill, std::vector<Color4B>{border}, tolerance);
}

// ---------------------------------------------------------------- premultiplication

void QXGraphics::blendAlpha(engine::Image* image) {
    uint8_t* p = pixelsOf(image);
    if (!p) return;
    for (size_t i = 0, n = pixelCount(image); i < n; ++i, p += 4) {
        const float a = p[3] / 255.0f;
        // Colour 200 at alpha 128 becomes 100; the alpha byte itself stays unchanged.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * a);
    }
}

void QXGraphics::unblendAlpha(engine::Image* image) {
    uint8_t* p = pixelsOf(image);
    if (!p) return;
    for (size_t i = 0, n = pixelCount(image); i < n; ++i, p += 4) {
        // Handled apart because the division below needs a non-zero alpha.
        if (p[3] == 0) {
            std::memset(p, 0, 4);
            continue;
        }
        // colour / (alpha / 255), truncated, in whole numbers: in floats a colour equal to its
        // alpha came out 254 instead of 255 for most alphas.
        const unsigned a = p[3];
        // Colour 100 at alpha 128 gives 199, so a round trip from 200 can lose a step. A colour
        // above its alpha, such as 200 at 100, would give 510 and is capped before the narrowing
        // cast.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255u, p[c] * 255u / a));
    }
}

// ---------------------------------------------------------------- counting

QXPixelCount QXGraphics::traverseNotAlphaPixel(const engine::Image* image) {
    QXPixelCount count;
    const uint8_t* data = pixelsOf(image);
    if (!data) return count;
    const size_t pixels = pixelCount(image);
    int painted = 0;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t word;
        // Copying avoids an unaligned or aliased read, and byte order is irrelevant to a test
        // against zero. A pixel with alpha 0 but some colour still counts as painted.
        std::memcpy(&word, data + i * 4, 4);
        painted += word != 0;
    }
    count.painted = painted;
    count.total = static_cast<int>(pixels);
    return count;
}

QXPixelCount QXGraphics::countNotAlphaPixels(engine::RenderTexture* render) {
    if (!render) return {};
    // The new image belongs to this function and is released once counted; the result holds plain
    // numbers and outlives it.
    engine::Image* image = render->newImage();
    if (!image) return {};
    const QXPixelCount count = traverseNotAlphaPixel(image);
    image->release();
    return count;
}
