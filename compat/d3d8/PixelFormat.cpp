/*
 * Answers size and capability questions about Direct3D 8 pixel formats and converts pixels between
 * them and 32-bit B,G,R,A bytes. The size functions build on one another: a level's size is its
 * pitch times its row count, and both switch from pixels to 4x4 blocks for compressed formats.
 * Reading goes through toBgra, which decodes compressed data block by block with decodeBlock and
 * unpacks other formats pixel by pixel. fromBgra packs the other way for uncompressed formats.
 * Nothing is kept between calls, so the caller supplies buffers large enough for the pitches it
 * passes.
 */
#include "compat/d3d8/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace compat::d3d8 {

bool PixelFormat::isBlockCompressed(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 ||
           f == D3DFMT_DXT5;
}

// The result 0 means that the format has no blocks.
UINT PixelFormat::blockBytes(D3DFORMAT f) {
    if (f == D3DFMT_DXT1) return 8;
    return isBlockCompressed(f) ? 16 : 0;
}

// Depth and compressed formats fall to 0, which pitch and rowCount pass on as an empty size.
UINT PixelFormat::bytesPerPixel(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8L8:
            return 2;
        case D3DFMT_A8:
        case D3DFMT_L8:
            return 1;
        default:
            return 0;
    }
}

bool PixelFormat::isDepth(D3DFORMAT f) {
    return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D24S8 ||
           f == D3DFMT_D24X8 || f == D3DFMT_D32 || f == D3DFMT_D15S1 || f == D3DFMT_D24X4S4;
}

bool PixelFormat::hasStencil(D3DFORMAT f) {
    return f == D3DFMT_D24S8 || f == D3DFMT_D15S1 || f == D3DFMT_D24X4S4;
}

// R8G8B8 is absent although bytesPerPixel and toBgra handle it, so a format that can be converted
// is not necessarily one a texture can have.
bool PixelFormat::isTextureFormat(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
            return true;
        default:
            return isBlockCompressed(f);
    }
}

// These are also the formats fromBgra packs; a format added here needs a packing case there.
bool PixelFormat::isRenderTargetFormat(D3DFORMAT f) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 ||
           f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5;
}

// DXT1 counts as having alpha because its blocks can hold fully transparent pixels.
bool PixelFormat::hasAlpha(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8:
        case D3DFMT_A8L8:
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            return true;
        default:
            return false;
    }
}

// Widths round up to whole blocks: a DXT1 row 5 pixels wide needs (5 + 3) / 4 = 2 blocks, or 16
// bytes. Uncompressed rows are packed tightly, without alignment padding.
UINT PixelFormat::pitch(D3DFORMAT f, UINT width) {
    if (isBlockCompressed(f)) return ((width + 3) / 4) * blockBytes(f);
    return width * bytesPerPixel(f);
}

// A compressed level 1 or 2 pixels high still occupies one full row of blocks. The test of
// bytesPerPixel gives formats without storage 0 rows instead of the height.
UINT PixelFormat::rowCount(D3DFORMAT f, UINT height) {
    if (isBlockCompressed(f)) return (height + 3) / 4;
    return bytesPerPixel(f) ? height : 0;
}

// A 10 x 6 DXT5 level has a pitch of 3 * 16 = 48 and 2 block rows, so 96 bytes. The pitch is
// widened before the multiplication so that the product is formed in size_t.
size_t PixelFormat::levelSize(D3DFORMAT f, UINT width, UINT height) {
    return size_t(pitch(f, width)) * rowCount(f, height);
}

namespace {

// Expands to 0x00RRGGBB by repeating each channel's high bits in its low bits, so that full
// intensity stays full: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The alpha byte is
// left 0.
inline uint32_t expand565(uint16_t c) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

inline uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Blends the three colour bytes separately so that no carry crosses channels. Callers pass weights
// that add up to div, which keeps each result within 0 to 255. Alpha is not blended and comes out
// 0, so callers set it themselves.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((channel(a, shift) * wa + channel(b, shift) * wb) / div) << shift;
    return out;
}

// Assembles the value from bytes, low byte first, so the pointer needs no alignment.
inline uint16_t read16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Decodes the 8-byte colour part shared by all DXT formats: two 5-6-5 end colours, then a 2-bit
// palette index per pixel.
void decodeColorBlock(const BYTE* block, bool allowTransparent, uint32_t out[16]) {
    uint16_t c0 = read16(block), c1 = read16(block + 2);
    uint32_t colors[4];
    colors[0] = expand565(c0) | 0xFF000000u;
    colors[1] = expand565(c1) | 0xFF000000u;
    // The order of the end colours selects the palette. With c0 > c1 there are two blends at
    // thirds, so channel values 255 and 0 give 170 and 85. Otherwise there is one midpoint and a
    // transparent entry, which only DXT1 may use; the other formats carry alpha separately and use
    // thirds in either order.
    if (c0 > c1 || !allowTransparent) {
        colors[2] = mix(colors[0], colors[1], 2, 1, 3) | 0xFF000000u;
        colors[3] = mix(colors[0], colors[1], 1, 2, 3) | 0xFF000000u;
    } else {
        colors[2] = mix(colors[0], colors[1], 1, 1, 2) | 0xFF000000u;
        colors[3] = 0;  // transparent black
    }
    // Pixel 0 has the lowest two bits and the pixels follow row by row, so pixel 5, the second of
    // the second row, uses bits 10 and 11.
    uint32_t bits = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) |
                    (uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i) out[i] = colors[(bits >> (2 * i)) & 3];
}

}  // namespace

void PixelFormat::decodeBlock(D3DFORMAT f, const BYTE* block, uint32_t out[16]) {
    if (f == D3DFMT_DXT1) {
        decodeColorBlock(block, true, out);
        return;
    }
    // In the 16-byte formats the alpha data takes the first 8 bytes and the colours follow.
    // Colours are decoded first because the steps below replace only the alpha byte of each pixel.
    decodeColorBlock(block + 8, false, out);
    // Explicit alpha: 4 bits per pixel, low nibble first, so pixel 5 is the high nibble of byte 2.
    // Multiplying by 17 maps 0 to 15 onto 0 to 255. DXT2 colours are returned as stored, without
    // undoing premultiplied alpha.
    if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 15;
            out[i] = (out[i] & 0x00FFFFFFu) | ((a * 17) << 24);
        }
        return;
    }
    uint32_t a0 = block[0], a1 = block[1];
    uint32_t alphas[8] = {a0, a1};
    // The order of the end values again selects the palette. With a0 = 210 and a1 = 0, entries 2
    // to 7 are 180, 150, 120, 90, 60 and 30. With a0 = 0 and a1 = 100, entries 2 to 5 are 20, 40,
    // 60 and 80, and the last two are fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The 3-bit indices cross byte boundaries (pixel 2 uses bits 6 to 8), so all 48 bits are
    // gathered before any are extracted.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) {
        uint32_t a = alphas[(bits >> (3 * i)) & 7];
        out[i] = (out[i] & 0x00FFFFFFu) | (a << 24);
    }
}

// src points to the start of the level, while dst points to where the rectangle's own top left
// pixel goes.
void PixelFormat::toBgra(D3DFORMAT f, const BYTE* src, UINT srcPitch, UINT x, UINT y, UINT w,
                         UINT h, BYTE* dst, UINT dstPitch) {
    if (isBlockCompressed(f)) {
        UINT bb = blockBytes(f);
        uint32_t px[16];
        // Visits each block the rectangle touches. For x = 4 and w = 6 these are block columns 1
        // and 2, and only pixel columns 8 and 9 of the second are kept.
        for (UINT by = y / 4; by * 4 < y + h; ++by) {
            for (UINT bx = x / 4; bx * 4 < x + w; ++bx) {
                decodeBlock(f, src + size_t(by) * srcPitch + size_t(bx) * bb, px);
                for (UINT j = 0; j < 4; ++j) {
                    UINT row = by * 4 + j;
                    if (row < y || row >= y + h) continue;
                    for (UINT i = 0; i < 4; ++i) {
                        UINT col = bx * 4 + i;
                        if (col < x || col >= x + w) continue;
                        uint32_t c = px[j * 4 + i];
                        BYTE* d = dst + size_t(row - y) * dstPitch + size_t(col - x) * 4;
                        d[0] = BYTE(c);
                        d[1] = BYTE(c >> 8);
                        d[2] = BYTE(c >> 16);
                        d[3] = BYTE(c >> 24);
                    }
                }
            }
        }
        return;
    }
    UINT bpp = bytesPerPixel(f);
    for (UINT j = 0; j < h; ++j) {
        const BYTE* s = src + size_t(y + j) * srcPitch + size_t(x) * bpp;
        BYTE* d = dst + size_t(j) * dstPitch;
        // The stored bytes are already B, G, R, A, so whole rows can be copied.
        if (f == D3DFMT_A8R8G8B8) {
            std::memcpy(d, s, size_t(w) * 4);
            continue;
        }
        for (UINT i = 0; i < w; ++i, d += 4) {
            // Alpha starts opaque, and formats without an alpha channel leave it so.
            uint32_t r = 0, g = 0, b = 0, a = 255;
            switch (f) {
                case D3DFMT_X8R8G8B8:
                    b = s[4 * i];
                    g = s[4 * i + 1];
                    r = s[4 * i + 2];
                    break;
                case D3DFMT_R8G8B8:
                    b = s[3 * i];
                    g = s[3 * i + 1];
                    r = s[3 * i + 2];
                    break;
                case D3DFMT_R5G6B5: {
                    uint32_t c = expand565(read16(s + 2 * i));
                    r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
                    break;
                }
                case D3DFMT_X1R5G5B5:
                case D3DFMT_A1R5G5B5: {
                    uint16_t c = read16(s + 2 * i);
                    r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
                    r = (r << 3) | (r >> 2), g = (g << 3) | (g >> 2), b = (b << 3) | (b >> 2);
                    // The top bit of X1R5G5B5 is ignored, which keeps those pixels opaque.
                    if (f == D3DFMT_A1R5G5B5) a = (c & 0x8000) ? 255 : 0;
                    break;
                }
                case D3DFMT_A4R4G4B4:
                case D3DFMT_X4R4G4B4: {
                    uint16_t c = read16(s + 2 * i);
                    r = ((c >> 8) & 15) * 17, g = ((c >> 4) & 15) * 17, b = (c & 15) * 17;
                    if (f == D3DFMT_A4R4G4B4) a = ((c >> 12) & 15) * 17;
                    break;
                }
                case D3DFMT_A8:
                    // An alpha-only format has no colour and is given black.
                    a = s[i];
                    r = g = b = 0;
                    break;
                case D3DFMT_L8:
                    r = g = b = s[i];
                    break;
                case D3DFMT_A8L8:
                    r = g = b = s[2 * i];
                    a = s[2 * i + 1];
                    break;
                default:
                    break;
            }
            d[0] = BYTE(b);
            d[1] = BYTE(g);
            d[2] = BYTE(r);
            d[3] = BYTE(a);
        }
    }
}

void PixelFormat::fromBgra(D3DFORMAT f, const BYTE* src, UINT srcPitch, UINT w, UINT h, BYTE* dst,
                           UINT dstPitch) {
    for (UINT j = 0; j < h; ++j) {
        const BYTE* s = src + size_t(j) * srcPitch;
        BYTE* d = dst + size_t(j) * dstPitch;
        if (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8) {
            std::memcpy(d, s, size_t(w) * 4);
            continue;
        }
        for (UINT i = 0; i < w; ++i, s += 4) {
            uint32_t b = s[0], g = s[1], r = s[2], a = s[3];
            uint16_t c = 0;
            // Dropping the low bits reverses the expansion in toBgra: 16 expands to 132, and 132
            // >> 3 is 16 again. For example, r = 255, g = 128, b = 0 packs to 0xFC00.
            if (f == D3DFMT_R5G6B5)
                c = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            else if (f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5)
                c = uint16_t(((a >= 128) ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) |
                             (b >> 3));
            d[2 * i] = BYTE(c);
            d[2 * i + 1] = BYTE(c >> 8);
        }
    }
}

}  // namespace compat::d3d8
