#pragma once
// Autorelease pools: scoped collectors of references handed over by RefCounter::Autorelease.
//
// Pools nest on a global stack; `current` is the innermost. When a pool ends it first makes the
// next outer pool current and only then releases every collected entry once, in the order they
// were added, so objects autoreleased while it drains land in the outer pool.

#include "platform/RefCounter.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace ph {

class AutoreleasePool {
public:
    AutoreleasePool();
    virtual ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    // Always a local object of the function that opens it.
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    // Appends the object to the current pool's list; the caller has tested it for null.
    static void add(const RefCounter* object);

    // Number of references the pool holds (an object may stand in it more than once).
    std::size_t size() const { return objects.size(); }

    static AutoreleasePool* current;
    static std::deque<AutoreleasePool*> stack;

private:
    std::vector<const RefCounter*> objects;
};

}  // namespace ph
