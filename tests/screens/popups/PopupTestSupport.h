#pragma once
// Header-only (each test folder is its own binary). The popups' scene: the design window, the
// generated asset pack on the search path with its missing-asset report watched, the message
// table, a fresh key-value store and run state, the recording audio backend under the game's
// keyed sound player, and helpers to tap layout nodes, wait and read what was played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/MessageTemplate.h"
#include "foundation/SoundTemplate.h"
#include "screens/popups/PopBase.h"
#include "support/AudioRecordingBackend.h"
#include "support/GamePack.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"
#include "support/TouchInjector.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXLayerJson.h"

namespace popup_test {

using Kind = testing_support::RecordingAudioBackend::Kind;

class PopupTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        // 1 January 2026, noon: the date of the day of play in any time zone near UTC.
        engine::Clock::useVirtualTime(1767268800000);
        paths.emplace();
        engine::FileUtils::getInstance()->purgeCachedEntries();
        _store = std::filesystem::temp_directory_path() / ("popups_" + std::to_string(::getpid()) + ".xml");
        std::filesystem::remove(_store);
        engine::UserDefault::getInstance()->setFilePath(_store.string());
        GameSaveData::destroy();
        MessageTemplate::InitData();
        Common::sound.stopAll();
        Common::sound.clearAllExcept(std::vector<std::string>{});
        QXBase::globalMovingTouchId = -1;
        scene = runEmptyScene();
        guard.emplace();
    }

    void TearDown() override {
        guard.reset();
        Common::sound.stopAll();
        Common::sound.clearAllExcept(std::vector<std::string>{});
        GameSaveData::destroy();
        engine::UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove(_store);
        QXBase::globalMovingTouchId = -1;
        paths.reset();
        SceneGlTest::TearDown();
    }

    // The popup's layout node of that name.
    static engine::Node* node(PopBase* popup, const std::string& name) { return popup->getLayout()->getSubNode(name); }

    // A tap at the middle of a node, as the host sends it.
    static void tapNode(engine::Node* target) {
        ASSERT_NE(target, nullptr);
        testing_support::TouchInjector touches;
        touches.tap(touches.screenOfNode(target));
    }
    static void tapWorld(const engine::Vec2& world) {
        testing_support::TouchInjector touches;
        touches.tap(touches.screenOfWorld(world));
    }
    static void wait(float seconds) { testing_support::stepSeconds(seconds); }

    // The file the sound table plays for a key (its first file).
    static std::string fileOf(const std::string& key) {
        const SoundTemplate* row = SoundTemplate::Tem(key);
        if (!row) return "";
        const std::vector<std::string> files = QXUtils::split(row->files, ":");
        return files.empty() ? "" : files.front();
    }
    // How often the key's file was started.
    size_t plays(const std::string& key) { return audio.backend().playCount(fileOf(key)); }
    size_t playsTotal() { return audio.backend().eventsOf(Kind::Play).size(); }

    // The frame as a picture for a person to look at (build/test-output/<name>.png).
    std::string savePicture(const std::string& name) {
        testing_support::stepFrames(1);
        return testing_support::dumpPng(readFrame(), name);
    }

    testing_support::AudioTestScope audio;
    std::optional<testing_support::GamePackPaths> paths;
    std::optional<testing_support::NoMissingAssets> guard;
    engine::Scene* scene = nullptr;

private:
    std::filesystem::path _store;
};

}  // namespace popup_test
