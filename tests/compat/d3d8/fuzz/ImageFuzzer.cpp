// Feeds arbitrary bytes to D3DXCreateTextureFromFileInMemoryEx on the recording device, in
// both ways the renderer asks for a texture (A8R8G8B8, then the file's own format).
#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/d3dx8.h"

#include <cstddef>
#include <cstdint>

namespace {

// The first call creates the device and later calls return the same pointer, so the inputs of a
// run share one device. The recording device is selected before Direct3DCreate8, so that the
// interface is created with that choice already in force.
IDirect3DDevice8* device() {
    static IDirect3DDevice8* d = [] {
        compat::d3d8::selectRecordingDevice(true);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        IDirect3DDevice8* created = nullptr;
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &created);
        return created;
    }();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The upper bound is 1 << 24, or 16,777,216 bytes, which also keeps the later cast of size to
    // UINT from losing bits.
    if (size == 0 || size > (1u << 24)) return 0;
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN}) {
        IDirect3DTexture8* tex = nullptr;
        D3DXIMAGE_INFO info;
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device(), data, UINT(size), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED,
            D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &tex);
        if (SUCCEEDED(hr) && tex) {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) tex->UnlockRect(0);
            // Each pass gives up its own texture; otherwise they would pile up on the shared
            // device over a long run.
            tex->Release();
        }
    }
    return 0;
}
