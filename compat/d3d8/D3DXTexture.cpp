// D3DX texture creation and surface saving.
#include "compat/d3d8/d3dx8.h"

#include "compat/d3d8/DeviceBase.h"
#include "compat/d3d8/ImageCodec.h"
#include "compat/d3d8/PixelFormat.h"
#include "compat/d3d8/Surface.h"
#include "compat/d3d8/Texture.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

using compat::d3d8::DecodedImage;
using compat::d3d8::ImageCodec;
using compat::d3d8::PixelFormat;

namespace {

// Zero and D3DX_DEFAULT both leave a size open; each caller then supplies its own fallback.
bool isDefault(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

// One level of an image as 32-bit B,G,R,A rows.
struct BgraLevel {
    UINT width = 0, height = 0;
    // Rows are packed at width * 4 bytes with no padding. halve and fillLevel compute offsets from
    // that, so a padded row would shift the picture.
    std::vector<BYTE> pixels;
};

// Takes over the level's data when it is B,G,R,A already.
BgraLevel toBgra(D3DFORMAT format, std::vector<BYTE>& data, UINT width, UINT height) {
    BgraLevel out;
    out.width = width;
    out.height = height;
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        // These two formats already have the wanted byte order, so the bytes are moved, not
        // copied. The caller must not read `data` again afterwards.
        out.pixels = std::move(data);
        return out;
    }
    // Widening to size_t first keeps the byte count from wrapping in 32 bits.
    out.pixels.resize(size_t(width) * height * 4);
    PixelFormat::toBgra(format, data.data(), PixelFormat::pitch(format, width), 0, 0, width, height,
                        out.pixels.data(), width * 4);
    return out;
}

// The next smaller level by averaging 2 x 2 blocks (an odd last row or column is averaged
// with itself).
BgraLevel halve(const BgraLevel& in) {
    BgraLevel out;
    // A side never drops below 1, so a 4 x 1 level becomes 2 x 1 and then 1 x 1.
    out.width = std::max(1u, in.width / 2);
    out.height = std::max(1u, in.height / 2);
    out.pixels.resize(size_t(out.width) * out.height * 4);
    for (UINT y = 0; y < out.height; ++y) {
        for (UINT x = 0; x < out.width; ++x) {
            // The clamps matter when a side is 1: with height 1, y0 and y1 are both 0 and the
            // single row is sampled twice, not read past its end.
            UINT x0 = std::min(2 * x, in.width - 1), x1 = std::min(2 * x + 1, in.width - 1);
            UINT y0 = std::min(2 * y, in.height - 1), y1 = std::min(2 * y + 1, in.height - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](UINT px, UINT py) {
                    return UINT(in.pixels[(size_t(py) * in.width + px) * 4 + c]);
                };
                UINT sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to nearest: a sum of 10 gives 12 / 4 = 3. The largest sum, 4 *
                // 255 = 1020, gives 1022 / 4 = 255 and still fits a byte.
                out.pixels[(size_t(y) * out.width + x) * 4 + c] = BYTE((sum + 2) / 4);
            }
        }
    }
    return out;
}

// Writes `src` (B,G,R,A) into a locked level of format `format`, at the top left; the rest
// of the level is transparent black.
void fillLevel(D3DFORMAT format, const D3DLOCKED_RECT& lr, UINT levelWidth, UINT levelHeight,
               const BgraLevel& src) {
    // The overlap of image and level. A larger image is cropped, a smaller one is padded; nothing
    // is stretched.
    UINT w = std::min(levelWidth, src.width), h = std::min(levelHeight, src.height);
    if (PixelFormat::bytesPerPixel(format) == 4) {
        // The common case: straight row copies.
        for (UINT y = 0; y < levelHeight; ++y) {
            BYTE* d = static_cast<BYTE*>(lr.pBits) + size_t(y) * lr.Pitch;
            UINT copied = 0;
            if (y < h) {
                std::memcpy(d, src.pixels.data() + size_t(y) * src.width * 4, size_t(w) * 4);
                copied = w;
            }
            // Clears what the image did not cover: the right end of a copied row, or the whole row
            // once y is past the image, where `copied` is still 0.
            std::memset(d + size_t(copied) * 4, 0, size_t(levelWidth - copied) * 4);
        }
        return;
    }
    // Other pixel sizes need conversion, so each row is first assembled as padded B,G,R,A and then
    // converted on its own. The zeros left in the row become the padding in the target format.
    std::vector<BYTE> row(size_t(levelWidth) * 4, 0);
    for (UINT y = 0; y < levelHeight; ++y) {
        std::fill(row.begin(), row.end(), 0);
        if (y < h) std::memcpy(row.data(), src.pixels.data() + size_t(y) * src.width * 4, size_t(w) * 4);
        PixelFormat::fromBgra(format, row.data(), levelWidth * 4, levelWidth, 1,
                              static_cast<BYTE*>(lr.pBits) + size_t(y) * lr.Pitch, lr.Pitch);
    }
}

// Copies compressed blocks into a locked level of the same format; blocks beyond the image
// are transparent black.
void fillBlocks(D3DFORMAT format, const D3DLOCKED_RECT& lr, UINT levelWidth, UINT levelHeight,
                const std::vector<BYTE>& src, UINT srcWidth, UINT srcHeight) {
    const UINT bb = PixelFormat::blockBytes(format);
    // Sizes round up to whole 4 x 4 blocks: a width of 5 takes (5 + 3) / 4 = 2 columns and a width
    // of 1 still takes one.
    const UINT dstCols = (levelWidth + 3) / 4, dstRows = (levelHeight + 3) / 4;
    const UINT srcCols = (srcWidth + 3) / 4, srcRows = (srcHeight + 3) / 4;
    BYTE empty[16] = {};
    // Equal end colours put a DXT1 block in its three-colour mode, where index 3 is transparent
    // black. The other DXT formats carry separate alpha data, which all-zero bytes already make
    // transparent.
    if (format == D3DFMT_DXT1) std::memset(empty + 4, 0xFF, 4);  // index 3: transparent
    for (UINT by = 0; by < dstRows; ++by) {
        BYTE* d = static_cast<BYTE*>(lr.pBits) + size_t(by) * lr.Pitch;
        for (UINT bx = 0; bx < dstCols; ++bx, d += bb) {
            // Source blocks are packed row by row, while the target follows lr.Pitch. With 2
            // source columns of 8-byte blocks, block (1, 1) starts at (1 * 2 + 1) * 8 = 24.
            if (bx < srcCols && by < srcRows)
                std::memcpy(d, src.data() + (size_t(by) * srcCols + bx) * bb, bb);
            else
                std::memcpy(d, empty, bb);
        }
    }
}

// Gives null when the device is some other implementation of the interface, which lets the caller
// refuse it.
compat::d3d8::DeviceBase* ourDevice(LPDIRECT3DDEVICE8 device) {
    return dynamic_cast<compat::d3d8::DeviceBase*>(device);
}

}  // namespace

HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels,
                          DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture) {
    // Cleared before any check, so a failed call does not leave an old pointer in the caller's
    // variable.
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
    if (isDefault(Width)) Width = 256;
    if (isDefault(Height)) Height = 256;
    if (Format == D3DFMT_UNKNOWN) Format = D3DFMT_A8R8G8B8;
    // D3DX_DEFAULT becomes 0, which DeviceBase::CreateTexture reads as the full mip chain.
    UINT levels = MipLevels == D3DX_DEFAULT ? 0 : MipLevels;
    return pDevice->CreateTexture(Width, Height, levels, Usage, Format, Pool, ppTexture);
}

// Decodes the image, settles format, size and level count, creates the texture and then fills it
// one locked level at a time. The filter arguments and the palette are unnamed and ignored. A
// requested size that differs from the image's crops or pads it at the top left.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, const void* pSrcData,
                                            UINT SrcDataSize, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD, DWORD, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, struct tagPALETTEENTRY*,
                                            LPDIRECT3DTEXTURE8* ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !pSrcData || SrcDataSize == 0 || !ppTexture) return D3DERR_INVALIDCALL;
    if (!ourDevice(pDevice)) return D3DERR_INVALIDCALL;

    DecodedImage image;
    std::string error;
    bool decoded = false;
    // Image sizes come from the data, so a failed allocation is turned into an ordinary decode
    // error here and does not escape through the API call.
    try {
        decoded = ImageCodec::decode(pSrcData, SrcDataSize, image, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    if (!decoded) {
        PH_LOG(ph::LogError) << "Cannot decode texture image (" << SrcDataSize << " bytes): " << error;
        return D3DXERR_INVALIDDATA;
    }
    // Filled before the format check below, so the caller learns about the image even when the
    // call then returns D3DERR_NOTAVAILABLE.
    if (pSrcInfo) {
        pSrcInfo->Width = image.width;
        pSrcInfo->Height = image.height;
        pSrcInfo->Depth = 1;
        pSrcInfo->MipLevels = UINT(image.levels.size());
        pSrcInfo->Format = image.format;
        pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
        pSrcInfo->ImageFileFormat = image.fileFormat;
    }

    const D3DFORMAT format = Format == D3DFMT_UNKNOWN ? image.format : Format;
    const bool compressed = PixelFormat::isBlockCompressed(format);
    // Compressed data is only copied, never re-encoded; uncompressed targets take any source.
    if (compressed ? format != image.format
                   : !(PixelFormat::bytesPerPixel(format) == 4 || format == D3DFMT_R5G6B5 ||
                       format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5))
        return D3DERR_NOTAVAILABLE;

    // The open size falls back to the image's own, unlike D3DXCreateTexture, which uses 256.
    UINT width = isDefault(Width) ? image.width : Width;
    UINT height = isDefault(Height) ? image.height : Height;
    UINT levels = MipLevels == D3DX_DEFAULT ? 0 : MipLevels;
    if (compressed) {
        // Missing compressed levels cannot be made, so the chain stops where the file's does.
        UINT have = UINT(image.levels.size());
        // For a file with 3 levels, a request for 0 or 5 levels gives 3 and a request for 2 gives
        // 2. This also keeps image.levels[level] within bounds in the loop below.
        levels = levels == 0 ? have : std::min(levels, have);
    }

    IDirect3DTexture8* texture = nullptr;
    HRESULT hr = pDevice->CreateTexture(width, height, levels, Usage, format, Pool, &texture);
    if (FAILED(hr)) return hr;

    try {
        BgraLevel current;
        // The level count and sizes are read back from the texture because the device may have
        // changed them. A 100 x 60 image on a power-of-two device lands in a 128 x 64 texture,
        // with the remainder transparent.
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc;
            texture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT lr;
            if (FAILED(texture->LockRect(level, &lr, nullptr, 0))) {
                // The texture has not been handed to the caller yet, so an early exit must release
                // it here or it would leak.
                texture->Release();
                return D3DERR_INVALIDCALL;
            }
            if (compressed) {
                UINT sw = std::max(1u, image.width >> level), sh = std::max(1u, image.height >> level);
                fillBlocks(format, lr, desc.Width, desc.Height, image.levels[level], sw, sh);
            } else {
                // Levels stored in the file are used as they are; the first one missing is derived
                // from `current`, so the loop has to run from the largest level down.
                if (level < image.levels.size()) {
                    // The bytes are moved out of image.levels[level], but the vector keeps its
                    // element count, so the size test above stays valid for later levels.
                    current = toBgra(image.format, image.levels[level],
                                     std::max(1u, image.width >> level),
                                     std::max(1u, image.height >> level));
                    if (ColorKey) {
                        // Pixels of the key colour become transparent black.
                        for (size_t i = 0; i < current.pixels.size(); i += 4) {
                            BYTE* p = &current.pixels[i];
                            // Alpha takes part in the comparison: an opaque magenta key is
                            // 0xFFFF00FF and does not match the same colour with another alpha. A
                            // key of 0 turns keying off.
                            D3DCOLOR c = D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
                            if (c == ColorKey) std::memset(p, 0, 4);
                        }
                    }
                } else {
                    // Works on the unpadded image after keying, so removed pixels also fade into
                    // the smaller levels. `current` must not be replaced by the padded level.
                    current = halve(current);
                }
                fillLevel(format, lr, desc.Width, desc.Height, current);
            }
            texture->UnlockRect(level);
        }
    } catch (const std::bad_alloc&) {
        texture->Release();
        return E_OUTOFMEMORY;
    }
    *ppTexture = texture;
    return D3D_OK;
}

// Converts the chosen rectangle to B,G,R,A, encodes the whole file in memory and opens the
// destination last, so a failed conversion or encoding leaves an existing file untouched.
HRESULT D3DXSaveSurfaceToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DSURFACE8 pSrcSurface, const struct tagPALETTEENTRY*,
                               const RECT* pSrcRect) {
    auto* surface = dynamic_cast<compat::d3d8::Surface*>(pSrcSurface);
    if (!pDestFile || !surface) return D3DERR_INVALIDCALL;
    if (DestFormat != D3DXIFF_BMP && DestFormat != D3DXIFF_PNG) return D3DERR_NOTAVAILABLE;
    const D3DSURFACE_DESC& d = surface->desc();
    if (!surface->hasStorage()) return D3DERR_INVALIDCALL;
    RECT r = {0, 0, LONG(d.Width), LONG(d.Height)};
    if (pSrcRect) {
        // The rectangle has exclusive right and bottom edges and must be non-empty and inside the
        // surface. It is refused, not clipped, so the unsigned sizes below cannot go negative.
        r = *pSrcRect;
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
            r.right > LONG(d.Width) || r.bottom > LONG(d.Height))
            return D3DERR_INVALIDCALL;
    }
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
    std::vector<BYTE> pixels, file;
    try {
        // Saving reads the surface directly, so it also works for surfaces that cannot be
        // locked (a back buffer without the lockable flag).
        surface->syncFromGpu();
        pixels.resize(size_t(w) * h * 4);
        if (PixelFormat::isBlockCompressed(d.Format)) {
            // Decode whole blocks around the rectangle, then cut it out.
            UINT bx = UINT(r.left) & ~3u, by = UINT(r.top) & ~3u;
            UINT bw = std::min(d.Width, (UINT(r.right) + 3) & ~3u) - bx;
            UINT bh = std::min(d.Height, (UINT(r.bottom) + 3) & ~3u) - by;
            std::vector<BYTE> big(size_t(bw) * bh * 4);
            PixelFormat::toBgra(d.Format, surface->bits(), surface->pitch(), bx, by, bw, bh, big.data(),
                                bw * 4);
            // Offsets are relative to the decoded area: with left 5 and bx 4, each copied row
            // starts one pixel in.
            for (UINT y = 0; y < h; ++y)
                std::memcpy(pixels.data() + size_t(y) * w * 4,
                            big.data() + (size_t(y + r.top - by) * bw + (r.left - bx)) * 4,
                            size_t(w) * 4);
        } else {
            PixelFormat::toBgra(d.Format, surface->bits(), surface->pitch(), UINT(r.left),
                                UINT(r.top), w, h, pixels.data(), w * 4);
        }
        bool alpha = PixelFormat::hasAlpha(d.Format);
        bool ok = DestFormat == D3DXIFF_PNG ? ImageCodec::encodePng(pixels.data(), w, h, w * 4, alpha, file)
                                            : ImageCodec::encodeBmp(pixels.data(), w, h, w * 4, alpha, file);
        if (!ok) return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::string path(pDestFile);
    // Backslashes in the caller's path become forward slashes, which fopen accepts as separators
    // on Windows and on Unix-like systems alike.
    std::replace(path.begin(), path.end(), '\\', '/');
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        PH_LOG(ph::LogError) << "Cannot write image file " << path;
        return D3DERR_INVALIDCALL;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose flushes buffered data and can fail when fwrite did not, for example on a full disk.
    // It stands left of && so that the file is closed even after a short write.
    written = std::fclose(f) == 0 && written;
    return written ? D3D_OK : E_FAIL;
}
