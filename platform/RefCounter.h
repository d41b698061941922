#pragma once
// Intrusive reference counting: the base of every shared object.
//
// A new object starts with a count of 1, which belongs to whoever created it. The count is a
// plain integer: the program runs on one thread and no counted object may cross to another.

#include <cstdint>

namespace ph {

class RefCounter {
public:
    RefCounter() noexcept : refcount(1) {}
    // A copy is a new object: it starts with its own creator's reference.
    RefCounter(const RefCounter&) noexcept : refcount(1) {}
    RefCounter& operator=(const RefCounter&) noexcept { return *this; }
    virtual ~RefCounter() = default;

    void AddRef() const noexcept { ++refcount; }

    // Deletes the object through its virtual destructor when the count reaches exactly 0.
    void Release() const noexcept
    {
        if (--refcount == 0)
            delete this;
    }

    // Hands one of the caller's references to the current autorelease pool (the count does not
    // change); the pool releases it when it ends. Null is returned unchanged. Outside every
    // pool the reference is kept (the object leaks) and an error record is written.
    static const RefCounter* Autorelease(const RefCounter* object);

    std::int32_t refCount() const noexcept { return refcount; }

private:
    mutable std::int32_t refcount;
};

// Typed form of RefCounter::Autorelease for call sites that keep using the object.
template <class T>
inline T* autorelease(T* object)
{
    RefCounter::Autorelease(object);
    return object;
}

}  // namespace ph

#include "platform/Pointer.h"
#include "platform/AutoreleasePool.h"
