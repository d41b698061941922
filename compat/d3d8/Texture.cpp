/*
 * Builds a chain of shrinking surfaces and passes level calls on to them after checking the level
 * number. The texture owns its levels and the GPU image they share, and each level sends its
 * reference counting back here, so levels and texture live and die together.
 */
#include "compat/d3d8/Texture.h"

#include "compat/d3d8/DeviceBase.h"

#include <algorithm>

namespace compat::d3d8 {

// Counts halvings until both sides are 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1, giving 4.
UINT Texture::fullChainLength(UINT width, UINT height) {
    UINT n = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++n;
    }
    return n;
}

Texture::Texture(DeviceLinkPtr link, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : link_(std::move(link)), width_(width), height_(height), usage_(usage), format_(format) {
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        D3DSURFACE_DESC d = {};
        d.Format = format;
        d.Usage = usage;
        d.Pool = pool;
        d.MultiSampleType = D3DMULTISAMPLE_NONE;
        d.Width = w;
        d.Height = h;
        levels_.push_back(std::make_unique<Surface>(link_, Surface::Role::TextureLevel, d, this, i,
                                                    true));
        // The shorter side stays at 1 while the longer one goes on halving; without the clamp it
        // would reach 0.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

Texture::~Texture() {
    // The link's device pointer can be null, and then there is no device to tell.
    if (link_ && link_->device) link_->device->forgetResource(this);
    // The GPU side goes first: it may still refer to the levels.
    gpu_.reset();
}

HRESULT Texture::GetDevice(IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = link_ && link_->device ? static_cast<IDirect3DDevice8*>(link_->device) : nullptr;
    if (!*ppDevice) return D3DERR_INVALIDCALL;
    (*ppDevice)->AddRef();
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    Surface* s = level(Level);
    if (!s || !pDesc) return D3DERR_INVALIDCALL;
    return s->GetDesc(pDesc);
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
    if (!ppSurfaceLevel) return D3DERR_INVALIDCALL;
    *ppSurfaceLevel = nullptr;
    Surface* s = level(Level);
    if (!s) return D3DERR_INVALIDCALL;
    // This raises the texture's own count, so releasing the returned surface releases the
    // texture's reference.
    s->AddRef();
    *ppSurfaceLevel = s;
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    Surface* s = level(Level);
    if (!s) {
        // Gives the caller the same cleared result as a lock refused by the surface itself.
        if (pLockedRect) *pLockedRect = D3DLOCKED_RECT{0, nullptr};
        return D3DERR_INVALIDCALL;
    }
    return s->LockRect(pLockedRect, pRect, Flags);
}

HRESULT Texture::UnlockRect(UINT Level) {
    Surface* s = level(Level);
    if (!s) return D3DERR_INVALIDCALL;
    return s->UnlockRect();
}

}  // namespace compat::d3d8
