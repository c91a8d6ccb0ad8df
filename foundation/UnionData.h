#pragma once
// A tagged value for optional parameters: a caller that wants a receiver's default passes null,
// one that wants another value wraps it here. A plain heap object (not reference counted): the
// caller creates it with create and deletes it after the call. Receivers test the kind before
// reading; every getter returns its own field whatever the kind (the initial value when unset).
#include <string>

#include "engine/base/Types.h"

namespace engine {
class CallFunc;
}

class UnionData {
public:
    enum Kind {
        KindEmpty = 0,
        KindInt = 1,
        KindFloat = 2,
        KindBool = 3,
        KindString = 4,
        KindVec2 = 5,
        KindSize = 6,
        KindRect = 7,
        KindCallFunc = 8,
    };

    static UnionData* create();
    static UnionData* create(int value);
    static UnionData* create(float value);
    static UnionData* create(double value);  // kept as a float
    static UnionData* create(bool value);
    static UnionData* create(const std::string& value);
    static UnionData* create(const char* value);  // a text (not a bool)
    static UnionData* create(const engine::Vec2& value);
    static UnionData* create(const engine::Size& value);
    static UnionData* create(const engine::Rect& value);
    // Keeps a reference to the action until the value is deleted.
    static UnionData* create(engine::CallFunc* value);

    UnionData(const UnionData&) = delete;
    UnionData& operator=(const UnionData&) = delete;
    ~UnionData();

    int getKind() const { return _kind; }
    bool isEmpty() const { return _kind == KindEmpty; }
    bool isInt() const { return _kind == KindInt; }
    bool isFloat() const { return _kind == KindFloat; }
    bool isBool() const { return _kind == KindBool; }
    bool isString() const { return _kind == KindString; }
    bool isVec2() const { return _kind == KindVec2; }
    bool isSize() const { return _kind == KindSize; }
    bool isRect() const { return _kind == KindRect; }
    bool isCallFunc() const { return _kind == KindCallFunc; }

    int getInt() const { return _int; }
    float getFloat() const { return _float; }
    bool getBool() const { return _bool; }
    std::string getString() const { return _string; }
    engine::Vec2 getVec2() const { return _vec2; }
    engine::Size getSize() const { return _size; }
    engine::Rect getRect() const { return _rect; }
    engine::CallFunc* getCallFunc() const { return _callFunc; }

private:
    UnionData() = default;

    int _kind = KindEmpty;
    int _int = 0;
    float _float = 0.0f;
    bool _bool = false;
    std::string _string;
    engine::Vec2 _vec2;
    engine::Size _size;
    engine::Rect _rect;
    engine::CallFunc* _callFunc = nullptr;
};
