#pragma once
// Intrusive reference counting: the base of every shared object.
//
// A new object starts with a count of 1, which belongs to whoever created it. The count is a
// plain integer: the program runs on one thread and no counted object may cross to another.

#include <cstddef>
#include <cstdint>

namespace ph {

class RefCounter;

// The control block behind weak references to a counted object: made on first use, it lives
// as long as the object or any weak reference holds it. From the moment the object starts to
// die (its count reached zero, or it is deleted directly), object() is null, so a weak
// reference never reaches a half-destroyed or freed object.
class WeakLink {
public:
    WeakLink(const WeakLink&) = delete;
    WeakLink& operator=(const WeakLink&) = delete;

    const RefCounter* object() const noexcept { return target; }
    bool alive() const noexcept { return target != nullptr; }

    void retain() noexcept { ++uses; }
    void release() noexcept
    {
        if (--uses == 0)
            delete this;
    }

    // From slabs of links (RefCounter.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // References to the object that scripts hold and may give back (a script's own AddRef,
    // the creation reference of an object a script built or was handed): a script's Release
    // or Autorelease beyond these would take a reference that some owner still counts on.
    std::int32_t scriptReferences = 0;

private:
    friend class RefCounter;
    explicit WeakLink(const RefCounter* object) noexcept : target(object) {}
    ~WeakLink() = default;

    const RefCounter* target;
    std::int32_t uses = 1;  // the object's own
};

class RefCounter {
public:
    RefCounter() noexcept : refcount(1) {}
    // A copy is a new object: it starts with its own creator's reference (and no weak link).
    RefCounter(const RefCounter&) noexcept : refcount(1) {}
    RefCounter& operator=(const RefCounter&) noexcept { return *this; }
    virtual ~RefCounter()
    {
        if (link) {
            link->target = nullptr;
            link->release();
        }
    }

    void AddRef() const noexcept { ++refcount; }

    // Deletes the object through its virtual destructor when the count reaches exactly 0.
    void Release() const noexcept
    {
        if (--refcount == 0) {
            // Weak references read null before the first destructor runs.
            if (link)
                link->target = nullptr;
            delete this;
        }
    }

    // Hands one of the caller's references to the current autorelease pool (the count does not
    // change); the pool releases it when it ends. Null is returned unchanged. Outside every
    // pool the reference is kept (the object leaks) and an error record is written.
    static const RefCounter* Autorelease(const RefCounter* object);

    std::int32_t refCount() const noexcept { return refcount; }

    // The object's weak link, made on first use (the object keeps one use of it; take your own
    // with retain). A dying object's link is already cleared.
    WeakLink* weakLink() const
    {
        if (!link)
            link = new WeakLink(refcount > 0 ? this : nullptr);
        return link;
    }

private:
    mutable std::int32_t refcount;
    mutable WeakLink* link = nullptr;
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
