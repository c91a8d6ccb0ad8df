#pragma once
// What AudioEngine drives to make sound. The engine keeps the model of every sound (ids, state,
// volumes, loop flag, position and length), so every backend sees the same calls and the game
// behaves the same whichever one is installed; a backend only outputs (or records) them.
// Files arrive resolved: `file` as the game named it, `fullPath` as found on disk. Main thread only.
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* getName() const = 0;

    // Readies a file for quick starts; false when it cannot be played.
    virtual bool preload(const std::string& file, const std::string& fullPath) { return true; }
    // Forgets what preload kept of a file. No voice of that file is alive any more.
    virtual void uncache(const std::string& fullPath) {}
    virtual void uncacheAll() {}

    // Starts a voice from the beginning of the file at the given gain (0..1); false when it
    // cannot be played (the engine then forgets the id).
    virtual bool play(int audioId, const std::string& file, const std::string& fullPath, bool loop, float gain) = 0;
    virtual void pause(int audioId) = 0;
    virtual void resume(int audioId) = 0;
    // Ends a voice for good: stopped by the game or come to the end of its file.
    virtual void stop(int audioId) = 0;
    virtual void setGain(int audioId, float gain) = 0;
    virtual void setLoop(int audioId, bool loop) = 0;

    // Once per frame after the engine has advanced its sounds by dt seconds.
    virtual void update(float dt) {}
};

// Silence: used where no audio output opens. Lengths and states are the engine's own, so the
// game runs exactly as it would with sound.
class NullAudioBackend : public AudioBackend {
public:
    const char* getName() const override { return "null"; }
    bool play(int, const std::string&, const std::string&, bool, float) override { return true; }
    void pause(int) override {}
    void resume(int) override {}
    void stop(int) override {}
    void setGain(int, float) override {}
    void setLoop(int, bool) override {}
};

}  // namespace engine
