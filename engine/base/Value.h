/*
 * Declares one type that can hold a scalar, a string or a nested container, so whole trees of data
 * travel as a single Value. Copies are deep and moves hand the contents over. The const and
 * non-const container accessors behave differently: the first only looks, the second may change
 * the value's kind.
 */
#pragma once
// A tagged value with maps and vectors of itself: property lists, custom-event data, settings.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Declared ahead because the containers name Value as their element before it is complete.
class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    Value() = default;
    explicit Value(unsigned char v) : _type(Type::BYTE) { _u.byteVal = v; }
    explicit Value(int v) : _type(Type::INTEGER) { _u.intVal = v; }
    explicit Value(unsigned int v) : _type(Type::UNSIGNED) { _u.unsignedVal = v; }
    explicit Value(float v) : _type(Type::FLOAT) { _u.floatVal = v; }
    explicit Value(double v) : _type(Type::DOUBLE) { _u.doubleVal = v; }
    explicit Value(bool v) : _type(Type::BOOLEAN) { _u.boolVal = v; }
    // A null pointer becomes an empty string. Without this overload a literal would convert to
    // bool.
    explicit Value(const char* v) : _type(Type::STRING), _str(v ? v : "") {}
    explicit Value(std::string v) : _type(Type::STRING), _str(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(ValueMapIntKey v);

    Value(const Value& o);
    // Being noexcept lets a growing ValueVector move its elements instead of copying whole trees.
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Conversions between the scalar kinds; strings are parsed, containers give the zero value.
    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Container access: an empty container when the value holds another kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;
    // Overload choice follows constness, so even a read through a non-const Value can replace its
    // content.
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    void reset();

    Type _type = Type::NONE;
    // Only the member matching _type may be read.
    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
    } _u{};
    std::string _str;
    // At most one of the three pointers is set, and _type names it. Holding containers by pointer
    // keeps Value from containing itself.
    std::unique_ptr<ValueVector> _vec;
    std::unique_ptr<ValueMap> _map;
    std::unique_ptr<ValueMapIntKey> _intMap;
};

}  // namespace engine
