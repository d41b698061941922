#include "render/YCbCrConversion.h"

#include <cstdint>
#include <cstring>

namespace pr {

namespace {

inline int clampInt(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

}  // namespace

void convertYCbCrToBgra(unsigned char* dest, const unsigned char* src, int width, int height,
                        int rowPadding)
{
    if (!dest || !src || width <= 0 || height <= 0)
        return;
    if (rowPadding < 0)
        rowPadding = 0;
    // Whole words in and out (the texel keeps its alpha byte): a loop the compiler turns into
    // vector code, which a movie frame of a million pixels needs every frame period.
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(dest);
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, src + 4 * static_cast<std::size_t>(x), 4);
            const int c = static_cast<int>((word >> 16) & 0xFF) - 16;
            const int d = static_cast<int>((word >> 8) & 0xFF) - 128;
            const int e = static_cast<int>(word & 0xFF) - 128;
            // Arithmetic shifts of possibly negative sums: divide-free fixed point.
            const int r = clampInt((298 * c + 409 * e + 128) >> 8);
            const int g = clampInt((298 * c - 100 * d - 208 * e + 128) >> 8);
            const int b = clampInt((298 * c + 516 * d + 128) >> 8);
            std::uint32_t texel;
            std::memcpy(&texel, out + x, 4);
            texel = (texel & 0xFF000000u) | static_cast<std::uint32_t>(r) << 16 |
                    static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
            std::memcpy(out + x, &texel, 4);
        }
        src += 4 * static_cast<std::size_t>(width);
        dest += (static_cast<std::size_t>(width) + static_cast<std::size_t>(rowPadding)) * 4;
    }
}

}  // namespace pr
