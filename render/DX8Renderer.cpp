/*
 * Drives a Direct3D 8 device that is passed in: scene start and end, clearing, clipping through
 * the viewport, the view matrix and texture creation. The factory methods build a DX8Texture, test
 * its native handle and hand out either that object or null. The last clip is remembered between
 * calls to skip repeated viewport changes, so resetDevice has to forget it.
 */
#include "render/DX8Renderer.h"

#include "compat/d3d8/d3dx8.h"
#include "render/DX8Texture.h"

#include <cstring>

namespace pr {

// Keeps the pointer without AddRef, so the device must outlive the renderer.
DX8Renderer::DX8Renderer(IDirect3DDevice8* dev) : device(dev)
{
    activeRenderer = this;
}

DX8Renderer::~DX8Renderer() = default;

bool DX8Renderer::initDevice(int, int, bool)
{
    return device != nullptr;
}

bool DX8Renderer::resetDevice()
{
    // A device reset restores the default viewport. The impossible cached clip makes the next
    // setClipping send its viewport again.
    lastClip = ph::Rect_t<int>(-1, -1, -1, -1);
    return device != nullptr;
}

void DX8Renderer::releaseDevice()
{
}

bool DX8Renderer::beginScene()
{
    return device && SUCCEEDED(device->BeginScene());
}

void DX8Renderer::endScene()
{
    if (device)
        device->EndScene();
}

void DX8Renderer::clear(std::uint32_t argbColor)
{
    // A rectangle count of 0 clears the current viewport, so after setClipping only the clipped
    // area is filled.
    if (device)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, argbColor, 1.0f, 0);
}

void DX8Renderer::setClipping(const ph::Rect_t<int>& rect)
{
    if (!device)
        return;
    int x = rect.origin.x, y = rect.origin.y, w = rect.size.x, h = rect.size.y;
    if (w < 0) {
        w = -w;
        x += w;
    }
    if (h < 0) {
        h = -h;
        y += h;
    }
    int screenW = 0, screenH = 0;
    IDirect3DSurface8* back = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(back->GetDesc(&desc))) {
            screenW = static_cast<int>(desc.Width);
            screenH = static_cast<int>(desc.Height);
        }
        // GetBackBuffer added a reference; holding on to it would make a later device reset fail.
        back->Release();
    }
    // Width 0 selects the whole back buffer, whatever the height. Otherwise the overhang is cut: x
    // 600 and width 100 on a 640 wide screen leave 40.
    const ph::Rect_t<int> clip =
        w == 0 ? ph::Rect_t<int>(0, 0, screenW, screenH)
               : ph::Rect_t<int>(x, y, w, h).intersect(ph::Rect_t<int>(0, 0, screenW, screenH));
    if (clip == lastClip)
        return;
    lastClip = clip;
    D3DVIEWPORT8 viewport = {};
    viewport.X = static_cast<DWORD>(clip.origin.x < 0 ? 0 : clip.origin.x);
    viewport.Y = static_cast<DWORD>(clip.origin.y < 0 ? 0 : clip.origin.y);
    viewport.Width = static_cast<DWORD>(clip.size.x < 0 ? 0 : clip.size.x);
    viewport.Height = static_cast<DWORD>(clip.size.y < 0 ? 0 : clip.size.y);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    device->SetViewport(&viewport);
}

void DX8Renderer::setTransform(const ph::AffineTransform& view)
{
    if (!device)
        return;
    // Direct3D multiplies row vectors, so the translation sits in the last row: x' = a*x + c*y +
    // tx, y' = b*x + d*y + ty.
    D3DXMATRIX m(view.a, view.b, 0, 0, view.c, view.d, 0, 0, 0, 0, 1, 0, view.tx, view.ty, 0, 1);
    device->SetTransform(D3DTS_VIEW, &m);
}

Texture* DX8Renderer::createTextureFromMemory(const void* data, std::size_t size, bool mipmaps)
{
    DX8Texture* texture = new DX8Texture(data, size, device, mipmaps);
    // The constructor reports failure only through a null handle. On success the caller takes over
    // the reference, as Font::load does by adopting it.
    if (!texture->getHandle()) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

Texture* DX8Renderer::createTextureFromFile(const ph::string& path, bool mipmaps)
{
    DX8Texture* texture = new DX8Texture(path, device, mipmaps);
    if (!texture->getHandle()) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

VideoTexture* DX8Renderer::createTexture(const ph::Vector<int>& size)
{
    DX8Texture* texture = new DX8Texture(size, device);
    if (!texture->getHandle()) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

VideoTexture* DX8Renderer::createWhiteTexture(const ph::Vector<int>& size)
{
    DX8Texture* texture = new DX8Texture(size, device);
    if (!texture->getHandle()) {
        texture->Release();
        return nullptr;
    }
    // The empty rectangle locks the whole surface. Rows lie pitch bytes apart, which can exceed
    // width times 4; 0xFF in all four bytes is opaque white.
    unsigned char* texels =
        static_cast<unsigned char*>(texture->lock(ph::Rect_t<int>(0, 0, 0, 0), Texture::LockWrite));
    if (texels) {
        const int pitch = texture->lockPitch();
        for (int y = 0; y < texture->surfaceHeight(); ++y)
            std::memset(texels + static_cast<long>(y) * pitch, 0xFF,
                        static_cast<std::size_t>(texture->surfaceWidth()) * 4);
        texture->unlock();
    }
    return texture;
}

void DX8Renderer::setBlendMode(int mode)
{
    blendMode = mode;
}

bool DX8Renderer::createBuffers()
{
    // All drawing goes through the engine's batch; this renderer keeps no buffers of its own.
    return true;
}

void DX8Renderer::unbindTexture()
{
    if (device)
        device->SetTexture(0, nullptr);
    currentTexture = nullptr;
}

void DX8Renderer::flushBatch(bool)
{
    batchCount = 0;
}

}  // namespace pr
