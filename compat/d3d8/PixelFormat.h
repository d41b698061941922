// Sizes and conversions of the pixel formats the layer stores.
#pragma once

#include "compat/d3d8/d3d8.h"

#include <cstddef>
#include <cstdint>

namespace compat::d3d8 {

struct PixelFormat {
    // DXT1 to DXT5: 4x4 blocks of 8 (DXT1) or 16 bytes.
    static bool isBlockCompressed(D3DFORMAT f);
    static UINT blockBytes(D3DFORMAT f);
    // Bytes per pixel of an uncompressed colour format, 0 for everything else.
    static UINT bytesPerPixel(D3DFORMAT f);
    static bool isDepth(D3DFORMAT f);
    static bool hasStencil(D3DFORMAT f);
    // Formats a texture can be created in.
    static bool isTextureFormat(D3DFORMAT f);
    // Formats a back buffer or render target can have.
    static bool isRenderTargetFormat(D3DFORMAT f);
    // Formats whose alpha channel is meaningful (X formats read as opaque).
    static bool hasAlpha(D3DFORMAT f);

    // Row pitch in bytes (for compressed formats: of one row of blocks) and number of rows
    // (block rows) of a level; 0 for formats without CPU storage.
    static UINT pitch(D3DFORMAT f, UINT width);
    static UINT rowCount(D3DFORMAT f, UINT height);
    static size_t levelSize(D3DFORMAT f, UINT width, UINT height);

    // Converts the rectangle (x, y, w, h) of a level in format f to 32-bit B,G,R,A bytes.
    // Compressed formats need x, y aligned to 4; partial blocks at the edges are cut.
    static void toBgra(D3DFORMAT f, const BYTE* src, UINT srcPitch, UINT x, UINT y, UINT w,
                       UINT h, BYTE* dst, UINT dstPitch);
    // Converts B,G,R,A rows into an uncompressed format (for render targets read back).
    static void fromBgra(D3DFORMAT f, const BYTE* src, UINT srcPitch, UINT w, UINT h, BYTE* dst,
                         UINT dstPitch);
    // Decodes one DXT block into 16 pixels packed as 0xAARRGGBB, row by row.
    static void decodeBlock(D3DFORMAT f, const BYTE* block, uint32_t out[16]);
};

}  // namespace compat::d3d8
