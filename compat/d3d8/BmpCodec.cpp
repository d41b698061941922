/*
 * Writes 32-bit pixels as an uncompressed BMP in memory: 54 bytes of headers, then the rows from
 * last to first. Multi-byte fields go through put16 and put32, low byte first.
 */
#include "compat/d3d8/ImageCodec.h"

namespace compat::d3d8 {

namespace {
void put16(std::vector<BYTE>& v, uint32_t x) {
    v.push_back(BYTE(x));
    v.push_back(BYTE(x >> 8));
}
void put32(std::vector<BYTE>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}
}  // namespace

bool ImageCodec::encodeBmp(const BYTE* bgra, UINT width, UINT height, UINT pitch, bool alpha,
                           std::vector<BYTE>& out) {
    out.clear();
    const uint32_t bpp = alpha ? 4 : 3;
    // BMP rows end on a 4-byte boundary: 5 pixels of 3 bytes make 15, rounded up to 16.
    const uint32_t rowBytes = (width * bpp + 3) & ~3u;
    const uint64_t imageBytes = uint64_t(rowBytes) * height;
    // Computed in 64 bits so that the product cannot wrap before this test; out is left empty on
    // refusal.
    if (imageBytes > 0x7FFFFFFFu - 54) return false;
    out.reserve(size_t(54 + imageBytes));
    // File header, then a BITMAPINFOHEADER; rows are stored bottom-up.
    out.push_back('B');
    out.push_back('M');
    put32(out, uint32_t(54 + imageBytes));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    // A positive height marks the rows as bottom-up.
    put32(out, height);
    put16(out, 1);
    put16(out, bpp * 8);
    put32(out, 0);  // BI_RGB
    put32(out, uint32_t(imageBytes));
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (UINT y = height; y-- > 0;) {
        const BYTE* s = bgra + size_t(y) * pitch;
        size_t start = out.size();
        for (UINT x = 0; x < width; ++x, s += 4) {
            out.push_back(s[0]);
            out.push_back(s[1]);
            out.push_back(s[2]);
            if (alpha) out.push_back(s[3]);
        }
        out.resize(start + rowBytes, 0);
    }
    return true;
}

}  // namespace compat::d3d8
