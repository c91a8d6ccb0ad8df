#pragma once
// XML property lists (dict, array, string, integer, real, true, false, date, data) read into
// engine Values, and the point/size/rectangle strings they carry ("{x,y}", "{w,h}",
// "{{x,y},{w,h}}"). Reading never fails loudly: a missing or malformed file gives an empty result
// and one log line. Every function is thread-safe.
//
// Kinds: dict -> ValueMap (a repeated key keeps its last value), array -> ValueVector, string and
// date -> string (a date keeps its text), data -> string of the base64-decoded bytes, integer ->
// int (DOUBLE when beyond the int range), real -> DOUBLE, true/false -> BOOLEAN.
#include <string>
#include <string_view>

#include "engine/base/Types.h"
#include "engine/base/Value.h"

namespace engine {

class PropertyList {
public:
    // Files are found through FileUtils (search paths apply).
    static ValueMap valueMapFromFile(const std::string& filename);
    static ValueVector valueVectorFromFile(const std::string& filename);
    static ValueMap valueMapFromString(std::string_view text);
    static ValueVector valueVectorFromString(std::string_view text);
    // The root value of any kind; a NONE value (and ok false) when the text is not a plist.
    static Value valueFromString(std::string_view text, bool* ok = nullptr);

    // The map as an XML property list, keys sorted; NONE values are left out, int-key maps are
    // written as dicts with decimal keys.
    static std::string toXml(const ValueMap& map);
    // Writes toXml(map) to the exact path given, atomically.
    static bool writeToFile(const ValueMap& map, const std::string& fullPath);
};

// "{x,y}", "{w,h}" and "{{x,y},{w,h}}", with white space allowed around every part; anything
// malformed gives zero.
Vec2 PointFromString(std::string_view text);
Size SizeFromString(std::string_view text);
Rect RectFromString(std::string_view text);

}  // namespace engine
