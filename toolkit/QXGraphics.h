#pragma once
// Static helpers on RGBA engine images.
#include "engine/renderer/Image.h"

class QXGraphics {
public:
    QXGraphics() = delete;

    // Turns premultiplied colours back into straight ones, in place: each colour byte becomes
    // colour x 255 / alpha, truncated (and never above 255); alpha is kept. A pixel with alpha 0
    // becomes (0, 0, 0, 0).
    static void unblendAlpha(engine::Image* image);
    // The same on raw RGBA8 pixels.
    static void unblendAlpha(uint8_t* rgba, size_t pixelCount);
};
