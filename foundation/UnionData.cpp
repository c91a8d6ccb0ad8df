/*
 * Boxes one value of several possible types, so that optional arguments can be passed as pointers.
 * Each typed create records the kind beside the field it fills, and readers have to test the kind
 * before they take the value.
 */
#include "foundation/UnionData.h"

#include "engine/actions/ActionInstant.h"

UnionData* UnionData::create() { return new UnionData(); }

UnionData* UnionData::create(int value) {
    auto* data = new UnionData();
    data->_kind = KindInt;
    data->_int = value;
    return data;
}

UnionData* UnionData::create(float value) {
    auto* data = new UnionData();
    data->_kind = KindFloat;
    data->_float = value;
    return data;
}

// Stored as a float, so a literal such as 0.5 gets the float kind. Without this overload the call
// would be ambiguous between int, float and bool.
UnionData* UnionData::create(double value) { return create(static_cast<float>(value)); }

UnionData* UnionData::create(bool value) {
    auto* data = new UnionData();
    data->_kind = KindBool;
    data->_bool = value;
    return data;
}

UnionData* UnionData::create(const std::string& value) {
    auto* data = new UnionData();
    data->_kind = KindString;
    data->_string = value;
    return data;
}

// Without this overload a string literal would convert to bool rather than to std::string. Null
// becomes an empty string.
UnionData* UnionData::create(const char* value) { return create(std::string(value ? value : "")); }

UnionData* UnionData::create(const engine::Vec2& value) {
    auto* data = new UnionData();
    data->_kind = KindVec2;
    data->_vec2 = value;
    return data;
}

UnionData* UnionData::create(const engine::Size& value) {
    auto* data = new UnionData();
    data->_kind = KindSize;
    data->_size = value;
    return data;
}

UnionData* UnionData::create(const engine::Rect& value) {
    auto* data = new UnionData();
    data->_kind = KindRect;
    data->_rect = value;
    return data;
}

UnionData* UnionData::create(engine::CallFunc* value) {
    auto* data = new UnionData();
    data->_kind = KindCallFunc;
    data->_callFunc = value;
    // The box keeps its own reference to the action, given back in the destructor; a null action
    // still gets the CallFunc kind.
    if (value) value->retain();
    return data;
}

UnionData::~UnionData() {
    if (_callFunc) _callFunc->release();
}
