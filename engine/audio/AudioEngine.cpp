/*
 * Keeps the game's own record of each sound in an ordered map keyed by id, and passes starts,
 * pauses, gains and stops on to an output backend that is opened only when first needed. Starting
 * a sound resolves its name to a path, takes the length from a cache and asks the backend for a
 * voice; the sound is recorded only if that works. From then on update moves the positions forward
 * and decides from the record alone when a sound is over. The static methods share one state
 * object, with no locking.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Held in the map from a successful start until the sound is stopped or ends. Files of zero or
// negative length are turned away before a Sound is made.
struct Sound {
    std::string file;      // as the game named it
    std::string fullPath;  // as found on disk
    bool loop = false;
    float volume = 1.0f;  // the sound's own volume
    float gain = 1.0f;    // what the backend was told to play at
    AudioEngine::AudioState state = AudioEngine::AudioState::STARTING;
    double position = 0.0;
    double duration = 0.0;
    AudioEngine::FinishCallback onFinish;
};

struct EngineState {
    std::unique_ptr<AudioBackend> backend;
    std::map<int, Sound> sounds;  // ordered, so every walk over the sounds is deterministic
    std::unordered_map<std::string, double> durations;  // by full path; negative: not decodable
    std::unordered_set<std::string> preloaded;           // full paths the backend has readied
    int nextId = 0;
    float factor = 1.0f;
};

EngineState& state() {
    static EngineState s;
    return s;
}

float clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

// Chooses a backend on the first call and keeps it until end() drops it. Code that must not open a
// device tests state().backend directly instead of calling this.
AudioBackend& backend() {
    EngineState& s = state();
    if (!s.backend) {
        if (auto openal = OpenALAudioBackend::createForDefaultDevice()) {
            ENGINE_LOG("sound output through OpenAL");
            s.backend = std::move(openal);
        } else {
            ENGINE_LOG("no audio output device; sounds are silent");
            s.backend = std::make_unique<NullAudioBackend>();
        }
    }
    return *s.backend;
}

Sound* find(int audioId) {
    auto& sounds = state().sounds;
    auto it = sounds.find(audioId);
    return it == sounds.end() ? nullptr : &it->second;
}

// The file's length in seconds, read once per file; negative when it cannot be decoded.
double durationOf(const std::string& fullPath) {
    auto& durations = state().durations;
    auto it = durations.find(fullPath);
    if (it != durations.end()) return it->second;
    double d = Mp3Decoder::probeDuration(fullPath);
    // Failures are kept too, so a file that cannot be decoded is not probed again until uncache,
    // uncacheAll or end clears its entry.
    durations.emplace(fullPath, d);
    return d;
}

// The full path of a playable file, or "" after logging why it is not.
std::string resolvePlayable(const std::string& file, const char* caller) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        logFormat(LogPriority::Debug, "engine", "%s: cannot find sound file %s", caller, file.c_str());
        reportMissingAsset("file", file);
        return {};
    }
    // Zero length is refused as well, because update divides by the length in fmod when a sound
    // loops.
    if (durationOf(full) <= 0.0) {
        logFormat(LogPriority::Debug, "engine", "%s: cannot decode sound file %s", caller, file.c_str());
        return {};
    }
    return full;
}

// Stops and erases the sounds that pred picks, in id order, without running their finish
// callbacks. erase hands back the next iterator, as the erased one is no longer usable. pred must
// not change the map.
void stopWhere(const std::function<bool(int, const Sound&)>& pred) {
    auto& sounds = state().sounds;
    for (auto it = sounds.begin(); it != sounds.end();) {
        if (pred(it->first, it->second)) {
            backend().stop(it->first);
            it = sounds.erase(it);
        } else {
            ++it;
        }
    }
}

// Expects the sounds to be stopped already, as the backend is promised that an uncached file has
// no live voice. Tests the backend directly so that forgetting does not open a device.
void forgetFiles() {
    EngineState& s = state();
    s.durations.clear();
    s.preloaded.clear();
    if (s.backend) s.backend->uncacheAll();
}

}  // namespace

int AudioEngine::play2d(const std::string& file, bool loop, float volume, bool bypassGlobalFactor) {
    std::string full = resolvePlayable(file, "play2d");
    if (full.empty()) return INVALID_AUDIO_ID;
    EngineState& s = state();
    const int id = s.nextId;
    Sound sound;
    sound.file = file;
    sound.fullPath = full;
    sound.loop = loop;
    sound.volume = clamp01(volume);
    // With volume 0.8 and factor 0.5 the gain is 0.4, or 0.8 with the bypass; the own volume stays
    // 0.8 in both cases.
    sound.gain = bypassGlobalFactor ? sound.volume : sound.volume * s.factor;
    sound.duration = durationOf(full);
    // The id is offered before it is recorded: on refusal nothing is stored and nextId stays, so
    // the next start tries the same number.
    if (!backend().play(id, file, full, loop, sound.gain)) {
        ENGINE_LOG("cannot start sound file %s", file.c_str());
        return INVALID_AUDIO_ID;
    }
    s.nextId = id == 0x7fffffff ? 0 : id + 1;
    s.sounds.emplace(id, std::move(sound));
    return id;
}

void AudioEngine::preload(const std::string& file, PreloadCallback callback) {
    std::string full = resolvePlayable(file, "preload");
    bool ok = !full.empty();
    // A file already readied is not sent again and reports true. A failure is not recorded, so a
    // later preload asks the backend again.
    if (ok && !state().preloaded.count(full)) {
        ok = backend().preload(file, full);
        if (ok)
            state().preloaded.insert(full);
        else
            ENGINE_LOG("cannot load sound file %s", file.c_str());
    }
    if (callback) callback(ok);
}

void AudioEngine::uncache(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) full = file;
    // Two names may lead to one path, so sounds match by path or by name. They stop before the
    // backend drops the file.
    stopWhere([&](int, const Sound& sound) { return sound.fullPath == full || sound.file == file; });
    EngineState& s = state();
    s.durations.erase(full);
    s.preloaded.erase(full);
    if (s.backend) s.backend->uncache(full);
}

void AudioEngine::uncacheAll() {
    stopAll();
    forgetFiles();
}

void AudioEngine::pause(int audioId) {
    Sound* sound = find(audioId);
    // Only a change of state reaches the backend. A sound paused while STARTING resumes as
    // PLAYING, not as STARTING again.
    if (!sound || sound->state == AudioState::PAUSED) return;
    sound->state = AudioState::PAUSED;
    backend().pause(audioId);
}

void AudioEngine::resume(int audioId) {
    Sound* sound = find(audioId);
    if (!sound || sound->state != AudioState::PAUSED) return;
    sound->state = AudioState::PLAYING;
    backend().resume(audioId);
}

void AudioEngine::stop(int audioId) {
    if (!find(audioId)) return;
    backend().stop(audioId);
    state().sounds.erase(audioId);
}

void AudioEngine::stopAll() {
    stopWhere([](int, const Sound&) { return true; });
}

void AudioEngine::pauseAll() {
    for (auto& [id, sound] : state().sounds) {
        if (sound.state == AudioState::PAUSED) continue;
        sound.state = AudioState::PAUSED;
        backend().pause(id);
    }
}

void AudioEngine::resumeAll() {
    for (auto& [id, sound] : state().sounds) {
        if (sound.state != AudioState::PAUSED) continue;
        sound.state = AudioState::PLAYING;
        backend().resume(id);
    }
}

void AudioEngine::stopAllExcept(int audioId) {
    stopWhere([audioId](int id, const Sound&) { return id != audioId; });
}

void AudioEngine::stopAllExcept(const std::vector<int>& audioIds) {
    stopWhere([&](int id, const Sound&) { return std::find(audioIds.begin(), audioIds.end(), id) == audioIds.end(); });
}

AudioEngine::AudioState AudioEngine::getState(int audioId) {
    Sound* sound = find(audioId);
    return sound ? sound->state : AudioState::UNKNOWN;
}

std::vector<int> AudioEngine::getAudioIds() {
    std::vector<int> ids;
    ids.reserve(state().sounds.size());
    for (const auto& entry : state().sounds) ids.push_back(entry.first);
    return ids;
}

void AudioEngine::setVolume(int audioId, float volume, bool bypassGlobalFactor) {
    Sound* sound = find(audioId);
    if (!sound) return;
    sound->volume = clamp01(volume);
    // Uses the factor in force now, so this also brings a sound up to date after
    // setGlobalVolumeFactor changed it.
    sound->gain = bypassGlobalFactor ? sound->volume : sound->volume * state().factor;
    backend().setGain(audioId, sound->gain);
}

float AudioEngine::getVolume(int audioId) {
    Sound* sound = find(audioId);
    return sound ? sound->volume : 0.0f;
}

float AudioEngine::getEffectiveVolume(int audioId) {
    Sound* sound = find(audioId);
    return sound ? sound->gain : 0.0f;
}

void AudioEngine::setLoop(int audioId, bool loop) {
    Sound* sound = find(audioId);
    if (!sound || sound->loop == loop) return;
    // update reads this flag only when the position reaches the end, so switching it off lets the
    // current pass finish first.
    sound->loop = loop;
    backend().setLoop(audioId, loop);
}

bool AudioEngine::isLoop(int audioId) {
    Sound* sound = find(audioId);
    return sound && sound->loop;
}

float AudioEngine::getDuration(int audioId) {
    Sound* sound = find(audioId);
    return sound ? float(sound->duration) : TIME_UNKNOWN;
}

float AudioEngine::getCurrentTime(int audioId) {
    Sound* sound = find(audioId);
    return sound ? float(sound->position) : TIME_UNKNOWN;
}

void AudioEngine::setFinishCallback(int audioId, FinishCallback callback) {
    if (Sound* sound = find(audioId)) sound->onFinish = std::move(callback);
}

void AudioEngine::setGlobalVolumeFactor(float factor) { state().factor = clamp01(factor); }

void AudioEngine::applyGlobalVolumeFactor(float factor, int exceptAudioId) {
    EngineState& s = state();
    s.factor = clamp01(factor);
    for (auto& [id, sound] : s.sounds) {
        if (id == exceptAudioId) continue;
        sound.gain = sound.volume * s.factor;
        backend().setGain(id, sound.gain);
    }
}

float AudioEngine::getGlobalVolumeFactor() { return state().factor; }

void AudioEngine::update(float dt) {
    EngineState& s = state();
    if (!s.backend && s.sounds.empty()) return;  // nothing to do, and no reason to open a device
    const double step = dt > 0.0f ? dt : 0.0;
    struct Ended {
        int id;
        std::string file;
        FinishCallback onFinish;
    };
    std::vector<Ended> ended;
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        Sound& sound = it->second;
        // Done before the PLAYING test, so a new sound advances in this same update.
        if (sound.state == AudioState::STARTING) sound.state = AudioState::PLAYING;
        if (sound.state == AudioState::PLAYING) {
            sound.position += step;
            if (sound.position >= sound.duration) {
                if (sound.loop) {
                    // Keeps the overshoot: at 1.9 of 2.0 seconds a step of 0.25 gives 2.15, which
                    // wraps to 0.15. fmod also copes with a step longer than the file.
                    sound.position = std::fmod(sound.position, sound.duration);
                } else {
                    backend().stop(it->first);
                    // The name and callback move out before erase, since sound refers into the
                    // entry being erased.
                    ended.push_back({it->first, std::move(sound.file), std::move(sound.onFinish)});
                    it = s.sounds.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
    backend().update(dt);
    // Callbacks last: they may start, stop or uncache sounds.
    for (auto& e : ended)
        if (e.onFinish) e.onFinish(e.id, e.file);
}

void AudioEngine::end() {
    EngineState& s = state();
    // Voices stop before files are forgotten, and the backend goes after both, as those calls
    // still need it.
    if (s.backend) {
        stopAll();
        forgetFiles();
    } else {
        s.sounds.clear();
        s.durations.clear();
        s.preloaded.clear();
    }
    s.backend.reset();
    s.factor = 1.0f;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> newBackend) {
    // The old backend receives its stops before it is replaced; this also puts the factor back to
    // 1.0.
    end();
    state().backend = std::move(newBackend);
}

AudioBackend* AudioEngine::getBackend() { return &backend(); }

}  // namespace engine
