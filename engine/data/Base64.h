#pragma once
// Standard base64 decoding for the data that outside files embed. Thread-safe.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::codec {

enum class Base64Stray { Fail, Skip };

// White space and line breaks are skipped and decoding stops at '='. Any other character outside
// the alphabet fails the decode (out then holds what came before it), or with Skip is passed over.
bool base64Decode(std::string_view text, std::vector<uint8_t>& out, Base64Stray stray = Base64Stray::Fail);

}  // namespace engine::codec
