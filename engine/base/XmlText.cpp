/*
 * Turns text and numbers into strings fit for XML and reads numbers back from such text. Writing
 * uses one escaping loop and std::to_chars; reading trims white space and passes the rest to
 * std::from_chars, which does not consult the C locale. The functions share no state, and the
 * public number overloads differ only in the type they hand to one template.
 */
#include "engine/base/XmlText.h"

#include <charconv>
#include <system_error>

namespace engine::xml {

void appendEscaped(std::string& out, std::string_view text, bool keepBlank) {
    // NUL is dropped, so it does not count: "\0 \0" is written as a blank text too.
    bool blank = keepBlank && text.find(' ') != std::string_view::npos &&
                 text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
    for (char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control characters, breaking UTF-8 text.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case 0: break;
            default:
                if (c < 0x20 || c == 0x7F || (blank && c == ' ')) {
                    out += "&#";
                    out += std::to_string(c);
                    out += ';';
                } else {
                    out += ch;
                }
        }
    }
}

template <typename T>
static std::string shortest(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, r.ptr);
}

std::string formatNumber(double value) { return shortest(value); }
std::string formatNumber(float value) { return shortest(value); }

std::string_view trim(std::string_view text) {
    constexpr const char* kSpace = " \t\r\n";
    size_t b = text.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(kSpace);
    return text.substr(b, e - b + 1);
}

template <typename T>
static bool parseWhole(std::string_view text, T& out) {
    text = trim(text);
    // std::from_chars accepts no leading plus, so one is removed here. "+-5" must be refused at
    // once, or the rest would parse as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    T value{};
    // r.ptr marks where the number stopped: "12.5" read as long long stops at the point, short of
    // the end, and is refused.
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range numbers are refused rather than read as some other value.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseNumber(std::string_view text, double& out) { return parseWhole(text, out); }
bool parseNumber(std::string_view text, float& out) { return parseWhole(text, out); }
bool parseNumber(std::string_view text, long long& out) { return parseWhole(text, out); }

}  // namespace engine::xml
