/*
 * Drives the static QXAudioManager against a recording audio backend and checks the gains, engine
 * states, play counts and log lines that come out. The mute switches and the effect registry are
 * static state, so the fixture resets the manager and gives it an empty settings file around each
 * test. Effects have to be registered with addEffect before they can be played by key, while music
 * is played straight from its path. Tests move time on with step, and a sound just played stays in
 * STARTING until then.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/QXAudioManager.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scheduler/Scheduler.h"
#include "support/AudioRecordingBackend.h"
#include "support/LogCapture.h"

using engine::AudioEngine;
using engine::UserDefault;
using State = AudioEngine::AudioState;
using Kind = testing_support::RecordingAudioBackend::Kind;
using A = QXAudioManager;

namespace {

const char* const kShort = "sound/effect_short.mp3";  // 0.5 s
const char* const kLong = "sound/effect_long.mp3";    // 1.0 s
const char* const kMusicA = "sound/music_a.mp3";
const char* const kMusicB = "sound/music_b.mp3";

class QXAudioManagerTest : public ::testing::Test {
protected:
    QXAudioManagerTest() {
        std::string store = std::filesystem::temp_directory_path() / ("qxaudio_" + std::to_string(::getpid()) + ".xml");
        // A file left behind by an earlier process with the same id would otherwise feed its mute
        // values into the test.
        std::filesystem::remove(store);
        UserDefault::getInstance()->setFilePath(store);
        A::resetAudioState();
    }
    ~QXAudioManagerTest() override {
        A::resetAudioState();
        // The file is removed first, while the store can still name it; the next line replaces the
        // path.
        std::filesystem::remove(UserDefault::getInstance()->getFilePath());
        UserDefault::getInstance()->setFilePath("");
    }
    // One frame of the loop: the audio engine, then the scheduler.
    void step(int frames = 1) {
        // Frames are run one by one, so timers such as volume fades get many small updates instead
        // of one large jump.
        for (int i = 0; i < frames; ++i) {
            audio.step(1);
            engine::Director::getInstance()->getScheduler()->update(testing_support::AudioTestScope::kFrame);
        }
    }
    float gain(int id) { return audio.backend().gainOf(id); }
    bool audible(int id) { return audio.backend().isAudible(id); }

    // Built before the constructor body and destroyed after the destructor body, so both calls of
    // resetAudioState run while this scope is alive.
    testing_support::AudioTestScope audio;
};

// The key is what follows the last "/", cut at its last ".": "a/b/x.y.mp3" gives "x.y.mp3" and
// then "x.y", while "sound/" leaves an empty key. No engine is needed for this, hence no fixture.
TEST(QXAudioManagerKey, EffectKeyIsTheFileNameWithoutFolderAndExtension) {
    struct Case { const char* path; const char* key; } cases[] = {
        {"sound/button.mp3", "button"},
        {"sound/P00401_011_1.mp3", "P00401_011_1"},
        {"button", "button"},                 // no "/" and no "."
        {"button.mp3", "button"},
        {"sound.v2/button", "button"},        // the last "." stands before the last "/"
        {"a/b/x.y.mp3", "x.y"},
        {"sound/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(A::getEffectKey(c.path), c.key) << c.path;
}

TEST_F(QXAudioManagerTest, SameMusicTwiceKeepsItAnotherFileReplacesIt) {
    AudioEngine::setGlobalVolumeFactor(0.0f);  // the music bypasses the factor
    int first = A::playBackgroundMusic(kMusicA, 0.7f);
    ASSERT_NE(first, AudioEngine::INVALID_AUDIO_ID);
    // Asking for the music that already runs returns its id and ignores the new volume: the gain
    // below is still 0.7, not 0.3.
    EXPECT_EQ(A::playBackgroundMusic(kMusicA, 0.3f), first);
    EXPECT_EQ(audio.backend().playCount(kMusicA), 1u);
    EXPECT_TRUE(AudioEngine::isLoop(first));
    EXPECT_FLOAT_EQ(gain(first), 0.7f);
    EXPECT_FLOAT_EQ(A::getBackgroundMusicVolume(), 0.7f);

    A::pauseBackgroundMusic();  // a paused music is still the running one
    EXPECT_EQ(A::playBackgroundMusic(kMusicA, 0.7f), first);
    A::resumeBackgroundMusic();

    int second = A::playBackgroundMusic(kMusicB, 0.5f);
    EXPECT_NE(second, first);
    // UNKNOWN is the engine's answer for an id it no longer holds, so the first music was stopped,
    // not just silenced.
    EXPECT_EQ(AudioEngine::getState(first), State::UNKNOWN);
    EXPECT_EQ(A::getBackgroundMusicId(), second);

    // Once the engine no longer knows it, the same file starts again.
    AudioEngine::stop(second);
    // The stop above went past the manager, so a matching path cannot be enough to reuse the old
    // id; the sound must also still be alive in the engine.
    int third = A::playBackgroundMusic(kMusicB, 0.5f);
    EXPECT_NE(third, second);
    EXPECT_EQ(AudioEngine::getState(third), State::STARTING);

    A::stopBackgroundMusic();
    EXPECT_EQ(A::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(third), State::UNKNOWN);
}

TEST_F(QXAudioManagerTest, MutingMusicWhileItPlaysSilencesItAndUnmutingRestoresItsVolume) {
    int music = A::playBackgroundMusic(kMusicA, 0.7f);
    step(10);
    A::setIsBGMusicMute(true);
    EXPECT_TRUE(A::getIsBGMusicMute());
    EXPECT_FLOAT_EQ(gain(music), 0.0f);
    step(10);
    // Muting takes the gain to 0 but neither stops nor pauses the sound, so the music runs on in
    // silence.
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    // The default of -1 tells a switch that was never stored apart from a stored 0 or 1.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("isBGMusicMute", -1), 1);

    A::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(gain(music), 0.7f);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("isBGMusicMute", -1), 0);

    // Music started while muted is silent from the start.
    A::setIsBGMusicMute(true);
    int next = A::playBackgroundMusic(kMusicB, 0.6f);
    EXPECT_FLOAT_EQ(gain(next), 0.0f);
    A::setBackgroundMusicVolume(0.4f);  // stored, not applied while muted
    EXPECT_FLOAT_EQ(gain(next), 0.0f);
    A::setIsBGMusicMute(false);
    // The volume set during the mute wins over the 0.6 the music was started with.
    EXPECT_FLOAT_EQ(gain(next), 0.4f);
}

TEST_F(QXAudioManagerTest, MuteSwitchesAreReadFromTheStoreOnFirstUse) {
    // These writes must come before the first getter call, because the fixture's reset leaves both
    // switches unread.
    UserDefault::getInstance()->setIntegerForKey("isBGMusicMute", 1);
    UserDefault::getInstance()->setIntegerForKey("isEffectMute", 0);
    EXPECT_TRUE(A::getIsBGMusicMute());
    EXPECT_FALSE(A::getIsEffectMute());
    // Read once per run: later changes to the store are not seen.
    UserDefault::getInstance()->setIntegerForKey("isBGMusicMute", 0);
    EXPECT_TRUE(A::getIsBGMusicMute());
    // What the setters store survives a reload of the store file.
    A::setIsEffectMute(true);
    // Reloading drops the values held in memory, so the 1 below can only come from the file; the
    // default of 0 would give a lost write away.
    UserDefault::getInstance()->reload();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("isEffectMute", 0), 1);
}

TEST_F(QXAudioManagerTest, MutedEffectsMakeNewEffectsSilentAndLeaveTheMusicAlone) {
    A::addEffect(kShort);
    A::addEffect(kLong);
    int music = A::playBackgroundMusic(kMusicA, 0.8f);
    int playing = A::playEffect("effect_long", false, 0.9f);
    EXPECT_FLOAT_EQ(gain(playing), 0.9f);

    // Effects are scaled by the global factor: 0.9 * 0 is silent now, and 0.9 * 1 comes back on
    // unmuting. The music keeps 0.8 throughout.
    A::setIsEffectMute(true);
    EXPECT_FLOAT_EQ(gain(playing), 0.0f);
    int fresh = A::playEffect("effect_short");
    // A muted effect is really started and has a valid id, which is why it can become audible at
    // its default volume of 1.0 once the mute ends.
    ASSERT_NE(fresh, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FLOAT_EQ(gain(fresh), 0.0f);
    EXPECT_FLOAT_EQ(gain(music), 0.8f);

    A::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(gain(playing), 0.9f);
    EXPECT_FLOAT_EQ(gain(fresh), 1.0f);
    EXPECT_FLOAT_EQ(gain(music), 0.8f);
}

TEST_F(QXAudioManagerTest, GameSoundPauseAndResume) {
    A::addEffect(kLong);
    struct Case {
        bool musicMuted, effectsMuted;
        float musicAfter, effectAfter;
    } cases[] = {
        {false, false, 0.6f, 1.0f},
        {true, false, 0.0f, 1.0f},  // the music stays silent, effects come back
        {false, true, 0.6f, 0.0f},
        {true, true, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        A::setIsBGMusicMute(c.musicMuted);
        A::setIsEffectMute(c.effectsMuted);
        // The music is not stopped between rounds, so from the second round on this returns the
        // running sound, and the switch set above decides its gain.
        int music = A::playBackgroundMusic(kMusicA, 0.6f);
        int effect = A::playEffect("effect_long", true);
        A::pauseGameSound();
        EXPECT_FLOAT_EQ(gain(music), 0.0f);
        EXPECT_FLOAT_EQ(gain(effect), 0.0f);
        // An effect started during the pause must be silent as well, not only those that were
        // already playing.
        int duringAd = A::playEffect("effect_long");
        EXPECT_FLOAT_EQ(gain(duringAd), 0.0f);
        // Resuming goes back to what the mute switches allow, not to full sound: with the music
        // muted, its gain stays 0 while the effect returns to 1.0.
        A::resumeGameSound();
        EXPECT_FLOAT_EQ(gain(music), c.musicAfter) << c.musicMuted << c.effectsMuted;
        EXPECT_FLOAT_EQ(gain(effect), c.effectAfter) << c.musicMuted << c.effectsMuted;
        // Ends the looping effect and the one started during the pause, so that they do not pile
        // up over the rounds.
        A::stopAllEffect();
    }
}

TEST_F(QXAudioManagerTest, BackgroundAndForegroundPauseAndResumeEverySound) {
    A::addEffect(kLong);
    int music = A::playBackgroundMusic(kMusicA, 1.0f);
    int effect = A::playEffect("effect_long", true);
    A::pauseSound3x();
    // The state is checked here, not the gain: this pair halts the sounds themselves, music
    // included.
    EXPECT_EQ(AudioEngine::getState(music), State::PAUSED);
    EXPECT_EQ(AudioEngine::getState(effect), State::PAUSED);
    A::resumeSound();
    EXPECT_TRUE(audible(music) && audible(effect));
}

TEST_F(QXAudioManagerTest, RegistryFindsFirstEntriesAndRefusesMissingFiles) {
    testing_support::LogCapture log;
    A::addEffect("sound/nope.mp3");
    A::addEffect("");
    EXPECT_EQ(log.count("WARNING addEffect: Not found sound file: sound/nope.mp3"), 1u);
    // The count covers each line containing the text, so the warning for nope.mp3 matches again
    // beside the one for the empty path.
    EXPECT_EQ(log.count("WARNING addEffect: Not found sound file: "), 2u);
    EXPECT_EQ(log.lines().at(0).tag, "QXUtils");
    EXPECT_TRUE(A::getEffectKeys().empty());
    EXPECT_EQ(A::playEffect("nope"), AudioEngine::INVALID_AUDIO_ID);

    A::addEffect(kShort);
    A::addEffect("tap", kLong);
    A::addEffect(kShort);       // a file may be registered twice
    A::addEffectOnce(kShort);   // not a third time
    // The key alone decides here: "tap" is taken, so the other path is ignored and "tap" still
    // leads to kLong below.
    A::addEffectOnce("tap", kShort);
    EXPECT_EQ(A::getEffectKeys(), (std::vector<std::string>{"effect_short", "tap", "effect_short"}));
    // Entries 0 and 2 share this key; a lookup by key returns the first.
    EXPECT_EQ(A::getEffectIndexByKey("effect_short"), 0);
    EXPECT_EQ(A::getEffectIndexByKey("tap"), 1);
    EXPECT_EQ(A::getEffectIndexByKey("effect_long"), -1);
    EXPECT_EQ(A::getEffectFileNameByKey("tap"), kLong);
    EXPECT_EQ(A::getEffectFileNameByKey("none"), "");
    EXPECT_EQ(audio.backend().eventsOf(Kind::Preload).size(), 2u);  // once per file

    int tap = A::playEffect("tap");
    EXPECT_EQ(audio.backend().voice(tap)->file, kLong);
    // With three entries the valid indices are 0 to 2, so these are the nearest values outside on
    // either side.
    for (int index : {-1, 3}) {
        EXPECT_EQ(A::playEffectByIndex(index), AudioEngine::INVALID_AUDIO_ID);
        EXPECT_EQ(A::playEffectForceByIndex(index), AudioEngine::INVALID_AUDIO_ID);
    }
    EXPECT_NE(A::playEffectByIndex(2), AudioEngine::INVALID_AUDIO_ID);
    // Forced plays skip the muted check, so a sound starts at the factor as it stands.
    A::setIsEffectMute(true);
    // Setting the factor directly goes past the manager: the mute switch stays on while the factor
    // is 1, so the forced play gets 0.5 * 1.
    AudioEngine::setGlobalVolumeFactor(1.0f);
    EXPECT_FLOAT_EQ(gain(A::playEffectForce("tap", false, 0.5f)), 0.5f);
    // The normal play checks the switch again and silences the sound although the factor had been
    // raised.
    EXPECT_FLOAT_EQ(gain(A::playEffect("tap", false, 0.5f)), 0.0f);
}

TEST_F(QXAudioManagerTest, ClearAllEffectExceptKeepsListedPathsAndKeysInStep) {
    // Clears first, because addEffect accepts duplicates and a repeated fill would otherwise
    // double the entries.
    auto fill = [] {
        A::clearAllEffect();
        A::addEffect(kShort);
        A::addEffect("custom", kMusicB);  // a key that is not the file's own
        A::addEffect(kLong);
    };
    fill();
    int music = A::playBackgroundMusic(kMusicA, 1.0f);
    int longSound = A::playEffect("effect_long");
    int shortSound = A::playEffect("effect_short");
    // Leaves only the events of the next call to count; two of the three files, kShort and
    // kMusicB, are then uncached.
    audio.backend().clearEvents();

    // The vector type is spelled out because a bare {kLong} could also initialise the const char*
    // of the null-terminated form.
    A::clearAllEffectExcept(std::vector<std::string>{kLong});
    EXPECT_EQ(A::getEffectKeys(), std::vector<std::string>{"effect_long"});
    EXPECT_EQ(A::getEffectPaths(), std::vector<std::string>{kLong});
    EXPECT_EQ(audio.backend().eventsOf(Kind::Uncache).size(), 2u);
    EXPECT_EQ(AudioEngine::getState(shortSound), State::UNKNOWN);  // its file was uncached
    EXPECT_EQ(AudioEngine::getState(longSound), State::STARTING);
    EXPECT_EQ(AudioEngine::getState(music), State::STARTING);
    EXPECT_NE(A::playEffect("effect_long"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(A::playEffect("custom"), AudioEngine::INVALID_AUDIO_ID);

    // The keep list holds paths, not keys: kMusicB keeps "custom". A path that was never
    // registered adds nothing.
    struct Case {
        std::vector<std::string> keep;
        std::vector<std::string> keys;
    } cases[] = {
        {{}, {}},
        {{kMusicB}, {"custom"}},
        {{kShort, kLong, "sound/unregistered.mp3"}, {"effect_short", "effect_long"}},
    };
    for (const auto& c : cases) {
        fill();
        A::clearAllEffectExcept(c.keep);
        EXPECT_EQ(A::getEffectKeys(), c.keys);
        ASSERT_EQ(A::getEffectPaths().size(), c.keys.size());
        // Removing an entry shifts those behind it: without "custom", "effect_long" moves from
        // index 2 to 1, and its lookup must follow.
        for (size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(A::getEffectIndexByKey(c.keys[i].c_str()), int(i));
    }

    // The null-terminated form; a null first argument keeps nothing.
    fill();
    A::clearAllEffectExcept(kShort, kLong, nullptr);
    EXPECT_EQ(A::getEffectKeys(), (std::vector<std::string>{"effect_short", "effect_long"}));
    A::clearAllEffectExcept(static_cast<const char*>(nullptr));
    EXPECT_TRUE(A::getEffectKeys().empty() && A::getEffectPaths().empty());
}

TEST_F(QXAudioManagerTest, EffectGroupOperationsLeaveTheMusicAlone) {
    A::addEffect(kLong);
    int music = A::playBackgroundMusic(kMusicA, 1.0f);
    int a = A::playEffect("effect_long", true), b = A::playEffect("effect_long", true);
    // One frame takes the sounds from STARTING to PLAYING, which isEffectPlaying asks for.
    step();
    EXPECT_TRUE(A::isEffectPlaying(a));

    A::pauseAllEffect();
    EXPECT_TRUE(A::isEffectPaused(a) && A::isEffectPaused(b));
    EXPECT_FALSE(A::isEffectPlaying(a));
    EXPECT_TRUE(A::isEffectPlayingOrPaused(a));
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    A::resumeAllEffect();
    EXPECT_TRUE(A::isEffectPlaying(a) && A::isEffectPlaying(b));

    A::stopAllEffectExcept({b});
    EXPECT_EQ(AudioEngine::getAudioIds(), (std::vector<int>{music, b}));
    A::stopAllEffect();
    EXPECT_EQ(AudioEngine::getAudioIds(), std::vector<int>{music});
    EXPECT_FALSE(A::isEffectPlayingOrPaused(b));
    EXPECT_FALSE(A::isEffectPlaying(AudioEngine::INVALID_AUDIO_ID));
}

TEST_F(QXAudioManagerTest, VolumeFadeMovesLinearlyThenStopsAndCallsBack) {
    A::addEffect(kLong);
    int effect = A::playEffect("effect_long", true, 0.8f);
    int calls = 0;
    std::string key = A::stopEffectFadeOut(effect, 0.5f, [&] { ++calls; });
    EXPECT_EQ(key.rfind("_effectTimer", 0), 0u);
    // Half of the 0.5 s fade has passed, so the volume is 0.8 * 0.5 = 0.4.
    step(15);  // 0.25 s
    EXPECT_NEAR(AudioEngine::getVolume(effect), 0.4f, 1e-3f);
    // That makes 31 frames where 0.5 s needs 30; the extra one absorbs rounding in the summed
    // frame times.
    step(16);
    EXPECT_EQ(AudioEngine::getState(effect), State::UNKNOWN);
    // Further frames would show a timer that kept running, as a second callback.
    step(10);
    EXPECT_EQ(calls, 1);

    // A broken fade stays where it stood.
    int other = A::playEffect("effect_long", true, 1.0f);
    // A negative start value means the current volume: from 1.0 towards 0 over 1 s, 30 frames lead
    // to 0.5. Unbroken, the fade would reach 0 in the next 30.
    std::string second = A::setEffectVolumeFadeTo(other, -1.0f, 0.0f, 1.0f);
    EXPECT_NE(second, key);
    step(30);
    A::breakEffectVolumeFade(second);
    step(30);
    EXPECT_NEAR(AudioEngine::getVolume(other), 0.5f, 1e-3f);
    EXPECT_EQ(A::setEffectVolumeFadeTo(AudioEngine::INVALID_AUDIO_ID, 1.0f, 0.0f, 1.0f), "");

    // Fading the music keeps the final volume as the music's, and stops it through the music.
    int music = A::playBackgroundMusic(kMusicA, 1.0f);
    // The fade takes 12 frames, so 20 are enough to finish it and store 0.3 as the music's volume.
    A::setEffectVolumeFadeTo(music, 1.0f, 0.3f, 0.2f);
    step(20);
    EXPECT_FLOAT_EQ(A::getBackgroundMusicVolume(), 0.3f);
    A::stopEffectFadeOut(music, 0.1f);
    step(10);
    EXPECT_EQ(A::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(A::playBackgroundMusic(kMusicA, 1.0f), music);
}

}  // namespace
