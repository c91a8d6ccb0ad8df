#include "foundation/SimpleHtmlParse.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kOpenName = "color";
constexpr std::string_view kCloseTag = "</color>";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal number of the text; 0 when it has none.
unsigned int readHex(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        if (digit < 0) break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void appendRun(std::vector<FormatString>& runs, engine::Color3B color, std::string_view text) {
    runs.push_back(FormatString{color, std::string(text)});
}

}  // namespace

engine::Color3B SimpleHtmlParse::int2ccc3(unsigned int rgb) {
    return engine::Color3B(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                           static_cast<uint8_t>(rgb & 0xFF));
}

std::vector<FormatString> SimpleHtmlParse::parseString(const std::string& markup) {
    const std::string_view text(markup);
    const engine::Color3B white = engine::Color3B::WHITE;
    std::vector<FormatString> runs;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t lt = text.find('<', p);
        if (lt == std::string_view::npos) {
            appendRun(runs, white, text.substr(p));
            break;
        }
        if (lt > p) {
            appendRun(runs, white, text.substr(p, lt - p));
            p = lt;
            continue;
        }
        // A "<" at p.
        if (text.substr(p).starts_with(kCloseTag)) {  // a closing tag with no run open
            p += kCloseTag.size();
            continue;
        }
        if (p + 1 == text.size()) {  // a "<" that ends the text
            appendRun(runs, white, text.substr(p));
            break;
        }
        bool closing = text[p + 1] == '/';
        std::size_t name = p + (closing ? 2 : 1);
        if (closing || text.substr(name, kOpenName.size()) != kOpenName) {
            p = name;  // not a colour tag, or a closing tag that is not a whole "</color>": plain text
            continue;
        }
        std::size_t gt = text.find('>', name);
        std::size_t eq = text.find('=', name);
        std::size_t close = gt == std::string_view::npos ? gt : text.find(kCloseTag, gt);
        if (gt == std::string_view::npos || eq == std::string_view::npos || eq > gt ||
            close == std::string_view::npos) {
            appendRun(runs, white, text.substr(p));
            break;
        }
        engine::Color3B color = int2ccc3(readHex(text.substr(eq + 1, gt - eq - 1)));
        appendRun(runs, color, text.substr(gt + 1, close - gt - 1));
        p = close + kCloseTag.size();
    }
    return runs;
}
