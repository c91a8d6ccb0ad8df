#pragma once
// Reference counting in the engine's style: an object starts with one reference owned by its
// creator; autorelease() hands that reference to the per-frame pool, which drops it when the
// frame ends. Main thread only.
#include <cassert>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() {
        assert(_referenceCount > 0 && "retain of a freed object");
        ++_referenceCount;
    }
    void release() {
        assert(_referenceCount > 0 && "release of a freed object");
        if (--_referenceCount == 0) delete this;
    }
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Objects made and not yet freed, of every Ref type, in the whole process (thread-safe; some
    // are made on loader threads). What a long run watches to see that nothing piles up.
    static std::size_t getLiveCount();

protected:
    Ref();

private:
    unsigned int _referenceCount = 1;
};

// The pool the frame loop drains after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object) { _objects.push_back(object); }
    // Releases every pooled object once. Objects autoreleased while draining land in the next frame's pool.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// create() in the engine's style: construct, run init(args...), autorelease; null when init fails.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same for initialisers with names of their own: construct, run init(object), autorelease;
// null when init fails. createObjectWith<Sprite>([&](Sprite* s) { return s->initWithFile(name); })
template <class T, class Init>
T* createObjectWith(Init&& init) {
    T* object = new (std::nothrow) T();
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Owning smart pointer for Ref objects held outside the scene graph.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { if (_p) _p->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(_p, o._p); return *this; }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }
    bool operator==(const RefPtr& o) const { return _p == o._p; }
    bool operator==(const T* o) const { return _p == o; }

private:
    T* _p = nullptr;
};

}  // namespace engine
