// Textures: a chain of levels, each a surface with a CPU copy.
#pragma once

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/DeviceLink.h"
#include "compat/d3d8/Surface.h"

#include <memory>
#include <vector>

namespace compat::d3d8 {

class Texture final : public ComObject<IDirect3DTexture8> {
public:
    // Sizes and level count must already be valid (see DeviceBase::CreateTexture).
    Texture(DeviceLinkPtr link, UINT width, UINT height, UINT levels, DWORD usage,
            D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(levels_.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    UINT width() const { return width_; }
    UINT height() const { return height_; }
    D3DFORMAT format() const { return format_; }
    DWORD usage() const { return usage_; }
    UINT levelCount() const { return UINT(levels_.size()); }
    Surface* level(UINT i) const { return i < levels_.size() ? levels_[i].get() : nullptr; }

    void setGpu(std::unique_ptr<GpuImage> gpu) { gpu_ = std::move(gpu); }
    GpuImage* gpu() const { return gpu_.get(); }

    // Number of levels of a full chain down to 1 x 1.
    static UINT fullChainLength(UINT width, UINT height);

private:
    DeviceLinkPtr link_;
    UINT width_, height_;
    DWORD usage_;
    D3DFORMAT format_;
    std::unique_ptr<GpuImage> gpu_;
    std::vector<std::unique_ptr<Surface>> levels_;
};

}  // namespace compat::d3d8
