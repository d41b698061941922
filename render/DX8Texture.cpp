/*
 * Creates Direct3D 8 textures and gives the CPU access to their texels. Loading from a file or
 * from memory ends in loadFromMemory, which tries the direct decoder first when no mipmaps are
 * wanted and falls back to D3DX. Two sizes are kept: the image's own and that of the surface,
 * which may be larger. Texel access goes through lock and unlock on level 0, one lock at a time,
 * with the row distance left in pitch; isOpaqueAt and uploadFrame are built on that pair.
 */
#include "render/DX8Texture.h"

#include "compat/d3d8/d3dx8.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "render/ImageDecoding.h"
#include "render/YCbCrConversion.h"

#include <cstring>

namespace pr {

namespace {

void reportCreateFailure(const ph::string& source)
{
    // Broken content must show up in the log; the program goes on without the texture.
    if (source.empty())
        PH_LOG(ph::LogError) << "Can't create texture.";
    else
        PH_LOG(ph::LogError) << "Can't create texture." << " (" << source << ")";
}

}  // namespace

// One mip level in the managed pool, whose contents Direct3D restores by itself after a device
// reset.
DX8Texture::DX8Texture(const ph::Vector<int>& size, IDirect3DDevice8* dev) : device(dev)
{
    if (!device || size.x <= 0 || size.y <= 0 ||
        FAILED(D3DXCreateTexture(device, static_cast<UINT>(size.x), static_cast<UINT>(size.y), 1,
                                 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
        texture = nullptr;
        PH_LOG(ph::LogInfo) << "Can't create texture.";
        return;
    }
    // The requested size is kept as the image size; D3DX may round the real surface up, so that is
    // asked for separately.
    imageW = size.x;
    imageH = size.y;
    readSurfaceSize();
}

DX8Texture::DX8Texture(const ph::string& path, IDirect3DDevice8* dev, bool mipmaps)
    : device(dev), source(path)
{
    ph::Pointer<ph::IInputStream> stream = ph::adopt(ph::FileSystem::instance().openRead(path));
    if (!stream)
        return;  // the file system has logged "file not found "
    // The data pointer belongs to the stream, which therefore has to live until loadFromMemory has
    // finished.
    const int size = stream->size();
    const char* data = stream->data();
    if (data && size > 0)
        loadFromMemory(data, static_cast<std::size_t>(size), mipmaps);
    else
        reportCreateFailure(source);
}

DX8Texture::DX8Texture(const void* data, std::size_t size, IDirect3DDevice8* dev, bool mipmaps)
    : device(dev)
{
    loadFromMemory(data, size, mipmaps);
}

DX8Texture::~DX8Texture()
{
    if (texture) {
        // A level that is still locked is unlocked before the texture is let go.
        if (isLocked())
            texture->UnlockRect(0);
        texture->Release();
        texture = nullptr;
    }
}

bool DX8Texture::loadFromMemory(const void* data, std::size_t size, bool mipmaps)
{
    // A second load replaces the first texture, so the old reference is dropped here.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    // D3DX takes the length as a 32-bit UINT; the upper limit keeps the later cast from cutting
    // it.
    if (!device || !data || size == 0 || size > 0x7FFFFFFFu) {
        reportCreateFailure(source);
        return false;
    }
    if (!mipmaps && decodeDirectly(data, size))
        return true;

    // Compressed DDS images keep their own format when the device takes it; everything else
    // is expanded to 32-bit first.
    const bool dds = size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
    const D3DFORMAT formats[2] = {dds ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8,
                                  dds ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN};
    D3DXIMAGE_INFO info = {};
    for (D3DFORMAT format : formats) {
        IDirect3DTexture8* made = nullptr;
        // Level count 0 asks for the full mipmap chain, 1 for the base image alone. D3DFMT_UNKNOWN
        // takes the format from the file, and info receives the size of the image itself.
        const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device, data, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT, mipmaps ? 0 : 1, 0,
            format, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &made);
        if (SUCCEEDED(hr) && made) {
            texture = made;
            break;
        }
    }
    if (!texture) {
        reportCreateFailure(source);
        return false;
    }
    imageW = static_cast<int>(info.Width);
    imageH = static_cast<int>(info.Height);
    readSurfaceSize();
    return true;
}

// Works on a local texture and stores it in the member only after decoding succeeded. Every
// failure leaves the object unchanged, so loadFromMemory can still hand the same data to D3DX.
bool DX8Texture::decodeDirectly(const void* data, std::size_t size)
{
    int w = 0, h = 0;
    if (!readImageSize(data, size, w, h))
        return false;
    IDirect3DTexture8* made = nullptr;
    if (FAILED(D3DXCreateTexture(device, static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8,
                                 D3DPOOL_MANAGED, &made)) ||
        !made)
        return false;
    bool ok = false;
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    // D3DX may substitute another format or size, while the decoder writes w by h texels of 4
    // bytes. Anything else would put bytes in the wrong place or past the surface.
    if (SUCCEEDED(made->GetLevelDesc(0, &desc)) && desc.Format == D3DFMT_A8R8G8B8 &&
        desc.Width >= static_cast<UINT>(w) && desc.Height >= static_cast<UINT>(h) &&
        SUCCEEDED(made->LockRect(0, &locked, nullptr, 0)) && locked.pBits) {
        unsigned char* bits = static_cast<unsigned char*>(locked.pBits);
        ok = decodeImageInto(data, size, bits, locked.Pitch);
        if (ok) {
            // A surface larger than the image (powers of two) is transparent black beyond it.
            const std::size_t imageRow = static_cast<std::size_t>(w) * 4;
            const std::size_t surfaceRow = static_cast<std::size_t>(desc.Width) * 4;
            for (UINT y = 0; y < desc.Height; ++y) {
                unsigned char* row = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.Pitch);
                if (y < static_cast<UINT>(h)) {
                    // An image 100 wide on a 128 wide surface has 400 bytes of picture per row and
                    // 512 of surface, so the last 112 are cleared.
                    if (surfaceRow > imageRow)
                        std::memset(row + imageRow, 0, surfaceRow - imageRow);
                } else {
                    std::memset(row, 0, surfaceRow);
                }
            }
        }
        made->UnlockRect(0);
    }
    if (!ok) {
        made->Release();
        return false;
    }
    texture = made;
    imageW = w;
    imageH = h;
    readSurfaceSize();
    return true;
}

void DX8Texture::readSurfaceSize()
{
    D3DSURFACE_DESC desc = {};
    if (texture && SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
        surfaceW = static_cast<int>(desc.Width);
        surfaceH = static_cast<int>(desc.Height);
    } else {
        // Size 0 makes isOpaqueAt turn down every point when there is no texture.
        surfaceW = surfaceH = 0;
    }
}

// Returns the first texel of the area, or null when there is no texture, a lock is already held,
// the format isn't 32-bit or the area leaves the surface. Each successful call needs an unlock
// before the next one.
void* DX8Texture::lock(const ph::Rect_t<int>& rect, int mode)
{
    if (!texture || isLocked())
        return nullptr;
    D3DSURFACE_DESC desc = {};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return nullptr;
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
        return nullptr;

    RECT area = {};
    const RECT* areaPtr = nullptr;
    // A zero width or height means the whole surface, which Direct3D expects as a null rectangle.
    if (rect.size.x != 0 && rect.size.y != 0) {
        // 64-bit sums can't overflow, so a huge origin plus size is still caught by the
        // comparison.
        const long long x = rect.origin.x, y = rect.origin.y, w = rect.size.x, h = rect.size.y;
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > static_cast<long long>(desc.Width) ||
            y + h > static_cast<long long>(desc.Height))
            return nullptr;
        area.left = static_cast<LONG>(x);
        area.top = static_cast<LONG>(y);
        area.right = static_cast<LONG>(x + w);
        area.bottom = static_cast<LONG>(y + h);
        areaPtr = &area;
    }
    D3DLOCKED_RECT locked = {};
    const DWORD lockFlags = mode == LockReadOnly ? D3DLOCK_READONLY : 0;
    if (FAILED(texture->LockRect(0, &locked, areaPtr, lockFlags)) || !locked.pBits)
        return nullptr;
    // The pitch is that of the full surface row even when a smaller area is locked.
    pitch = locked.Pitch;
    flags |= Locked;
    return locked.pBits;
}

void DX8Texture::unlock()
{
    if (!texture || !isLocked())
        return;
    texture->UnlockRect(0);
    flags &= ~Locked;
}

// Points are in surface coordinates, not image coordinates. While another lock is held the answer
// is false.
bool DX8Texture::isOpaqueAt(const ph::Vector<int>& point, unsigned threshold)
{
    if (point.x < 0 || point.y < 0 || point.x >= surfaceW || point.y >= surfaceH)
        return false;
    const unsigned char* texel = static_cast<const unsigned char*>(
        lock(ph::Rect_t<int>(point.x, point.y, 1, 1), LockReadOnly));
    if (!texel)
        return false;
    // The pointer already stands at the requested point, since just that texel was locked. In
    // memory the order is blue, green, red, alpha.
    const unsigned alpha = texel[3];
    unlock();
    return alpha >= threshold;
}

void DX8Texture::bind()
{
    if (texture && device)
        device->SetTexture(0, texture);
}

bool DX8Texture::uploadFrame(const unsigned char* frame, int width, int height)
{
    if (!frame || !texture)
        return false;
    // The converter reads the frame by the texture's image size, so a frame of another size would
    // be read wrongly.
    if (width != imageW || height != imageH) {
        PH_LOG(ph::LogError) << "Video frame of " << width << " x " << height
                             << " does not fit a texture of " << imageW << " x " << imageH;
        return false;
    }
    unsigned char* texels = static_cast<unsigned char*>(lock(ph::Rect_t<int>(0, 0, 0, 0), LockWrite));
    if (!texels)
        return false;
    // The converter gets the texels to skip at each row end: a pitch of 4096 is 1024 texels, which
    // leaves 384 after a 640 wide image.
    const int rowTexels = pitch / 4;
    convertYCbCrToBgra(texels, frame, imageW, imageH, rowTexels - imageW);
    unlock();
    return true;
}

}  // namespace pr
