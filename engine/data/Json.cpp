#include "engine/data/Json.h"

// RapidJSON 1.1's parse stack adds an offset to its still-null pointer before the first
// allocation; harmless in practice, but clang's UBSan flags it on every document.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

thread_local std::string t_error;

// The arena of one document. The first block starts with this header, so the root's address
// leads back to it; later blocks are chained from it and freed with it.
struct Document {
    struct Block {
        Block* next;
    };
    Block* extraBlocks = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    size_t lastBlockSize = 0;
    Json root;

    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t alignUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

    void* allocate(size_t bytes) {
        bytes = alignUp(bytes);
        if (bytes > static_cast<size_t>(end - cursor)) {
            // Each new block doubles the last, so a badly estimated first block costs few mallocs.
            size_t blockSize = lastBlockSize * 2;
            size_t needed = alignUp(sizeof(Block)) + bytes;
            if (blockSize < needed) blockSize = needed;
            auto* block = static_cast<Block*>(std::malloc(blockSize));
            if (!block) return nullptr;
            block->next = extraBlocks;
            extraBlocks = block;
            lastBlockSize = blockSize;
            cursor = reinterpret_cast<char*>(block) + alignUp(sizeof(Block));
            end = reinterpret_cast<char*>(block) + blockSize;
        }
        void* p = cursor;
        cursor += bytes;
        return p;
    }

    static Document* fromRoot(Json* root) {
        return reinterpret_cast<Document*>(reinterpret_cast<char*>(root) - offsetof(Document, root));
    }

    void destroy() {
        Block* b = extraBlocks;
        while (b) {
            Block* next = b->next;
            std::free(b);
            b = next;
        }
        std::free(this);
    }
};
int saturateToInt(double d) {
    if (d != d) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

float roundToFloat(double d) {
    // Out-of-range double-to-float conversion is undefined; give the IEEE answer explicitly.
    constexpr double kMax = 3.4028234663852886e38;
    if (d > kMax) return HUGE_VALF;
    if (d < -kMax) return -HUGE_VALF;
    return static_cast<float>(d);
}

// Builds the linked tree from the parser's events. Strings are parsed in place inside the
// document's own copy of the text, so names and values need no allocation of their own.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    explicit TreeBuilder(Document* doc) : _doc(doc) {}

    bool Null() { return add(JsonType::Null) != nullptr; }
    bool Bool(bool b) {
        Json* n = add(b ? JsonType::True : JsonType::False);
        if (n && b) n->valueInt = 1;
        return n != nullptr;
    }
    bool Int(int i) { return number(static_cast<double>(i), i); }
    bool Uint(unsigned u) { return number(static_cast<double>(u), u > INT_MAX ? INT_MAX : static_cast<int>(u)); }
    bool Int64(int64_t i) { return number(static_cast<double>(i), i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : static_cast<int>(i)); }
    bool Uint64(uint64_t u) { return number(static_cast<double>(u), u > INT_MAX ? INT_MAX : static_cast<int>(u)); }
    bool Double(double d) { return number(d, saturateToInt(d)); }
    bool String(const char* str, rapidjson::SizeType length, bool copy) {
        Json* n = add(JsonType::String);
        if (!n) return false;
        n->valueString = copy ? copyString(str, length) : str;
        return n->valueString != nullptr;
    }
    bool StartObject() { return open(JsonType::Object); }
    bool Key(const char* str, rapidjson::SizeType length, bool copy) {
        _pendingName = copy ? copyString(str, length) : str;
        return _pendingName != nullptr;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(JsonType::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    struct Frame {
        Json* node;
        Json* last;
    };

    Json* add(JsonType type) {
        Json* n;
        if (!_rootUsed) {
            n = &_doc->root;
            _rootUsed = true;
        } else {
            void* mem = _doc->allocate(sizeof(Json));
            if (!mem) return nullptr;
            n = new (mem) Json();
        }
        n->type = type;
        if (!_stack.empty()) {
            Frame& f = _stack.back();
            if (f.node->type == JsonType::Object) n->name = _pendingName;
            _pendingName = nullptr;
            if (f.last)
                f.last->next = n;
            else
                f.node->child = n;
            f.last = n;
            ++f.node->size;
        }
        return n;
    }

    bool number(double d, int i) {
        Json* n = add(JsonType::Number);
        if (!n) return false;
        n->valueInt = i;
        n->valueFloat = roundToFloat(d);
        return true;
    }

    bool open(JsonType type) {
        Json* n = add(type);
        if (!n) return false;
        _stack.push_back({n, nullptr});
        return true;
    }

    bool close() {
        _stack.pop_back();
        return true;
    }

    const char* copyString(const char* s, size_t length) {
        auto* out = static_cast<char*>(_doc->allocate(length + 1));
        if (!out) return nullptr;
        std::memcpy(out, s, length);
        out[length] = '\0';
        return out;
    }

    Document* _doc;
    std::vector<Frame> _stack;
    const char* _pendingName = nullptr;
    bool _rootUsed = false;
};

}  // namespace

JsonText::JsonText(size_t capacity) {
    if (capacity > SIZE_MAX / 4) return;
    // One malloc holds the header, the text being parsed in place and, for typical documents,
    // every node; layouts run at about one node per two dozen bytes.
    const size_t firstSize = Document::alignUp(sizeof(Document)) + Document::alignUp(capacity + 1) +
                             (capacity / 24 + 4) * sizeof(Json);
    void* mem = std::malloc(firstSize);
    if (!mem) return;
    auto* doc = new (mem) Document();
    doc->cursor = static_cast<char*>(mem) + Document::alignUp(sizeof(Document));
    doc->end = static_cast<char*>(mem) + firstSize;
    doc->lastBlockSize = firstSize;
    _document = doc;
    _text = static_cast<char*>(doc->allocate(capacity + 1));
    _capacity = capacity;
}

JsonText::~JsonText() {
    if (_document) static_cast<Document*>(_document)->destroy();
}

Json* JsonText::parse(size_t length) {
    t_error.clear();
    auto* doc = static_cast<Document*>(_document);
    char* text = _text;
    _document = nullptr;
    _text = nullptr;
    if (!doc) {
        t_error = "out of memory";
        return nullptr;
    }
    if (length > _capacity) length = _capacity;
    text[length] = '\0';
    size_t skipped = 0;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        skipped = 3;
    }

    // Iterative parsing keeps the call stack flat however deep the nesting. Normal precision (a
    // double within a few units in the last place) is plenty for numbers read as float; the
    // full-precision path of RapidJSON 1.1 misreads zero significands such as "0e5".
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;
    rapidjson::InsituStringStream stream(text);
    TreeBuilder builder(doc);
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (result.IsError()) {
        const char* what = result.Code() == rapidjson::kParseErrorTermination
                               ? "out of memory"
                               : rapidjson::GetParseError_En(result.Code());
        t_error = stringFormat("%s (at offset %zu)", what, result.Offset() + skipped);
        doc->destroy();
        return nullptr;
    }
    return &doc->root;
}

Json* Json_createWithLength(const char* data, size_t length) {
    t_error.clear();
    if (!data) {
        t_error = "no text";
        return nullptr;
    }
    if (length > SIZE_MAX / 4) {
        t_error = "text too long";
        return nullptr;
    }
    JsonText text(length);
    if (text.data()) std::memcpy(text.data(), data, length);
    return text.parse(length);
}

Json* Json_create(const char* text) {
    if (!text) {
        t_error = "no text";
        return nullptr;
    }
    return Json_createWithLength(text, std::strlen(text));
}

const char* Json_getError() { return t_error.c_str(); }

void Json_dispose(Json* root) {
    if (root) Document::fromRoot(root)->destroy();
}

const Json* Json_getItem(const Json* object, const char* name) {
    if (!object || !name) return nullptr;
    // Setting bit 5 folds ASCII case and keeps equal characters equal, so a differing first
    // character skips a member without the full comparison.
    const unsigned first = static_cast<unsigned char>(*name) | 0x20u;
    for (const Json* c = object->child; c; c = c->next)
        if (c->name && (static_cast<unsigned char>(*c->name) | 0x20u) == first && jsonNameEquals(c->name, name))
            return c;
    return nullptr;
}

Json* Json_getItem(Json* object, const char* name) {
    return const_cast<Json*>(Json_getItem(static_cast<const Json*>(object), name));
}

JsonMemberNames::JsonMemberNames(std::initializer_list<const char*> names) {
    _heads.fill(-1);
    for (const char* name : names) add(name);
}

JsonMemberNames::JsonMemberNames(const JsonMemberNames& first, std::initializer_list<const char*> more) : JsonMemberNames(first) {
    for (const char* name : more) add(name);
}

void JsonMemberNames::add(const char* name) {
    ENGINE_ASSERT(_count < kMaxNames, "at most %zu names", kMaxNames);
    if (_count == kMaxNames) return;
    const size_t bucket = bucketOf(name);
    _names[_count] = name;
    // Chained in the order given, so that a bucket is walked in list order.
    _next[_count] = -1;
    int8_t* link = &_heads[bucket];
    while (*link >= 0) link = &_next[static_cast<size_t>(*link)];
    *link = static_cast<int8_t>(_count);
    ++_count;
}

void JsonMemberNames::find(const Json* object, const Json** items) const {
    for (size_t i = 0; i < _count; ++i) items[i] = nullptr;
    size_t missing = _count;
    for (const Json* c = object ? object->child : nullptr; c && missing; c = c->next) {
        if (!c->name) continue;
        for (int i = _heads[bucketOf(c->name)]; i >= 0; i = _next[static_cast<size_t>(i)]) {
            const size_t k = static_cast<size_t>(i);
            if (!items[k] && jsonNameEquals(c->name, _names[k])) {
                items[k] = c;
                --missing;
            }
        }
    }
}

const char* Json_getString(const Json* object, const char* name, const char* defaultValue) {
    return jsonString(Json_getItem(object, name), defaultValue);
}

float Json_getFloat(const Json* object, const char* name, float defaultValue) {
    return jsonFloat(Json_getItem(object, name), defaultValue);
}

int Json_getInt(const Json* object, const char* name, int defaultValue) {
    return jsonInt(Json_getItem(object, name), defaultValue);
}

bool jsonGetBool(const Json* object, const char* name, bool defaultValue) {
    return jsonBool(Json_getItem(object, name), defaultValue);
}

const Json* jsonGetItemAt(const Json* object, int index) {
    if (!object || index < 0) return nullptr;
    const Json* c = object->child;
    while (c && index-- > 0) c = c->next;
    return c;
}

Json* jsonGetItemAt(Json* object, int index) {
    return const_cast<Json*>(jsonGetItemAt(static_cast<const Json*>(object), index));
}

}  // namespace engine
