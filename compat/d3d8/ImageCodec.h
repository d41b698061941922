// Reading PNG, JPEG and DDS images from memory, writing PNG and BMP.
#pragma once

#include "compat/d3d8/d3dx8.h"

#include <cstdint>
#include <string>
#include <vector>

namespace compat::d3d8 {

struct DecodedImage {
    UINT width = 0, height = 0;
    // A8R8G8B8 or X8R8G8B8 (B,G,R,A bytes) for PNG and JPEG and for uncompressed DDS;
    // DXT1 to DXT5 for compressed DDS.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_PNG;
    // Level 0 first, each tightly packed (PixelFormat::pitch rows).
    std::vector<std::vector<BYTE>> levels;
};

struct ImageCodec {
    // Images larger than this are refused before any pixel memory is allocated.
    static constexpr UINT kMaxSide = 8192;
    static constexpr uint64_t kMaxPixels = uint64_t(8192) * 4096;

    // Decodes a whole image. On failure returns false and says why in `error`; never reads
    // outside [data, data + size).
    static bool decode(const void* data, size_t size, DecodedImage& out, std::string& error);

    static bool decodePng(const BYTE* data, size_t size, DecodedImage& out, std::string& error);
    static bool decodeJpeg(const BYTE* data, size_t size, DecodedImage& out, std::string& error);
    static bool decodeDds(const BYTE* data, size_t size, DecodedImage& out, std::string& error);

    // Encodes B,G,R,A rows; `alpha` keeps the alpha channel, otherwise it is dropped.
    static bool encodePng(const BYTE* bgra, UINT width, UINT height, UINT pitch, bool alpha,
                          std::vector<BYTE>& out);
    static bool encodeBmp(const BYTE* bgra, UINT width, UINT height, UINT pitch, bool alpha,
                          std::vector<BYTE>& out);

    static bool sizeAllowed(uint64_t width, uint64_t height) {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
               width * height <= kMaxPixels;
    }
};

}  // namespace compat::d3d8
