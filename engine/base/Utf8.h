#pragma once
// UTF-8 text helpers. Invalid sequences are reported, never read past the end.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// The code point that starts at in[i] (i < in.size()): its length in bytes, 0 (cp unspecified)
// when no valid sequence starts there.
std::size_t decode(std::string_view in, std::size_t i, char32_t& cp);
// Decodes UTF-8 into code points; false (and out cleared) on an invalid or truncated sequence.
bool toUtf32(std::string_view in, std::u32string& out);
std::string fromUtf32(std::u32string_view in);
bool toUtf16(std::string_view in, std::u16string& out);
// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view in);

// Number of code points; invalid bytes count one each.
std::size_t length(std::string_view in);
bool isValid(std::string_view in);
// Byte offset of the code point with the given index (in.size() when past the end).
std::size_t byteOffsetOf(std::string_view in, std::size_t codePointIndex);
// The first count code points.
std::string prefix(std::string_view in, std::size_t count);
// Inline: text layout asks them of every letter.
inline bool isWhitespace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x3000 ||
           c == 0x00A0;
}
inline bool isCjk(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x30FF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

}  // namespace engine::utf8
