/*
 * Turns framebuffers and images into one upright RGBA buffer that tests can query, compare and
 * save as PNG. The read functions differ only in where the bytes come from; they all pass through
 * the PixelBuffer constructor, which checks the byte count. A source that yields the wrong amount
 * therefore gives an empty buffer, which callers can detect with empty().
 */
#include "support/Pixels.h"

#include <cstdlib>
#include <filesystem>

#include "engine/renderer/EglContext.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"

namespace testing_support {

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

PixelBuffer::PixelBuffer(int width, int height, std::vector<uint8_t> uprightRgba)
    : _width(width), _height(height), _pixels(std::move(uprightRgba)) {
    // Four bytes per pixel are required: a 2 x 2 buffer needs 16, so data with three bytes per
    // pixel brings 12 and is dropped. Zeroing the size as well makes every later at() fail its
    // range check instead of reading past the data.
    if (_pixels.size() != static_cast<size_t>(width) * height * 4) {
        _width = _height = 0;
        _pixels.clear();
    }
}

Rgba PixelBuffer::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside " << _width << " x " << _height;
        return {};
    }
    // Rows are stored top first, so y is counted back from the last row: in a 4 x 3 buffer, at(1,
    // 0) is pixel (3 - 1 - 0) * 4 + 1 = 9, at byte 36.
    const uint8_t* p = &_pixels[(static_cast<size_t>(_height - 1 - y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

size_t PixelBuffer::count(const std::function<bool(const Rgba&)>& predicate) const {
    size_t n = 0;
    for (size_t i = 0; i + 3 < _pixels.size(); i += 4)
        if (predicate(Rgba(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]))) ++n;
    return n;
}

size_t PixelBuffer::countNonTransparent() const {
    return count([](const Rgba& c) { return c.r || c.g || c.b || c.a; });
}

PixelBuffer readCurrentTarget(int x, int y, int width, int height) {
    return PixelBuffer(width, height, engine::FrameBuffer::readCurrentPixels(x, y, width, height, true));
}

PixelBuffer readFrame(const engine::EglContext& context) {
    return PixelBuffer(context.getWidth(), context.getHeight(), context.readPixels());
}

PixelBuffer readFrameBuffer(const engine::FrameBuffer& target) {
    return PixelBuffer(target.getWidth(), target.getHeight(), target.readPixels());
}

PixelBuffer fromImage(const engine::Image& image) {
    return PixelBuffer(image.getWidth(), image.getHeight(),
                       std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen()));
}

std::string dumpPng(const PixelBuffer& pixels, const std::string& name) {
    if (pixels.empty()) return "";
    std::filesystem::path dir = std::filesystem::path(CLINIC_BINARY_DIR) / "test-output";
    std::error_code ec;
    // The error code overload reports a failure without throwing; the result then depends on
    // whether the save succeeds.
    std::filesystem::create_directories(dir, ec);
    std::string path = (dir / (name + ".png")).string();
    auto* image = new engine::Image();
    bool ok = image->initWithRawData(pixels.data().data(), pixels.width(), pixels.height(), false) &&
              image->saveToFile(path, false);
    // Gives up the reference that came with new, whether or not the save worked.
    image->release();
    return ok ? path : "";
}

::testing::AssertionResult colorNear(const Rgba& actual, const Rgba& expected, int tolerance) {
    // The tolerance is inclusive: 250 against 253 passes at 3 and fails at 2.
    auto off = [&](uint8_t a, uint8_t e) { return std::abs(int(a) - int(e)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "colour " << actual << " is not within " << tolerance << " of "
                                             << expected;
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
