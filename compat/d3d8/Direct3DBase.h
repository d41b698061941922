// The adapter side shared by the OpenGL and the recording Direct3D objects.
#pragma once

#include "compat/d3d8/ComObject.h"

#include <vector>

namespace compat::d3d8 {

class Direct3DBase : public ComObject<IDirect3D8> {
public:
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                 D3DADAPTER_IDENTIFIER8* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter) override;
    HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;

    // The caps every device of this layer has: two texture stages, the blend factors, the
    // colour operations and the addressing and filter modes the fixed-function program
    // implements. maxTextureSize comes from the GL driver (or a fixed value when recording).
    static D3DCAPS8 makeCaps(DWORD maxTextureSize, DWORD maxSimultaneousTextures);
    // The desktop mode plus the usual sizes that fit on the desktop (and always 640 x 480,
    // 800 x 600 and 1024 x 768), each in R5G6B5 and X8R8G8B8, sorted by size.
    static std::vector<D3DDISPLAYMODE> standardModes(const D3DDISPLAYMODE& desktop);

protected:
    virtual std::vector<D3DDISPLAYMODE> modes() = 0;
    virtual D3DCAPS8 caps() = 0;
    // Fills Driver, Description and DriverVersion.
    virtual void identify(D3DADAPTER_IDENTIFIER8& id) = 0;
};

// The two implementations behind Direct3DCreate8.
IDirect3D8* createRecordingDirect3D();
IDirect3D8* createGLDirect3D();

}  // namespace compat::d3d8
