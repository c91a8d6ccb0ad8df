#include "toolkit/QXGraphics.h"

#include <cstring>

#include "engine/renderer/Image.h"
#include "engine/scene/RenderTexture.h"

QXPixelCount QXGraphics::traverseNotAlphaPixel(const engine::Image* image) {
    QXPixelCount count;
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return count;
    const size_t pixels = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    if (image->getDataLen() < pixels * 4) return count;  // not a 32-bit picture
    const uint8_t* data = image->getData();
    int painted = 0;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t word;
        std::memcpy(&word, data + i * 4, 4);
        painted += word != 0;
    }
    count.painted = painted;
    count.total = static_cast<int>(pixels);
    return count;
}

QXPixelCount QXGraphics::countNotAlphaPixels(engine::RenderTexture* render) {
    if (!render) return {};
    engine::Image* image = render->newImage();
    if (!image) return {};
    const QXPixelCount count = traverseNotAlphaPixel(image);
    image->release();
    return count;
}
