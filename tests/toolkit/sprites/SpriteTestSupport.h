#pragma once
// Header-only (each test folder is its own binary). Shared by the toolkit sprite, layer, button and effect tests: a drawing scene (SceneGlTest)
// with a folder of solid-colour pictures on the search path (the app's assets too, for the
// placeholder picture), and helpers for background loads and touches in world points.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "support/EngineFixture.h"
#include "support/SceneGlTest.h"
#include "support/ScratchFolder.h"
#include "support/ThreadWait.h"
#include "support/TouchInjector.h"
#include "toolkit/QXBase.h"

namespace sprite_test {

class SpriteGlTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a width x height PNG of one straight-alpha colour under the picture folder; returns
    // the name (relative, as the game names files).
    std::string picture(const std::string& name, int width, int height, const engine::Color4B& color);
    // A texture of premultiplied RGBA pixels, rows top to bottom; autoreleased.
    static engine::Texture2D* texture(int width, int height, const std::vector<uint8_t>& rgba);
    static engine::Texture2D* solidTexture(int width, int height, const engine::Color4B& premultiplied);
    // The cached texture of a picture (loading it when needed).
    static engine::Texture2D* cached(const std::string& name);
    // Steps frames until every background load has been delivered (a few seconds at most).
    static void finishAsyncLoads();

    // Touches at world points (one point per pixel after useWindow).
    static void down(const engine::Vec2& world, int id = 0);
    static void move(const engine::Vec2& world, int id = 0);
    static void up(const engine::Vec2& world, int id = 0);
    static void tap(const engine::Vec2& world, int id = 0);

    engine::Scene* scene = nullptr;
    std::string folder;

private:
    std::optional<testing_support::ScratchFolder> _scratch;
};




inline void SpriteGlTest::SetUp() {
    SceneGlTest::SetUp();
    if (IsSkipped()) return;
    _scratch.emplace("qxsprites", std::vector<std::string>{CLINIC_ASSETS_DIR});
    folder = _scratch->path();
    QXBase::globalMovingTouchId = -1;
    useWindow(64, 64);
    scene = runEmptyScene();
}

inline void SpriteGlTest::TearDown() {
    QXBase::globalMovingTouchId = -1;
    SceneGlTest::TearDown();
    _scratch.reset();
}

inline std::string SpriteGlTest::picture(const std::string& name, int width, int height, const engine::Color4B& color) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = color.r;
        rgba[i + 1] = color.g;
        rgba[i + 2] = color.b;
        rgba[i + 3] = color.a;
    }
    engine::Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), width, height, false));
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(image.saveToFile(path.string(), false)) << path;
    return name;
}

inline engine::Texture2D* SpriteGlTest::texture(int width, int height, const std::vector<uint8_t>& rgba) {
    auto* texture = new engine::Texture2D();
    texture->initWithData(rgba.data(), width, height, true);
    texture->autorelease();
    return texture;
}

inline engine::Texture2D* SpriteGlTest::solidTexture(int width, int height, const engine::Color4B& c) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    return texture(width, height, rgba);
}

inline engine::Texture2D* SpriteGlTest::cached(const std::string& name) {
    return engine::TextureCache::getInstance()->addImage(name);
}

inline void SpriteGlTest::finishAsyncLoads() {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    auto pending = [cache] { return std::vector<long long>{static_cast<long long>(cache->getPendingAsyncCount())}; };
    ASSERT_TRUE(testing_support::stepFramesUntil([cache] { return cache->getPendingAsyncCount() == 0; }, pending))
        << "background loads did not finish";
}

namespace detail {
inline testing_support::TouchInjector injector() { return testing_support::TouchInjector(); }
}  // namespace detail

inline void SpriteGlTest::down(const engine::Vec2& world, int id) { detail::injector().down(id, detail::injector().screenOfWorld(world)); }
inline void SpriteGlTest::move(const engine::Vec2& world, int id) { detail::injector().move(id, detail::injector().screenOfWorld(world)); }
inline void SpriteGlTest::up(const engine::Vec2& world, int id) { detail::injector().up(id, detail::injector().screenOfWorld(world)); }
inline void SpriteGlTest::tap(const engine::Vec2& world, int id) { detail::injector().tap(detail::injector().screenOfWorld(world), id); }

}  // namespace sprite_test
