#pragma once
// MP3 decoding through mpg123, always to signed 16-bit interleaved samples at the file's own
// rate and channel count. One decoder reads one file; separate decoders may be used from
// separate threads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace engine {

class Mp3Decoder {
public:
    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Opens a file by full path and reads its format and exact length (the whole file is scanned,
    // so the encoder's delay and padding are taken off). False for a missing file or one that
    // holds no decodable MP3 stream.
    bool open(const std::string& fullPath);
    void close();
    bool isOpen() const { return _handle != nullptr; }

    long sampleRate() const { return _rate; }
    int channels() const { return _channels; }
    // Length in sample frames (one sample per channel).
    int64_t lengthFrames() const { return _frames; }
    double durationSeconds() const { return _rate > 0 ? double(_frames) / double(_rate) : 0.0; }

    // Decodes up to maxFrames frames into out (maxFrames * channels() samples); returns the number
    // of frames written, 0 at the end of the stream or on a decoding error.
    size_t read(int16_t* out, size_t maxFrames);
    // Back to the first frame.
    bool rewind();

    // The length of a file in seconds, or a negative value when it cannot be decoded.
    static double probeDuration(const std::string& fullPath);
    // Decodes a whole file; false when it cannot be decoded.
    static bool decodeAll(const std::string& fullPath, std::vector<int16_t>& samples, long& sampleRate,
                          int& channels);

private:
    mpg123_handle_struct* _handle = nullptr;
    long _rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
};

}  // namespace engine
