/*
 * Answers an application's adapter queries for a single adapter. Each query checks its arguments
 * first, then takes its data from modes(), caps() or identify(), which the derived class supplies.
 * The static makeCaps() and standardModes() build a caps structure and a mode list from a few
 * device values, ready for a derived class to return from those hooks. Nothing is cached between
 * calls: the mode count and each enumerated mode come from a freshly built list.
 */
#include "compat/d3d8/Direct3DBase.h"

#include "compat/d3d8/RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace compat::d3d8 {

HRESULT Direct3DBase::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
    if (Adapter != D3DADAPTER_DEFAULT || !pIdentifier) return D3DERR_INVALIDCALL;
    // Fields that identify() leaves alone then read as zero or as empty strings.
    std::memset(pIdentifier, 0, sizeof(*pIdentifier));
    identify(*pIdentifier);
    return D3D_OK;
}

UINT Direct3DBase::GetAdapterModeCount(UINT Adapter) {
    if (Adapter != D3DADAPTER_DEFAULT) return 0;
    return UINT(modes().size());
}

HRESULT Direct3DBase::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
    if (Adapter != D3DADAPTER_DEFAULT || !pMode) return D3DERR_INVALIDCALL;
    // The index is checked against the very list it is used on, since the list behind an earlier
    // count may have had another length.
    std::vector<D3DDISPLAYMODE> all = modes();
    if (Mode >= all.size()) return D3DERR_INVALIDCALL;
    *pMode = all[Mode];
    return D3D_OK;
}

HRESULT Direct3DBase::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    if (Adapter != D3DADAPTER_DEFAULT || !pCaps) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *pCaps = caps();
    return D3D_OK;
}

D3DCAPS8 Direct3DBase::makeCaps(DWORD maxTextureSize, DWORD maxSimultaneousTextures) {
    D3DCAPS8 c = {};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = D3DADAPTER_DEFAULT;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | DWORD(D3DPRESENT_INTERVAL_IMMEDIATE);
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;
    c.SrcBlendCaps = c.DestBlendCaps = 0x3FF;  // ZERO .. INVDESTCOLOR
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                    D3DPTEXTURECAPS_PROJECTED;
    if (powerOfTwoTexturesRequired()) c.TextureCaps |= D3DPTEXTURECAPS_POW2;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                          D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                           D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
    c.MaxTextureWidth = c.MaxTextureHeight = maxTextureSize;
    c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                      D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_ADD;
    c.MaxTextureBlendStages = maxSimultaneousTextures;
    c.MaxSimultaneousTextures = maxSimultaneousTextures;
    c.FVFCaps = 8;  // texture-coordinate sets
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    return c;
}

std::vector<D3DDISPLAYMODE> Direct3DBase::standardModes(const D3DDISPLAYMODE& desktop) {
    static const UINT sizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},
                                    {1280, 720},  {1280, 800},  {1280, 960},  {1280, 1024},
                                    {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
                                    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
    std::vector<std::pair<UINT, UINT>> all;
    // Full screen scales the back buffer to the desktop, so the classic sizes up to 1024 x 768
    // are offered even on a smaller desktop; larger ones only when the desktop holds them.
    for (const auto& s : sizes)
        if ((s[0] <= desktop.Width && s[1] <= desktop.Height) || (s[0] <= 1024 && s[1] <= 768))
            all.emplace_back(s[0], s[1]);
    // A desktop of unknown size adds no entry, which leaves just the sizes up to 1024 x 768.
    if (desktop.Width && desktop.Height) all.emplace_back(desktop.Width, desktop.Height);
    // Pairs sort by width, then height. std::unique drops equal neighbours only, so the sort has
    // to come first. On a 1366 x 768 desktop the table gives five sizes, the desktop repeats the
    // last of them, and the five that remain make ten modes.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    UINT rate = desktop.RefreshRate ? desktop.RefreshRate : 60;
    std::vector<D3DDISPLAYMODE> out;
    for (const auto& s : all) {
        // The two formats of a size stand side by side: size k has modes 2k (16 bits) and 2k + 1
        // (32 bits).
        out.push_back(D3DDISPLAYMODE{s.first, s.second, rate, D3DFMT_R5G6B5});
        out.push_back(D3DDISPLAYMODE{s.first, s.second, rate, D3DFMT_X8R8G8B8});
    }
    return out;
}

}  // namespace compat::d3d8
