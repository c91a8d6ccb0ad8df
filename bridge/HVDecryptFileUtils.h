#pragma once
// Unscrambles packed assets as they are read. Once switched on with a text, every whole-file read
// through engine::FileUtils whose bytes end with the three-byte marker comes back unscrambled and
// without the marker; any other file comes back as stored. The game ships its assets plain and
// never switches this on.
//
// The scramble only keeps assets from being lifted out of the package as they are; it is no
// encryption. Its key table is a permutation of 0..255 mixed from the text (the key-scheduling
// step of the classic RC4 stream cipher), and byte i of a file is XORed with entry i mod 256.
// Files that the engine hands to a decoder by path (the MP3 streams) are not read through
// FileUtils and must stay plain.
//
// Switching is main thread only; reads may come from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HVDecryptFileUtils {
public:
    static constexpr uint8_t kMarker[3] = {'H', 'V', 0x01};

    static HVDecryptFileUtils* getInstance();

    // Derives the key table from the text and unscrambles every later read; an empty text
    // switches it off.
    void setDecryptKey(const std::string& text);
    bool isEnabled() const { return _enabled; }

    // Drops the marker and unscrambles, when the data ends with the marker; false (data as it
    // was) otherwise.
    static bool decrypt(std::vector<uint8_t>& data, const std::string& text);
    // The packing side: scrambles the data and appends the marker.
    static void encrypt(std::vector<uint8_t>& data, const std::string& text);

private:
    using KeyTable = std::array<uint8_t, 256>;
    static KeyTable keyTableFor(const std::string& text);
    static bool hasMarker(const uint8_t* data, size_t size);
    // Unscrambles in place when the data ends with the marker; the size without the marker, or
    // the size as it was.
    static size_t unpack(uint8_t* data, size_t size, const KeyTable& table);
    static void scramble(uint8_t* data, size_t size, const KeyTable& table);

    bool _enabled = false;
};
