// Surfaces: texture levels, back buffers and depth-stencil buffers.
#pragma once

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/DeviceLink.h"

#include <memory>
#include <vector>

namespace compat::d3d8 {

class Texture;

class Surface final : public ComObject<IDirect3DSurface8> {
public:
    enum class Role { TextureLevel, BackBuffer, DepthStencil };

    // A level of `container` (which owns it and takes its references), or a standalone
    // surface (container null). Colour and compressed formats get CPU storage, zero-filled.
    Surface(DeviceLinkPtr link, Role role, const D3DSURFACE_DESC& desc, Texture* container,
            UINT level, bool lockable);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    Role role() const { return role_; }
    const DeviceLinkPtr& link() const { return link_; }
    const D3DSURFACE_DESC& desc() const { return desc_; }
    Texture* container() const { return container_; }
    UINT level() const { return level_; }
    bool isRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool locked() const { return locked_; }

    // The CPU copy (empty for depth formats).
    BYTE* bits() { return bits_.data(); }
    const BYTE* bits() const { return bits_.data(); }
    UINT pitch() const { return pitch_; }
    bool hasStorage() const { return !bits_.empty(); }

    // GPU side of a standalone surface (texture levels use their texture's).
    void setGpu(std::unique_ptr<GpuImage> gpu) { gpu_ = std::move(gpu); }
    GpuImage* gpu() const;

    // Refreshes the CPU copy from the GPU when it is behind (before reading it directly).
    void syncFromGpu();
    // Tells the GPU side that the CPU copy was written inside `dirty`.
    void markCpuWritten(const RECT& dirty);

private:
    DeviceLinkPtr link_;
    Role role_;
    D3DSURFACE_DESC desc_;
    Texture* container_;
    UINT level_;
    bool lockable_;
    std::vector<BYTE> bits_;
    UINT pitch_ = 0;
    bool locked_ = false;
    bool lockReadOnly_ = false;
    RECT lockRect_ = {};
    std::unique_ptr<GpuImage> gpu_;
};

}  // namespace compat::d3d8
