/*
 * Turns table text into rows looked up by key, whose values stay text until a caller asks for a
 * number or a flag. A file is read into memory and then goes the same way as text passed in: the
 * XML library parses it, and if that fails on an attribute, a copy without repeated attributes
 * gets a second try. Rows are added to those already held, so one table can take several files,
 * the earlier row winning when keys clash.
 */
#include "foundation/XmlTable.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "bridge/QXBridgeLog.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

std::string XmlTableAttributes::convertToString(const std::string& name) const {
    auto it = find(name);
    return it == end() ? std::string() : it->second;
}

int XmlTableAttributes::convertToInt(const std::string& name) const {
    auto it = find(name);
    if (it == end() || it->second.empty()) return 0;
    // Reading stops at the first character that does not fit: "12px" gives 12 and "abc" gives 0. A
    // long can be wider than an int, so a value such as 3000000000 is clamped below instead of
    // being cut to its low bits.
    long value = std::strtol(it->second.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float XmlTableAttributes::convertToFloat(const std::string& name) const {
    auto it = find(name);
    if (it == end() || it->second.empty()) return 0.0f;
    return std::strtof(it->second.c_str(), nullptr);
}

bool XmlTableAttributes::convertToBool(const std::string& name) const {
    // The number decides first, so "2" is true; "true" itself converts to 0 and needs the text
    // test, which is case-sensitive.
    if (convertToInt(name) != 0) return true;
    auto it = find(name);
    return it != end() && it->second == "true";
}

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text with every repeated attribute of a start tag cut out (the first one stays), for the
// XML library, which rejects a whole document for one repeat. Comments, CDATA sections,
// declarations and end tags are copied as they are; a tag it cannot follow ends the scan, and
// the parse then reports the fault as it would have. Logs each attribute it cuts.
std::string withoutRepeatedAttributes(const std::string& text, const std::string& file) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    // Copies from i through the end mark and moves i past it; without an end mark it takes the
    // rest of the text, which ends the outer loop.
    auto copyThrough = [&](const char* end) {
        size_t stop = text.find(end, i);
        stop = stop == std::string::npos ? text.size() : stop + std::strlen(end);
        out.append(text, i, stop - i);
        i = stop;
    };
    while (i < text.size()) {
        size_t lt = text.find('<', i);
        if (lt == std::string::npos) break;
        out.append(text, i, lt - i);
        i = lt;
        // The longer openings are tested before the plain "<!", because a comment or CDATA section
        // may contain ">" and would otherwise end there.
        if (text.compare(i, 4, "<!--") == 0) {
            copyThrough("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            copyThrough("]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            copyThrough("?>");
        } else if (text.compare(i, 2, "<!") == 0 || text.compare(i, 2, "</") == 0) {
            copyThrough(">");
        } else {
            // A start tag: its name, then name="value" pairs up to ">" or "/>".
            size_t j = i + 1;
            while (j < text.size() && !isXmlSpace(text[j]) && text[j] != '>' && text[j] != '/') ++j;
            out.append(text, i, j - i);
            std::vector<std::string> names;
            while (j < text.size()) {
                // start lies before the white space, so a cut attribute takes its leading space
                // along: r a="1" b="2" a="3" becomes r a="1" b="2".
                size_t start = j;
                while (j < text.size() && isXmlSpace(text[j])) ++j;
                if (j >= text.size() || text[j] == '>' || text[j] == '/') {
                    out.append(text, start, j - start);
                    break;
                }
                size_t nameStart = j;
                while (j < text.size() && !isXmlSpace(text[j]) && text[j] != '=' && text[j] != '>' && text[j] != '/') ++j;
                std::string name = text.substr(nameStart, j - nameStart);
                while (j < text.size() && isXmlSpace(text[j])) ++j;
                if (j >= text.size() || text[j] != '=') return out.append(text, start, std::string::npos);
                ++j;
                while (j < text.size() && isXmlSpace(text[j])) ++j;
                if (j >= text.size() || (text[j] != '"' && text[j] != '\'')) return out.append(text, start, std::string::npos);
                // The value runs to the same quote character that opened it, so a ">" or "/"
                // inside it does not end the tag.
                size_t close = text.find(text[j], j + 1);
                if (close == std::string::npos) return out.append(text, start, std::string::npos);
                j = close + 1;
                if (std::find(names.begin(), names.end(), name) != names.end()) {
                    engine::logFormat(engine::LogPriority::Debug, "QXUtils",
                                      "XmlTable: %s: a row repeats attribute \"%s\"; the first is kept", file.c_str(),
                                      name.c_str());
                    continue;
                }
                names.push_back(std::move(name));
                out.append(text, start, j - start);
            }
            i = j;
        }
    }
    out.append(text, i, std::string::npos);
    return out;
}

}  // namespace

void XmlTable::parse(const std::string& file) { parseText(engine::FileUtils::getInstance()->getStringFromFile(file), file); }

void XmlTable::parseText(std::string_view data, const std::string& file) {
    if (data.empty()) return;

    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLError parsed = doc.Parse(data.data(), data.size());
    if (parsed == tinyxml2::XML_ERROR_PARSING_ATTRIBUTE) {
        // One row with a repeated attribute must not cost every other row of the table.
        const std::string cleaned = withoutRepeatedAttributes(std::string(data), file);
        // The document keeps its own copy of the text, so cleaned may go out of scope before the
        // rows are read.
        parsed = doc.Parse(cleaned.data(), cleaned.size());
    }
    if (parsed != tinyxml2::XML_SUCCESS) {
        qxBridgeLog(__func__, file + ": " + doc.ErrorStr());
        return;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("XML_TABLE");
    if (!root) {
        qxBridgeLog(__func__, file + ": no XML_TABLE root");
        return;
    }
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const tinyxml2::XMLAttribute* first = element->FirstAttribute();
        if (!first) continue;
        XmlTableAttributes row;
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) row.emplace(a->Name(), a->Value());
        // The key also stays in the row as an ordinary field. Its text belongs to the document, so
        // moving the row does not disturb it.
        _rows.emplace(first->Value(), std::move(row));
    }
}

const XmlTableAttributes* XmlTable::queryAttribute(const std::string& key) const {
    // Map entries do not move when others are added, so the returned pointer survives later parse
    // calls and lasts as long as the table.
    auto it = _rows.find(key);
    return it == _rows.end() ? nullptr : &it->second;
}
