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
    engine::FileUtils::getInstance()->setDataFilter(
        [table = keyTableFor(text)](std::vector<uint8_t>& data) { unpack(data, table); });
}

bool HVDecryptFileUtils::decrypt(std::vector<uint8_t>& data, const std::string& text) {
    return unpack(data, keyTableFor(text));
}

bool HVDecryptFileUtils::unpack(std::vector<uint8_t>& data, const KeyTable& table) {
    if (!hasMarker(data)) return false;
    data.resize(data.size() - sizeof(kMarker));
    scramble(data, table);
    return true;
}

void HVDecryptFileUtils::encrypt(std::vector<uint8_t>& data, const std::string& text) {
    scramble(data, keyTableFor(text));
    data.insert(data.end(), std::begin(kMarker), std::end(kMarker));
}

HVDecryptFileUtils::KeyTable HVDecryptFileUtils::keyTableFor(const std::string& text) {
    KeyTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    if (text.empty()) return table;
    uint8_t j = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        j = static_cast<uint8_t>(j + table[i] + static_cast<uint8_t>(text[i % text.size()]));
        std::swap(table[i], table[j]);
    }
    return table;
}

bool HVDecryptFileUtils::hasMarker(const std::vector<uint8_t>& data) {
    return data.size() >= sizeof(kMarker) &&
           std::equal(std::begin(kMarker), std::end(kMarker), data.end() - sizeof(kMarker));
}

void HVDecryptFileUtils::scramble(std::vector<uint8_t>& data, const KeyTable& table) {
    for (size_t i = 0; i < data.size(); ++i) data[i] ^= table[i & 0xFF];
}
