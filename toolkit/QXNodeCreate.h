#pragma once
// create() in the engine's style for initialisers that take arguments of their own: construct,
// run init(object), autorelease; null when init fails.
#include <new>

template <class T, class Init>
T* qxCreateWith(Init&& init) {
    T* object = new (std::nothrow) T();
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}
