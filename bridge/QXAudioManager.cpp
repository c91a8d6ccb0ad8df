/*
 * Plays one background track and any number of registered effects through AudioEngine, keeping its
 * bookkeeping in a single state object. Effects are registered under a key, found by key or index,
 * and played by path. The remembered music id separates the two groups: bulk operations on effects
 * treat every other id as an effect. Mute choices are cached from UserDefault and written back
 * when they change. Volume fades run as scheduler callbacks, each under its own key, until they
 * finish or are cancelled.
 */
#include "bridge/QXAudioManager.h"

#include <algorithm>
#include <cstdarg>
#include <memory>

#include "bridge/QXBridgeLog.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scheduler/Scheduler.h"

using engine::AudioEngine;

namespace {

constexpr const char* kMusicMuteKey = "isBGMusicMute";
constexpr const char* kEffectMuteKey = "isEffectMute";
constexpr const char* kFadeKeyPrefix = "_effectTimer";

struct AudioManagerState {
    int musicId = AudioEngine::INVALID_AUDIO_ID;
    std::string musicName;
    bool musicPlaying = false;
    // The wanted volume, kept while the music is muted so that unmuting can bring it back.
    float musicVolume = 1.0f;
    int musicMuted = -1;  // -1 until read from the store
    int effectMuted = -1;
    // Parallel: entry i is the key and the path of one registered effect.
    std::vector<std::string> effectKeys;
    std::vector<std::string> effectPaths;
    bool volume0ToMute = false;
    // Grows with each fade and returns to 0 only on a reset, so an old key cannot cancel a newer
    // fade in between.
    unsigned int fadeCounter = 0;
    std::vector<std::string> fadeKeys;  // running fades, so a reset can cancel them
};

// A local static is built on first use, so callers do not depend on the initialisation order of
// other globals.
AudioManagerState& state() {
    static AudioManagerState s;
    return s;
}

// The scheduler target every fade runs under.
int s_fadeTarget;

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Only a stored 1 means muted; a missing entry reads as 0. After the first read the store is not
// asked again, so changes have to go through the setters.
bool readMuted(int& cache, const char* key) {
    if (cache < 0) cache = engine::UserDefault::getInstance()->getIntegerForKey(key, 0) == 1 ? 1 : 0;
    return cache == 1;
}

void storeMuted(const char* key, bool mute) {
    auto* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(key, mute ? 1 : 0);
    store->flush();
}

// Without the first test, an invalid id would count as music whenever no track is set, since
// musicId is then invalid too.
bool isMusic(int audioId) {
    return audioId != AudioEngine::INVALID_AUDIO_ID && audioId == state().musicId;
}

int playRegistered(int index, bool loop, float volume) {
    const auto& paths = state().effectPaths;
    // A failed key lookup arrives here as -1 and ends as INVALID_AUDIO_ID, so the play methods
    // need no check of their own.
    if (index < 0 || size_t(index) >= paths.size()) return AudioEngine::INVALID_AUDIO_ID;
    return AudioEngine::play2d(paths[size_t(index)], loop, volume);
}

// Effects muted: new sounds start silent, without touching the ones already playing.
void silenceNewEffectsWhenMuted() {
    if (QXAudioManager::getIsEffectMute()) AudioEngine::setGlobalVolumeFactor(0.0f);
}

// A missing file leaves no entry, so its key is not found later. Key and path are added together
// because the two lists share one index.
void registerEffect(const std::string& key, const std::string& path) {
    if (!engine::FileUtils::getInstance()->isFileExist(path)) {
        qxBridgeLog("WARNING addEffect", "Not found sound file: " + path);
        return;
    }
    state().effectKeys.push_back(key);
    state().effectPaths.push_back(path);
    AudioEngine::preload(path);
}

// Unknown, empty and already finished keys are ignored. The key must not refer to an element of
// fadeKeys, because the erase would invalidate it before unschedule uses it.
void cancelFade(const std::string& key) {
    auto& keys = state().fadeKeys;
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return;
    keys.erase(it);
    engine::Director::getInstance()->getScheduler()->unschedule(key, &s_fadeTarget);
}

}  // namespace

// ---- Music ----

int QXAudioManager::playBackgroundMusic(const char* file, float volume) {
    AudioManagerState& s = state();
    const std::string name = text(file);
    // Asking for the current track again while the engine still knows it returns the same id
    // without a restart, and the given volume is not applied. Once its state is UNKNOWN it is
    // started anew.
    if (name == s.musicName && s.musicId != AudioEngine::INVALID_AUDIO_ID &&
        AudioEngine::getState(s.musicId) != AudioEngine::AudioState::UNKNOWN)
        return s.musicId;
    s.musicName = name;
    s.musicPlaying = true;
    s.musicVolume = volume;
    // The old track must be stopped before its id is overwritten; otherwise it would play on and
    // be treated as an effect.
    if (s.musicId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::stop(s.musicId);
    // Muted music still plays, at volume 0, so unmuting only has to raise the volume.
    s.musicId = AudioEngine::play2d(name, true, getIsBGMusicMute() ? 0.0f : volume, true);
    return s.musicId;
}

void QXAudioManager::stopBackgroundMusic() {
    AudioManagerState& s = state();
    if (s.musicId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::stop(s.musicId);
    s.musicId = AudioEngine::INVALID_AUDIO_ID;
    s.musicPlaying = false;
    s.musicName.clear();
}

int QXAudioManager::getBackgroundMusicId() { return state().musicId; }

void QXAudioManager::pauseBackgroundMusic() { AudioEngine::pause(state().musicId); }

void QXAudioManager::resumeBackgroundMusic() { AudioEngine::resume(state().musicId); }

void QXAudioManager::setBackgroundMusicVolume(float volume) {
    state().musicVolume = volume;
    if (!getIsBGMusicMute()) AudioEngine::setVolume(state().musicId, volume, true);
}

float QXAudioManager::getBackgroundMusicVolume() { return state().musicVolume; }

bool QXAudioManager::getIsBGMusicMute() { return readMuted(state().musicMuted, kMusicMuteKey); }

void QXAudioManager::setIsBGMusicMute(bool mute) {
    AudioManagerState& s = state();
    // Before the first read the cache is -1 and equals neither value, so the first call writes to
    // the store whichever way it sets the mute.
    if (s.musicMuted == (mute ? 1 : 0)) return;
    s.musicMuted = mute ? 1 : 0;
    storeMuted(kMusicMuteKey, mute);
    if (s.musicPlaying && s.musicId != AudioEngine::INVALID_AUDIO_ID)
        AudioEngine::setVolume(s.musicId, mute ? 0.0f : s.musicVolume, true);
}

// ---- Effects ----

bool QXAudioManager::getIsEffectMute() { return readMuted(state().effectMuted, kEffectMuteKey); }

void QXAudioManager::setIsEffectMute(bool mute) {
    AudioManagerState& s = state();
    // Works like the music mute: an unread cache of -1 lets the first call through to the store.
    if (s.effectMuted == (mute ? 1 : 0)) return;
    s.effectMuted = mute ? 1 : 0;
    storeMuted(kEffectMuteKey, mute);
    AudioEngine::applyGlobalVolumeFactor(mute ? 0.0f : 1.0f, s.musicId);
}

// Drops the folder and the last extension: in "sound/ui/click.mp3" the name begins at 9 and the
// dot is at 14, which gives "click". "hit.v2.mp3" gives "hit.v2", and "a.b/click" gives "click".
std::string QXAudioManager::getEffectKey(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, not to the file name.
    const size_t end = (dot == std::string::npos || dot < begin) ? path.size() : dot;
    return path.substr(begin, end - begin);
}

// Registers even when the key exists; lookups by key then still find the earlier entry, and the
// new one is reached by index.
void QXAudioManager::addEffect(const char* path) { registerEffect(getEffectKey(text(path)), text(path)); }

void QXAudioManager::addEffect(const char* key, const char* path) { registerEffect(text(key), text(path)); }

void QXAudioManager::addEffectOnce(const char* path) {
    const std::string key = getEffectKey(text(path));
    // The key decides, not the path: after "a/hit.mp3", a call with "b/hit.mp3" adds nothing, as
    // both have the key "hit".
    if (getEffectIndexByKey(key.c_str()) < 0) registerEffect(key, text(path));
}

void QXAudioManager::addEffectOnce(const char* key, const char* path) {
    if (getEffectIndexByKey(key) < 0) registerEffect(text(key), text(path));
}

// Returns the first match, or -1. An index holds until clearAllEffectExcept closes gaps in the
// lists; a null key is looked up as the empty key.
int QXAudioManager::getEffectIndexByKey(const char* key) {
    const auto& keys = state().effectKeys;
    auto it = std::find(keys.begin(), keys.end(), text(key));
    return it == keys.end() ? -1 : int(it - keys.begin());
}

std::string QXAudioManager::getEffectFileNameByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : state().effectPaths[size_t(index)];
}

int QXAudioManager::playEffect(const char* key, bool loop, float volume) {
    // Must precede the play call, so that the new sound already starts under the zero factor. A
    // muted effect is still played and returns its id.
    silenceNewEffectsWhenMuted();
    return playRegistered(getEffectIndexByKey(key), loop, volume);
}

int QXAudioManager::playEffectByIndex(int index, bool loop, float volume) {
    silenceNewEffectsWhenMuted();
    return playRegistered(index, loop, volume);
}

// Leaves out the mute step: it neither reads the mute flag nor changes the global volume factor.
int QXAudioManager::playEffectForce(const char* key, bool loop, float volume) {
    return playRegistered(getEffectIndexByKey(key), loop, volume);
}

int QXAudioManager::playEffectForceByIndex(int index, bool loop, float volume) {
    return playRegistered(index, loop, volume);
}

void QXAudioManager::stopEffect(int audioId) { AudioEngine::stop(audioId); }

void QXAudioManager::pauseEffect(int audioId) { AudioEngine::pause(audioId); }

void QXAudioManager::resumeEffect(int audioId) { AudioEngine::resume(audioId); }

bool QXAudioManager::isEffectPlaying(int audioId) {
    const auto st = AudioEngine::getState(audioId);
    // STARTING is included so that a sound just requested already counts as playing.
    return st == AudioEngine::AudioState::STARTING || st == AudioEngine::AudioState::PLAYING;
}

bool QXAudioManager::isEffectPaused(int audioId) {
    return AudioEngine::getState(audioId) == AudioEngine::AudioState::PAUSED;
}

bool QXAudioManager::isEffectPlayingOrPaused(int audioId) {
    return AudioEngine::getState(audioId) != AudioEngine::AudioState::UNKNOWN;
}

void QXAudioManager::stopAllEffect() { AudioEngine::stopAllExcept(state().musicId); }

void QXAudioManager::pauseAllEffect() {
    for (int id : AudioEngine::getAudioIds())
        if (!isMusic(id)) AudioEngine::pause(id);
}

// Also resumes effects that were paused one by one with pauseEffect.
void QXAudioManager::resumeAllEffect() {
    for (int id : AudioEngine::getAudioIds())
        if (!isMusic(id)) AudioEngine::resume(id);
}

void QXAudioManager::stopAllEffectExcept(const std::vector<int>& audioIds) {
    // The music id is added to a copy, leaving the caller's list unchanged.
    std::vector<int> keep = audioIds;
    keep.push_back(state().musicId);
    AudioEngine::stopAllExcept(keep);
}

void QXAudioManager::releaseEffect(const char* path) { AudioEngine::uncache(text(path)); }

// Only the engine's cached data goes; the key stays registered and keeps its index.
void QXAudioManager::releaseEffectByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    if (index >= 0) AudioEngine::uncache(state().effectPaths[size_t(index)]);
}

void QXAudioManager::clearAllEffectExcept(const std::vector<std::string>& keepPaths) {
    AudioManagerState& s = state();
    // Each entry leaves with its own key, so the two lists stay in step whatever key a file was
    // registered under.
    size_t kept = 0;
    // Closes gaps in place, with kept as the next free slot. For A, B, C with A and C to keep, A
    // stays at 0, B is uncached, C moves from 2 to 1 and both lists shrink to 2. The order holds,
    // but indexes remembered by callers may change.
    for (size_t i = 0; i < s.effectPaths.size(); ++i) {
        const std::string& path = s.effectPaths[i];
        if (std::find(keepPaths.begin(), keepPaths.end(), path) != keepPaths.end()) {
            // Moving a string onto itself could lose its content, so entries already in place are
            // skipped.
            if (kept != i) {
                s.effectKeys[kept] = std::move(s.effectKeys[i]);
                s.effectPaths[kept] = std::move(s.effectPaths[i]);
            }
            ++kept;
        } else {
            AudioEngine::uncache(path);
        }
    }
    s.effectKeys.resize(kept);
    s.effectPaths.resize(kept);
}

// The arguments must end with a null const char*, since the loop has no other way to find the end.
// A null first argument keeps nothing and clears all effects.
void QXAudioManager::clearAllEffectExcept(const char* firstPath, ...) {
    std::vector<std::string> keep;
    va_list args;
    va_start(args, firstPath);
    for (const char* p = firstPath; p; p = va_arg(args, const char*)) keep.emplace_back(p);
    va_end(args);
    clearAllEffectExcept(keep);
}

void QXAudioManager::clearEffect() { clearAllEffectExcept(std::vector<std::string>()); }

void QXAudioManager::clearAllEffect() { clearAllEffectExcept(std::vector<std::string>()); }

// A reference to the live list, so its content changes with later registrations and clears.
const std::vector<std::string>& QXAudioManager::getEffectKeys() { return state().effectKeys; }

const std::vector<std::string>& QXAudioManager::getEffectPaths() { return state().effectPaths; }

void QXAudioManager::setVolume0ToMute(bool on) { state().volume0ToMute = on; }

std::string QXAudioManager::setEffectVolumeFadeTo(int audioId, float fromVolume, float toVolume, float duration,
                                                  bool stopAtEnd, std::function<void()> callback) {
    // No fade is started for an invalid id: the returned key is empty and the callback is not run.
    if (audioId == AudioEngine::INVALID_AUDIO_ID) return {};
    AudioManagerState& s = state();
    const std::string key = kFadeKeyPrefix + std::to_string(s.fadeCounter++);
    // Exactly -1 means the fade starts from the sound's present volume.
    const float from = fromVolume == -1.0f ? AudioEngine::getVolume(audioId) : fromVolume;
    s.fadeKeys.push_back(key);
    struct Fade {
        int audioId;
        float from, to, duration, elapsed;
        bool stopAtEnd;
        std::string key;
        std::function<void()> callback;
    };
    // Held by shared_ptr so that copies of the closure advance the same elapsed time.
    auto fade = std::make_shared<Fade>(Fade{audioId, from, toVolume, duration, 0.0f, stopAtEnd, key, std::move(callback)});
    auto step = [fade](float dt) {
        Fade& f = *fade;
        f.elapsed += dt;
        // Linear: from 1 to 0 over 2 seconds, 0.5 seconds in gives 1 - 0.25 = 0.75. A duration of
        // 0 or less goes to the end on the first tick and avoids a division by zero.
        if (f.duration > 0.0f && f.elapsed < f.duration) {
            AudioEngine::setVolume(f.audioId, f.from + (f.to - f.from) * (f.elapsed / f.duration));
            return;
        }
        // The last tick usually overshoots the duration, so the target is set exactly.
        AudioEngine::setVolume(f.audioId, f.to);
        // Decided before stopping, because stopBackgroundMusic clears the id this test compares
        // with.
        const bool music = isMusic(f.audioId);
        // Keeps the remembered volume in line with the fade, so a later unmute returns to the
        // faded level.
        if (music) state().musicVolume = f.to;
        if (f.stopAtEnd) {
            if (music)
                stopBackgroundMusic();
            else
                AudioEngine::stop(f.audioId);
        }
        // Unscheduling may destroy this closure: hold on to the fade until the callback is done.
        std::shared_ptr<Fade> keep = fade;
        cancelFade(keep->key);
        // Runs after the fade is removed, so the callback can start another fade or reset the
        // audio state.
        if (keep->callback) keep->callback();
    };
    // The key and the common target together are what cancelFade needs to remove this callback.
    engine::Director::getInstance()->getScheduler()->schedule(step, &s_fadeTarget, 0.0f, false, key);
    return key;
}

// Starting from the present volume avoids a jump. Given the music id, it ends through
// stopBackgroundMusic, which also clears the track's bookkeeping.
std::string QXAudioManager::stopEffectFadeOut(int audioId, float duration, std::function<void()> callback) {
    return setEffectVolumeFadeTo(audioId, -1.0f, 0.0f, duration, true, std::move(callback));
}

// The sound keeps playing at the volume it has reached, and the fade's callback is not run.
void QXAudioManager::breakEffectVolumeFade(const std::string& key) { cancelFade(key); }

// ---- Game sound and lifecycle ----

void QXAudioManager::pauseGameSound() { AudioEngine::applyGlobalVolumeFactor(0.0f); }

// Each half has its own mute check: with music muted and effects on, only the global factor
// returns to 1 and the music volume is left alone.
void QXAudioManager::resumeGameSound() {
    if (!getIsBGMusicMute()) AudioEngine::setVolume(state().musicId, state().musicVolume, true);
    if (!getIsEffectMute()) AudioEngine::applyGlobalVolumeFactor(1.0f, state().musicId);
}

// Takes in the music too, unlike pauseAllEffect.
void QXAudioManager::pauseSound3x() { AudioEngine::pauseAll(); }

void QXAudioManager::resumeSound() { AudioEngine::resumeAll(); }

void QXAudioManager::resetAudioState() {
    // Walks a copy, because cancelFade erases from the list while it runs. Fades must be cancelled
    // before the state is replaced, or their keys would be lost and they would run on.
    for (const std::string& key : std::vector<std::string>(state().fadeKeys)) cancelFade(key);
    // The mute caches return to -1 and are read from the store again on next use. Sounds already
    // playing are not stopped here.
    state() = AudioManagerState();
}
