#pragma once
// Text helpers shared by the engine's XML writers (property lists, the key-value store file).
#include <string>
#include <string_view>

namespace engine::xml {

// Appends text escaped for element content or a double-quoted attribute value. Markup characters
// become entities and control characters (tab, newline and carriage return included) become
// character references, so a parser gives back exactly these bytes; NUL cannot be written in XML
// and is dropped. With keepBlank, a text made only of spaces is written as character references
// too, so that readers which drop blank element content still see it.
void appendEscaped(std::string& out, std::string_view text, bool keepBlank = false);

// The shortest decimal form that reads back as the same value ("0.1", "1e+30", "inf", "nan").
std::string formatNumber(double value);
std::string formatNumber(float value);

// Whole-text number parsers that ignore surrounding white space and the C locale's quirks;
// false (and the output untouched) when anything else is in the text.
bool parseNumber(std::string_view text, double& out);
bool parseNumber(std::string_view text, float& out);
bool parseNumber(std::string_view text, long long& out);

std::string_view trim(std::string_view text);

}  // namespace engine::xml
