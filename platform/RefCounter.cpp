#include "platform/RefCounter.h"

#include <cstdlib>
#include <new>

namespace ph {

namespace {

// Weak links come from slabs of their own: a script checks the link of every object it calls,
// and thousands of links side by side stay in the caches where links scattered between the
// objects would not. Like the counts, the links belong to the one thread of the program.
union LinkSlot {
    LinkSlot* next;
    alignas(WeakLink) unsigned char bytes[sizeof(WeakLink)];
};

constexpr std::size_t slotsPerSlab = 4096;

struct LinkSlab {
    LinkSlab* previous;
    LinkSlot slots[slotsPerSlab];
};

// The sanitizer build keeps the plain heap, so that it still sees a link used after its end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

// Never given back: links may die during the program's exit, after every static.
LinkSlot* freeSlots = nullptr;
LinkSlab* newestSlab = nullptr;
std::size_t slotsUsed = slotsPerSlab;

}  // namespace

void* WeakLink::operator new(std::size_t size)
{
    static_assert(sizeof(LinkSlot) == sizeof(WeakLink), "a slot is a link");
    if (!pooled || size != sizeof(WeakLink))
        return ::operator new(size);
    if (LinkSlot* slot = freeSlots) {
        freeSlots = slot->next;
        return slot;
    }
    if (slotsUsed == slotsPerSlab) {
        auto* slab = static_cast<LinkSlab*>(std::malloc(sizeof(LinkSlab)));
        if (!slab)
            throw std::bad_alloc();
        slab->previous = newestSlab;
        newestSlab = slab;
        slotsUsed = 0;
    }
    return &newestSlab->slots[slotsUsed++];
}

void WeakLink::operator delete(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (!pooled || size != sizeof(WeakLink)) {
        ::operator delete(block);
        return;
    }
    auto* slot = static_cast<LinkSlot*>(block);
    slot->next = freeSlots;
    freeSlots = slot;
}

}  // namespace ph
