/*
 * Wraps one mpg123 handle so that a file can be read in pieces or whole. open() settles the format
 * and length before anything is decoded, read() then advances through the stream and rewind()
 * restarts it. The two static helpers run that same path on a temporary decoder, whose destructor
 * releases the handle on each return.
 */
#include "engine/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace engine {

namespace {

void initLibrary() {
    // Needed before mpg123 1.27 and harmless after; once per process.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mp3Decoder::~Mp3Decoder() { close(); }

void Mp3Decoder::close() {
    if (!_handle) return;
    mpg123_close(_handle);
    mpg123_delete(_handle);
    _handle = nullptr;
    _rate = 0;
    _channels = 0;
    _frames = 0;
}

bool Mp3Decoder::open(const std::string& fullPath) {
    // Closing first lets one decoder be reused, and leaves it closed with zeroed fields if this
    // open fails.
    close();
    initLibrary();
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return false;
    // No messages of its own on standard error: failures are reported by the caller.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Fix the output encoding before opening so every rate and channel count decodes to 16-bit.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h, fullPath.c_str()) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || (channels != 1 && channels != 2) || mpg123_scan(h) != MPG123_OK) {
        mpg123_delete(h);  // closes the file too
        return false;
    }
    off_t frames = mpg123_length(h);
    if (frames <= 0) {
        mpg123_delete(h);
        return false;
    }
    // The handle is stored only after all checks pass, so isOpen() implies a positive rate, one or
    // two channels and a positive length.
    _handle = h;
    _rate = rate;
    _channels = channels;
    _frames = int64_t(frames);
    return true;
}

size_t Mp3Decoder::read(int16_t* out, size_t maxFrames) {
    if (!_handle || maxFrames == 0) return 0;
    const size_t frameBytes = size_t(_channels) * sizeof(int16_t);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    // Sizes are in bytes here: 1000 stereo frames make want 4000, and a stream that ends after
    // 2400 bytes returns 600 frames.
    size_t want = maxFrames * frameBytes, got = 0;
    while (got < want) {
        size_t done = 0;
        int rc = mpg123_read(_handle, dst + got, want - got, &done);
        got += done;
        if (rc == MPG123_NEW_FORMAT) continue;  // announced once at the start; format is fixed
        if (rc != MPG123_OK) break;             // MPG123_DONE or an error
        // A successful call that delivers nothing would otherwise repeat forever.
        if (done == 0) break;
    }
    return got / frameBytes;
}

bool Mp3Decoder::rewind() { return _handle && mpg123_seek(_handle, 0, SEEK_SET) >= 0; }

double Mp3Decoder::probeDuration(const std::string& fullPath) {
    Mp3Decoder decoder;
    if (!decoder.open(fullPath)) return -1.0;
    return decoder.durationSeconds();
}

bool Mp3Decoder::decodeAll(const std::string& fullPath, std::vector<int16_t>& samples, long& sampleRate,
                           int& channels) {
    Mp3Decoder decoder;
    if (!decoder.open(fullPath)) return false;
    samples.assign(size_t(decoder.lengthFrames()) * size_t(decoder.channels()), 0);
    size_t frames = decoder.read(samples.data(), size_t(decoder.lengthFrames()));
    if (frames == 0) return false;
    // Decoding may stop short of the scanned length, so the zero-filled tail is cut off.
    samples.resize(frames * size_t(decoder.channels()));
    sampleRate = decoder.sampleRate();
    channels = decoder.channels();
    return true;
}

}  // namespace engine
