#pragma once
// Fixture of the start-up and scene-switch tests: the engine on a virtual clock with a window of
// the design size drawing for real (skipped without GL ES 2), the recording audio backend, a fresh key-value store and run state, the game's
// asset pack (with tests/data behind it, for small layout fixtures), no switch running, and the
// preloader stopped after each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bridge/ui/QXUtils.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "foundation/CommonTemplate.h"
#include "foundation/ConfigLanguageSetting.h"
#include "foundation/GameSaveData.h"
#include "foundation/Loading.h"
#include "support/AudioRecordingBackend.h"
#include "support/EngineFixture.h"
#include "support/SceneGlTest.h"
#include "support/GamePack.h"
#include "toolkit/QXLayerJsonPreload.h"

namespace scene_test {

class SceneSwitchTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = ::testing::TempDir() + "scenes_" + std::to_string(::getpid()) + "_" + info->name() + "/";
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        engine::FileUtils::getInstance()->setWritablePath(_dir);
        engine::UserDefault::getInstance()->setFilePath("");
        ConfigLanguageSetting::release();
        CommonTemplate::setChannelSource([] { return std::string(); });
        GameSaveData::destroy();
        QXUtils::resetBridgeState();
        QXUtils::resetAdsState();
        QXUtils::resetAudioState();
        Loading::resetSwitchState();
        HVToolbar::setBackKeyEnabled(true);
        _pack = std::make_unique<testing_support::GamePackPaths>();
        engine::FileUtils::getInstance()->addSearchPath(std::string(CLINIC_TEST_DATA_DIR) + "/");
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        QXLayerJsonPreload::destroyInstance();
        Common::sound.clearAllExcept(std::vector<std::string>());
        Loading::resetSwitchState();
        Loading::setNewDayStarter({});
        GameSaveData::destroy();
        ConfigLanguageSetting::release();
        CommonTemplate::setChannelSource({});
        QXUtils::resetBridgeState();
        QXUtils::resetAdsState();
        QXUtils::resetAudioState();
        _pack.reset();
        engine::UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove_all(_dir);
        SceneGlTest::TearDown();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    // The content node of the running scene (the scene's first child), once no fade runs.
    static engine::Node* running() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->isTransition() || scene->getChildren().empty()) return nullptr;
        return scene->getChildren().front();
    }

    // Steps frames until done() holds, giving the preloader's picture threads wall-clock time
    // between frames; false after 60 s of wall-clock time.
    static bool stepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            testing_support::stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    testing_support::AudioTestScope audio;
    std::string _dir;

private:
    std::unique_ptr<testing_support::GamePackPaths> _pack;
};

}  // namespace scene_test
