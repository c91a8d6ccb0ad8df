/*
 * Cuts a text with colour tags into coloured runs and paints a label's letters to match.
 * parseString moves one position p forward through the text; each turn of its loop either passes
 * at least one character or ends the loop, so bad markup cannot hold it up. formatLabelWithColor
 * needs the letter count of each run, because it reaches the label's letters by their index in the
 * whole text.
 */
#include "foundation/SimpleHtmlParse.h"

#include <cstdint>
#include <string_view>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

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
    // FF8000 gives 0xFF8000, which int2ccc3 splits into 255, 128 and 0. Reading stops at the first
    // other character, so #FF8000 gives 0, which is black.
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

// An empty label in the font of `label`, so that it counts letters as `label` does.
engine::Label* letterCounterFor(const engine::Label* label) {
    using engine::Label;
    Label* counter = nullptr;
    switch (label->getLabelType()) {
        case Label::LabelType::BMFONT: counter = Label::createWithBMFont(label->getBMFontFilePath(), ""); break;
        case Label::LabelType::TTF: counter = Label::createWithTTF(label->getTTFConfig(), ""); break;
        case Label::LabelType::SYSTEM_FONT:
            counter = Label::createWithSystemFont("", label->getSystemFontName(), label->getSystemFontSize());
            break;
    }
    // A label type not handled above, or a font that yields no label, falls back to a default
    // label.
    return counter ? counter : Label::create();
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
            // Of a closing tag with another name both the "<" and the "/" are dropped. The rest is
            // picked up as a white run on the next turn.
            p = name;  // not a colour tag, or a closing tag that is not a whole "</color>": plain text
            continue;
        }
        std::size_t gt = text.find('>', name);
        std::size_t eq = text.find('=', name);
        // The first closing tag after the ">" ends the run, so an opening tag inside the run stays
        // in its text.
        std::size_t close = gt == std::string_view::npos ? gt : text.find(kCloseTag, gt);
        // An "=" found beyond the ">" belongs to later text and does not make this a colour tag.
        if (gt == std::string_view::npos || eq == std::string_view::npos || eq > gt ||
            close == std::string_view::npos) {
            appendRun(runs, white, text.substr(p));
            break;
        }
        engine::Color3B color = int2ccc3(readHex(text.substr(eq + 1, gt - eq - 1)));
        // With a six-digit colour tag at p = 0 around the word Hi: eq = 6, gt = 13 and close = 16,
        // so the run is the 2 characters from 14 on, and p moves to 24.
        appendRun(runs, color, text.substr(gt + 1, close - gt - 1));
        p = close + kCloseTag.size();
    }
    return runs;
}

void SimpleHtmlParse::formatLabelWithColor(engine::Label* label, const std::string& text) {
    if (!label) return;
    const std::vector<FormatString> runs = parseString(text);

    engine::Label* counter = letterCounterFor(label);
    engine::Node* parent = label->getParent();
    if (parent) parent->addChild(counter);
    std::string plain;
    std::vector<int> letterCounts;
    letterCounts.reserve(runs.size());
    for (const FormatString& run : runs) {
        plain += run.text;
        counter->setString(run.text);
        // Counts this run alone; letterCounts[i] belongs to runs[i], so a run without letters
        // still needs its entry.
        letterCounts.push_back(counter->getStringLength());
    }
    if (parent) counter->removeFromParentAndCleanup(true);

    // Sprites of an earlier text go; the new letters are made on request below.
    label->removeAllChildren();
    label->setString(plain);
    int index = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        for (int k = 0; k < letterCounts[i]; ++k)
            if (engine::Sprite* letter = label->getLetter(index + k)) letter->setColor(runs[i].color);
        // Moves on by the whole count, letters without a sprite included: after runs of 2 and 4
        // letters the third run begins at index 6.
        index += letterCounts[i];
    }
}
