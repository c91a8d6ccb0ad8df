/*
 * Decodes base64 text into bytes in a single pass, gathering six bits per character and emitting a
 * byte once eight or more are waiting.
 */
#include "engine/data/Base64.h"

namespace engine::codec {
namespace {

int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

bool base64Decode(std::string_view text, std::vector<uint8_t>& out, Base64Stray stray) {
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned accumulator = 0;
    int bits = 0;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '=') break;
        if (isSpace(c)) continue;
        int v = base64Digit(c);
        if (v < 0) {
            if (stray == Base64Stray::Skip) continue;
            return false;
        }
        // For "TWE=", T and W give 12 bits, 0x4D6: the top eight, 0x4D, go out and four stay. E
        // makes ten, whose top eight are 0x61; the last two are dropped. No more than 12 bits
        // matter at once, so the mask loses nothing.
        accumulator = ((accumulator << 6) | static_cast<unsigned>(v)) & 0xFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    return true;
}

}  // namespace engine::codec
