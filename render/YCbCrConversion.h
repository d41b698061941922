#pragma once
// Packed YCbCr video words to BGRA texels (ITU-R BT.601 video range, 8-bit fixed point).

namespace pr {

// src: width x height words whose bytes are, from the lowest address, Cr, Cb, Y (the fourth is
// ignored). Each goes to a texel of dest as B, G, R; the texel's alpha byte is left as it is.
// After every row of width texels, dest skips rowPadding texels.
void convertYCbCrToBgra(unsigned char* dest, const unsigned char* src, int width, int height,
                        int rowPadding);

}  // namespace pr
