/*
 * Turns the text of a font description into the fields of a BitmapFontConfiguration, one line at a
 * time. Each line is cut into a tag and key=value pairs that are views into the caller's text, the
 * value helpers look the pairs up with fallbacks, and parse stores the records that pass their
 * range checks. Since lines may come in any order, characters are filtered again once the whole
 * text is read, and only then is the result judged usable.
 */
#include "engine/scene/BitmapFont.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace engine {
namespace {

// Page and character counts beyond these are not fonts but damage.
constexpr int kMaxPages = 256;
constexpr int kMaxPageSide = 16384;
constexpr int kMaxGlyphSide = 4096;

// Both views point into the text given to parse, so whatever must outlive the call is copied into
// a std::string.
struct Pair {
    std::string_view key;
    std::string_view value;
};

// Splits one line into its tag and key=value pairs; values may be quoted (and then hold spaces).
std::string_view splitLine(std::string_view line, std::vector<Pair>& pairs) {
    // The caller passes the same vector for every line; clearing drops the previous line's pairs
    // but keeps the capacity.
    pairs.clear();
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t tagStart = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    std::string_view tag = line.substr(tagStart, i - tagStart);
    while (true) {
        skipSpace();
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string_view key = line.substr(keyStart, i - keyStart);
        if (i >= n || line[i] != '=') continue;  // a bare word: no value
        ++i;
        std::string_view value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line as its value, and setting i to n then
            // ends the loop.
            if (close == std::string_view::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close < n ? close + 1 : n;
        } else {
            size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        pairs.push_back({key, value});
    }
    return tag;
}

// The leading integer of a value ("1,1" gives 1); false when there is none or it overflows.
bool toInt(std::string_view text, long long& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The view is not null-terminated, so the end pointer is what bounds the read.
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr != begin;
}

// The first pair with the key decides: if its value is unusable the fallback is returned, even
// when a later duplicate would parse.
int intValue(const std::vector<Pair>& pairs, std::string_view key, int fallback = 0) {
    for (const Pair& p : pairs) {
        if (p.key != key) continue;
        long long v = 0;
        // Parsing into a wider type first lets the range check work before the cast: 3000000000
        // parses, but does not fit an int and gives the fallback.
        if (!toInt(p.value, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(v);
    }
    return fallback;
}

bool hasKey(const std::vector<Pair>& pairs, std::string_view key) {
    for (const Pair& p : pairs)
        if (p.key == key) return true;
    return false;
}

// A missing key and an empty value both give an empty view, so callers cannot tell them apart.
std::string_view stringValue(const std::vector<Pair>& pairs, std::string_view key) {
    for (const Pair& p : pairs)
        if (p.key == key) return p.value;
    return {};
}

}  // namespace

// Starts from a default configuration, so nothing survives from an earlier parse. After a failure
// the fields read so far stay filled in; the return value tells whether they can be used.
bool BitmapFontConfiguration::parse(std::string_view text, std::string* error) {
    *this = BitmapFontConfiguration();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    bool sawCommon = false;
    std::vector<Pair> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view tag = splitLine(text.substr(pos, end - pos), pairs);
        // After a last line without a newline this is one past the size, which still ends the
        // loop.
        pos = end + 1;
        if (tag == "info") {
            face = std::string(stringValue(pairs, "face"));
            fontSize = intValue(pairs, "size");
        } else if (tag == "common") {
            sawCommon = true;
            lineHeight = std::max(0, intValue(pairs, "lineHeight"));
            base = intValue(pairs, "base");
            // A negative size becomes 0, which counts as not given and turns off the bounds check
            // on that axis.
            scaleW = std::clamp(intValue(pairs, "scaleW"), 0, kMaxPageSide);
            scaleH = std::clamp(intValue(pairs, "scaleH"), 0, kMaxPageSide);
        } else if (tag == "page") {
            int id = intValue(pairs, "id", -1);
            std::string_view file = stringValue(pairs, "file");
            if (id < 0 || id >= kMaxPages || file.empty()) continue;
            // Ids may come out of order: id 2 first makes three entries, and 0 and 1 stay empty,
            // which the final pass treats as undeclared.
            if (pages.size() <= static_cast<size_t>(id)) pages.resize(static_cast<size_t>(id) + 1);
            pages[static_cast<size_t>(id)] = std::string(file);
        } else if (tag == "char") {
            if (!hasKey(pairs, "id")) continue;
            int id = intValue(pairs, "id", -1);
            if (id < 0 || id > 0x10FFFF) continue;
            BitmapFontChar c;
            c.x = intValue(pairs, "x");
            c.y = intValue(pairs, "y");
            c.width = intValue(pairs, "width");
            c.height = intValue(pairs, "height");
            c.xOffset = std::clamp(intValue(pairs, "xoffset"), -kMaxGlyphSide, kMaxGlyphSide);
            c.yOffset = std::clamp(intValue(pairs, "yoffset"), -kMaxGlyphSide, kMaxGlyphSide);
            c.xAdvance = std::clamp(intValue(pairs, "xadvance"), -kMaxGlyphSide, kMaxGlyphSide);
            c.page = intValue(pairs, "page");
            if (c.x < 0 || c.y < 0 || c.width < 0 || c.height < 0 || c.width > kMaxGlyphSide ||
                c.height > kMaxGlyphSide || c.page < 0 || c.page >= kMaxPages)
                continue;
            // The sum is made in 64 bits because x may be as large as an int allows. Touching the
            // edge is accepted: with scaleW 256, x 250 and width 6 pass, width 7 does not.
            if ((scaleW > 0 && int64_t{c.x} + c.width > scaleW) || (scaleH > 0 && int64_t{c.y} + c.height > scaleH))
                continue;
            chars[static_cast<char32_t>(id)] = c;
        } else if (tag == "kerning") {
            int first = intValue(pairs, "first", -1);
            int second = intValue(pairs, "second", -1);
            if (first < 0 || second < 0 || first > 0x10FFFF || second > 0x10FFFF) continue;
            int amount = std::clamp(intValue(pairs, "amount"), -kMaxGlyphSide, kMaxGlyphSide);
            kerning[kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] = amount;
        }
    }
    if (!sawCommon) return fail("no common line");
    if (pages.empty()) return fail("no page");
    // A character on a page that was never declared, or outside the page size (known only once
    // every line is read: a "common" line may follow the characters), cannot be drawn.
    for (auto it = chars.begin(); it != chars.end();) {
        const BitmapFontChar& c = it->second;
        // The size test must come first, as it guards the index; a negative page was already
        // refused when the character was read.
        bool pageKnown = static_cast<size_t>(c.page) < pages.size() && !pages[c.page].empty();
        bool insidePage = (scaleW == 0 || int64_t{c.x} + c.width <= scaleW) &&
                          (scaleH == 0 || int64_t{c.y} + c.height <= scaleH);
        it = pageKnown && insidePage ? std::next(it) : chars.erase(it);
    }
    // Tested after the filter, so a font whose characters were all dropped fails too.
    if (chars.empty()) return fail("no character");
    return true;
}

// Order matters, as the first character fills the key's high half: a pair stored as (65, 86) is
// not found as (86, 65), which gives 0.
int BitmapFontConfiguration::getKerning(char32_t first, char32_t second) const {
    auto it = kerning.find(kerningKey(first, second));
    return it == kerning.end() ? 0 : it->second;
}

}  // namespace engine
