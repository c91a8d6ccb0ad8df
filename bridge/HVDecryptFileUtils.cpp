/*
 * Hooks an unscrambling step into file reads and offers the same step for data already in memory.
 * Both ways go through unpack, which leaves data without the marker alone. XOR with the same table
 * undoes itself, so scramble serves packing and unpacking alike.
 */
#include "bridge/HVDecryptFileUtils.h"

#include <algorithm>
#include <utility>

#include "engine/platform/FileUtils.h"

HVDecryptFileUtils* HVDecryptFileUtils::getInstance() {
    static HVDecryptFileUtils instance;
    return &instance;
}

void HVDecryptFileUtils::setDecryptKey(const std::string& text) {
    _enabled = !text.empty();
    if (!_enabled) {
        engine::FileUtils::getInstance()->setDataFilter(nullptr);
        return;
    }
    // The filter holds its own copy of the table, so a read on another thread depends on no member
    // of this object.
    engine::FileUtils::getInstance()->setDataFilter(
        [table = keyTableFor(text)](uint8_t* data, size_t size) { return unpack(data, size, table); });
}

bool HVDecryptFileUtils::decrypt(std::vector<uint8_t>& data, const std::string& text) {
    if (!hasMarker(data.data(), data.size())) return false;
    data.resize(unpack(data.data(), data.size(), keyTableFor(text)));
    return true;
}

size_t HVDecryptFileUtils::unpack(uint8_t* data, size_t size, const KeyTable& table) {
    if (!hasMarker(data, size)) return size;
    size -= sizeof(kMarker);
    scramble(data, size, table);
    return size;
}

void HVDecryptFileUtils::encrypt(std::vector<uint8_t>& data, const std::string& text) {
    // Scrambling comes first so that the marker stays readable at the end.
    scramble(data.data(), data.size(), keyTableFor(text));
    data.insert(data.end(), std::begin(kMarker), std::end(kMarker));
}

HVDecryptFileUtils::KeyTable HVDecryptFileUtils::keyTableFor(const std::string& text) {
    KeyTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    if (text.empty()) return table;
    uint8_t j = 0;
    // j wraps at 256, and swapping keeps each value present once. With the text "A" (65), the
    // first step swaps entries 0 and 65.
    for (size_t i = 0; i < table.size(); ++i) {
        j = static_cast<uint8_t>(j + table[i] + static_cast<uint8_t>(text[i % text.size()]));
        std::swap(table[i], table[j]);
    }
    return table;
}

bool HVDecryptFileUtils::hasMarker(const uint8_t* data, size_t size) {
    // The size test must come first, or the pointer could fall before the buffer.
    return size >= sizeof(kMarker) && std::equal(std::begin(kMarker), std::end(kMarker), data + size - sizeof(kMarker));
}

void HVDecryptFileUtils::scramble(uint8_t* data, size_t size, const KeyTable& table) {
    for (size_t i = 0; i < size; ++i) data[i] ^= table[i & 0xFF];
}
