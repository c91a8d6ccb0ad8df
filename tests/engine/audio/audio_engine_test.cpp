/*
 * Checks the life of sounds in AudioEngine, and their volumes, against a recording backend that
 * plays nothing aloud but notes what it is asked to do. The engine is used through static calls,
 * so its state is shared, and AudioTestScope gives each test a fresh start. Time moves when a test
 * calls step, at 60 steps a second, which is when sounds start playing, advance and end. Most
 * tests read both sides: the engine's view of an id and the backend's voices, gains and events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "support/AudioRecordingBackend.h"
#include "support/LogCapture.h"

using engine::AudioEngine;
using State = AudioEngine::AudioState;
using testing_support::AudioTestScope;
using testing_support::LogCapture;
using Kind = testing_support::RecordingAudioBackend::Kind;

namespace {

const std::string kShort = "sound/effect_short.mp3";  // 0.5 s
const std::string kLong = "sound/effect_long.mp3";    // 1.0 s
const std::string kMusic = "sound/music_a.mp3";       // 2.0 s

class AudioEngineTest : public ::testing::Test {
protected:
    // As a member it is built anew for each test, so sounds, cached files and the volume factor do
    // not carry over from the test before.
    AudioTestScope audio;
};

TEST_F(AudioEngineTest, SoundEndsWhenItsFilesLengthHasPassed) {
    int id = AudioEngine::play2d(kShort);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.5f, 1e-3f);
    // A sound stays in STARTING until the first step, so tests that never step see this state and
    // not PLAYING.
    EXPECT_EQ(AudioEngine::getState(id), State::STARTING);

    audio.step(29);  // 0.483 s
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 29 / 60.0f, 1e-4f);
    EXPECT_TRUE(audio.backend().isAudible(id));

    // The checks stand on both sides of frame 30, where 0.5 s is reached, so that rounding on that
    // very frame cannot decide the result.
    audio.step(2);  // 0.517 s
    EXPECT_EQ(AudioEngine::getState(id), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), AudioEngine::TIME_UNKNOWN);
    // The backend's record of a voice outlives the sound, although the engine has already
    // forgotten the id.
    EXPECT_TRUE(audio.backend().voice(id)->stopped);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
}

TEST_F(AudioEngineTest, LoopingSoundWrapsAroundAndKeepsPlaying) {
    int id = AudioEngine::play2d(kMusic, true);
    audio.step(300);  // 5 s over a 2 s file
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    // Five seconds are two full passes of 2 s and 1 s of the third, and the position is counted
    // within the pass.
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 1.0f, 1e-3f);

    // Without its loop flag it ends at the end of the pass it is in.
    AudioEngine::setLoop(id, false);
    EXPECT_FALSE(AudioEngine::isLoop(id));
    // One second of the pass is left. After 59 steps the position is about 1.98 s, and two more
    // carry it past the end.
    audio.step(59);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    audio.step(2);
    EXPECT_EQ(AudioEngine::getState(id), State::UNKNOWN);
}

TEST_F(AudioEngineTest, PausedSoundHoldsItsPositionUntilResumed) {
    int id = AudioEngine::play2d(kShort);
    audio.step(15);
    AudioEngine::pause(id);
    // Two seconds of pause are four times the length of the file, so a clock that kept running
    // would have ended the sound.
    audio.step(120);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.25f, 1e-4f);
    // The backend's voice must stand still as well, not just the position that the engine reports.
    EXPECT_NEAR(audio.backend().voice(id)->playedSeconds, 0.25, 1e-4);

    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    // The count goes on from 0.25 s: 14 steps reach 0.483 s, and two more reach 0.517 s, beyond
    // the 0.5 s of the file.
    audio.step(14);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    audio.step(2);
    EXPECT_EQ(AudioEngine::getState(id), State::UNKNOWN);
}

TEST_F(AudioEngineTest, FinishCallbackRunsOnceWithIdAndFileAndMayStartAnotherSound) {
    std::vector<std::pair<int, std::string>> finished;
    int next = AudioEngine::INVALID_AUDIO_ID;
    int id = AudioEngine::play2d(kShort);
    AudioEngine::setFinishCallback(id, [&](int audioId, const std::string& file) {
        finished.emplace_back(audioId, file);
        // The id is already released when the callback runs, so its state can no longer be asked
        // for. This is why the callback is given the file name.
        EXPECT_EQ(AudioEngine::getState(audioId), State::UNKNOWN);
        // Starting a sound here changes the engine's set of sounds while it is dealing with one
        // that has finished, which it has to withstand.
        next = AudioEngine::play2d(kLong);
    });
    // Neither a stopped sound nor a looping one ever reports a finish.
    int stopped = AudioEngine::play2d(kShort);
    // Over the two seconds below this sound passes its end several times, and none of these may
    // count as a finish.
    int looping = AudioEngine::play2d(kShort, true);
    auto fail = [](int, const std::string&) { ADD_FAILURE() << "finish callback of a sound that did not finish"; };
    AudioEngine::setFinishCallback(stopped, fail);
    AudioEngine::setFinishCallback(looping, fail);
    AudioEngine::stop(stopped);

    audio.step(120);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(id, kShort));
    EXPECT_NE(next, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(next), State::UNKNOWN);  // 1 s, started at 0.5 s, over by 2 s
    EXPECT_EQ(AudioEngine::getState(looping), State::PLAYING);
}

TEST_F(AudioEngineTest, GlobalFactorStoredOnlyReachesLaterSounds) {
    int before = AudioEngine::play2d(kLong, false, 0.8f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(before), 0.8f);

    audio.backend().clearEvents();
    AudioEngine::setGlobalVolumeFactor(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getGlobalVolumeFactor(), 0.5f);
    // No event means that the running sound was not touched: the new factor is merely stored.
    EXPECT_TRUE(audio.backend().events().empty());
    EXPECT_FLOAT_EQ(audio.backend().gainOf(before), 0.8f);

    // The stored factor is applied at the start, giving 0.8 x 0.5 = 0.4. The last argument of the
    // next call leaves it out, so that sound starts at 0.8.
    int after = AudioEngine::play2d(kLong, false, 0.8f);
    int bypass = AudioEngine::play2d(kLong, false, 0.8f, true);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(after), 0.4f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(bypass), 0.8f);

    // Setting a volume takes the factor as it stands, unless bypassed.
    AudioEngine::setVolume(before, 0.6f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(before), 0.3f);
    AudioEngine::setVolume(before, 0.6f, true);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(before), 0.6f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(before), 0.6f);
}

TEST_F(AudioEngineTest, AppliedGlobalFactorReachesEverySoundButOneWhateverItsBypassFlag) {
    int plain = AudioEngine::play2d(kLong, false, 0.8f);
    int bypass = AudioEngine::play2d(kLong, false, 0.6f, true);
    int excepted = AudioEngine::play2d(kLong, false, 0.5f, true);

    // Unlike the setter, this reaches sounds that are already playing. The bypass flag does not
    // protect them, only the id given as the exception: 0.8 x 0.25 = 0.2 and 0.6 x 0.25 = 0.15.
    AudioEngine::applyGlobalVolumeFactor(0.25f, excepted);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(plain), 0.2f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(bypass), 0.15f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(excepted), 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(bypass), 0.15f);
    // Own volumes are kept, so a later factor starts from them again.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(plain), 0.8f);

    AudioEngine::applyGlobalVolumeFactor(1.0f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(plain), 0.8f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(bypass), 0.6f);
    EXPECT_FLOAT_EQ(audio.backend().gainOf(excepted), 0.5f);
}

TEST_F(AudioEngineTest, VolumesAndFactorsAreClampedToTheUnitRange) {
    // NaN needs a row of its own: comparisons with it are false, so a clamp made of plain
    // comparisons can let it through. Silence is the expected result.
    struct Case { float in, out; } cases[] = {{1.5f, 1.0f}, {-0.3f, 0.0f}, {0.7f, 0.7f}, {NAN, 0.0f}};
    int id = AudioEngine::play2d(kLong, false, 2.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    for (const auto& c : cases) {
        // Puts the factor back to 1, so that a row does not begin with the one left by the row
        // before.
        AudioEngine::applyGlobalVolumeFactor(1.0f);
        AudioEngine::setVolume(id, c.in);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.out) << c.in;
        AudioEngine::applyGlobalVolumeFactor(c.in);
        EXPECT_FLOAT_EQ(AudioEngine::getGlobalVolumeFactor(), c.out) << c.in;
        AudioEngine::setGlobalVolumeFactor(c.in);
        EXPECT_FLOAT_EQ(AudioEngine::getGlobalVolumeFactor(), c.out) << c.in;
    }
}

TEST_F(AudioEngineTest, StopAllExceptKeepsOnlyTheNamedSounds) {
    int a = AudioEngine::play2d(kLong), b = AudioEngine::play2d(kLong), c = AudioEngine::play2d(kLong);
    AudioEngine::stopAllExcept(std::vector<int>{a, c});
    EXPECT_EQ(AudioEngine::getAudioIds(), (std::vector<int>{a, c}));
    AudioEngine::stopAllExcept(c);
    EXPECT_EQ(AudioEngine::getAudioIds(), std::vector<int>{c});
    // The backend must agree, or a sound dropped from the engine's list could go on playing.
    EXPECT_EQ(audio.backend().liveIds(), std::vector<int>{c});
    (void)b;

    AudioEngine::play2d(kLong);
    // The invalid id matches no sound, so nothing is spared. An empty list of exceptions works the
    // same way.
    AudioEngine::stopAllExcept(AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
    AudioEngine::play2d(kLong);
    AudioEngine::stopAllExcept(std::vector<int>{});
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
    EXPECT_TRUE(audio.backend().liveIds().empty());
}

TEST_F(AudioEngineTest, PauseAllAndResumeAll) {
    int a = AudioEngine::play2d(kLong), b = AudioEngine::play2d(kLong);
    AudioEngine::pause(b);
    // Drops the pause of b from the record, so the count below covers pauseAll alone.
    audio.backend().clearEvents();
    AudioEngine::pauseAll();
    EXPECT_EQ(audio.backend().eventsOf(Kind::Pause).size(), 1u);  // b was paused already
    EXPECT_EQ(AudioEngine::getState(a), State::PAUSED);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(a), State::PLAYING);
    // The engine does not remember that b had been paused by itself: resumeAll wakes it along with
    // the others.
    EXPECT_EQ(AudioEngine::getState(b), State::PLAYING);
    EXPECT_TRUE(audio.backend().isAudible(a) && audio.backend().isAudible(b));
}

TEST_F(AudioEngineTest, UnplayableFilesFailSoftlyWithALogLine) {
    // Left playing throughout, to show that failures with other files neither disturb it nor leave
    // an id of their own behind.
    int music = AudioEngine::play2d(kMusic, true);
    struct Case { std::string file, log; } cases[] = {
        {"sound/no_such_file.mp3", "play2d: cannot find sound file sound/no_such_file.mp3"},
        {"sound/broken.mp3", "play2d: cannot decode sound file sound/broken.mp3"},
        {"", "play2d: cannot find sound file "},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(AudioEngine::play2d(c.file), AudioEngine::INVALID_AUDIO_ID) << c.file;
        EXPECT_TRUE(log.contains(c.log)) << c.file;
        // Starts as true, so the check below passes only if the callback has run, with false,
        // before preload returns.
        bool ok = true;
        AudioEngine::preload(c.file, [&](bool result) { ok = result; });
        EXPECT_FALSE(ok) << c.file;
    }
    {
        LogCapture log;
        // Here the file is found and can be decoded, and it is the backend that refuses to start
        // it, which has its own log line.
        audio.backend().setFailPlays(true);
        EXPECT_EQ(AudioEngine::play2d(kShort), AudioEngine::INVALID_AUDIO_ID);
        EXPECT_TRUE(log.contains("play2d: cannot start sound file sound/effect_short.mp3"));
        audio.backend().setFailPlays(false);
    }
    // The one recorded start is the music, and its id is the one in the list: failed attempts
    // leave no trace in either.
    EXPECT_EQ(audio.backend().eventsOf(Kind::Play).size(), 1u);
    EXPECT_EQ(AudioEngine::getAudioIds(), std::vector<int>{music});

    // Operations on the invalid id do nothing.
    audio.backend().clearEvents();
    const int none = AudioEngine::INVALID_AUDIO_ID;
    AudioEngine::pause(none);
    AudioEngine::resume(none);
    AudioEngine::setVolume(none, 0.5f);
    AudioEngine::setLoop(none, true);
    AudioEngine::stop(none);
    EXPECT_EQ(AudioEngine::getState(none), State::UNKNOWN);
    EXPECT_TRUE(audio.backend().events().empty());
    // No step has been made in this test, so an untouched sound is still in STARTING.
    EXPECT_EQ(AudioEngine::getState(music), State::STARTING);
}

TEST_F(AudioEngineTest, PreloadOncePerFileAndUncacheStopsItsSounds) {
    int calls = 0;
    // Adding the bool counts successes. Both calls must report one, though the backend is asked to
    // ready the file a single time.
    AudioEngine::preload(kShort, [&](bool ok) { calls += ok; });
    AudioEngine::preload(kShort, [&](bool ok) { calls += ok; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(audio.backend().eventsOf(Kind::Preload).size(), 1u);

    int a = AudioEngine::play2d(kShort), b = AudioEngine::play2d(kShort), other = AudioEngine::play2d(kLong);
    // Takes every sound of this file with it, here two, and leaves the sound of the other file
    // alone.
    AudioEngine::uncache(kShort);
    EXPECT_EQ(AudioEngine::getState(a), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getState(b), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getState(other), State::STARTING);
    AudioEngine::preload(kShort);
    EXPECT_EQ(audio.backend().eventsOf(Kind::Preload).size(), 2u);  // forgotten, so readied again

    AudioEngine::uncacheAll();
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
    EXPECT_EQ(audio.backend().eventsOf(Kind::UncacheAll).size(), 1u);
}

TEST_F(AudioEngineTest, IdsAreNeverReusedAcrossEnd) {
    int a = AudioEngine::play2d(kShort);
    int b = AudioEngine::play2d(kShort);
    EXPECT_NE(a, b);
    // Moves the factor away from its default, so the check for 1 below shows a real reset.
    AudioEngine::applyGlobalVolumeFactor(0.0f);
    AudioTestScope again;  // ends the engine and installs a new backend
    EXPECT_FLOAT_EQ(AudioEngine::getGlobalVolumeFactor(), 1.0f);
    int c = AudioEngine::play2d(kShort);
    // Ids keep growing after the engine has ended and begun again. If counting restarted, an old
    // id still held by a caller could address a new sound.
    EXPECT_GT(c, b);
    EXPECT_EQ(AudioEngine::getState(a), State::UNKNOWN);
}

}  // namespace
