#pragma once
// The text form of bitmap-font descriptions (".fnt": "info", "common", "page", "char" and
// "kerning" lines of key=value pairs) read into a configuration. Outside data: malformed lines are
// skipped, values are range-checked. Thread-safe (no shared state).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct BitmapFontChar {
    int x = 0, y = 0;            // top-left of the picture in its page, pixels
    int width = 0, height = 0;
    int xOffset = 0, yOffset = 0;  // from the pen and the line's top to the picture's top-left
    int xAdvance = 0;
    int page = 0;
};

struct BitmapFontConfiguration {
    std::string face;
    int fontSize = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;            // page size, 0 when not given
    std::vector<std::string> pages;        // page picture files as written, by page id
    std::unordered_map<char32_t, BitmapFontChar> chars;
    std::unordered_map<uint64_t, int> kerning;  // (first << 32 | second) -> amount

    // False (with a reason) when the text has no "common" line, no page or no character.
    bool parse(std::string_view text, std::string* error = nullptr);
    int getKerning(char32_t first, char32_t second) const;
    static uint64_t kerningKey(char32_t first, char32_t second) {
        return (static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second);
    }
};

}  // namespace engine
