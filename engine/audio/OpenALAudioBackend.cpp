/*
 * Plays voices, each an OpenAL source kept in _voices under the caller's audioId. play() asks
 * wholeFileBuffer() how the file is to be heard: a short file attaches a shared buffer from
 * _buffers, a long one gets its own decoder and a small queue of buffers. update() has to run
 * regularly, because it alone refills those queues after the start. OpenAL calls act on the
 * current context, so the methods that issue them call makeCurrent() first. update() leaves
 * finished voices in the map; stop() removes them.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/Mp3Decoder.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

ALenum formatFor(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// A source that plays straight to the listener, with no position or distance of its own.
ALuint newSource() {
    // Reading the error clears any earlier one, so the check below sees only the result of
    // alGenSources.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    return source;
}

}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::createForDefaultDevice() {
    return createForDefaultDevice(Options{});
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::createForDefaultDevice(const Options& options) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(device, context, false, options));
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::createLoopback(int sampleRate, const Options& options) {
    // The loopback entry points belong to an extension, so they are looked up at run time, and
    // each missing piece ends in null.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback) return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (!device) return nullptr;
    // The attribute list is key and value pairs closed by a zero. Stereo shorts here fix the
    // layout that renderSamples() writes.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(device, context, true, options));
}

// Takes over the device and context; the destructor releases both.
OpenALAudioBackend::OpenALAudioBackend(ALCdevice* device, ALCcontext* context, bool loopback, const Options& options)
    : _device(device), _context(context), _loopback(loopback), _options(options) {
    makeCurrent();
}

OpenALAudioBackend::~OpenALAudioBackend() {
    makeCurrent();
    // Voices go before the cached buffers, since OpenAL refuses to delete a buffer that a source
    // still holds. The context goes after both, and the device last.
    for (auto& entry : _voices) destroyVoice(entry.second);
    _voices.clear();
    uncacheAll();
    if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    alcCloseDevice(_device);
}

void OpenALAudioBackend::makeCurrent() const {
    if (alcGetCurrentContext() != _context) alcMakeContextCurrent(_context);
}

// Looks in the two caches first, so a path is opened here once and later calls cost a look-up. A
// failed decode is stored in neither, so the next call tries the file again.
ALuint OpenALAudioBackend::wholeFileBuffer(const std::string& fullPath, bool* streams) {
    *streams = false;
    if (auto it = _buffers.find(fullPath); it != _buffers.end()) return it->second;
    if (_streams.count(fullPath)) {
        *streams = true;
        return 0;
    }
    Mp3Decoder decoder;
    if (!decoder.open(fullPath)) return 0;
    // The decoded size is known from the scan, before any decoding. With the default limit of
    // 2097152 bytes, 44100 Hz stereo takes 176400 bytes a second, so files longer than about 11.9
    // seconds stream.
    const size_t bytes = size_t(decoder.lengthFrames()) * size_t(decoder.channels()) * sizeof(int16_t);
    if (bytes > _options.maxWholeFileBytes) {
        _streams.insert(fullPath);
        *streams = true;
        return 0;
    }
    std::vector<int16_t> samples(size_t(decoder.lengthFrames()) * size_t(decoder.channels()));
    const size_t frames = decoder.read(samples.data(), size_t(decoder.lengthFrames()));
    if (frames == 0) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The byte count uses the frames really decoded, which may be fewer than the vector holds.
    alBufferData(buffer, formatFor(decoder.channels()), samples.data(),
                 ALsizei(frames * size_t(decoder.channels()) * sizeof(int16_t)), ALsizei(decoder.sampleRate()));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    _buffers.emplace(fullPath, buffer);
    return buffer;
}

bool OpenALAudioBackend::preload(const std::string& file, const std::string& fullPath) {
    makeCurrent();
    bool streams = false;
    // A long file counts as preloaded although no audio is kept: only its path is remembered, and
    // play() opens it again.
    return wholeFileBuffer(fullPath, &streams) != 0 || streams;
}

void OpenALAudioBackend::uncache(const std::string& fullPath) {
    makeCurrent();
    // Forgetting the path here too means the next use measures the file again and decides anew
    // whether it streams.
    _streams.erase(fullPath);
    auto it = _buffers.find(fullPath);
    if (it == _buffers.end()) return;
    alDeleteBuffers(1, &it->second);
    _buffers.erase(it);
}

void OpenALAudioBackend::uncacheAll() {
    makeCurrent();
    for (auto& entry : _buffers) alDeleteBuffers(1, &entry.second);
    _buffers.clear();
    _streams.clear();
}

bool OpenALAudioBackend::play(int audioId, const std::string& file, const std::string& fullPath, bool loop, float gain) {
    makeCurrent();
    bool streams = false;
    ALuint buffer = wholeFileBuffer(fullPath, &streams);
    if (!buffer && !streams) return false;
    Voice voice;
    voice.source = newSource();
    if (!voice.source) return false;
    voice.loop = loop;
    alSourcef(voice.source, AL_GAIN, gain);
    if (buffer) {
        alSourcei(voice.source, AL_BUFFER, ALint(buffer));
        // OpenAL repeats a whole-file buffer by itself; a streaming voice loops in queueNext()
        // instead.
        alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    } else if (!startStream(voice, fullPath)) {
        // The voice is not in the map yet, so its source and any decoder must be released here.
        destroyVoice(voice);
        return false;
    }
    alSourcePlay(voice.source);
    _voices[audioId] = std::move(voice);
    return true;
}

// Gives the voice its own decoder, so two voices streaming the same file keep separate positions.
// The source is filled but not started; play() does that.
bool OpenALAudioBackend::startStream(Voice& voice, const std::string& fullPath) {
    voice.stream = std::make_unique<Mp3Decoder>();
    if (!voice.stream->open(fullPath)) return false;
    voice.format = formatFor(voice.stream->channels());
    alGenBuffers(kStreamBuffers, voice.buffers);
    // A file shorter than the full queue leaves the remaining buffers unqueued. They still belong
    // to the voice, and destroyVoice() deletes them.
    for (ALuint buffer : voice.buffers)
        if (!queueNext(voice, buffer)) break;
    return true;
}

bool OpenALAudioBackend::queueNext(Voice& voice, ALuint buffer) {
    if (voice.streamEnded) return false;
    // A quarter of a second per buffer: four of them ride out a long frame.
    const size_t frames = size_t(voice.stream->sampleRate() / 4);
    // _scratch is shared by all voices, which works because alBufferData copies the samples before
    // the next call reuses it. At 44100 Hz stereo, one piece is 11025 frames or 22050 samples.
    _scratch.resize(frames * size_t(voice.stream->channels()));
    size_t got = voice.stream->read(_scratch.data(), frames);
    // A looping stream rewinds only when a read yields nothing, so the last piece of the file may
    // be short and the following buffer starts at the first frame.
    if (got == 0 && voice.loop && voice.stream->rewind()) got = voice.stream->read(_scratch.data(), frames);
    if (got == 0) {
        voice.streamEnded = true;
        return false;
    }
    alBufferData(buffer, voice.format, _scratch.data(), ALsizei(got * size_t(voice.stream->channels()) * sizeof(int16_t)),
                 ALsizei(voice.stream->sampleRate()));
    alSourceQueueBuffers(voice.source, 1, &buffer);
    return true;
}

// Also handles a half-built voice: if the stream's file did not open, its buffer names are still
// zero, which alDeleteBuffers ignores. A shared whole-file buffer is only detached, as it belongs
// to _buffers.
void OpenALAudioBackend::destroyVoice(Voice& voice) {
    if (voice.source) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);  // also unqueues a stream's buffers
        alDeleteSources(1, &voice.source);
        voice.source = 0;
    }
    if (voice.stream) {
        // Must follow the detaching above, because queued buffers cannot be deleted.
        alDeleteBuffers(kStreamBuffers, voice.buffers);
        voice.stream.reset();
    }
}

void OpenALAudioBackend::pause(int audioId) {
    auto it = _voices.find(audioId);
    if (it == _voices.end()) return;
    makeCurrent();
    // Pausing has no effect on a source that has already stopped, so update() needs this flag to
    // keep from restarting it.
    it->second.paused = true;
    alSourcePause(it->second.source);
}

void OpenALAudioBackend::resume(int audioId) {
    auto it = _voices.find(audioId);
    if (it == _voices.end()) return;
    makeCurrent();
    it->second.paused = false;
    // A paused source continues from where it was; a stopped one starts its buffer or queue from
    // the beginning.
    alSourcePlay(it->second.source);
}

void OpenALAudioBackend::stop(int audioId) {
    auto it = _voices.find(audioId);
    if (it == _voices.end()) return;
    makeCurrent();
    destroyVoice(it->second);
    _voices.erase(it);
}

void OpenALAudioBackend::setGain(int audioId, float gain) {
    auto it = _voices.find(audioId);
    if (it == _voices.end()) return;
    makeCurrent();
    alSourcef(it->second.source, AL_GAIN, gain);
}

void OpenALAudioBackend::setLoop(int audioId, bool loop) {
    auto it = _voices.find(audioId);
    if (it == _voices.end()) return;
    makeCurrent();
    Voice& voice = it->second;
    voice.loop = loop;
    // A streaming source must not get AL_LOOPING: it would repeat its queue and never report
    // buffers as processed, so update() could not refill it. Its loop flag is read at the end of
    // the file.
    if (!voice.stream) alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALAudioBackend::update(float dt) {
    makeCurrent();
    for (auto& entry : _voices) {
        Voice& voice = entry.second;
        if (!voice.stream) continue;
        ALint processed = 0;
        alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        // Each played buffer is taken off the queue and refilled at the back, which keeps the
        // order. Once the stream has ended, queueNext() refuses and the queue drains.
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(voice.source, 1, &buffer);
            queueNext(voice, buffer);
        }
        // A stream that ran dry during a long frame stops by itself; start it again.
        ALint sourceState = 0, queued = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &sourceState);
        alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
        // After the end of the file the queue empties, so requiring queued buffers keeps a
        // finished voice silent.
        if (sourceState == AL_STOPPED && !voice.paused && queued > 0) alSourcePlay(voice.source);
    }
}

bool OpenALAudioBackend::renderSamples(int16_t* out, int frames) {
    if (!_loopback) return false;
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render) return false;
    // Writes two samples per frame, so out must hold frames * 2 values.
    render(_device, out, frames);
    return true;
}

size_t OpenALAudioBackend::getStreamingVoiceCount() const {
    size_t n = 0;
    for (const auto& entry : _voices) n += entry.second.stream ? 1 : 0;
    return n;
}

}  // namespace engine
