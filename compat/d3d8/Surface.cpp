/*
 * Keeps an image in CPU memory and lends it out through LockRect and UnlockRect while a GPU image
 * may hold the same picture. Locking first fetches GPU content the CPU copy lacks; unlocking
 * reports the rectangle that may have been written. A surface with a container uses that texture's
 * reference count and GPU image; a standalone one uses its own.
 */
#include "compat/d3d8/Surface.h"

#include "compat/d3d8/DeviceBase.h"
#include "compat/d3d8/PixelFormat.h"
#include "compat/d3d8/Texture.h"

namespace compat::d3d8 {

Surface::Surface(DeviceLinkPtr link, Role role, const D3DSURFACE_DESC& desc, Texture* container,
                 UINT level, bool lockable)
    : link_(std::move(link)),
      role_(role),
      desc_(desc),
      container_(container),
      level_(level),
      lockable_(lockable) {
    desc_.Type = D3DRTYPE_SURFACE;
    size_t size = PixelFormat::levelSize(desc_.Format, desc_.Width, desc_.Height);
    // A size of 0 leaves bits_ empty and pitch_ at 0, and LockRect then refuses the surface.
    if (size) {
        bits_.assign(size, 0);
        pitch_ = PixelFormat::pitch(desc_.Format, desc_.Width);
    }
    desc_.Size = UINT(size);
}

// Counting on the container keeps the whole texture alive while a caller holds just one level.
ULONG Surface::AddRef() {
    if (container_) return container_->AddRef();
    return ComObject::AddRef();
}

ULONG Surface::Release() {
    if (container_) return container_->Release();
    return ComObject::Release();
}

HRESULT Surface::GetDevice(IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = link_ && link_->device ? static_cast<IDirect3DDevice8*>(link_->device) : nullptr;
    if (!*ppDevice) return D3DERR_INVALIDCALL;
    (*ppDevice)->AddRef();
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = desc_;
    return D3D_OK;
}

GpuImage* Surface::gpu() const { return container_ ? container_->gpu() : gpu_.get(); }

void Surface::syncFromGpu() {
    if (GpuImage* g = gpu()) g->beforeCpuAccess(level_);
}

void Surface::markCpuWritten(const RECT& dirty) {
    if (GpuImage* g = gpu()) g->afterCpuWrite(level_, dirty);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    // Cleared before the other checks, so a refused lock leaves no stale pointer behind.
    pLockedRect->pBits = nullptr;
    pLockedRect->Pitch = 0;
    if (locked_ || bits_.empty() || !lockable_) return D3DERR_INVALIDCALL;

    RECT r = {0, 0, LONG(desc_.Width), LONG(desc_.Height)};
    if (pRect) {
        r = *pRect;
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
            r.right > LONG(desc_.Width) || r.bottom > LONG(desc_.Height))
            return D3DERR_INVALIDCALL;
        if (PixelFormat::isBlockCompressed(desc_.Format)) {
            // Compressed surfaces can only be locked in whole blocks.
            auto aligned = [](LONG v, UINT size) { return v % 4 == 0 || v == LONG(size); };
            // The far edges may also stop at the surface's own edge: a 2 x 2 level accepts right =
            // 2, but a 16-wide one refuses right = 6.
            if (r.left % 4 || r.top % 4 || !aligned(r.right, desc_.Width) ||
                !aligned(r.bottom, desc_.Height))
                return D3DERR_INVALIDCALL;
        }
    }

    // Must run before the pointer goes out, or the caller could see old pixels.
    syncFromGpu();
    size_t offset;
    // For compressed formats pitch_ spans a row of blocks: left 8, top 4 gives one pitch plus two
    // blocks.
    if (PixelFormat::isBlockCompressed(desc_.Format))
        offset = size_t(r.top / 4) * pitch_ + size_t(r.left / 4) * PixelFormat::blockBytes(desc_.Format);
    else
        offset = size_t(r.top) * pitch_ + size_t(r.left) * PixelFormat::bytesPerPixel(desc_.Format);
    pLockedRect->pBits = bits_.data() + offset;
    pLockedRect->Pitch = INT(pitch_);
    locked_ = true;
    lockReadOnly_ = (Flags & D3DLOCK_READONLY) != 0;
    // Kept for UnlockRect, which gets no rectangle of its own.
    lockRect_ = r;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!lockReadOnly_) markCpuWritten(lockRect_);
    return D3D_OK;
}

}  // namespace compat::d3d8
