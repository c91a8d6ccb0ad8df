#pragma once
// Header-only fixture of the game-helper tests: a drawing scene in a 64 x 64 window (one point per
// pixel) with a temporary folder of generated pictures on the search path, the helper fixtures
// (tests/data/foundation/helpers: particle files, the eyed patient skeleton) behind it, the
// recording audio backend, a fresh key-value store and the sound table for the default language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/QXAudioManager.h"
#include "engine/base/Types.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/Image.h"
#include "foundation/ConfigLanguageSetting.h"
#include "support/AudioRecordingBackend.h"
#include "support/EngineFixture.h"
#include "support/SceneGlTest.h"
#include "support/ScratchFolder.h"
#include "toolkit/QXBase.h"

namespace helpers_test {

inline const std::string kFixtures = std::string(CLINIC_TEST_DATA_DIR) + "/foundation/helpers/";

class HelpersGlTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        _scratch.emplace("helpers", std::vector<std::string>{CLINIC_ASSETS_DIR, kFixtures});
        folder = _scratch->path();
        engine::UserDefault::getInstance()->setFilePath(folder + "/store.xml");
        ConfigLanguageSetting::release();
        ConfigLanguageSetting::setDeviceLanguageSource({});
        QXAudioManager::resetAudioState();
        QXBase::globalMovingTouchId = -1;
        useWindow(64, 64);
        scene = runEmptyScene();
    }
    void TearDown() override {
        QXBase::globalMovingTouchId = -1;
        SceneGlTest::TearDown();
        if (folder.empty()) return;
        QXAudioManager::resetAudioState();
        ConfigLanguageSetting::release();
        engine::UserDefault::getInstance()->setFilePath("");
        _scratch.reset();
    }

    // Writes a width x height PNG under the picture folder, each pixel's straight-alpha colour
    // given by the function of its (x, y), origin bottom-left; returns the name as the game gives it.
    std::string picture(const std::string& name, int width, int height,
                        const std::function<engine::Color4B(int, int)>& colour) {
        std::vector<uint8_t> rgba;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const engine::Color4B c = colour(x, height - 1 - row);
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), width, height, false));
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(image.saveToFile(path.string(), false)) << path;
        return name;
    }
    std::string solid(const std::string& name, int width, int height, const engine::Color4B& colour) {
        return picture(name, width, height, [colour](int, int) { return colour; });
    }

    // A touch at a world point (one point per pixel: view y runs down).
    static engine::RefPtr<engine::Touch> touchAt(const engine::Vec2& world) {
        engine::RefPtr<engine::Touch> touch(new engine::Touch());
        touch->release();
        const float height = engine::Director::getInstance()->getWinSize().height;
        touch->setTouchInfo(0, world.x, height - world.y);
        return touch;
    }

    testing_support::RecordingAudioBackend& audio() { return _audio.backend(); }

    engine::Scene* scene = nullptr;
    std::string folder;

private:
    testing_support::AudioTestScope _audio;
    std::optional<testing_support::ScratchFolder> _scratch;
};

}  // namespace helpers_test

#define EXPECT_VEC2_NEAR(actual, ex, ey, tolerance)     \
    do {                                                \
        const engine::Vec2 v_ = (actual);               \
        EXPECT_NEAR(v_.x, (ex), (tolerance)) << #actual; \
        EXPECT_NEAR(v_.y, (ey), (tolerance)) << #actual; \
    } while (0)
