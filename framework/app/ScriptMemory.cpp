#include "framework/app/ScriptMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wf {

ScriptMemory::~ScriptMemory()
{
    reset();
}

void ScriptMemory::reset()
{
    for (void* slab : slabs)
        std::free(slab);
    slabs.clear();
    std::fill(std::begin(freeBlocks), std::end(freeBlocks), nullptr);
    std::fill(std::begin(nextSlot), std::end(nextSlot), nullptr);
    std::fill(std::begin(slabEnd), std::end(slabEnd), nullptr);
}

void* ScriptMemory::takeSlot(std::size_t sizeClass)
{
    if (FreeBlock* block = freeBlocks[sizeClass]) {
        freeBlocks[sizeClass] = block->next;
        return block;
    }
    const std::size_t slot = (sizeClass + 1) * granule;
    if (static_cast<std::size_t>(slabEnd[sizeClass] - nextSlot[sizeClass]) < slot) {
        // malloc aligns to 16: the first slot starts blockShift past it, and so does every
        // other (the slot sizes are multiples of 16).
        char* slab = static_cast<char*>(std::malloc(slabBytes));
        if (!slab)
            return nullptr;
        slabs.push_back(slab);
        nextSlot[sizeClass] = slab + blockShift;
        slabEnd[sizeClass] = slab + slabBytes;
    }
    char* block = nextSlot[sizeClass];
    nextSlot[sizeClass] += slot;
    return block;
}

void* ScriptMemory::obtain(std::size_t size)
{
    if (size <= largestPooled)
        return takeSlot(classOf(size));
    char* base = static_cast<char*>(std::malloc(size + blockShift));
    return base ? base + blockShift : nullptr;
}

void ScriptMemory::give(void* block, std::size_t size)
{
    if (size <= largestPooled) {
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        const std::size_t sizeClass = classOf(size);
        freed->next = freeBlocks[sizeClass];
        freeBlocks[sizeClass] = freed;
        return;
    }
    std::free(static_cast<char*>(block) - blockShift);
}

void* ScriptMemory::allocate(void* memory, void* block, std::size_t oldSize, std::size_t size)
{
    ScriptMemory& self = *static_cast<ScriptMemory*>(memory);
    // For a new block Lua passes the kind of object in oldSize; for any other it is the size
    // the block was made with, so the size alone tells where a block came from.
    if (!block)
        oldSize = 0;
    if (size == 0) {
        if (block)
            self.give(block, oldSize);
        return nullptr;
    }
    if (block) {
        if (oldSize <= largestPooled && size <= largestPooled) {
            if (classOf(oldSize) == classOf(size))
                return block;
        } else if (oldSize > largestPooled && size > largestPooled) {
            char* grown = static_cast<char*>(std::realloc(static_cast<char*>(block) - blockShift, size + blockShift));
            return grown ? grown + blockShift : nullptr;
        }
    }
    void* fresh = self.obtain(size);
    if (!fresh) {
        // Lua counts on a shrinking block never failing: the block stays as it is (it is large
        // enough for the class it will be given back to).
        return block && size <= oldSize ? block : nullptr;
    }
    if (!block)
        return fresh;
    std::memcpy(fresh, block, std::min(oldSize, size));
    self.give(block, oldSize);
    return fresh;
}

}  // namespace wf
