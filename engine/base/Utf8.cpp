/*
 * Converts between UTF-8, UTF-16 and code points. Everything that reads UTF-8 goes through
 * decode(), so all functions agree on what is valid; everything that writes it goes through
 * appendUtf8(). toUtf32, toUtf16 and isValid stop at the first bad sequence, while the counting
 * functions step over a bad byte and go on.
 */
#include "engine/base/Utf8.h"

#include <cstdint>

namespace engine::utf8 {
namespace {

// Does no checking: callers must replace surrogates and values above 0x10FFFF first. Each trailing
// byte takes six bits, so U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::size_t decode(std::string_view in, std::size_t i, char32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
    unsigned char b0 = byte(i);
    std::size_t len;
    // The smallest code point that needs this length; anything below it is an overlong form.
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A stray continuation byte, or a lead byte of F8 or above.
        return 0;
    }
    // Must precede the loop, which reads up to len bytes without further checks.
    if (i + len > in.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past Unicode's end and
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool toUtf32(std::string_view in, std::u32string& out) {
    out.clear();
    out.reserve(in.size());  // at most one code point a byte: one allocation
    for (std::size_t i = 0; i < in.size();) {
        char32_t cp;
        std::size_t n = decode(in, i, cp);
        if (n == 0) {
            out.clear();
            return false;
        }
        out += cp;
        i += n;
    }
    return true;
}

std::string fromUtf32(std::u32string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char32_t cp : in) {
        // Bad values become the replacement character, so the output is always valid UTF-8.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

bool toUtf16(std::string_view in, std::u16string& out) {
    std::u32string cps;
    out.clear();
    if (!toUtf32(in, cps)) return false;
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves
            // 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return true;
}

std::string fromUtf16(std::u16string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // A high surrogate is joined only with a low one right after it; the bounds check must
        // come before that read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::size_t length(std::string_view in) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < in.size(); ++count) {
        char32_t cp;
        std::size_t n = decode(in, i, cp);
        // Moves on by one byte after a failure, so the loop always ends. byteOffsetOf() must step
        // the same way to match this count.
        i += n ? n : 1;
    }
    return count;
}

bool isValid(std::string_view in) {
    for (std::size_t i = 0; i < in.size();) {
        char32_t cp;
        std::size_t n = decode(in, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::size_t byteOffsetOf(std::string_view in, std::size_t codePointIndex) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < codePointIndex && i < in.size(); ++k) {
        char32_t cp;
        std::size_t n = decode(in, i, cp);
        i += n ? n : 1;
    }
    return i < in.size() ? i : in.size();
}

std::string prefix(std::string_view in, std::size_t count) {
    // Cuts between code points, so a valid sequence is never split.
    return std::string(in.substr(0, byteOffsetOf(in, count)));
}

}  // namespace engine::utf8
