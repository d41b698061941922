#pragma once
// The standard CRC-32 of the zip and PNG formats (reflected polynomial 0xEDB88320, initial
// value 0xFFFFFFFF, final inversion).

#include <cstddef>
#include <cstdint>

namespace ph {

// A null buffer gives 0.
std::uint32_t crc32(std::size_t length, const void* bytes);

}  // namespace ph
