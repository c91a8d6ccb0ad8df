#pragma once
// A fresh bridge for each test: the engine on a virtual clock, the recording audio backend, a
// key-value store in a temporary file, the stand-in Java class reset, and a recorder of the
// custom events the bridge posts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "JavaTestVm.h"
#include "bridge/ui/QXUtils.h"
#include "engine/app/Director.h"
#include "engine/base/Value.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "support/AudioRecordingBackend.h"
#include "support/EngineFixture.h"

namespace testing_support {

// A custom event as a listener received it.
struct Heard {
    std::string name;
    std::string data;  // the engine value's text, the plain text, or "" for no user data
    bool operator==(const Heard&) const = default;
};

inline void PrintTo(const Heard& h, std::ostream* os) { *os << "{" << h.name << ", \"" << h.data << "\"}"; }

class BridgeTest : public EngineTest {
protected:

    void SetUp() override {
        EngineTest::SetUp();
        _store = std::filesystem::temp_directory_path() / ("qxbridge_" + std::to_string(::getpid()) + ".xml");
        std::filesystem::remove(_store);
        engine::UserDefault::getInstance()->setFilePath(_store);
        QXUtils::resetBridgeState();
        QXUtils::resetAudioState();
        JavaStandIn::reset();
    }

    void TearDown() override {
        QXUtils::resetBridgeState();
        QXUtils::resetAudioState();
        engine::UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove(_store);
        EngineTest::TearDown();
    }

    // Records the events of these names from now on. Their user data is an engine::Value, except
    // for "hvMoreGameEvent", whose data is a plain text.
    void listen(std::initializer_list<const char*> names) {
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const char* name : names) {
            std::string n = name;
            dispatcher->addCustomEventListener(n, [this, n](engine::EventCustom* e) {
                std::string data;
                if (e->getUserData() && n == "hvMoreGameEvent")
                    data = static_cast<const char*>(e->getUserData());
                else if (e->getUserData())
                    data = static_cast<engine::Value*>(e->getUserData())->asString();
                heard.push_back({n, data});
            });
        }
    }
    void listenToBridgeEvents() {
        listen({"hvMoreGameEvent", "hvInterstitialStartedNotif", "hvInterstitialClosedNotif", "hvInterstitialFailNotif",
                "hvAdsClick", "_hvFullScreenAdStartedQXBase"});
    }

    // A report from the Java side, through the stand-in and the native entry bound by name.
    static void report(int result, const std::string& text, int type) { JavaStandIn::report(result, text, type); }

    // A callback that records what it receives.
    QXJavaBridge::ActionCallback recorder() {
        return [this](int result, const char* text) { delivered.emplace_back(result, text); };
    }

    std::vector<Heard> heard;
    std::vector<std::pair<int, std::string>> delivered;
    AudioTestScope audio;

private:
    std::filesystem::path _store;
};

}  // namespace testing_support
