#pragma once
// Header-only (each test folder is its own binary). A scene base under test: the generated asset
// pack on the search path (a missing asset fails the test), the recording audio backend, a
// key-value store in a temporary file, advertisements off, and the scene switch and the report card
// replaced by recorders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/SoundTemplate.h"
#include "screens/PBase.h"
#include "screens/SceneBaseLinks.h"
#include "support/AudioRecordingBackend.h"
#include "support/GamePack.h"
#include "support/SceneGlTest.h"
#include "support/TouchInjector.h"

namespace scene_base_test {

// A scene of a fixed number that shows what the base keeps to itself.
template <int N>
class NumberedScene : public PBase {
public:
    static NumberedScene* createSceneNode(void* data) { return PBase::createScene<NumberedScene>(data); }
    int getGameNumber() override { return N; }
    void setLeaving() { _isLeaving = true; }
    const engine::Size& visibleSize() const { return _visibleSize; }
    const engine::Vec2& visibleOrigin() const { return _visibleOrigin; }
    int nextClicks = 0;
    void onNextButtonClick() override {
        ++nextClicks;
        PBase::onNextButtonClick();
    }
};

struct SceneSwitchCall {
    int gameNumber;
    void* data;
    bool fromGame;
    bool operator==(const SceneSwitchCall&) const = default;
};

inline void PrintTo(const SceneSwitchCall& c, std::ostream* os) {
    *os << "{" << c.gameNumber << ", " << c.data << ", " << c.fromGame << "}";
}

class SceneBaseTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        paths.emplace();
        missing.emplace();
        engine::FileUtils::getInstance()->purgeCachedEntries();
        _store = std::filesystem::temp_directory_path() / ("pbase_" + std::to_string(::getpid()) + ".xml");
        std::filesystem::remove(_store);
        engine::UserDefault::getInstance()->setFilePath(_store.string());
        GameSaveData::destroy();
        QXUtils::resetBridgeState();
        QXUtils::resetAudioState();
        // No banner here: showing one needs the started bridge, which only the Java tests start
        // (their fixture switches advertisements back on).
        QXUtils::setAdsDisabled(true);
        QXBase::globalMovingTouchId = -1;
        HVToolbar::s_backKeyEnabled = true;
        HVToolbar::s_keyBackClickedTime = 0;
        HVToolbar::s_keyMenuClickedTime = 0;
        SceneBaseLinks::setSceneSwitch([this](int n, void* data, bool fromGame) {
            switches.push_back({n, data, fromGame});
        });
        SceneBaseLinks::setReportCard({
            [this](int gameNumber, std::function<void()> onOk) -> engine::Node* {
                cardsMade.push_back(gameNumber);
                cardOk = std::move(onOk);
                return engine::Node::create();
            },
            [this](engine::Node*) { ++cardsShown; },
        });
    }

    void TearDown() override {
        if (!IsSkipped()) {
            if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) running->removeAllChildren();
            SceneBaseLinks::setSceneSwitch(nullptr);
            SceneBaseLinks::setReportCard({});
            Common::sound.stopAll();
            Common::sound.clearAllExcept(nullptr);
            QXUtils::resetBridgeState();
            QXUtils::resetAudioState();
            GameSaveData::destroy();
            engine::UserDefault::getInstance()->setFilePath("");
            std::filesystem::remove(_store);
            missing.reset();
            paths.reset();
        }
        SceneGlTest::TearDown();
    }

    // A new scene of number N in a running engine scene, entered.
    template <int N>
    NumberedScene<N>* enter() {
        if (!engineScene) engineScene = runEmptyScene();
        NumberedScene<N>* base = NumberedScene<N>::createSceneNode(nullptr);
        EXPECT_NE(base, nullptr);
        engineScene->addChild(base);
        return base;
    }

    // Play events of the key's files (any of them).
    size_t plays(const std::string& key) {
        const SoundTemplate* row = SoundTemplate::Tem(key);
        if (!row) return 0;
        size_t n = 0;
        for (const std::string& file : QXUtils::split(row->files, ":")) n += audio.backend().playCount(file);
        return n;
    }

    static void tapNode(const engine::Node* node) {
        testing_support::TouchInjector touches;
        touches.tap(touches.screenOfNode(node));
    }
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleBackKey(true);
        view->handleBackKey(false);
    }

    std::optional<testing_support::GamePackPaths> paths;
    std::optional<testing_support::NoMissingAssets> missing;
    testing_support::AudioTestScope audio;
    engine::Scene* engineScene = nullptr;
    std::vector<SceneSwitchCall> switches;
    std::vector<int> cardsMade;
    std::function<void()> cardOk;
    int cardsShown = 0;

private:
    std::filesystem::path _store;
};

}  // namespace scene_base_test
