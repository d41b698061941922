/*
 * Exercises the memory callback that ScriptMemory offers to Lua, first with hand-made requests and
 * then under real Lua states. The first two tests write seeded byte patterns into their blocks, so
 * content lost in a resize or overwritten by a neighbour shows up when the pattern is checked. The
 * callback is told the old size on each resize and free, so the tests keep every block's current
 * size beside it. The last test runs a script that allocates heavily, closes the state, resets the
 * memory and does it all again on the same object.
 */
#include "framework/app/ScriptMemory.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using wf::ScriptMemory;

// A null block asks for a new one, and the tests then pass a Lua type tag as oldSize; a size of 0
// frees the block.
void* alloc(ScriptMemory& memory, void* block, std::size_t oldSize, std::size_t size)
{
    return ScriptMemory::allocate(&memory, block, oldSize, size);
}

// Byte i holds seed + i modulo 256, so shifted content fails the check as well as overwritten
// content. With seed 7, byte 249 wraps to 0.
void fill(void* block, std::size_t size, unsigned char seed)
{
    auto* bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i);
}

bool holds(const void* block, std::size_t size, unsigned char seed)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(seed + i))
            return false;
    }
    return true;
}

// A userdata's payload starts 40 bytes into its block and must be 16-byte aligned.
bool payloadAligned(const void* block)
{
    // 40 is 8 modulo 16, so the block's own address must also be 8 modulo 16: 0x1008 + 40 = 0x1030
    // passes, 0x1000 does not.
    return (reinterpret_cast<std::uintptr_t>(block) + 40) % 16 == 0;
}

TEST(ScriptMemoryTest, ResizesKeepContentAndAlignmentAcrossSizeClassesAndTheHeap)
{
    ScriptMemory memory;
    // Within a class, between classes both ways, from the slabs to the heap and back, and
    // within the heap.
    const std::size_t steps[] = {1, 16, 17, 40, 96, 255, 256, 257, 1000, 200, 8, 5000, 300, 100, 1};
    void* block = alloc(memory, nullptr, LUA_TSTRING, steps[0]);
    ASSERT_NE(block, nullptr);
    fill(block, steps[0], 7);
    for (std::size_t i = 1; i < sizeof steps / sizeof steps[0]; ++i) {
        const std::size_t from = steps[i - 1], to = steps[i];
        void* resized = alloc(memory, block, from, to);
        ASSERT_NE(resized, nullptr) << from << " -> " << to;
        EXPECT_TRUE(payloadAligned(resized)) << to;
        // Only the smaller of the two sizes can survive: 1000 -> 200 checks 200 bytes, 8 -> 5000
        // checks 8.
        EXPECT_TRUE(holds(resized, from < to ? from : to, 7)) << from << " -> " << to;
        // Refilled over the whole new size, so that the next step knows each byte it may have to
        // find again.
        fill(resized, to, 7);
        block = resized;
    }
    // A resize inside the block's class keeps the block.
    void* same = alloc(memory, block, 1, 9);
    EXPECT_EQ(same, block);
    EXPECT_EQ(alloc(memory, same, 9, 0), nullptr);
}

TEST(ScriptMemoryTest, LiveBlocksNeverOverlapAndFreedOnesAreReused)
{
    ScriptMemory memory;
    struct Live {
        unsigned char* block;
        std::size_t size;
    };
    std::vector<Live> live;
    for (std::size_t i = 0; i < 5000; ++i) {
        // 37 and 300 share no factor, so each run of 300 blocks takes every size from 1 to 300
        // once, in mixed order.
        const std::size_t size = 1 + (i * 37) % 300;
        auto* block = static_cast<unsigned char*>(alloc(memory, nullptr, LUA_TUSERDATA, size));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(payloadAligned(block));
        fill(block, size, static_cast<unsigned char>(i));
        live.push_back({block, size});
    }
    std::set<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    for (const Live& entry : live) {
        const auto start = reinterpret_cast<std::uintptr_t>(entry.block);
        ranges.insert({start, start + entry.size});
    }
    // The set is sorted by start address, so comparing each start with the previous end is enough.
    // Two blocks with the same start and size would merge into one entry, but their seeds differ,
    // so the pattern check below would fail for the earlier one.
    std::uintptr_t end = 0;
    for (const auto& range : ranges) {
        EXPECT_GE(range.first, end);
        end = range.second;
    }
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_TRUE(holds(live[i].block, live[i].size, static_cast<unsigned char>(i))) << i;

    // A freed small block is the next one of its class.
    void* freed = live[10].block;
    const std::size_t size = live[10].size;
    alloc(memory, freed, size, 0);
    // Asked for under another type tag than the freed block had: reuse goes by size.
    EXPECT_EQ(alloc(memory, nullptr, LUA_TTABLE, size), freed);
    // Block 10 is left out because its address is live again through the allocation above; it is
    // freed last.
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i != 10)
            alloc(memory, live[i].block, live[i].size, 0);
    }
    alloc(memory, freed, size, 0);
}

TEST(ScriptMemoryTest, CarriesALuaStateThroughCollectionsAndAFreshStateAfterReset)
{
    ScriptMemory memory;
    for (int round = 0; round < 2; ++round) {
        lua_State* L = lua_newstate(&ScriptMemory::allocate, &memory);
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        const char* script = R"lua(
            local kept = {}
            for i = 1, 20000 do
              local t = { i, tostring(i) .. "x", string.rep("y", i % 300) }
              if i % 3 == 0 then kept[#kept + 1] = t end
            end
            collectgarbage()
            local ok = #kept == 6666
            for i, t in ipairs(kept) do
              if t[1] ~= 3 * i or t[2] ~= tostring(3 * i) .. "x" or #t[3] ~= (3 * i) % 300 then ok = false end
            end
            kept = nil
            collectgarbage()
            result = ok
        )lua";
        ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
        lua_getglobal(L, "result");
        EXPECT_TRUE(lua_toboolean(L, -1));
        // Closing comes before the reset, because lua_close still returns the state's blocks
        // through the callback.
        lua_close(L);
        memory.reset();
    }
}

}  // namespace
