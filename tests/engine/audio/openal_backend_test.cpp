/*
 * Tests the OpenAL backend by measuring what it mixes: a loopback device renders into memory
 * instead of to a sound card, and the level of the rendered samples shows whether a voice is
 * heard. The tests open a backend, start voices under ids they choose themselves, then alternate
 * control calls with rendering, and device time advances only by the frames rendered. The last
 * test moves the backend into AudioEngine and renders nothing, so there a voice can end only
 * through the engine's own time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "support/AudioRecordingBackend.h"

using engine::AudioEngine;
using engine::OpenALAudioBackend;

namespace {

constexpr int kRate = 44100;
// 44100 / 60 divides evenly to 735, so sixty pieces make exactly one second.
constexpr int kFrame = kRate / 60;  // output frames per 1/60 s

std::string fixture(const char* name) { return testing_support::audioFixtureFolder() + "/sound/" + name; }

// Renders the device for the given seconds in frame-sized pieces, running the backend's update
// between pieces as the frame loop would, and returns the RMS level of the last quarter.
double renderLevel(OpenALAudioBackend& backend, double seconds) {
    const int frames = int(seconds * kRate);
    // Each frame is two interleaved samples, left and right, which is why offsets into this buffer
    // are doubled.
    std::vector<int16_t> out(size_t(frames) * 2);
    for (int done = 0; done < frames; done += kFrame) {
        backend.update(1.0f / 60.0f);
        // The last piece is cut to the frames that remain, so the device never writes past the end
        // of the buffer.
        if (!backend.renderSamples(out.data() + size_t(done) * 2, std::min(kFrame, frames - done))) {
            ADD_FAILURE() << "not a loopback device";
            return 0.0;
        }
    }
    double sum = 0;
    // Only the last quarter counts, so a gain change, pause or stop made just before the call has
    // time to take effect. For 0.1 s that is the final 25 ms.
    const size_t from = out.size() * 3 / 4;
    for (size_t i = from; i < out.size(); ++i) sum += double(out[i]) * out[i];
    return std::sqrt(sum / double(out.size() - from));
}

// Loud: the fixture tones are square waves at about 38% of full scale.
constexpr double kLoud = 2000, kSilent = 20;

class OpenALBackendTest : public ::testing::Test {
protected:
    std::unique_ptr<OpenALAudioBackend> open(size_t maxWholeFileBytes = 2u << 20) {
        OpenALAudioBackend::Options options;
        options.maxWholeFileBytes = maxWholeFileBytes;
        auto backend = OpenALAudioBackend::createLoopback(kRate, options);
        // The failure is recorded but a null pointer still goes back, so each test must assert the
        // pointer before using it.
        if (!backend) ADD_FAILURE() << "OpenAL Soft without ALC_SOFT_loopback";
        return backend;
    }
};

TEST_F(OpenALBackendTest, WholeFileVoiceFollowsGainPauseAndStop) {
    auto al = open();
    ASSERT_TRUE(al);
    ASSERT_TRUE(al->preload("sound/effect_long.mp3", fixture("effect_long.mp3")));
    ASSERT_TRUE(al->play(7, "sound/effect_long.mp3", fixture("effect_long.mp3"), false, 1.0f));
    // The file is below the 2 MiB limit that open sets by default, so the voice must play from
    // whole-file memory and not count as streaming.
    EXPECT_EQ(al->getStreamingVoiceCount(), 0u);
    EXPECT_GT(renderLevel(*al, 0.1), kLoud);

    al->setGain(7, 0.0f);
    EXPECT_LT(renderLevel(*al, 0.1), kSilent);
    al->setGain(7, 1.0f);
    EXPECT_GT(renderLevel(*al, 0.1), kLoud);
    al->pause(7);
    EXPECT_LT(renderLevel(*al, 0.1), kSilent);
    al->resume(7);
    EXPECT_GT(renderLevel(*al, 0.1), kLoud);
    al->stop(7);
    EXPECT_EQ(al->getVoiceCount(), 0u);
    EXPECT_LT(renderLevel(*al, 0.1), kSilent);
    al->uncacheAll();
}

TEST_F(OpenALBackendTest, StreamedVoiceLoopsOrEndsWithItsFile) {
    auto al = open(0);  // every file streams
    ASSERT_TRUE(al);
    ASSERT_TRUE(al->play(1, "sound/music_a.mp3", fixture("music_a.mp3"), true, 1.0f));
    ASSERT_TRUE(al->play(2, "sound/effect_short.mp3", fixture("effect_short.mp3"), false, 1.0f));
    EXPECT_EQ(al->getStreamingVoiceCount(), 2u);
    EXPECT_GT(renderLevel(*al, 0.3), kLoud);
    al->stop(1);
    // Rendering goes on from 0.3 s to 0.7 s and the measured quarter starts at 0.6 s, after the
    // end of the short file.
    EXPECT_LT(renderLevel(*al, 0.4), kSilent);  // the short one is over at 0.5 s

    ASSERT_TRUE(al->play(3, "sound/music_a.mp3", fixture("music_a.mp3"), true, 1.0f));
    EXPECT_GT(renderLevel(*al, 2.6), kLoud);  // past the 2 s file, looping
}

TEST_F(OpenALBackendTest, UndecodableFileDoesNotPlay) {
    auto al = open();
    ASSERT_TRUE(al);
    EXPECT_FALSE(al->preload("sound/broken.mp3", fixture("broken.mp3")));
    EXPECT_FALSE(al->play(1, "sound/broken.mp3", fixture("broken.mp3"), false, 1.0f));
    EXPECT_EQ(al->getVoiceCount(), 0u);
}

TEST_F(OpenALBackendTest, EngineEndsVoicesOnItsOwnClock) {
    testing_support::AudioTestScope scope;  // fixtures on the search path
    auto al = open();
    ASSERT_TRUE(al);
    // Ownership moves to the engine on the next line, so this plain pointer is kept to count
    // voices and is valid only while the engine holds the backend.
    OpenALAudioBackend* output = al.get();
    AudioEngine::setBackend(std::move(al));
    int id = AudioEngine::play2d("sound/effect_short.mp3");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(output->getVoiceCount(), 1u);
    // At 1/60 s a step, 31 steps come to about 0.52 s, just past the 0.5 s file.
    scope.step(31);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::UNKNOWN);
    EXPECT_EQ(output->getVoiceCount(), 0u);
}

}  // namespace
