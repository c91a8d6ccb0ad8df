/*
 * Implements a variant whose scalars share a union, while strings and containers have members of
 * their own. The type tag decides which of them is read, and each constructor, assignment and
 * mutable accessor keeps tag and storage in step. Scalar conversions mostly funnel through
 * asDouble(), with shortcuts where a double would be a detour or text needs integer parsing.
 * Reading a container of the wrong kind yields a shared empty one, while mutable access replaces
 * the value.
 */
#include "engine/base/Value.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace engine {

const Value Value::Null;

Value::Value(ValueVector v) : _type(Type::VECTOR), _vec(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : _type(Type::MAP), _map(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(ValueMapIntKey v) : _type(Type::INT_KEY_MAP), _intMap(std::make_unique<ValueMapIntKey>(std::move(v))) {}

// Assignment can run here because the default member initialisers have already made this a null
// value.
Value::Value(const Value& o) { *this = o; }
Value::Value(Value&& o) noexcept { *this = std::move(o); }
Value::~Value() = default;

Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    // Drops the old container first, since the lines below only fill the pointers that are set in
    // o.
    reset();
    _type = o._type;
    _u = o._u;
    _str = o._str;
    // Containers are copied deeply, element by element, so the two values share nothing
    // afterwards.
    if (o._vec) _vec = std::make_unique<ValueVector>(*o._vec);
    if (o._map) _map = std::make_unique<ValueMap>(*o._map);
    if (o._intMap) _intMap = std::make_unique<ValueMapIntKey>(*o._intMap);
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this == &o) return *this;
    _type = o._type;
    _u = o._u;
    _str = std::move(o._str);
    _vec = std::move(o._vec);
    _map = std::move(o._map);
    _intMap = std::move(o._intMap);
    // The moves emptied o's pointers, so its tag must follow: a VECTOR tag with no vector would
    // make operator== dereference null.
    o._type = Type::NONE;
    return *this;
}

void Value::reset() {
    _type = Type::NONE;
    _u = {};
    _str.clear();
    _vec.reset();
    _map.reset();
    _intMap.reset();
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE: return _u.byteVal;
        case Type::INTEGER: return _u.intVal;
        case Type::UNSIGNED: return _u.unsignedVal;
        case Type::FLOAT: return _u.floatVal;
        case Type::DOUBLE: return _u.doubleVal;
        case Type::BOOLEAN: return _u.boolVal ? 1.0 : 0.0;
        // Reads the leading number and ignores the rest: "12px" gives 12, and text without a
        // number gives 0.
        case Type::STRING: return std::strtod(_str.c_str(), nullptr);
        default: return 0.0;
    }
}

namespace {
// Real numbers from outside files (a plist integer beyond the int range is kept as a double) are
// cut to the target range: converting an out-of-range real to an integer is undefined.
template <class Int>
Int saturatingCast(double d) {
    // NaN is the one value unequal to itself; it passes neither range test below, so it is caught
    // here.
    if (!(d == d)) return 0;
    // For int, 3e9 becomes 2147483647; for unsigned int, -5 becomes 0. Values in between lose
    // their fraction towards zero.
    if (d <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (d >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(d);
}
}  // namespace

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER: return _u.intVal;
        // Not saturated, unlike real numbers: 4294967295 turns into -1.
        case Type::UNSIGNED: return static_cast<int>(_u.unsignedVal);
        // Parses decimal digits only: "3.7" gives 3 and "0x1F" gives 0.
        case Type::STRING: return static_cast<int>(std::strtol(_str.c_str(), nullptr, 10));
        default: return saturatingCast<int>(asDouble());
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
        case Type::UNSIGNED: return _u.unsignedVal;
        case Type::INTEGER: return static_cast<unsigned int>(_u.intVal);
        case Type::STRING: return static_cast<unsigned int>(std::strtoul(_str.c_str(), nullptr, 10));
        default: return saturatingCast<unsigned int>(asDouble());
    }
}

// Keeps the low eight bits of the int: 300 gives 44.
unsigned char Value::asByte() const { return static_cast<unsigned char>(asInt()); }
float Value::asFloat() const { return static_cast<float>(asDouble()); }

bool Value::asBool() const {
    switch (_type) {
        case Type::BOOLEAN: return _u.boolVal;
        // Only these exact spellings are false; "False" and "0.0" count as true.
        case Type::STRING: return !(_str.empty() || _str == "0" || _str == "false");
        default: return asDouble() != 0.0;
    }
}

std::string Value::asString() const {
    // The stream's default precision is six significant digits, so 1234567.0 prints as 1.23457e+06
    // and does not survive a round trip.
    std::ostringstream out;
    switch (_type) {
        case Type::STRING: return _str;
        case Type::BYTE: return std::to_string(_u.byteVal);
        case Type::INTEGER: return std::to_string(_u.intVal);
        case Type::UNSIGNED: return std::to_string(_u.unsignedVal);
        case Type::FLOAT: out << _u.floatVal; return out.str();
        case Type::DOUBLE: out << _u.doubleVal; return out.str();
        case Type::BOOLEAN: return _u.boolVal ? "true" : "false";
        default: return "";
    }
}

namespace {
// The accessors return references, so the empty fallback has to outlive the call; one const
// instance of each kind serves every value.
const ValueVector& emptyVector() { static const ValueVector v; return v; }
const ValueMap& emptyMap() { static const ValueMap m; return m; }
const ValueMapIntKey& emptyIntMap() { static const ValueMapIntKey m; return m; }
}  // namespace

const ValueVector& Value::asValueVector() const { return _vec ? *_vec : emptyVector(); }
const ValueMap& Value::asValueMap() const { return _map ? *_map : emptyMap(); }
const ValueMapIntKey& Value::asIntKeyMap() const { return _intMap ? *_intMap : emptyIntMap(); }

// Mutable access turns a value of another kind into an empty container of the asked kind.
ValueVector& Value::asValueVector() {
    // The previous content is lost here, even a scalar or string. Check getType() first if it
    // matters.
    if (!_vec) { reset(); _type = Type::VECTOR; _vec = std::make_unique<ValueVector>(); }
    return *_vec;
}
ValueMap& Value::asValueMap() {
    if (!_map) { reset(); _type = Type::MAP; _map = std::make_unique<ValueMap>(); }
    return *_map;
}
ValueMapIntKey& Value::asIntKeyMap() {
    if (!_intMap) { reset(); _type = Type::INT_KEY_MAP; _intMap = std::make_unique<ValueMapIntKey>(); }
    return *_intMap;
}

bool Value::operator==(const Value& o) const {
    // Kinds are never converted for comparison: an INTEGER 1 differs from a DOUBLE 1.0.
    if (_type != o._type) return false;
    switch (_type) {
        case Type::NONE: return true;
        case Type::BYTE: return _u.byteVal == o._u.byteVal;
        case Type::INTEGER: return _u.intVal == o._u.intVal;
        case Type::UNSIGNED: return _u.unsignedVal == o._u.unsignedVal;
        case Type::FLOAT: return _u.floatVal == o._u.floatVal;
        case Type::DOUBLE: return _u.doubleVal == o._u.doubleVal;
        case Type::BOOLEAN: return _u.boolVal == o._u.boolVal;
        case Type::STRING: return _str == o._str;
        // The dereference relies on a container tag always coming with its pointer set. Elements
        // are compared recursively.
        case Type::VECTOR: return *_vec == *o._vec;
        case Type::MAP: return *_map == *o._map;
        case Type::INT_KEY_MAP: return *_intMap == *o._intMap;
    }
    return false;
}

}  // namespace engine
