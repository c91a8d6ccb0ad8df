#pragma once
// dynamic_cast for hot paths. A cast across or down a class tree compares type names and walks the
// bases, which is slow when a layout casts every node it builds. Its outcome depends only on the
// virtual table that `from` points at: that table names the object's dynamic type and where
// `from` sits in it (and, while the object is being built or destroyed, which stage it is in). So
// the distance from `from` to the result is remembered per table, and later casts from the same
// kind of subobject are a look-up and an addition. The result is exactly dynamic_cast's, null
// included; an object under construction or destruction casts as the type it has at that moment,
// as dynamic_cast does.
//
// The table pointer is the first word of every polymorphic subobject (the C++ ABI of the
// platforms we build for). Each cast kind (To, From) keeps one small table of entries shared by
// all threads: entries are only ever added, each with one atomic claim, and a cast that finds the
// table full or an entry still being written just calls dynamic_cast.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

namespace cast_detail {

class CastCache {
public:
    static constexpr std::ptrdiff_t kFails = PTRDIFF_MIN;  // the cast gives null

    // The remembered distance for the table, or false when there is none (yet).
    bool find(const void* vtable, std::ptrdiff_t& distance) const {
        for (std::size_t i = start(vtable), probes = 0; probes < kSlots; i = (i + 1) % kSlots, ++probes) {
            const void* key = _slots[i].vtable.load(std::memory_order_acquire);
            if (key == nullptr) return false;
            if (key != vtable) continue;
            distance = _slots[i].distance.load(std::memory_order_acquire);
            return distance != kPending;
        }
        return false;
    }

    void add(const void* vtable, std::ptrdiff_t distance) {
        for (std::size_t i = start(vtable), probes = 0; probes < kSlots; i = (i + 1) % kSlots, ++probes) {
            const void* key = nullptr;
            if (_slots[i].vtable.compare_exchange_strong(key, vtable, std::memory_order_acq_rel)) {
                _slots[i].distance.store(distance, std::memory_order_release);
                return;
            }
            if (key == vtable) return;  // another thread added it
        }
    }

private:
    static constexpr unsigned kSlotBits = 6;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    static constexpr std::ptrdiff_t kPending = PTRDIFF_MAX;  // claimed, the distance not written yet

    // Where the table's probe starts: a multiplicative hash of its address.
    static std::size_t start(const void* vtable) {
        const std::uint64_t address = reinterpret_cast<std::uintptr_t>(vtable);
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    struct Slot {
        std::atomic<const void*> vtable{nullptr};
        std::atomic<std::ptrdiff_t> distance{kPending};
    };
    Slot _slots[kSlots];
};

template <class From>
const void* vtableOf(const From* from) {
    const void* vtable;
    std::memcpy(&vtable, static_cast<const void*>(from), sizeof vtable);
    return vtable;
}

// The first cast from a kind of subobject: out of line, so that the look-up stays small.
template <class To, class From>
[[gnu::noinline]] To* castAndRemember(From* from, const void* vtable, CastCache& cache) {
    To* to = dynamic_cast<To*>(from);
    cache.add(vtable, to ? reinterpret_cast<std::intptr_t>(to) - reinterpret_cast<std::intptr_t>(from)
                         : CastCache::kFails);
    return to;
}

}  // namespace cast_detail

template <class To, class From>
To* cachedDynamicCast(From* from) {
    static_assert(std::is_polymorphic_v<From>, "cachedDynamicCast needs a polymorphic source type");
    if (!from) return nullptr;
    constinit static cast_detail::CastCache cache;
    const void* vtable = cast_detail::vtableOf(from);
    std::ptrdiff_t distance;
    if (!cache.find(vtable, distance)) return cast_detail::castAndRemember<To>(from, vtable, cache);
    if (distance == cast_detail::CastCache::kFails) return nullptr;
    return reinterpret_cast<To*>(reinterpret_cast<std::intptr_t>(from) + distance);
}

}  // namespace engine
