/*
 * Reads from a retained data block by moving an offset through it; data() hands out the block's
 * own buffer without copying.
 */
#include "platform/MemoryReader.h"

#include <cstring>

namespace ph {

MemoryReader::MemoryReader(Data<char>* data) : block(data, retainRef) {}

int MemoryReader::read(void* buffer, int n)
{
    if (n <= 0)
        return 0;
    const std::uint64_t count = static_cast<std::uint64_t>(block->count);
    // The sum is made in 64 bits so it cannot wrap. With 10 bytes and position 8, n = 2 is copied,
    // while n = 3 copies nothing and moves the position to 10.
    if (position + static_cast<std::uint64_t>(n) <= count) {
        std::memcpy(buffer, block->buffer + position, static_cast<std::size_t>(n));
        position += static_cast<std::uint32_t>(n);
        return n;
    }
    position = static_cast<std::uint32_t>(count);
    return 0;
}

int MemoryReader::size()
{
    return block->count;
}

bool MemoryReader::seek(int p)
{
    if (p < 0 || p > block->count)
        return false;
    position = static_cast<std::uint32_t>(p);
    return true;
}

const char* MemoryReader::data()
{
    return block->buffer;
}

int MemoryReader::tell()
{
    return static_cast<int>(position);
}

bool MemoryReader::eof()
{
    return position >= static_cast<std::uint32_t>(block->count);
}

}  // namespace ph
