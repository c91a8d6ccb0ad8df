#pragma once
// Colour markup for the texts of the message dialog: a coloured run is written
//     <color=RRGGBB>text</color>
// with the colour as six hexadecimal digits; text outside such runs is white; tags do not nest.
// Tags other than colour tags get no handling: the "<" is dropped and what follows it stays as
// plain text. Markup that is not well formed never reads past the text's end:
// - an opening colour tag without "=" before its ">", without ">", or without a "</color>" after
//   it, and a "<" that ends the text, are laid out as plain white text from that "<" on;
// - a "</color>" without an opening tag is dropped.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Label;
}  // namespace engine

// One coloured run of a marked-up text.
struct FormatString {
    engine::Color3B color;
    std::string text;
};

class SimpleHtmlParse {
public:
    // red = bits 16..23, green = bits 8..15, blue = bits 0..7.
    static engine::Color3B int2ccc3(unsigned int rgb);
    // The runs of a marked-up text in text order; the empty text gives no run.
    static std::vector<FormatString> parseString(const std::string& text);

    // Sets the label to the text without markup and gives every letter its run's colour. Each
    // run's letters are counted the way the label counts them (a temporary label in the same
    // font holding the run's text, under the label's parent while it counts); then the label's
    // children are removed, its text is set, and letters [index, index + count) of each run take
    // the run's colour where the label has a letter sprite (spaces and line breaks have none).
    // A null label is left alone. Main thread only.
    static void formatLabelWithColor(engine::Label* label, const std::string& text);
};
