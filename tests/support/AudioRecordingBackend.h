#pragma once
// Test side of the audio engine: a backend that records every call and keeps a view of each voice
// (state, gain, time played), and a scope that installs it for one test with the generated MP3
// fixtures on the search path.
//
//   AudioTestScope audio;                       // fresh engine, recording backend, fixtures found
//   int id = engine::AudioEngine::play2d("sound/effect_short.mp3");
//   audio.step(30);                             // 30 frames of 1/60 s
//   EXPECT_TRUE(audio.backend().isAudible(id));
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace testing_support {

class RecordingAudioBackend : public engine::AudioBackend {
public:
    enum class Kind { Preload, Uncache, UncacheAll, Play, Pause, Resume, Stop, Gain, Loop };
    struct Event {
        Kind kind;
        int audioId = -1;    // -1 for file events
        std::string file;    // as the game named it (Play, Preload) or full path (Uncache)
        float gain = 0.0f;   // Play, Gain
        bool loop = false;   // Play, Loop
    };
    struct Voice {
        std::string file;
        bool loop = false;
        float gain = 0.0f;
        bool paused = false;
        bool stopped = false;
        double playedSeconds = 0.0;  // frames passed while neither paused nor stopped
    };

    const char* getName() const override { return "recording"; }
    bool preload(const std::string& file, const std::string& fullPath) override;
    void uncache(const std::string& fullPath) override;
    void uncacheAll() override;
    bool play(int audioId, const std::string& file, const std::string& fullPath, bool loop, float gain) override;
    void pause(int audioId) override;
    void resume(int audioId) override;
    void stop(int audioId) override;
    void setGain(int audioId, float gain) override;
    void setLoop(int audioId, bool loop) override;
    void update(float dt) override;

    const std::vector<Event>& events() const { return _events; }
    std::vector<Event> eventsOf(Kind kind) const;
    // Play events for one file.
    size_t playCount(const std::string& file) const;
    void clearEvents() { _events.clear(); }

    // Null for an id never played.
    const Voice* voice(int audioId) const;
    // The voice's current gain; -1 for an id never played.
    float gainOf(int audioId) const;
    // Started, not stopped, not paused, gain above 0.
    bool isAudible(int audioId) const;
    // Ids of voices not stopped, ascending.
    std::vector<int> liveIds() const;

    // While set, every play fails as an output that cannot start a voice would.
    void setFailPlays(bool fail) { _failPlays = fail; }

private:
    Voice* live(int audioId);

    std::vector<Event> _events;
    std::unordered_map<int, Voice> _voices;
    bool _failPlays = false;
};

const char* toString(RecordingAudioBackend::Kind kind);

// The folder holding the generated fixtures in sound/: effect_short.mp3 (0.5 s), effect_long.mp3
// (1.0 s), music_a.mp3 (2.0 s), music_b.mp3 (3.0 s) and broken.mp3 (not an MP3).
std::string audioFixtureFolder();

// For one test: ends the audio engine, installs a fresh recording backend on a virtual clock and
// puts the fixture folder in front of the search paths; undoes all of it when it goes.
class AudioTestScope {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    AudioTestScope();
    ~AudioTestScope();
    AudioTestScope(const AudioTestScope&) = delete;
    AudioTestScope& operator=(const AudioTestScope&) = delete;

    RecordingAudioBackend& backend() { return *_backend; }
    // Advances the audio engine (and the virtual clock) by frames of dt seconds.
    void step(int frames = 1, float dt = kFrame);
    // Advances by whole frames until at least the given seconds have passed.
    void advance(double seconds, float dt = kFrame);

private:
    RecordingAudioBackend* _backend;  // owned by the engine
    std::vector<std::string> _searchPaths;
};

}  // namespace testing_support
