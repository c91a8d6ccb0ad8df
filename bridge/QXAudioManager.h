#pragma once
// The app's use of the audio engine: one background music with its own volume, a registry of
// sound-effect files addressed by short keys, the stored switches for muted music and muted
// effects, and the silencing of all game sound while a full-screen advertisement runs.
//
// Every member is static and runs on the main thread. QXUtils offers all of them under its own
// name (QXUtils::playEffect, ...).
//
// Effects are heard through the engine's global volume factor: 1.0 normally, 0 while game sound
// is paused or effects are muted. The music bypasses it and carries its own volume (0 while muted).
#include <functional>
#include <string>
#include <vector>

class QXAudioManager {
public:
    // ---- Music ----
    // Starts the file looping as the music (silent while music is muted) and returns its audio
    // id. The same file again, while the engine still knows the music, keeps it and returns its id;
    // another file stops the previous music first.
    static int playBackgroundMusic(const char* file, float volume);
    static void stopBackgroundMusic();
    static int getBackgroundMusicId();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // Stores the music volume and, unless music is muted, applies it to the music at once.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();

    // Stored under "isBGMusicMute" (1 = muted); read once per run.
    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);

    // ---- Effects ----
    // Stored under "isEffectMute" (1 = muted); read once per run. Setting it silences (or restores)
    // every sound but the music at once.
    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);

    // The registry key of a path: the file name without folder and extension.
    static std::string getEffectKey(const std::string& path);

    // Registers an existing file under its key (or the key given) and preloads it; a missing file
    // is logged and not registered. A file may be registered more than once; lookups find the first.
    static void addEffect(const char* path);
    static void addEffect(const char* key, const char* path);
    // The same, only when the key is not registered yet.
    static void addEffectOnce(const char* path);
    static void addEffectOnce(const char* key, const char* path);
    // Index of the first entry with the key; -1 when none.
    static int getEffectIndexByKey(const char* key);
    // Path of the first entry with the key; "" when none.
    static std::string getEffectFileNameByKey(const char* key);

    // Plays a registered effect with the global factor; -1 when the key (or index) is not
    // registered or the file does not play. While effects are muted the sound starts silent.
    static int playEffect(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    // The same without the muted check: heard at the factor as it stands.
    static int playEffectForce(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);

    static void stopEffect(int audioId);
    static void pauseEffect(int audioId);
    static void resumeEffect(int audioId);
    // Starting or playing (paused or unknown is not playing).
    static bool isEffectPlaying(int audioId);
    static bool isEffectPaused(int audioId);
    // The engine knows the id at all.
    static bool isEffectPlayingOrPaused(int audioId);
    // All sounds but the music.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Every sound but the listed ids and the music.
    static void stopAllEffectExcept(const std::vector<int>& audioIds);

    // Uncaches one file (every sound of it stops); the registry is left as it is.
    static void releaseEffect(const char* path);
    static void releaseEffectByKey(const char* key);
    // Unregisters and uncaches every registered file whose path is not listed, in registry order;
    // listed paths stay registered.
    static void clearAllEffectExcept(const std::vector<std::string>& keepPaths);
    // The same with a null-terminated list (a null first argument keeps nothing).
    static void clearAllEffectExcept(const char* firstPath, ...);
    // Unregister and uncache everything.
    static void clearEffect();
    static void clearAllEffect();
    // Registered keys and paths, in registry order (parallel).
    static const std::vector<std::string>& getEffectKeys();
    static const std::vector<std::string>& getEffectPaths();

    static void setVolume0ToMute(bool on);

    // Moves one sound's volume linearly from fromVolume (-1: its current volume) to toVolume over
    // duration seconds, one step per frame, under the scheduler key "_effectTimer" followed by a
    // running number, which is returned ("" for audio id -1). At the end the music volume takes
    // the final value when the id is the music, the sound stops when asked, and the callback runs.
    static std::string setEffectVolumeFadeTo(int audioId, float fromVolume, float toVolume, float duration,
                                             bool stopAtEnd = false, std::function<void()> callback = nullptr);
    // Fades to 0 and stops.
    static std::string stopEffectFadeOut(int audioId, float duration, std::function<void()> callback = nullptr);
    // Cancels a fade where it stands.
    static void breakEffectVolumeFade(const std::string& key);

    // ---- Game sound and lifecycle ----
    // Silences every sound, the music included (a full-screen advertisement starts).
    static void pauseGameSound();
    // Gives the music its volume back unless music is muted, and the effects theirs unless
    // effects are muted (the advertisement has closed).
    static void resumeGameSound();
    // Pauses every sound (the application goes to the background).
    static void pauseSound3x();
    // Resumes every sound (back to the foreground).
    static void resumeSound();

    // Forgets the music, the registry, the mute caches and running fades, as at the start of a
    // run; for tests.
    static void resetAudioState();
};
