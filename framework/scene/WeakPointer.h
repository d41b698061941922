#pragma once
// wf::WeakPointer<T>: a reference to a scene object that does not keep it alive and reads as
// null once the object is gone. Used where one object points at another that it does not own
// (an element's link, an animator's element), so that destroying the target cannot leave a
// dangling pointer behind.

#include "platform/Pointer.h"
#include "platform/RefCounter.h"

namespace wf {

// Shared between an object and its weak pointers; the object clears `alive` when it dies.
class LifeToken : public ph::RefCounter {
public:
    bool alive = true;
};

template <class T>
class WeakPointer {
public:
    WeakPointer() = default;
    WeakPointer(T* object) { *this = object; }

    WeakPointer& operator=(T* object)
    {
        ptr = object;
        token = object ? object->lifeToken() : ph::Pointer<LifeToken>();
        return *this;
    }

    T* get() const { return token && token->alive ? ptr : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset()
    {
        ptr = nullptr;
        token.reset();
    }

private:
    T* ptr = nullptr;
    ph::Pointer<LifeToken> token;
};

}  // namespace wf
