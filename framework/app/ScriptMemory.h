#pragma once
// wf::ScriptMemory: the allocator of the program's Lua state.
//
// A scene of thousands of script-built objects has one Lua userdata per object, and every
// frame the script that drives them and the full collection visit each of them. From the
// general heap those small blocks lie scattered between the objects themselves, one cache line
// in ten; here every small block comes from slabs of blocks of its own size class, so blocks
// of one size made one after another lie side by side and a walk over them streams through
// memory. Freed small blocks are kept for reuse until the state closes; larger blocks come from
// the general heap.
//
// luabind keeps its object representation, which needs 16-byte alignment, in Lua full
// userdata. Lua 5.2 places a userdata's payload 40 bytes after the start of its block and only
// promises 8-byte alignment, so every block is handed out 8 bytes past a 16-byte boundary: the
// payloads then land on 16-byte boundaries.

#include <cstddef>
#include <vector>

namespace wf {

class ScriptMemory {
public:
    // Blocks up to this size come from the slabs.
    static constexpr std::size_t largestPooled = 256;
    static constexpr std::size_t blockShift = 8;

    ScriptMemory() = default;
    // Gives back every slab: only once the state that used this is closed.
    ~ScriptMemory();
    ScriptMemory(const ScriptMemory&) = delete;
    ScriptMemory& operator=(const ScriptMemory&) = delete;

    // The state's lua_Alloc, with this object as its user data.
    static void* allocate(void* memory, void* block, std::size_t oldSize, std::size_t size);

    // Gives back every slab and forgets every block: only after lua_close of the state.
    void reset();

private:
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t classCount = largestPooled / granule;
    static constexpr std::size_t slabBytes = 64 * 1024;

    static std::size_t classOf(std::size_t size) { return (size + granule - 1) / granule - 1; }

    void* obtain(std::size_t size);
    void give(void* block, std::size_t size);
    void* takeSlot(std::size_t sizeClass);

    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* freeBlocks[classCount] = {};
    // The unused rest of each class's newest slab.
    char* nextSlot[classCount] = {};
    char* slabEnd[classCount] = {};
    std::vector<void*> slabs;
};

}  // namespace wf
