#pragma once
// Sound output through OpenAL Soft, decoded with mpg123. Short files are decoded whole into one
// buffer and kept until uncached; longer ones stream from their file through a few queued
// buffers that update() refills. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <AL/alc.h>

#include "engine/audio/AudioBackend.h"

namespace engine {

class Mp3Decoder;

class OpenALAudioBackend : public AudioBackend {
public:
    struct Options {
        // Files that decode to more bytes than this stream instead of being kept whole.
        size_t maxWholeFileBytes = 2u << 20;
    };

    // Opens the default output device; null when none opens.
    static std::unique_ptr<OpenALAudioBackend> createForDefaultDevice();
    static std::unique_ptr<OpenALAudioBackend> createForDefaultDevice(const Options& options);
    // A device that mixes only when renderSamples asks, as 16-bit stereo at the given rate
    // (ALC_SOFT_loopback); null when the extension is missing. Lets the output be checked.
    static std::unique_ptr<OpenALAudioBackend> createLoopback(int sampleRate, const Options& options);

    ~OpenALAudioBackend() override;

    const char* getName() const override { return "openal"; }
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

    // Loopback devices only: mixes the next frames (interleaved stereo) into out.
    bool renderSamples(int16_t* out, int frames);
    // How many voices are alive and how many of them stream (for checks).
    size_t getVoiceCount() const { return _voices.size(); }
    size_t getStreamingVoiceCount() const;

private:
    static constexpr int kStreamBuffers = 4;
    struct Voice {
        unsigned int source = 0;
        bool loop = false;
        bool paused = false;
        // Streaming only.
        std::unique_ptr<Mp3Decoder> stream;
        unsigned int buffers[kStreamBuffers] = {};
        int format = 0;
        bool streamEnded = false;
    };

    OpenALAudioBackend(ALCdevice* device, ALCcontext* context, bool loopback, const Options& options);
    void makeCurrent() const;
    // The whole-file buffer of a short file (decoded and kept on first use); 0 when the file
    // streams or cannot be decoded; *streams tells the two apart.
    unsigned int wholeFileBuffer(const std::string& fullPath, bool* streams);
    bool startStream(Voice& voice, const std::string& fullPath);
    // Decodes the next piece of a stream into the buffer and queues it; false at the end.
    bool queueNext(Voice& voice, unsigned int buffer);
    void destroyVoice(Voice& voice);

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    bool _loopback = false;
    Options _options;
    std::unordered_map<std::string, unsigned int> _buffers;  // by full path
    std::unordered_set<std::string> _streams;                // full paths known to stream
    std::unordered_map<int, Voice> _voices;
    std::vector<int16_t> _scratch;
};

}  // namespace engine
