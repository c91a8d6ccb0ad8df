/*
 * Converts property lists between XML text and Value trees, and reads points, sizes and rectangles
 * from brace notation. On reading, tinyxml2 parses the text, parse unwraps the plist element, and
 * Reader walks the elements recursively, counting bad entries instead of giving up; the map and
 * vector entry points then insist on the root's type. On writing, writeDict and writeValue call
 * each other down the tree and append to one string. Failures are logged for property lists, while
 * a malformed brace string just gives zero.
 */
#include "engine/data/PropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/XmlText.h"
#include "engine/data/Base64.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Bounds the recursion of read and readDict, and so the call stack. The root is at depth 0, so
// elements at depth 128 are still read and deeper ones are counted as skipped.
constexpr int kMaxDepth = 128;

// Plists wrap their data in white space; stray characters are skipped too.
std::string decodeBase64(std::string_view text) {
    std::vector<uint8_t> bytes;
    // The result needs no check: with Skip, base64Decode has no path that returns false.
    codec::base64Decode(text, bytes, codec::Base64Stray::Skip);
    return std::string(bytes.begin(), bytes.end());
}

// GetText returns null for an element without text, such as an empty string element. The callers
// build strings and string views from the result, which null would make undefined.
const char* textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

class Reader {
public:
    explicit Reader(const std::string& label) : _label(label) {}

    // A null Value means that the element gave nothing usable; the array loop and readDict leave
    // such results out. Each nested call passes depth + 1, which the limit relies on.
    Value read(const tinyxml2::XMLElement* e, int depth) {
        if (depth > kMaxDepth) {
            ++_skipped;
            return {};
        }
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) return Value(readDict(e, depth));
        if (std::strcmp(name, "array") == 0) {
            ValueVector items;
            for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                Value v = read(c, depth + 1);
                // A dropped item leaves no gap, so the items after it move down by one index.
                if (!v.isNull()) items.push_back(std::move(v));
            }
            return Value(std::move(items));
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) return Value(textOf(e));
        if (std::strcmp(name, "integer") == 0) {
            long long n = 0;
            // Text that is no long long, such as "1.5" or a number of thirty digits, is tried as a
            // double before it counts as malformed. A malformed integer still yields 0, so its key
            // or array position is kept.
            if (!xml::parseNumber(textOf(e), n)) {
                double d = 0;
                if (xml::parseNumber(textOf(e), d)) return Value(d);
                ++_skipped;
                return Value(0);
            }
            // Whole numbers outside the int range are kept as doubles instead of being cut:
            // 3000000000 becomes 3e9.
            if (n < INT_MIN || n > INT_MAX) return Value(static_cast<double>(n));
            return Value(static_cast<int>(n));
        }
        if (std::strcmp(name, "real") == 0) {
            double d = 0;
            // parseNumber leaves d alone on failure, so a malformed real is counted but still read
            // as 0.
            if (!xml::parseNumber(textOf(e), d)) ++_skipped;
            return Value(d);
        }
        if (std::strcmp(name, "true") == 0) return Value(true);
        if (std::strcmp(name, "false") == 0) return Value(false);
        if (std::strcmp(name, "data") == 0) return Value(decodeBase64(textOf(e)));
        ++_skipped;
        return {};
    }

    void reportSkipped() const {
        if (_skipped > 0)
            logFormat(LogPriority::Warn, "engine", "PropertyList: %s: %d malformed or unknown entries skipped",
                      _label.c_str(), _skipped);
    }

private:
    ValueMap readDict(const tinyxml2::XMLElement* e, int depth) {
        ValueMap map;
        // The name waiting for its value, or null when there is none. It points into the XML
        // document, which parse keeps alive for the whole walk.
        const char* key = nullptr;
        for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::strcmp(c->Name(), "key") == 0) {
                if (key) ++_skipped;  // a key without a value
                key = textOf(c);
                continue;
            }
            if (!key) {  // a value without a key
                ++_skipped;
                continue;
            }
            Value v = read(c, depth + 1);
            // A repeated key takes the last usable value. The pending key is cleared even when the
            // value was null, so that the next value cannot be filed under the wrong name.
            if (!v.isNull()) map[key] = std::move(v);
            key = nullptr;
        }
        if (key) ++_skipped;
        return map;
    }

    // A reference, so the label must outlive the reader.
    const std::string& _label;
    int _skipped = 0;
};

// ok may be null. It is set to false first so that every early return reports failure, and ends up
// true if the root gave a value, even when entries inside it were skipped.
Value parse(std::string_view text, const std::string& label, bool* ok) {
    if (ok) *ok = false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        logFormat(LogPriority::Warn, "engine", "PropertyList: %s: not XML: %s", label.c_str(), doc.ErrorStr());
        return {};
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The <plist> wrapper holds one value; a bare top-level value is read as well.
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) {
        logFormat(LogPriority::Warn, "engine", "PropertyList: %s: no value", label.c_str());
        return {};
    }
    Reader reader(label);
    Value v = reader.read(root, 0);
    reader.reportSkipped();
    if (ok) *ok = !v.isNull();
    return v;
}

// Unreadable text, a root of another type and a truly empty dict all give an empty map; only the
// first two log a warning.
ValueMap mapFrom(std::string_view text, const std::string& label) {
    bool ok = false;
    Value v = parse(text, label, &ok);
    if (!ok) return {};
    if (v.getType() != Value::Type::MAP) {
        logFormat(LogPriority::Warn, "engine", "PropertyList: %s: root is not a dict", label.c_str());
        return {};
    }
    return std::move(v.asValueMap());
}

ValueVector vectorFrom(std::string_view text, const std::string& label) {
    bool ok = false;
    Value v = parse(text, label, &ok);
    if (!ok) return {};
    if (v.getType() != Value::Type::VECTOR) {
        logFormat(LogPriority::Warn, "engine", "PropertyList: %s: root is not an array", label.c_str());
        return {};
    }
    return std::move(v.asValueVector());
}

bool readFile(const std::string& filename, std::string& text) {
    bool ok = false;
    text = FileUtils::getInstance()->getStringFromFile(filename, &ok);
    if (!ok) logFormat(LogPriority::Warn, "engine", "PropertyList: cannot read %s", filename.c_str());
    return ok;
}

// Declared ahead because writeDict and writeValue call each other.
void writeValue(std::string& out, const Value& v, int depth);

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

template <typename Map>
void writeDict(std::string& out, const Map& map, int depth) {
    // Holds pointers into map, so values are not copied; the map must stay unchanged until the
    // loop below ends.
    std::vector<std::pair<std::string, const Value*>> entries;
    for (const auto& [key, value] : map) {
        // writeValue emits nothing for a null value, so writing its key would leave a key without
        // a value, which readDict counts as skipped.
        if (value.isNull()) continue;
        if constexpr (std::is_same_v<typename Map::key_type, int>)
            entries.emplace_back(std::to_string(key), &value);
        else
            entries.emplace_back(key, &value);
    }
    // Sorting makes the output independent of the map's own order. Integer keys are compared as
    // text, so "10" comes before "2".
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    indent(out, depth);
    out += "<dict>\n";
    for (const auto& [key, value] : entries) {
        indent(out, depth + 1);
        out += "<key>";
        xml::appendEscaped(out, key, true);
        out += "</key>\n";
        writeValue(out, *value, depth + 1);
    }
    indent(out, depth);
    out += "</dict>\n";
}

void writeValue(std::string& out, const Value& v, int depth) {
    switch (v.getType()) {
        case Value::Type::NONE: return;
        case Value::Type::MAP: writeDict(out, v.asValueMap(), depth); return;
        // Integer keys are written as text and therefore come back as string keys when the list is
        // read.
        case Value::Type::INT_KEY_MAP: writeDict(out, v.asIntKeyMap(), depth); return;
        case Value::Type::VECTOR:
            indent(out, depth);
            out += "<array>\n";
            for (const Value& item : v.asValueVector()) writeValue(out, item, depth + 1);
            indent(out, depth);
            out += "</array>\n";
            return;
        default: break;
    }
    // Containers and null have returned by now; what remains fits on one line and shares this
    // indent and the closing newline.
    indent(out, depth);
    switch (v.getType()) {
        case Value::Type::BOOLEAN: out += v.asBool() ? "<true/>" : "<false/>"; break;
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::UNSIGNED: out += "<integer>" + v.asString() + "</integer>"; break;
        // Formatted as a float on purpose: 0.1f gives "0.1", while widening it to double first
        // would give "0.10000000149011612".
        case Value::Type::FLOAT: out += "<real>" + xml::formatNumber(v.asFloat()) + "</real>"; break;
        case Value::Type::DOUBLE: out += "<real>" + xml::formatNumber(v.asDouble()) + "</real>"; break;
        default:
            out += "<string>";
            xml::appendEscaped(out, v.asString(), true);
            out += "</string>";
    }
    out += '\n';
}

// Reads "{a,b}" (numbers, white space anywhere between the parts).
class BraceReader {
public:
    explicit BraceReader(std::string_view s) : _s(s) {}
    // Each step moves the position past what it consumed, so the order of the tests is the
    // grammar. After a failure the position and outputs may be half advanced, and the callers
    // discard both.
    bool pair(float& a, float& b) { return eat('{') && number(a) && eat(',') && number(b) && eat('}'); }
    bool eat(char c) {
        skipSpace();
        if (_i < _s.size() && _s[_i] == c) {
            ++_i;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipSpace();
        return _i == _s.size();
    }

private:
    void skipSpace() {
        while (_i < _s.size() && (_s[_i] == ' ' || _s[_i] == '\t' || _s[_i] == '\n' || _s[_i] == '\r')) ++_i;
    }
    bool number(float& out) {
        skipSpace();
        // The token runs up to a comma, brace or white space; strchr also matches its own
        // terminator, so a NUL ends it too. An empty token, as in "{,2}", is refused by
        // parseNumber.
        size_t start = _i;
        while (_i < _s.size() && std::strchr(",{} \t\r\n", _s[_i]) == nullptr) ++_i;
        return xml::parseNumber(_s.substr(start, _i - start), out);
    }

    std::string_view _s;
    size_t _i = 0;
};

}  // namespace

ValueMap PropertyList::valueMapFromFile(const std::string& filename) {
    std::string text;
    return readFile(filename, text) ? mapFrom(text, filename) : ValueMap();
}

ValueVector PropertyList::valueVectorFromFile(const std::string& filename) {
    std::string text;
    return readFile(filename, text) ? vectorFrom(text, filename) : ValueVector();
}

ValueMap PropertyList::valueMapFromString(std::string_view text) { return mapFrom(text, "text"); }

ValueVector PropertyList::valueVectorFromString(std::string_view text) { return vectorFrom(text, "text"); }

Value PropertyList::valueFromString(std::string_view text, bool* ok) { return parse(text, "text", ok); }

std::string PropertyList::toXml(const ValueMap& map) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    writeDict(out, map, 0);
    out += "</plist>\n";
    return out;
}

bool PropertyList::writeToFile(const ValueMap& map, const std::string& fullPath) {
    if (FileUtils::getInstance()->writeFileAtomically(toXml(map), fullPath)) return true;
    logFormat(LogPriority::Warn, "engine", "PropertyList: cannot write %s", fullPath.c_str());
    return false;
}

Vec2 PointFromString(std::string_view text) {
    BraceReader r(text);
    float x = 0, y = 0;
    // atEnd refuses trailing text such as "{1,2}x". A malformed string cannot be told from "{0,0}"
    // by the result.
    return r.pair(x, y) && r.atEnd() ? Vec2(x, y) : Vec2::ZERO;
}

Size SizeFromString(std::string_view text) {
    Vec2 p = PointFromString(text);
    return {p.x, p.y};
}

Rect RectFromString(std::string_view text) {
    BraceReader r(text);
    float x = 0, y = 0, w = 0, h = 0;
    // For "{{1,2},{3,4}}" the first eat takes the outer brace, the pairs read 1,2 and 3,4 with the
    // comma between them, and the last eat closes the outer brace.
    if (r.eat('{') && r.pair(x, y) && r.eat(',') && r.pair(w, h) && r.eat('}') && r.atEnd()) return {x, y, w, h};
    return Rect::ZERO;
}

}  // namespace engine
