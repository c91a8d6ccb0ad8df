#pragma once
// Pixel read-back and comparison for rendering tests.
//
// A PixelBuffer holds RGBA8 pixels upright (top row first), as an image file does; at(x, y)
// addresses them with the origin at the BOTTOM-left, as the scene and GL do, so a test can ask
// for the pixel under a world point directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class EglContext;
class FrameBuffer;
class Image;
}  // namespace engine

namespace testing_support {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Rgba() = default;
    constexpr Rgba(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Rgba(const engine::Color4B& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}  // NOLINT: implicit by design
    constexpr bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Rgba& c);

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, std::vector<uint8_t> uprightRgba);

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _pixels.empty(); }
    const std::vector<uint8_t>& data() const { return _pixels; }
    // Origin bottom-left.
    Rgba at(int x, int y) const;
    // Pixels for which the predicate holds.
    size_t count(const std::function<bool(const Rgba&)>& predicate) const;
    // Pixels with any non-zero byte.
    size_t countNonTransparent() const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

// The currently bound framebuffer, the rectangle (x, y, w, h) in GL pixels.
PixelBuffer readCurrentTarget(int x, int y, int width, int height);
PixelBuffer readFrame(const engine::EglContext& context);
PixelBuffer readFrameBuffer(const engine::FrameBuffer& target);
PixelBuffer fromImage(const engine::Image& image);

// Writes the pixels to <build folder>/test-output/<name>.png for looking at; returns the path
// (empty on failure).
std::string dumpPng(const PixelBuffer& pixels, const std::string& name);

// Every channel within tolerance.
::testing::AssertionResult colorNear(const Rgba& actual, const Rgba& expected, int tolerance);

}  // namespace testing_support

#define EXPECT_COLOR_NEAR(actual, expected, tolerance) \
    EXPECT_TRUE(::testing_support::colorNear((actual), (expected), (tolerance)))
#define ASSERT_COLOR_NEAR(actual, expected, tolerance) \
    ASSERT_TRUE(::testing_support::colorNear((actual), (expected), (tolerance)))
