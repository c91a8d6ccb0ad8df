#pragma once
// The game's sounds: a static class in the engine's style. Every sound has an audio id; the
// engine keeps its state, its own volume (0..1), its loop flag and its position, and ends it when
// its file's length has passed. Lengths are read from the MP3 files (once per file).
//
// Time advances only through update(dt), which the Director calls once per frame with the frame's
// dt (virtual in tests); finish callbacks run there. A sound started during one frame has played
// for that frame's dt at the next update.
//
// The global volume factor scales what is heard: a sound started or set without the bypass flag
// plays at its own volume times the factor. Applying a new factor gives every sound but one its
// own volume times the factor, whatever flag it was started with.
//
// Output goes through an AudioBackend: OpenAL when an output device opens on first use, silence
// otherwise; tests install a recording backend with setBackend. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    enum class AudioState {
        UNKNOWN = -1,  // the id is not (or no longer) known: never started, stopped or ended
        STARTING,      // started, no frame has passed yet
        PLAYING,
        PAUSED,
    };

    using FinishCallback = std::function<void(int audioId, const std::string& file)>;
    using PreloadCallback = std::function<void(bool ok)>;

    // Starts a file; the id, or INVALID_AUDIO_ID (with a log line) when the file is missing, cannot
    // be decoded or cannot be played. The volume is clamped to 0..1 and kept as the sound's own;
    // it is heard times the global factor unless bypassGlobalFactor is set.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f,
                      bool bypassGlobalFactor = false);

    // Reads the file's length and readies it for quick starts. The work is done before preload
    // returns; the callback, when given, runs then with the outcome.
    static void preload(const std::string& file, PreloadCallback callback = nullptr);
    // Stops every sound of the file and forgets what was kept of it.
    static void uncache(const std::string& file);
    // Stops every sound and forgets every file.
    static void uncacheAll();

    static void pause(int audioId);
    static void resume(int audioId);
    static void stop(int audioId);
    static void stopAll();
    static void pauseAll();
    static void resumeAll();
    // Stops every sound but the one id (INVALID_AUDIO_ID: stops all).
    static void stopAllExcept(int audioId);
    // Stops every sound whose id is not listed (an empty list stops all).
    static void stopAllExcept(const std::vector<int>& audioIds);

    static AudioState getState(int audioId);
    // Known ids, ascending.
    static std::vector<int> getAudioIds();

    // Sets the sound's own volume (clamped to 0..1); heard times the global factor unless bypassed.
    static void setVolume(int audioId, float volume, bool bypassGlobalFactor = false);
    // The sound's own volume, without the factor; 0 for an unknown id.
    static float getVolume(int audioId);
    // What is heard: the own volume with the factor as last applied; 0 for an unknown id.
    static float getEffectiveVolume(int audioId);

    static void setLoop(int audioId, bool loop);
    static bool isLoop(int audioId);
    // Seconds; TIME_UNKNOWN for an unknown id.
    static float getDuration(int audioId);
    static float getCurrentTime(int audioId);

    // Runs once, from update, when the sound reaches the end of its file (never for a looping
    // sound, nor for one stopped or uncached). The sound is already unknown when it runs.
    static void setFinishCallback(int audioId, FinishCallback callback);

    // Stores the factor (clamped to 0..1) for sounds started or set from now on.
    static void setGlobalVolumeFactor(float factor);
    // Stores the factor (clamped to 0..1) and gives every known sound except exceptAudioId
    // (INVALID_AUDIO_ID: none excepted) its own volume times the factor at once.
    static void applyGlobalVolumeFactor(float factor, int exceptAudioId = INVALID_AUDIO_ID);
    static float getGlobalVolumeFactor();

    // Advances every playing sound by dt seconds, ends those whose file is over, then runs
    // their finish callbacks.
    static void update(float dt);

    // Stops everything, forgets every file, drops the backend and sets the factor back to 1.0.
    // Ids are never reused, so an id kept from before cannot name a later sound.
    static void end();

    // Installs a backend (after end()); null goes back to the automatic choice on next use.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    // The backend in use, chosen on first use when none was installed.
    static AudioBackend* getBackend();
};

}  // namespace engine
