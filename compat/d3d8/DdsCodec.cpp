/*
 * Decodes a DDS file held in memory into a list of mip levels. The header fields are read and
 * checked first, then the source format is chosen, and finally the levels are walked from largest
 * to smallest with a pointer and a count of bytes left. Block-compressed levels are kept as they
 * are, while uncompressed layouts are expanded through Channel to B,G,R,A bytes.
 */
#include "compat/d3d8/ImageCodec.h"

#include "compat/d3d8/PixelFormat.h"
#include "compat/d3d8/Texture.h"

#include <cstring>

namespace compat::d3d8 {

namespace {

constexpr DWORD kHeaderSize = 124;
constexpr DWORD kPixelFormatSize = 32;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_LUMINANCE = 0x20000;
constexpr DWORD DDSCAPS2_CUBEMAP = 0x200;
constexpr DWORD DDSCAPS2_VOLUME = 0x200000;

// Assembles the little-endian value byte by byte, so neither the alignment of p nor the byte order
// of the host matters.
DWORD read32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

// Position and width of a channel mask, for converting any uncompressed layout.
struct Channel {
    DWORD mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest run of set bits: 0x07E0 gives shift 5 and bits 6. Zero must return early,
    // or the search for a set bit would not end.
    explicit Channel(DWORD m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    BYTE extract(DWORD pixel, BYTE absent) const {
        if (!mask) return absent;
        DWORD v = (pixel & mask) >> shift;
        // Wide channels keep their top 8 bits: the 10-bit value 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8) return BYTE(v >> (bits - 8));
        DWORD max = (1u << bits) - 1;
        // Narrow channels are scaled with rounding so that full scale maps to 255: the 5-bit value
        // 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
        return BYTE((v * 255 + max / 2) / max);
    }
};

}  // namespace

bool ImageCodec::decodeDds(const BYTE* data, size_t size, DecodedImage& out, std::string& error) {
    out = DecodedImage();
    // The 4 bytes in front of the header are counted too; this check makes the fixed-offset reads
    // below stay inside the data.
    if (size < 4 + kHeaderSize) {
        error = "DDS: truncated header";
        return false;
    }
    const BYTE* h = data + 4;
    if (read32(h) != kHeaderSize || read32(h + 72) != kPixelFormatSize) {
        error = "DDS: bad header";
        return false;
    }
    DWORD flags = read32(h + 4);
    DWORD height = read32(h + 8), width = read32(h + 12);
    DWORD mipCount = (flags & DDSD_MIPMAPCOUNT) ? read32(h + 24) : 1;
    DWORD pfFlags = read32(h + 76), fourCC = read32(h + 80), bitCount = read32(h + 84);
    DWORD rMask = read32(h + 88), gMask = read32(h + 92), bMask = read32(h + 96),
          aMask = read32(h + 100);
    DWORD caps2 = read32(h + 108);
    if (caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME)) {
        error = "DDS: cube and volume textures are not supported";
        return false;
    }
    if (!sizeAllowed(width, height)) {
        error = "DDS: bad or too large image size";
        return false;
    }
    UINT fullChain = Texture::fullChainLength(width, height);
    if (mipCount == 0) mipCount = 1;
    // The count comes from the file, so it is limited to what the size allows; this also bounds
    // the level loop.
    if (mipCount > fullChain) mipCount = fullChain;

    D3DFORMAT source;
    UINT bytesPerPixel = 0;
    if (pfFlags & DDPF_FOURCC) {
        source = D3DFORMAT(fourCC);
        if (!PixelFormat::isBlockCompressed(source)) {
            error = "DDS: unsupported compression";
            return false;
        }
    } else if ((pfFlags & (DDPF_RGB | DDPF_LUMINANCE)) &&
               (bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32)) {
        bytesPerPixel = bitCount / 8;
        // Without the alpha flag the mask field is ignored; a zero mask then makes extract return
        // 255, opaque.
        if (!(pfFlags & DDPF_ALPHAPIXELS)) aMask = 0;
        source = aMask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    } else {
        error = "DDS: unsupported pixel format";
        return false;
    }

    out.width = width;
    out.height = height;
    out.format = source;
    out.fileFormat = D3DXIFF_DDS;
    const BYTE* p = data + 4 + kHeaderSize;
    size_t left = size - 4 - kHeaderSize;
    Channel r(rMask), g(gMask), b(bMask), a(aMask);
    // Luminance uses the red mask alone, so copying that channel to green and blue yields grey.
    if (pfFlags & DDPF_LUMINANCE) g = b = r;
    UINT w = width, hgt = height;
    for (DWORD level = 0; level < mipCount; ++level) {
        size_t bytes = bytesPerPixel ? size_t(w) * hgt * bytesPerPixel
                                     : PixelFormat::levelSize(source, w, hgt);
        // Comparing with the remaining bytes before touching them keeps p within the data and
        // stops `left` from wrapping below zero.
        if (bytes > left) {
            if (level == 0) {
                error = "DDS: truncated image data";
                out = DecodedImage();
                return false;
            }
            break;  // a missing tail of the mip chain is not fatal
        }
        if (!bytesPerPixel) {
            out.levels.emplace_back(p, p + bytes);
        } else {
            std::vector<BYTE> level32(size_t(w) * hgt * 4);
            const BYTE* s = p;
            BYTE* d = level32.data();
            for (size_t i = 0; i < size_t(w) * hgt; ++i, s += bytesPerPixel, d += 4) {
                DWORD pixel = 0;
                // Pixels of 1 to 4 bytes are gathered with the lowest byte first, matching the bit
                // positions of the header's masks.
                for (UINT k = 0; k < bytesPerPixel; ++k) pixel |= DWORD(s[k]) << (8 * k);
                d[0] = b.extract(pixel, 0);
                d[1] = g.extract(pixel, 0);
                d[2] = r.extract(pixel, 0);
                d[3] = a.extract(pixel, 255);
            }
            out.levels.push_back(std::move(level32));
        }
        p += bytes;
        left -= bytes;
        // Each side halves separately and stops at 1, so 8 x 2 goes to 4 x 1 and then 2 x 1.
        w = w > 1 ? w / 2 : 1;
        hgt = hgt > 1 ? hgt / 2 : 1;
    }
    return true;
}

}  // namespace compat::d3d8
