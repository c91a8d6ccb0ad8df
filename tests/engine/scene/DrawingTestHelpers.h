#pragma once
// Pictures for the tests of drawing nodes: textures and PNG files made of solid quadrants, so
// that a read-back shows both where a picture landed and which way up it is; and the small
// window those tests draw into.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

namespace draw_test {

using testing_support::Rgba;

constexpr Rgba kNone(0, 0, 0, 0);
constexpr Rgba kRed(255, 0, 0, 255);
constexpr Rgba kGreen(0, 255, 0, 255);
constexpr Rgba kBlue(0, 0, 255, 255);
constexpr Rgba kYellow(255, 255, 0, 255);
constexpr Rgba kWhite(255, 255, 255, 255);

// Colour of picture pixel (x, y), y counted from the top row.
using PixelFn = std::function<engine::Color4B(int x, int y)>;

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
inline PixelFn quadrants(int width, int height) {
    return [=](int x, int y) {
        bool right = x >= width / 2, bottom = y >= height / 2;
        if (!bottom) return right ? engine::Color4B::GREEN : engine::Color4B::RED;
        return right ? engine::Color4B::YELLOW : engine::Color4B::BLUE;
    };
}

inline PixelFn solid(const engine::Color4B& c) {
    return [=](int, int) { return c; };
}

inline std::vector<uint8_t> pixels(int width, int height, const PixelFn& fn) {
    std::vector<uint8_t> data(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            engine::Color4B c = fn(x, y);
            uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return data;
}

// An autoreleased texture; the bytes are taken as they are and flagged premultiplied or not.
inline engine::Texture2D* makeTexture(int width, int height, const PixelFn& fn, bool premultiplied = true) {
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels(width, height, fn).data(), width, height, premultiplied);
    texture->autorelease();
    return texture;
}

// Writes a PNG (straight alpha, as files hold it); true on success.
inline bool writePng(const std::string& path, int width, int height, const PixelFn& fn) {
    auto* image = new engine::Image();
    bool ok = image->initWithRawData(pixels(width, height, fn).data(), width, height, false) &&
              image->saveToFile(path, false);
    image->release();
    return ok;
}

// A 64 x 64 window (one point per pixel) running an empty scene, for tests that add nodes to
// the scene and look at the next frame.
class SmallWindowTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        useWindow(64, 64);
        _scene = runEmptyScene();
    }

    // Steps one frame and reads it back.
    testing_support::PixelBuffer frame() {
        testing_support::stepFrames(1);
        return readFrame();
    }

    engine::Scene* _scene = nullptr;
};

}  // namespace draw_test
