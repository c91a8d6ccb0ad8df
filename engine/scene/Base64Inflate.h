#pragma once
// Decoding of the packed data that tile maps and particle files embed: base64 text, and zlib or
// gzip streams. Outside data: every length is bounded, nothing is read past an end. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/data/Base64.h"

namespace engine::codec {

// True when the bytes start like a gzip or zlib stream.
bool looksCompressed(const uint8_t* data, size_t length);

// Inflates a zlib or gzip stream (told apart by its header). False, out cleared, when the stream
// is malformed, truncated or would grow beyond maxOutput bytes.
bool inflate(const uint8_t* data, size_t length, size_t maxOutput, std::vector<uint8_t>& out);

}  // namespace engine::codec
