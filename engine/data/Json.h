#pragma once
// A small read-only JSON document in the linked shape the layout readers walk: every array or
// object links to its first child, every child to its next sibling, in document order. Members
// are looked up by name without regard to ASCII case, and the first match in document order
// wins; duplicate members are kept.
//
// A document lives in one arena: the nodes, their names and their strings are freed together by
// Json_dispose on the root. Parsing touches no shared state, so any number of threads may parse
// and read their own documents at once; a document itself is read-only and may be shared by
// readers.
//
// Numbers: valueFloat is the number rounded to float (through double, so an integer beyond the
// int range is first rounded to double, then to float; beyond the float range it is +-infinity).
// valueInt is the number truncated toward zero and saturated to the int range, so 1e12 gives
// INT_MAX and -3.7 gives -3.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace engine {

enum class JsonType : int { Null, False, True, Number, String, Array, Object };

struct Json {
    Json* next = nullptr;               // next sibling in document order
    Json* child = nullptr;              // first child of an array or object
    JsonType type = JsonType::Null;
    int size = 0;                       // number of children of an array or object
    const char* name = nullptr;         // member name inside an object; null for array items and the root
    const char* valueString = nullptr;  // String only (a "\u0000" escape ends the C string early)
    int valueInt = 0;                   // Number; 1 for True (as the integer getter reads it)
    float valueFloat = 0;               // Number
};

// Parses NUL-terminated text, or `length` bytes that need no terminator. A leading UTF-8 byte
// order mark is skipped. Returns the root, or null on a parse error (Json_getError then says why).
Json* Json_create(const char* text);
Json* Json_createWithLength(const char* data, size_t length);
// A document's text written straight into the document's own memory, so that a reader of a file
// parses the bytes where the read put them, without copying them:
//   JsonText text(size); fill text.data() with at most size bytes; Json* root = text.parse(used);
class JsonText {
public:
    // data() is null when the memory cannot be had.
    explicit JsonText(size_t capacity);
    ~JsonText();
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;

    char* data() const { return _text; }
    // Parses the first `length` bytes (at most the capacity) as Json_createWithLength does; the
    // memory then belongs to the document (freed at once on a parse error) and data() is null.
    Json* parse(size_t length);

private:
    void* _document = nullptr;
    char* _text = nullptr;
    size_t _capacity = 0;
};
// The message of the last failed Json_create on the calling thread; "" after a success.
const char* Json_getError();
// Frees a whole document; takes only a root returned by Json_create (null is ignored).
void Json_dispose(Json* root);

// First member (or child) whose name equals `name` ignoring ASCII case; null when none (or when
// `object` is null).
Json* Json_getItem(Json* object, const char* name);
const Json* Json_getItem(const Json* object, const char* name);
// The member's string; `defaultValue` when the member is absent; null when it is not a string.
const char* Json_getString(const Json* object, const char* name, const char* defaultValue);
// The member's number; `defaultValue` when absent; 0 for any other value, except that the integer
// getter gives 1 for the literal true.
float Json_getFloat(const Json* object, const char* name, float defaultValue);
int Json_getInt(const Json* object, const char* name, int defaultValue);

// True only when the member is the literal true; false for any other present value (false, 1,
// "true"); `defaultValue` when absent.
bool jsonGetBool(const Json* object, const char* name, bool defaultValue);
// Whether two member names are equal ignoring ASCII case, as every look-up above compares them.
inline bool jsonNameEquals(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        // Names are mostly spelt as asked: equal bytes need no folding.
        if (ca == cb) {
            if (ca == 0) return true;
            continue;
        }
        if (static_cast<unsigned>(ca - 'A') < 26u) ca = static_cast<unsigned char>(ca + ('a' - 'A'));
        if (static_cast<unsigned>(cb - 'A') < 26u) cb = static_cast<unsigned char>(cb + ('a' - 'A'));
        if (ca != cb) return false;  // folded equal: neither is the end
    }
}
// The members of a small object (a position's "X" and "Y", a colour's "R", "G" and "B") found in
// one walk: items[i] == Json_getItem(object, names[i]). For a handful of names, where a
// JsonMemberNames set costs more than it saves.
template <size_t N>
std::array<const Json*, N> jsonFindFew(const Json* object, const char* const (&names)[N]) {
    std::array<const Json*, N> items{};
    size_t missing = N;
    for (const Json* c = object ? object->child : nullptr; c && missing; c = c->next) {
        if (!c->name) continue;
        // Setting bit 5 folds ASCII case and keeps equal characters equal, so a differing first
        // character rules a name out without the full comparison.
        const unsigned first = static_cast<unsigned char>(*c->name) | 0x20u;
        for (size_t i = 0; i < N; ++i) {
            if (!items[i] && (static_cast<unsigned char>(*names[i]) | 0x20u) == first && jsonNameEquals(c->name, names[i])) {
                items[i] = c;
                --missing;
            }
        }
    }
    return items;
}
// A fixed set of member names a reader asks every object of some kind for, found in one walk over
// the object's members instead of one scan per name. find gives items[i] == Json_getItem(object,
// name i) for each name in the order given (at most kMaxNames): case is ignored and the first
// match wins. Make one set per call site (a function-local static) and reuse it.
class JsonMemberNames {
public:
    static constexpr size_t kMaxNames = 32;
    JsonMemberNames(std::initializer_list<const char*> names);
    // The names of `first` (at the same indices), then `more`: the sets of several kinds of object
    // can share the names every kind is read by.
    JsonMemberNames(const JsonMemberNames& first, std::initializer_list<const char*> more);
    size_t size() const { return _count; }
    // items holds at least size() entries.
    void find(const Json* object, const Json** items) const;

private:
    static constexpr size_t kBuckets = 64;
    void add(const char* name);
    // The first two characters, so that a member's name is not measured first; bit 5 folds ASCII
    // case, so names equal but for case share a bucket.
    static size_t bucketOf(const char* name) {
        const unsigned first = static_cast<unsigned char>(name[0]);
        const unsigned second = first ? static_cast<unsigned char>(name[1]) : 0u;
        return ((first | 0x20u) * 7u + (second | 0x20u)) % kBuckets;
    }
    std::array<const char*, kMaxNames> _names{};
    std::array<int8_t, kMaxNames> _next{};  // the next name in the same bucket; -1 ends
    std::array<int8_t, kBuckets> _heads{};
    size_t _count = 0;
};
// The getters above applied to a member already found (null: absent, so `defaultValue`).
// Inline: a reader calls them for nearly every member it reads.
inline const char* jsonString(const Json* item, const char* defaultValue) {
    if (!item) return defaultValue;
    return item->type == JsonType::String ? item->valueString : nullptr;
}
inline float jsonFloat(const Json* item, float defaultValue) {
    if (!item) return defaultValue;
    return item->type == JsonType::Number ? item->valueFloat : 0.0f;
}
inline int jsonInt(const Json* item, int defaultValue) {
    if (!item) return defaultValue;
    if (item->type == JsonType::Number) return item->valueInt;
    return item->type == JsonType::True ? 1 : 0;
}
inline bool jsonBool(const Json* item, bool defaultValue) {
    if (!item) return defaultValue;
    return item->type == JsonType::True;
}
// The index-th child (from 0) of an array or object; null for a negative index or past the end.
Json* jsonGetItemAt(Json* object, int index);
const Json* jsonGetItemAt(const Json* object, int index);

struct JsonDeleter {
    void operator()(Json* root) const { Json_dispose(root); }
};
// Owns a document: JsonPtr doc(Json_create(text));
using JsonPtr = std::unique_ptr<Json, JsonDeleter>;

}  // namespace engine
