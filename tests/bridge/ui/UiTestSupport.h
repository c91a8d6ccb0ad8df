#pragma once
// Header-only (each test folder is its own binary). The SDK UI tests' scene: a drawing window of
// 200 x 150 points (one point per pixel), a folder of generated pictures and the UI fixtures
// (tests/data/ui) on the search path, the back-key statics fresh, and helpers for solid
// pictures, the dialogs' sounds, touches and the hardware keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "bridge/ui/HVModalDialogEx.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/base/Types.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "support/AudioRecordingBackend.h"
#include "support/EngineFixture.h"
#include "support/SceneGlTest.h"
#include "support/ScratchFolder.h"
#include "support/TouchInjector.h"
#include "toolkit/QXSprite.h"

namespace ui_test {

constexpr int kWindowW = 200;
constexpr int kWindowH = 150;

// A texture of one premultiplied colour; autoreleased.
inline engine::Texture2D* solidTexture(int width, int height, const engine::Color4B& c) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    auto* texture = new engine::Texture2D();
    texture->initWithData(rgba.data(), width, height, true);
    texture->autorelease();
    return texture;
}

inline QXSprite* solidSprite(int width, int height, const engine::Color4B& c) {
    return QXSprite::createWithTexture(solidTexture(width, height, c));
}

class UiTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        _scratch.emplace("qxui", std::vector<std::string>{CLINIC_ASSETS_DIR, std::string(CLINIC_TEST_DATA_DIR) + "/ui"});
        folder = _scratch->path();
        _store = std::filesystem::path(folder) / "store.xml";
        engine::UserDefault::getInstance()->setFilePath(_store.string());
        QXUtils::resetAudioState();
        QXBase::globalMovingTouchId = -1;
        HVToolbar::s_backKeyEnabled = true;
        HVToolbar::s_keyBackClickedTime = 0;
        HVToolbar::s_keyMenuClickedTime = 0;
        useWindow(kWindowW, kWindowH);
        scene = runEmptyScene();
    }

    void TearDown() override {
        Common::installDialogSounds();
        QXUtils::releaseLastScreenShot();
        QXUtils::resetAudioState();
        engine::UserDefault::getInstance()->setFilePath("");
        QXBase::globalMovingTouchId = -1;
        SceneGlTest::TearDown();
        _scratch.reset();
    }

    // Writes a width x height PNG of one opaque colour into the picture folder; returns its name.
    std::string picture(const std::string& name, int width, int height, const engine::Color4B& c) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), width, height, false));
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(image.saveToFile(path.string(), false)) << path;
        return name;
    }

    // The extended dialogs' sounds go to `sounds` instead of the game's player until the test ends.
    void recordDialogSounds() {
        HVModalDialogEx::setSoundPlayer([this](const std::string& key) { sounds.push_back("play " + key); },
                                        [this](const std::string& key) { sounds.push_back("stop " + key); });
    }

    // Touches and keys as the host sends them.
    static void tap(const engine::Vec2& world) {
        testing_support::TouchInjector touches;
        touches.tap(touches.screenOfWorld(world));
    }
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleBackKey(true);
        view->handleBackKey(false);
    }
    static void pressMenu() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleMenuKey(true);
        view->handleMenuKey(false);
    }

    testing_support::AudioTestScope audio;
    engine::Scene* scene = nullptr;
    std::string folder;
    std::vector<std::string> sounds;  // "play <key>" and "stop <key>" in order

private:
    std::optional<testing_support::ScratchFolder> _scratch;
    std::filesystem::path _store;
};

}  // namespace ui_test
