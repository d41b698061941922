#include "render/YCbCrConversion.h"

namespace pr {

namespace {

inline unsigned char clampByte(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

void convertYCbCrToBgra(unsigned char* dest, const unsigned char* src, int width, int height,
                        int rowPadding)
{
    if (!dest || !src || width <= 0 || height <= 0)
        return;
    if (rowPadding < 0)
        rowPadding = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int c = static_cast<int>(src[2]) - 16;
            const int d = static_cast<int>(src[1]) - 128;
            const int e = static_cast<int>(src[0]) - 128;
            // Arithmetic shifts of possibly negative sums: divide-free fixed point.
            dest[2] = clampByte((298 * c + 409 * e + 128) >> 8);
            dest[1] = clampByte((298 * c - 100 * d - 208 * e + 128) >> 8);
            dest[0] = clampByte((298 * c + 516 * d + 128) >> 8);
            src += 4;
            dest += 4;
        }
        dest += static_cast<long>(rowPadding) * 4;
    }
}

}  // namespace pr
