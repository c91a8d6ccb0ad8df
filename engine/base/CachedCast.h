#pragma once
// dynamic_cast for hot paths. A cast across or down a class tree compares type names and walks the
// bases, which is slow when a layout casts every node it builds. Its outcome depends only on the
// object's dynamic type and on which subobject `from` points at, so the result's distance from the
// whole object is remembered per (type, subobject) and later casts of the same kind of object are a
// look-up and an addition. The result is exactly dynamic_cast's, null included.
//
// Each thread keeps its own entries; an object under construction or destruction casts as the
// type it has at that moment, as dynamic_cast does.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

template <class To, class From>
To* cachedDynamicCast(From* from) {
    static_assert(std::is_polymorphic_v<From>, "cachedDynamicCast needs a polymorphic source type");
    if (!from) return nullptr;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t fromOffset;  // where `from` sits in the whole object
        std::ptrdiff_t toOffset;    // where the result sits; kNone: the cast fails
    };
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    thread_local std::vector<Entry> t_entries;

    const std::type_info* type = &typeid(*from);
    const char* whole = static_cast<const char*>(dynamic_cast<const void*>(from));
    const std::ptrdiff_t fromOffset = reinterpret_cast<const char*>(from) - whole;
    for (const Entry& entry : t_entries) {
        if (entry.type != type || entry.fromOffset != fromOffset) continue;
        if (entry.toOffset == kNone) return nullptr;
        return reinterpret_cast<To*>(const_cast<char*>(whole + entry.toOffset));
    }
    To* to = dynamic_cast<To*>(from);
    t_entries.push_back({type, fromOffset, to ? reinterpret_cast<const char*>(to) - whole : kNone});
    return to;
}

}  // namespace engine
