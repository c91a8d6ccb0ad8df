/*
 * Counts live objects as they are built and destroyed, and holds the one pool that keeps
 * autoreleased references until the frame loop drains it.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
// Relaxed order is enough because the count guards no other data.
std::atomic<std::size_t> s_liveCount{0};

AutoreleasePool& pool() {
    static AutoreleasePool instance;
    return instance;
}
}  // namespace

Ref::Ref() { s_liveCount.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() { s_liveCount.fetch_sub(1, std::memory_order_relaxed); }

std::size_t Ref::getLiveCount() { return s_liveCount.load(std::memory_order_relaxed); }

Ref* Ref::autorelease() {
    pool().addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() { return &pool(); }

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    // Swapping the list out first lets a destructor autorelease more objects without disturbing
    // the loop below.
    draining.swap(_objects);
    for (Ref* object : draining) object->release();
    // Keep the storage for the next frame, unless releasing autoreleased objects into it.
    if (_objects.empty()) {
        draining.clear();
        _objects.swap(draining);
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
