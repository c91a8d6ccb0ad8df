#pragma once
// Fixture of the keyed sound player tests: the engine with a virtual clock, the recording audio
// backend with the generated MP3 tones found under "sound/", a fresh key-value store (the mute
// switches live there) and a fresh effect registry. Frames go through the director, so each
// frame runs the audio engine and then the scheduler that carries the player's tick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/AudioRecordingBackend.h"
#include "support/EngineFixture.h"

namespace sound_test {

using Kind = testing_support::RecordingAudioBackend::Kind;

// The generated tones, as the game names files.
inline const std::string kShort = "sound/effect_short.mp3";  // 0.5 s
inline const std::string kLong = "sound/effect_long.mp3";    // 1.0 s
inline const std::string kMusic = "sound/music_a.mp3";       // 2.0 s

// One frame per tick of the player.
constexpr float kTick = 0.1f;

class SoundTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _store = ::testing::TempDir() + "sound_store_" + std::to_string(::getpid()) + ".xml";
        std::filesystem::remove(_store);
        engine::UserDefault::getInstance()->setFilePath(_store);
        QXUtils::resetAudioState();
    }
    void TearDown() override {
        QXUtils::resetAudioState();
        engine::UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove(_store);
        EngineTest::TearDown();
    }

    static void step(int frames, float dt = kTick) { testing_support::stepFrames(frames, dt); }
    testing_support::RecordingAudioBackend& backend() { return _audio.backend(); }
    // Files started so far, in order.
    std::vector<std::string> played() {
        std::vector<std::string> files;
        for (const auto& e : backend().eventsOf(Kind::Play)) files.push_back(e.file);
        return files;
    }
    size_t preloads(const std::string& file) {
        size_t n = 0;
        for (const auto& e : backend().eventsOf(Kind::Preload)) n += e.file == file;
        return n;
    }

private:
    testing_support::AudioTestScope _audio;
    std::string _store;
};

}  // namespace sound_test
