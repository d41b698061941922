/*
 * Computes a CRC-32 one byte at a time through a 256-entry table built at compile time.
 */
#include "platform/Crc32.h"

#include <array>

namespace ph {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Eight shifts push one whole byte through the polynomial, so step can replace them with a
        // single lookup.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crcTable = makeTable();

inline std::uint32_t step(std::uint32_t crc, unsigned char byte)
{
    return crcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

std::uint32_t crc32(std::size_t length, const void* bytes)
{
    if (!bytes)
        return 0;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t crc = 0xFFFFFFFFu;
    // Unrolled for speed; the result equals the byte loop's. A length of 19 takes two rounds here
    // and leaves three bytes below.
    while (length >= 8) {
        crc = step(crc, p[0]);
        crc = step(crc, p[1]);
        crc = step(crc, p[2]);
        crc = step(crc, p[3]);
        crc = step(crc, p[4]);
        crc = step(crc, p[5]);
        crc = step(crc, p[6]);
        crc = step(crc, p[7]);
        p += 8;
        length -= 8;
    }
    while (length--)
        crc = step(crc, *p++);
    // With a length of 0 the two inversions cancel and the result is 0.
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace ph
