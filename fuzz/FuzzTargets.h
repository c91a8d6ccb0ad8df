#pragma once
// The bodies of the fuzz targets for the engine's readers of outside files. Each libFuzzer entry
// point in this folder calls one of them; the replay test in tests/engine/data runs them over the
// seed files and seeded mutations, so the sanitizer builds exercise them without libFuzzer.
// Every target aborts when the reader breaks one of its own promises.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/Json.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace clinic_fuzz {

inline void check(bool condition) {
    if (!condition) std::abort();
}

// Parses, then walks every node: child counts match the links, object members have names, every
// string is terminated, and the getters stay inside the tree.
inline int fuzzJson(const uint8_t* data, size_t size) {
    using namespace engine;
    JsonPtr doc(Json_createWithLength(reinterpret_cast<const char*>(data), size));
    if (!doc) {
        check(std::strlen(Json_getError()) > 0);
        return 0;
    }
    std::vector<const Json*> pending{doc.get()};
    while (!pending.empty()) {
        const Json* node = pending.back();
        pending.pop_back();
        int count = 0;
        for (const Json* c = node->child; c; c = c->next) {
            ++count;
            check(node->type == JsonType::Object ? c->name != nullptr : c->name == nullptr);
            if (c->name) (void)std::strlen(c->name);
            check((c->type == JsonType::String) == (c->valueString != nullptr));
            if (c->valueString) (void)std::strlen(c->valueString);
            pending.push_back(c);
        }
        check(count == node->size);
        check(jsonGetItemAt(node, node->size) == nullptr);
        if (node->size > 0) check(jsonGetItemAt(node, node->size - 1) != nullptr);
        (void)Json_getString(node, "name", "");
        (void)Json_getInt(node, "x", 0);
        (void)Json_getFloat(node, "scaleX", 1.0f);
        (void)jsonGetBool(node, "visible", true);
    }
    return 0;
}

// Parses as any plist; a dict is written back and read again, and the second writing must equal
// the first (writing what was read is stable).
inline int fuzzPlist(const uint8_t* data, size_t size) {
    using namespace engine;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    Value root = PropertyList::valueFromString(text, &ok);
    check(ok == !root.isNull());
    if (root.getType() == Value::Type::MAP) {
        std::string first = PropertyList::toXml(root.asValueMap());
        std::string second = PropertyList::toXml(PropertyList::valueMapFromString(first));
        check(first == second);
    }
    for (const Value& item : root.asValueVector()) {
        (void)PointFromString(item.asString());
        (void)RectFromString(item.asString());
    }
    return 0;
}

inline std::string fuzzFolder() {
    static const std::string folder = [] {
        std::string f = engine::FileUtils::getInstance()->getTemporaryPath() + "fuzz-userdefault-" +
                        std::to_string(::getpid()) + "/";
        engine::FileUtils::getInstance()->createDirectory(f);
        return f;
    }();
    return folder;
}

// Loads the bytes as the store's file, reads and writes through it, and checks that a flushed
// store reads back to the same file.
inline int fuzzUserDefault(const uint8_t* data, size_t size) {
    using namespace engine;
    auto* files = FileUtils::getInstance();
    std::string path = fuzzFolder() + "UserDefault.xml";
    check(files->writeDataToFile(std::vector<uint8_t>(data, data + size), path));
    UserDefault* store = UserDefault::getInstance();
    store->setFilePath(path);
    (void)store->getIntegerForKey("heartNum", 7);
    (void)store->getBoolForKey("isFirstPlay", true);
    (void)store->getFloatForKey("volume", 0.5f);
    (void)store->getDoubleForKey("volume", 0.5);
    (void)store->getStringForKey("gotGifts", "0");
    const std::string value = "a&<\"'>\n\r\t\x01 end ";
    store->setStringForKey("fuzz key", value);
    check(store->flush());
    std::string written = files->getStringFromFile(path);

    store->reload();
    check(store->getStringForKey("fuzz key") == value);
    store->deleteValueForKey("fuzz key");
    store->setStringForKey("fuzz key", value);
    check(store->flush());
    check(files->getStringFromFile(path) == written);
    return 0;
}

}  // namespace clinic_fuzz
