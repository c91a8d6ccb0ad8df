#include "toolkit/QXGraphics.h"

#include <algorithm>

void QXGraphics::unblendAlpha(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned alpha = rgba[3];
        if (alpha == 0) {
            rgba[0] = rgba[1] = rgba[2] = 0;
            continue;
        }
        // Whole-number arithmetic: dividing by alpha / 255 in floats truncates 128 / (128 / 255)
        // to 254.
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<uint8_t>(std::min(255u, rgba[c] * 255u / alpha));
    }
}

void QXGraphics::unblendAlpha(engine::Image* image) {
    if (!image) return;
    unblendAlpha(image->getData(), image->getDataLen() / 4);
}
