// The Direct3D 8 device, the quad batch and its flush rules, blending, clipping, the view
// transform, render targets and textures.

#include "engine/GE_Impl.h"

#include "compat/d3d8/d3dx8.h"
#include "compat/win32/windows.h"

#include <cstring>
#include <utility>

namespace {

// Draws quads, triangles and lines by collecting their vertices in one locked vertex buffer and
// handing them to Direct3D when a state changes, the buffer fills or the scene ends.
// Gfx_CreateDevice chooses the display modes and makes the device; Gfx_InitDeviceObjects builds
// what a reset destroys, so Gfx_ResetDevice runs it again. A frame goes from Gfx_BeginScene, which
// locks the buffer, through the drawing calls to Gfx_FinishScene. A non-null vertexArray marks an
// open scene, and the batch fields mirror the device's primitive, blend and textures, so each
// change of those goes through a flush first.
const DWORD vertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The D3DBLEND value n (1..10) of the lowest set bit among base << (n - 1), or fallback.
D3DBLEND blendFactor(int flags, int base, D3DBLEND fallback)
{
    // Bits are tried from the lowest up, so when several are set the smallest n wins. For example,
    // flags holding base << 4 give n = 5, which is D3DBLEND_SRCALPHA.
    for (int n = 1; n <= 10; ++n)
        if (flags & (base << (n - 1)))
            return static_cast<D3DBLEND>(n);
    return fallback;
}

// Clearing the caller's pointer after the release makes a second call harmless, so the reset and
// shutdown paths can run over objects that were not created.
template <class T>
void releaseAndClear(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

// The order matters to the callers: 4 and 5 are the 32-bit formats, 1 to 3 the 16-bit ones, and 0
// marks a format that can't be used for full screen. Both the colour depth test and the 16-bit
// limit in Gfx_CreateDevice compare these numbers.
int GE_Impl::Gfx_RankFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: return 5;
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_A1R5G5B5: return 3;
    case D3DFMT_X1R5G5B5: return 2;
    case D3DFMT_R5G6B5: return 1;
    default: return 0;
    }
}

const char* GE_Impl::Gfx_FormatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: return "A8R8G8B8";
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_A1R5G5B5: return "A1R5G5B5";
    case D3DFMT_X1R5G5B5: return "X1R5G5B5";
    case D3DFMT_R5G6B5: return "R5G6B5";
    default: return "UNKNOWN";
    }
}

// On failure the format is left as D3DFMT_UNKNOWN, not unset, because Gfx_CreateDevice goes on
// with that value when it starts in full screen.
bool GE_Impl::readDesktopFormat(D3DFORMAT& format)
{
    D3DDISPLAYMODE mode = {};
    format = D3DFMT_UNKNOWN;
    if (!direct3d || FAILED(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) || mode.Format == D3DFMT_UNKNOWN)
        return false;
    format = mode.Format;
    return true;
}

bool GE_Impl::Gfx_CreateDevice()
{
    direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!direct3d) {
        System_ReportError("Can't create D3D interface");
        return false;
    }

    D3DADAPTER_IDENTIFIER8 id = {};
    if (SUCCEEDED(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id))) {
        System_WriteLog("D3D Driver: %s", id.Driver);
        System_WriteLog("Description: %s", id.Description);
        // The driver version packs four 16-bit parts into 64 bits, highest first:
        // 0x0006000E000A0001 is logged as 6.14.10.1.
        System_WriteLog("Version: %d.%d.%d.%d", static_cast<int>((id.DriverVersion.QuadPart >> 48) & 0xFFFF),
                        static_cast<int>((id.DriverVersion.QuadPart >> 32) & 0xFFFF),
                        static_cast<int>((id.DriverVersion.QuadPart >> 16) & 0xFFFF),
                        static_cast<int>(id.DriverVersion.QuadPart & 0xFFFF));
    }

    // The zeroed structure also covers a failed query: the texture count then stays 0 and the test
    // below rejects the device.
    D3DCAPS8 caps = {};
    direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    System_WriteLog("MaxSimultaneousTextures: %d", static_cast<int>(caps.MaxSimultaneousTextures));
    // Two textures per pass are required because a quad's second texture is combined with the
    // first in stage 1 of the same draw call.
    if (caps.MaxSimultaneousTextures < 2) {
        System_ReportError("Single pass multitexturing not supported");
        return false;
    }

    D3DFORMAT desktopFormat;
    if (!readDesktopFormat(desktopFormat)) {
        System_ReportError("Can't determine desktop video mode");
        // Only a windowed start needs the desktop format, since its back buffer has to use it. A
        // full-screen start carries on, and Gfx_BeginScene reads the format again before a
        // windowed reset.
        if (windowed)
            return false;
    }

    windowedParams = D3DPRESENT_PARAMETERS{};
    windowedParams.BackBufferWidth = static_cast<UINT>(screenWidth);
    windowedParams.BackBufferHeight = static_cast<UINT>(screenHeight);
    windowedParams.BackBufferFormat = desktopFormat;
    windowedParams.BackBufferCount = 1;
    windowedParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    windowedParams.hDeviceWindow = hwnd;
    windowedParams.Windowed = TRUE;
    windowedParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // A targetFps of -1 asks for vertical sync. In a window Direct3D 8 takes this from the swap
    // effect; the presentation interval is for full screen.
    windowedParams.SwapEffect = targetFps == -1 ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
    if (depthBuffer) {
        windowedParams.EnableAutoDepthStencil = TRUE;
        windowedParams.AutoDepthStencilFormat = D3DFMT_D16;
    }

    // The full-screen mode: the asked size when some mode has it, else the nearest size; the
    // format is the best one among the modes of exactly that size, so size and format always
    // come from modes that exist.
    const UINT modeCount = direct3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    // With a colorDepth of 16, formats ranked above A1R5G5B5 are refused, which leaves the 16-bit
    // ones. Any other depth accepts each ranked format.
    auto usable = [&](D3DFORMAT format) {
        int rank = Gfx_RankFormat(format);
        return rank > 0 && !(colorDepth == 16 && rank > Gfx_RankFormat(D3DFMT_A1R5G5B5));
    };
    bool exact = false;
    bool anyTaken = false;
    long long bestDistance = 0;
    int nearestWidth = screenWidth, nearestHeight = screenHeight;
    // The nearest size is the one with the least squared distance. When 1000 x 700 is asked for,
    // 1024 x 768 gives 24² + 68² = 5200 and 800 x 600 gives 200² + 100² = 50000, so the first is
    // taken. The differences are computed as signed 64-bit values because the mode sizes are
    // unsigned and could wrap. On a tie the later mode wins.
    for (UINT i = 0; i < modeCount; ++i) {
        D3DDISPLAYMODE mode = {};
        if (FAILED(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)) || !usable(mode.Format))
            continue;
        if (static_cast<int>(mode.Width) == screenWidth && static_cast<int>(mode.Height) == screenHeight)
            exact = true;
        long long dx = static_cast<long long>(mode.Width) - screenWidth;
        long long dy = static_cast<long long>(mode.Height) - screenHeight;
        long long distance = dx * dx + dy * dy;
        if (!anyTaken || distance <= bestDistance) {
            anyTaken = true;
            bestDistance = distance;
            nearestWidth = static_cast<int>(mode.Width);
            nearestHeight = static_cast<int>(mode.Height);
        }
    }
    // This changes the screen size itself, also for a windowed start, so everything below must
    // read screenWidth and screenHeight after this point.
    if (!exact && anyTaken) {
        screenWidth = nearestWidth;
        screenHeight = nearestHeight;
    }
    // The format needs a second pass because the final size is known only after the whole mode
    // list has been seen. D3DFMT_UNKNOWN ranks 0, so the first usable mode of that size replaces
    // it.
    D3DFORMAT bestFormat = D3DFMT_UNKNOWN;
    for (UINT i = 0; i < modeCount; ++i) {
        D3DDISPLAYMODE mode = {};
        if (FAILED(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
            continue;
        if (static_cast<int>(mode.Width) != screenWidth || static_cast<int>(mode.Height) != screenHeight)
            continue;
        if (usable(mode.Format) && Gfx_RankFormat(mode.Format) > Gfx_RankFormat(bestFormat))
            bestFormat = mode.Format;
    }
    if (bestFormat == D3DFMT_UNKNOWN) {
        System_ReportError("Can't find appropriate full screen video mode");
        // Without a full-screen mode a windowed start still works, so only a full-screen start
        // fails here.
        if (!windowed)
            return false;
    }

    // The window rectangle must hold the frame and caption around a client area of exactly the
    // screen size. The left and top edges stay where they were set before.
    windowedRect.right = windowedRect.left + screenWidth + GetSystemMetrics(SM_CXDLGFRAME) * 2;
    windowedRect.bottom = windowedRect.top + screenHeight + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) * 2;
    fullscreenRect = {0, 0, screenWidth, screenHeight};

    fullscreenParams = D3DPRESENT_PARAMETERS{};
    fullscreenParams.BackBufferWidth = static_cast<UINT>(screenWidth);
    fullscreenParams.BackBufferHeight = static_cast<UINT>(screenHeight);
    fullscreenParams.BackBufferFormat = bestFormat;
    fullscreenParams.BackBufferCount = 1;
    fullscreenParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    fullscreenParams.hDeviceWindow = hwnd;
    fullscreenParams.Windowed = FALSE;
    fullscreenParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    fullscreenParams.SwapEffect = D3DSWAPEFFECT_FLIP;
    fullscreenParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    fullscreenParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // For vertical sync the interval alone is not used: the flip effect chosen above is also
    // replaced by the synchronised copy.
    if (targetFps == -1) {
        fullscreenParams.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        fullscreenParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    }
    if (depthBuffer) {
        fullscreenParams.EnableAutoDepthStencil = TRUE;
        fullscreenParams.AutoDepthStencilFormat = D3DFMT_D16;
    }
    // These were filled in before the mode search, which may have changed the size, so they are
    // written again to agree with the full-screen parameters.
    windowedParams.BackBufferWidth = static_cast<UINT>(screenWidth);
    windowedParams.BackBufferHeight = static_cast<UINT>(screenHeight);

    currentParams = windowed ? &windowedParams : &fullscreenParams;
    // From here on colorDepth tells what was really chosen, not what was asked for: ranks 4 and 5
    // count as 32 bits, lower ones as 16.
    colorDepth = Gfx_RankFormat(currentParams->BackBufferFormat) >= 4 ? 32 : 16;

    if (FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      currentParams, &device)) || !device) {
        device = nullptr;
        System_ReportError("Can't create D3D device");
        return false;
    }

    Gfx_ApplyWindowStyle();
    System_WriteLog("Mode: %d x %d x %s\n", screenWidth, screenHeight, Gfx_FormatName(bestFormat));

    vertexArray = nullptr;
    loadedTextures = nullptr;
    // Both matrices must be ready before Gfx_InitDeviceObjects, which sends them to the device.
    Gfx_BuildProjection(screenWidth, screenHeight);
    D3DXMatrixIdentity(&viewMatrix);

    if (!Gfx_InitDeviceObjects())
        return false;
    Gfx_ClearTarget(0);
    return true;
}

// Without a device the call does nothing, but the setting is not lost: Gfx_InitDeviceObjects calls
// this again and reads linearFiltering then.
void GE_Impl::applyTextureFilter()
{
    if (!device)
        return;
    DWORD filter = linearFiltering ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
}

void GE_Impl::applyTextureAddress()
{
    if (!device)
        return;
    DWORD mode = clampTextures ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, mode);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, mode);
}

// Runs after device creation and after each successful reset, since a reset loses both the objects
// in D3DPOOL_DEFAULT and the render states. It relies on currentParams for the target format and
// on viewMatrix and projectionMatrix being filled in. False means that a buffer could not be made
// or filled.
bool GE_Impl::Gfx_InitDeviceObjects()
{
    // Right after creation or a reset the device's target is the back buffer. Its surfaces are
    // kept so that Gfx_BeginScene can return to the screen after drawing to a texture; each call
    // adds a reference that must be released before the next reset.
    device->GetRenderTarget(&screenSurface);
    device->GetDepthStencilSurface(&screenDepthSurface);

    // Gfx_ResetDevice clears the surfaces of the render targets but keeps their list entries, so
    // the sizes and hasDepth flags stored there are enough to build them again. Their former
    // contents are gone.
    for (GE_RenderTarget* target = renderTargets; target; target = target->next) {
        if (!target->texture)
            device->CreateTexture(static_cast<UINT>(target->width), static_cast<UINT>(target->height), 1,
                                  D3DUSAGE_RENDERTARGET, currentParams->BackBufferFormat, D3DPOOL_DEFAULT, &target->texture);
        if (target->hasDepth && !target->depth)
            device->CreateDepthStencilSurface(static_cast<UINT>(target->width), static_cast<UINT>(target->height),
                                              D3DFMT_D16, D3DMULTISAMPLE_NONE, &target->depth);
    }

    if (FAILED(device->CreateVertexBuffer(vertexBufferSize * sizeof(GE_Vertex), D3DUSAGE_WRITEONLY, vertexFormat,
                                          D3DPOOL_DEFAULT, &vertexBuffer)) || !vertexBuffer) {
        vertexBuffer = nullptr;
        System_ReportError("Can't create D3D vertex buffer");
        return false;
    }
    // Direct3D 8 takes a vertex format code here for the fixed pipeline. It must describe
    // GE_Vertex exactly: position, colour and two pairs of texture coordinates. A change to that
    // structure needs the same change in vertexFormat.
    device->SetVertexShader(vertexFormat);
    device->SetStreamSource(0, vertexBuffer, sizeof(GE_Vertex));

    if (FAILED(device->CreateIndexBuffer(maxBatchQuads * 6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &indexBuffer)) || !indexBuffer) {
        indexBuffer = nullptr;
        System_ReportError("Can't create D3D index buffer");
        return false;
    }
    BYTE* bytes = nullptr;
    if (FAILED(indexBuffer->Lock(0, 0, &bytes, 0)) || !bytes) {
        System_ReportError("Can't lock D3D index buffer");
        return false;
    }
    WORD* index = reinterpret_cast<WORD*>(bytes);
    // Each quad has four vertices but is drawn as two triangles that share the diagonal from its
    // first to its third corner. Quad k = 1 gets the indices 4, 5, 6 and 6, 7, 4. The pattern
    // never changes, so the buffer is filled once and quads only supply vertices.
    for (int k = 0; k < maxBatchQuads; ++k) {
        WORD first = static_cast<WORD>(4 * k);
        *index++ = first;
        *index++ = static_cast<WORD>(first + 1);
        *index++ = static_cast<WORD>(first + 2);
        *index++ = static_cast<WORD>(first + 2);
        *index++ = static_cast<WORD>(first + 3);
        *index++ = first;
    }
    indexBuffer->Unlock();
    device->SetIndices(indexBuffer, 0);

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Together these three states drop pixels whose alpha is 0, so fully transparent parts of a
    // picture write neither colour nor depth.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x01);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    applyTextureFilter();
    applyTextureAddress();

    // Stage 1 runs its two texture coordinates through the matrix that setTexture2Transform sets
    // for each quad with a second texture.
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_BORDERCOLOR, 0);

    // The batch fields must match a freshly set-up device: no texture is bound and nothing is
    // waiting. The -1 in batchBlend equals no ordinary flag set, so the first blend is applied in
    // full.
    batchCount = 0;
    batchPrimType = 4;
    batchBlend = -1;
    batchTexture = nullptr;
    batchTexture2 = nullptr;
    clipEmpty = false;
    device->SetTransform(D3DTS_VIEW, &viewMatrix);
    device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
    return true;
}

// Maps pixel coordinates with y pointing down onto Direct3D's upward axis. With a height of 600, y
// = 0 becomes 600.5 and y = 600 becomes 0.5. The half pixel in x and y lines up texel centres with
// pixel centres; without it, unscaled pictures would blur or shift. Depth runs from 0 to 1.
void GE_Impl::Gfx_BuildProjection(int width, int height)
{
    D3DXMATRIX step;
    D3DXMatrixScaling(&projectionMatrix, 1.0f, -1.0f, 1.0f);
    D3DXMatrixTranslation(&step, -0.5f, static_cast<float>(height) + 0.5f, 0.0f);
    D3DXMatrixMultiply(&projectionMatrix, &projectionMatrix, &step);
    D3DXMatrixOrthoOffCenterLH(&step, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), 0.0f, 1.0f);
    D3DXMatrixMultiply(&projectionMatrix, &projectionMatrix, &step);
}

// A null target means the screen. False means that no scene is open, and the drawing calls then do
// nothing because vertexArray is null. A lost device is the ordinary reason, so callers should
// simply try again at a later frame.
bool GE_Impl::Gfx_BeginScene(GE_RenderTarget* target)
{
    if (!device)
        return false;
    // A lost device can't be reset yet, so the frame is skipped without an error. Once Direct3D
    // reports that it can be reset, the reset happens here.
    HRESULT level = device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
        return false;
    if (level == D3DERR_DEVICENOTRESET) {
        // The desktop's colour depth may have changed while the device was lost, and a windowed
        // back buffer must follow it.
        if (windowed) {
            D3DFORMAT format;
            if (!readDesktopFormat(format)) {
                System_ReportError("Can't determine desktop video mode");
                return false;
            }
            windowedParams.BackBufferFormat = format;
            colorDepth = Gfx_RankFormat(format) >= 4 ? 32 : 16;
        }
        if (!Gfx_ResetDevice())
            return false;
    }

    if (vertexArray) {
        System_ReportError("Gfx_BeginScene: Scene is already being rendered");
        return false;
    }

    // Switching happens only when the target differs from the last scene's, so a view transform or
    // clip set earlier stays in force across scenes on the same target and is dropped on a switch.
    if (target != currentTarget) {
        IDirect3DSurface8* surface = nullptr;
        IDirect3DSurface8* depth = nullptr;
        HRESULT result;
        if (target) {
            if (!target->texture || FAILED(target->texture->GetSurfaceLevel(0, &surface))) {
                System_ReportError("Gfx_BeginScene: Can't set render target");
                return false;
            }
            depth = target->depth;
            result = device->SetRenderTarget(surface, depth);
            // GetSurfaceLevel added a reference, and the device holds its own once the target is
            // set, so this one has to be given back or the texture could never be freed.
            surface->Release();
        } else {
            result = device->SetRenderTarget(screenSurface, screenDepthSurface);
        }
        if (FAILED(result)) {
            System_ReportError("Gfx_BeginScene: Can't set render target");
            return false;
        }
        bool useDepth = target ? target->depth != nullptr : depthBuffer;
        // Depth testing follows the surface now attached: a target made without depth must not
        // inherit the screen's setting.
        device->SetRenderState(D3DRS_ZENABLE, useDepth ? D3DZB_TRUE : D3DZB_FALSE);
        if (target)
            Gfx_BuildProjection(target->width, target->height);
        else
            Gfx_BuildProjection(screenWidth, screenHeight);
        device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
        D3DXMatrixIdentity(&viewMatrix);
        device->SetTransform(D3DTS_VIEW, &viewMatrix);
        currentTarget = target;
        // A new target comes with a viewport over all of it.
        clipEmpty = false;
    }

    device->BeginScene();
    BYTE* bytes = nullptr;
    // The lock is what opens the scene for the drawing calls. If it fails, the scene just begun is
    // ended again to keep the device's begin and end calls paired.
    if (!vertexBuffer || FAILED(vertexBuffer->Lock(0, 0, &bytes, 0)) || !bytes) {
        device->EndScene();
        return false;
    }
    vertexArray = reinterpret_cast<GE_Vertex*>(bytes);
    return true;
}

void GE_Impl::Gfx_FinishScene()
{
    if (!device)
        return;
    // The last batch must be drawn before EndScene, since Direct3D accepts drawing only inside a
    // scene. Passing true leaves the buffer unlocked and vertexArray null until the next
    // Gfx_BeginScene.
    Gfx_FlushBatch(true);
    device->EndScene();
    // No lock of the screen surface to wait for the frame's drawing: the device's Present waits
    // for the frame before, so that one frame is rasterised while the next is built, and a lock
    // would read the whole frame back instead.
    if (!currentTarget)
        device->Present(nullptr, nullptr, nullptr, nullptr);
}

void GE_Impl::Gfx_ClearTarget(std::uint32_t argbColor)
{
    // An empty clip never reaches the device as a viewport, and Clear works on the device's
    // viewport, so without this test the previous clip area would be wiped.
    if (!device || clipEmpty)
        return;
    bool depth = currentTarget ? currentTarget->depth != nullptr : depthBuffer;
    // Asking to clear depth when no depth surface is attached makes the whole call fail, colour
    // included, so the flag is added only where one exists. The depth value 1 is the farthest.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), argbColor, 1.0f, 0);
}

// Draws what has been collected and starts an empty batch at the front of the buffer. Callers must
// flush before they change a device state, or the waiting vertices would be drawn with the new
// one. With endScene false the buffer is locked again, which can fail and may give another
// address, so vertexArray must be tested and read afresh afterwards.
void GE_Impl::Gfx_FlushBatch(bool endScene)
{
    if (!vertexArray)
        return;
    // Direct3D can't draw from a locked buffer, so the unlock comes before the draw even though
    // more vertices may follow.
    vertexBuffer->Unlock();
    if (batchCount > 0) {
        // The primitive type is also its number of vertices: 4 for quads, 3 for triangles, 2 for
        // lines. Only quads use the index buffer; three of them are 12 vertices and 6 triangles.
        switch (batchPrimType) {
        case 4:
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(batchCount * 4), 0,
                                         static_cast<UINT>(batchCount * 2));
            break;
        case 3:
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(batchCount));
            break;
        case 2:
            device->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(batchCount));
            break;
        default:
            break;
        }
        batchCount = 0;
    }
    if (endScene) {
        vertexArray = nullptr;
        return;
    }
    BYTE* bytes = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &bytes, 0)) || !bytes)
        vertexArray = nullptr;
    else
        vertexArray = reinterpret_cast<GE_Vertex*>(bytes);
}

// Expects the batch to be flushed already and compares the new flags with batchBlend, so it must
// see the flags in force before this call. It records the new ones at the end.
void GE_Impl::Gfx_ApplyBlend(int flags)
{
    // Custom factors leave depth writing and the stage 0 colour operation as they were. That is
    // why the other branch sets everything again after a custom blend.
    if (flags & GE_BlendFlags::Custom) {
        device->SetRenderState(D3DRS_SRCBLEND, blendFactor(flags, GE_BlendFlags::SrcZero, D3DBLEND_SRCALPHA));
        device->SetRenderState(D3DRS_DESTBLEND, blendFactor(flags, GE_BlendFlags::DestZero, D3DBLEND_INVSRCALPHA));
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    } else {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // Nothing is known of the device's states after set-up, a reset or custom factors:
        // then all three are applied, not only the bits that changed.
        const bool full = batchBlend == -1 || (batchBlend & GE_BlendFlags::Custom);
        // The exclusive or keeps the bits that differ: going from AlphaBlend with ZWrite to
        // AlphaBlend alone touches only the depth write state. The value -1 has each bit set and
        // so forces all three.
        const int changed = full ? -1 : (flags ^ batchBlend);
        if (changed & GE_BlendFlags::AlphaBlend)
            device->SetRenderState(D3DRS_DESTBLEND, (flags & GE_BlendFlags::AlphaBlend) ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
        if (changed & GE_BlendFlags::ZWrite)
            device->SetRenderState(D3DRS_ZWRITEENABLE, (flags & GE_BlendFlags::ZWrite) ? TRUE : FALSE);
        if (changed & GE_BlendFlags::ColorAdd)
            device->SetTextureStageState(0, D3DTSS_COLOROP, (flags & GE_BlendFlags::ColorAdd) ? D3DTOP_ADD : D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    batchBlend = flags;
}

// Scales the second texture's coordinates so that, at scale 1, its texels are as large as those of
// the first. With both coordinate ranges 0 to 1, a first texture 256 wide and a second 64 wide, sx
// is 256 / 64 = 4; a texture2ScaleX of 2 halves that to 2 and so doubles the size of the second
// picture.
void GE_Impl::setTexture2Transform(const GE_Quad& quad)
{
    const float w1 = static_cast<float>(Texture_QueryWidth(quad.texture));
    const float h1 = static_cast<float>(Texture_QueryHeight(quad.texture));
    const float w2 = static_cast<float>(Texture_QueryWidth(quad.texture2));
    const float h2 = static_cast<float>(Texture_QueryHeight(quad.texture2));
    const GE_Vertex* v = quad.v;
    // A degenerate quad (or scale) would divide by zero: its factor stays 1.
    float sx = 1.0f, sy = 1.0f;
    const float denominatorX = (v[1].tx2 - v[0].tx2) * w2 * quad.texture2ScaleX;
    const float denominatorY = (v[2].ty2 - v[1].ty2) * h2 * quad.texture2ScaleY;
    // The width is measured along the edge from corner 0 to 1 and the height from corner 1 to 2,
    // so the corners must be given in order around the quad.
    if (denominatorX != 0.0f)
        sx = ((v[1].tx - v[0].tx) * w1) / ((v[1].tx2 - v[0].tx2) * w2) / quad.texture2ScaleX;
    if (denominatorY != 0.0f)
        sy = ((v[2].ty - v[1].ty) * h1) / ((v[2].ty2 - v[1].ty2) * h2) / quad.texture2ScaleY;
    D3DXMATRIX matrix;
    D3DXMatrixScaling(&matrix, sx, sy, 1.0f);
    if (quad.texture2OffsetX != 0.0f || quad.texture2OffsetY != 0.0f) {
        // Two-component texture coordinates are extended with 1 in third place, so the shift
        // belongs in the third row of the matrix, not in the fourth as for positions.
        matrix._31 = -quad.texture2OffsetX;
        matrix._32 = -quad.texture2OffsetY;
    }
    device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE1), &matrix);
}

// Outside a scene or under an empty clip the quad is dropped silently. A quad with a second
// texture takes the slow path even if it matches the batch, because its matrix must be set.
void GE_Impl::Gfx_SubmitQuad(const GE_Quad* quad)
{
    if (!vertexArray || !quad || clipEmpty)
        return;
    // The common case, a quad like the one before it, only copies its vertices.
    if (__builtin_expect(batchPrimType != 4 || batchCount >= maxBatchQuads || quad->texture != batchTexture ||
                             quad->texture2 != batchTexture2 || quad->blend != batchBlend || quad->texture2,
                         0)) {
        if (!startQuadBatch(*quad))
            return;
    }
    // The position is computed after startQuadBatch, which may have flushed, set batchCount to 0
    // and moved vertexArray.
    std::memcpy(vertexArray + batchCount * 4, quad->v, sizeof(quad->v));
    ++batchCount;
}

// Returns false when the buffer could not be locked again, in which case the quad must not be
// written. The conditions are tested again because a second texture alone also leads here, without
// any need to change states.
bool GE_Impl::startQuadBatch(const GE_Quad& quad)
{
    if (batchPrimType != 4 || batchCount >= maxBatchQuads || quad.texture != batchTexture ||
        quad.texture2 != batchTexture2 || quad.blend != batchBlend) {
        Gfx_FlushBatch(false);
        if (!vertexArray)
            return false;
        batchPrimType = 4;
        if (quad.blend != batchBlend)
            Gfx_ApplyBlend(quad.blend);
        if (quad.texture != batchTexture) {
            device->SetTexture(0, quad.texture);
            batchTexture = quad.texture;
        }
        if (quad.texture2 != batchTexture2) {
            device->SetTexture(1, quad.texture2);
            batchTexture2 = quad.texture2;
        }
    }
    // A quad with a second texture is drawn alone, with its own stage-1 matrix.
    if (quad.texture2) {
        // The quads before this one may still be waiting for the old matrix, so they have to go
        // out before it is replaced. If the block above has just flushed, this flush draws
        // nothing.
        Gfx_FlushBatch(false);
        if (!vertexArray)
            return false;
        setTexture2Transform(quad);
    }
    return true;
}

void GE_Impl::Gfx_DrawQuad(const GE_Quad* quad)
{
    Gfx_SubmitQuad(quad);
}

// Lines carry no texture and use alpha blending as their only flag. Lines in a row share a batch
// of up to half the vertex buffer; a quad or triangle before them forces a flush.
void GE_Impl::Gfx_DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color, float z)
{
    if (!vertexArray || clipEmpty)
        return;
    const int blend = GE_BlendFlags::AlphaBlend;
    if (batchPrimType != 2 || batchCount >= vertexBufferSize / 2 || batchTexture || batchTexture2 || batchBlend != blend) {
        Gfx_FlushBatch(false);
        if (!vertexArray)
            return;
        batchPrimType = 2;
        if (batchBlend != blend)
            Gfx_ApplyBlend(blend);
        if (batchTexture) {
            device->SetTexture(0, nullptr);
            batchTexture = nullptr;
        }
        if (batchTexture2) {
            device->SetTexture(1, nullptr);
            batchTexture2 = nullptr;
        }
    }
    GE_Vertex* v = vertexArray + batchCount * 2;
    v[0] = GE_Vertex{x1, y1, z, color, 0, 0, 0, 0};
    v[1] = GE_Vertex{x2, y2, z, color, 0, 0, 0, 0};
    ++batchCount;
}

void GE_Impl::Gfx_DrawTriangle(const GE_Triangle* triangle)
{
    if (!vertexArray || !triangle || clipEmpty)
        return;
    // Triangles have no second texture, so one left over from a quad must be unbound or stage 1
    // would still be applied to them.
    if (batchPrimType != 3 || batchCount >= vertexBufferSize / 3 || batchTexture != triangle->texture ||
        batchTexture2 || batchBlend != triangle->blend) {
        Gfx_FlushBatch(false);
        if (!vertexArray)
            return;
        batchPrimType = 3;
        if (batchBlend != triangle->blend)
            Gfx_ApplyBlend(triangle->blend);
        if (batchTexture != triangle->texture) {
            device->SetTexture(0, triangle->texture);
            batchTexture = triangle->texture;
        }
        if (batchTexture2) {
            device->SetTexture(1, nullptr);
            batchTexture2 = nullptr;
        }
    }
    std::memcpy(vertexArray + batchCount * 3, triangle->v, sizeof(triangle->v));
    ++batchCount;
}

// Hands the caller the locked buffer to fill directly, after drawing whatever was waiting. The
// batch stays empty until Gfx_CloseBatch gives the count, and the pointer holds only until the
// next flush, so no other drawing call belongs between the two. Null means no open scene, an
// unknown primitive type or a failed lock.
GE_Vertex* GE_Impl::Gfx_OpenBatch(int primType, IDirect3DTexture8* texture, IDirect3DTexture8* texture2, int blend, int* maxPrims)
{
    if (!vertexArray || (primType != 2 && primType != 3 && primType != 4))
        return nullptr;
    Gfx_FlushBatch(false);
    if (!vertexArray)
        return nullptr;
    batchPrimType = primType;
    if (blend != batchBlend)
        Gfx_ApplyBlend(blend);
    if (texture != batchTexture) {
        device->SetTexture(0, texture);
        batchTexture = texture;
    }
    if (texture2 != batchTexture2) {
        device->SetTexture(1, texture2);
        batchTexture2 = texture2;
    }
    // The limit is in primitives, not vertices: a buffer of 1000 vertices would hold 333
    // triangles. Quads are bound by the index buffer instead.
    if (maxPrims)
        *maxPrims = primType == 4 ? maxBatchQuads : vertexBufferSize / primType;
    return vertexArray;
}

// The count is only stored here and drawn by the next flush, so later primitives with the same
// states are added behind it. A negative count becomes 0 and one over the limit is cut, which
// keeps the draw call inside the buffers.
void GE_Impl::Gfx_CloseBatch(int count)
{
    const int limit = batchPrimType == 4 ? maxBatchQuads : vertexBufferSize / (batchPrimType > 0 ? batchPrimType : 1);
    if (vertexArray)
        batchCount = count < 0 ? 0 : (count > limit ? limit : count);
}

void GE_Impl::Gfx_SetClipRect(int x, int y, int w, int h)
{
    if (!device)
        return;
    int targetWidth = screenWidth, targetHeight = screenHeight;
    if (currentTarget) {
        targetWidth = Texture_QueryWidth(currentTarget->texture);
        targetHeight = Texture_QueryHeight(currentTarget->texture);
    }
    // A width of 0 from the caller means the whole target, whatever the other values are. A width
    // that becomes 0 through the cutting below is different: it is an empty clip.
    if (w == 0) {
        x = 0;
        y = 0;
        w = targetWidth;
        h = targetHeight;
    } else {
        // Cutting at the left edge also shortens the rectangle: x = -10 with w = 50 becomes x = 0
        // with w = 40. A rectangle wholly outside ends with a negative size, which is then raised
        // to 0.
        if (x < 0) {
            w += x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            y = 0;
        }
        if (w > targetWidth - x)
            w = targetWidth - x;
        if (h > targetHeight - y)
            h = targetHeight - y;
        if (w < 0)
            w = 0;
        if (h < 0)
            h = 0;
    }

    // What was submitted so far belongs to the old clip, so it is drawn before the viewport
    // changes, even when the new clip is empty.
    Gfx_FlushBatch(false);
    // Nothing of the target is left to draw on: no zero-size viewport (and no projection
    // that divides by a zero size); drawing is dropped until the clip changes.
    if (w == 0 || h == 0) {
        clipEmpty = true;
        return;
    }
    clipEmpty = false;

    D3DVIEWPORT8 viewport = {static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(w), static_cast<DWORD>(h),
                             0.0f, 1.0f};
    device->SetViewport(&viewport);

    D3DXMATRIX step;
    // The projection must shrink with the viewport, or the scene would be squeezed into it. For x
    // = 100, y = 50, w = 200, h = 100 the visible range is 100 to 300 across and -150 to -50
    // upward, so vertices keep their target coordinates. The half-pixel shift is the one from
    // Gfx_BuildProjection.
    D3DXMatrixScaling(&projectionMatrix, 1.0f, -1.0f, 1.0f);
    D3DXMatrixTranslation(&step, -0.5f, 0.5f, 0.0f);
    D3DXMatrixMultiply(&projectionMatrix, &projectionMatrix, &step);
    D3DXMatrixOrthoOffCenterLH(&step, static_cast<float>(x), static_cast<float>(x + w), -static_cast<float>(y + h),
                               -static_cast<float>(y), 0.0f, 1.0f);
    D3DXMatrixMultiply(&projectionMatrix, &projectionMatrix, &step);
    device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
}

// The point (x, y) is the centre for scaling and rotation, and dx, dy move the result. With x =
// 100, hscale = 2, dx = 5 and no rotation, a vertex at 110 goes to 10, then 20, then 125. A vscale
// of 0 switches the transform off.
void GE_Impl::Gfx_SetViewTransform(float x, float y, float dx, float dy, float rotation, float hscale, float vscale)
{
    if (vscale == 0.0f) {
        D3DXMatrixIdentity(&viewMatrix);
    } else {
        D3DXMATRIX step;
        D3DXMatrixTranslation(&viewMatrix, -x, -y, 0.0f);
        D3DXMatrixScaling(&step, hscale, vscale, 1.0f);
        D3DXMatrixMultiply(&viewMatrix, &viewMatrix, &step);
        D3DXMatrixRotationZ(&step, -rotation);
        D3DXMatrixMultiply(&viewMatrix, &viewMatrix, &step);
        D3DXMatrixTranslation(&step, x + dx, y + dy, 0.0f);
        D3DXMatrixMultiply(&viewMatrix, &viewMatrix, &step);
    }
    // The matrix is stored before this test, and Gfx_InitDeviceObjects sends the stored one again
    // after a reset.
    if (!device)
        return;
    Gfx_FlushBatch(false);
    device->SetTransform(D3DTS_VIEW, &viewMatrix);
}

// Reset fails while any object in D3DPOOL_DEFAULT is still held, so the surfaces, render targets
// and both buffers go first. Loaded textures are managed by Direct3D and survive. An open scene is
// given up, and textures got from render targets earlier are no longer valid.
bool GE_Impl::Gfx_ResetDevice()
{
    if (!device || !currentParams)
        return false;
    releaseAndClear(screenSurface);
    releaseAndClear(screenDepthSurface);
    for (GE_RenderTarget* target = renderTargets; target; target = target->next) {
        releaseAndClear(target->texture);
        releaseAndClear(target->depth);
    }
    if (indexBuffer) {
        // The device holds its own reference to a bound buffer, so it is unbound before ours is
        // released.
        device->SetIndices(nullptr, 0);
        releaseAndClear(indexBuffer);
    }
    if (vertexBuffer) {
        if (vertexArray) {
            vertexBuffer->Unlock();
            vertexArray = nullptr;
        }
        device->SetStreamSource(0, nullptr, sizeof(GE_Vertex));
        releaseAndClear(vertexBuffer);
    }
    if (FAILED(device->Reset(currentParams)))
        return false;
    if (!Gfx_InitDeviceObjects())
        return false;
    // The callback comes last, when the buffers exist again, so that it can refill render targets.
    // Its false result counts as a failed reset.
    return deviceResetCallback ? deviceResetCallback() : true;
}

// Releases the objects that belong to the device before the device, and the device before the
// interface that made it. The null checks let it run after a set-up that stopped halfway. Textures
// from Texture_New are not in the list and must be released by their owner.
void GE_Impl::Gfx_ReleaseDevice()
{
    while (loadedTextures) {
        GE_TextureRecord* record = loadedTextures;
        loadedTextures = record->next;
        releaseAndClear(record->texture);
        delete record;
    }
    releaseAndClear(screenSurface);
    releaseAndClear(screenDepthSurface);
    while (renderTargets) {
        GE_RenderTarget* next = renderTargets->next;
        releaseAndClear(renderTargets->texture);
        releaseAndClear(renderTargets->depth);
        delete renderTargets;
        renderTargets = next;
    }
    currentTarget = nullptr;
    if (indexBuffer) {
        if (device)
            device->SetIndices(nullptr, 0);
        releaseAndClear(indexBuffer);
    }
    if (vertexBuffer) {
        if (vertexArray) {
            vertexBuffer->Unlock();
            vertexArray = nullptr;
        }
        if (device)
            device->SetStreamSource(0, nullptr, sizeof(GE_Vertex));
        releaseAndClear(vertexBuffer);
    }
    vertexArray = nullptr;
    batchTexture = batchTexture2 = nullptr;
    batchCount = 0;
    releaseAndClear(device);
    releaseAndClear(direct3d);
}

// Works only for a window placed inside a parent. The projection is rebuilt before the reset
// because the reset path sends it to the device.
void GE_Impl::Gfx_Resize(int width, int height)
{
    if (!parentWindow)
        return;
    windowedParams.BackBufferWidth = static_cast<UINT>(width);
    windowedParams.BackBufferHeight = static_cast<UINT>(height);
    screenWidth = width;
    screenHeight = height;
    Gfx_BuildProjection(screenWidth, screenHeight);
    Gfx_ResetDevice();
}

// The saved extended style is changed only in its topmost bit. SWP_FRAMECHANGED is needed for
// Windows to apply the new styles and redraw the frame.
void GE_Impl::Gfx_ApplyWindowStyle()
{
    if (!hwnd)
        return;
    LONG exStyle = GetWindowLongA(hwnd, GWL_EXSTYLE);
    if (windowed) {
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(windowedStyle));
        SetWindowLongA(hwnd, GWL_EXSTYLE, exStyle & ~static_cast<LONG>(WS_EX_TOPMOST));
        SetWindowPos(hwnd, HWND_NOTOPMOST, windowedRect.left, windowedRect.top, windowedRect.right - windowedRect.left,
                     windowedRect.bottom - windowedRect.top, SWP_FRAMECHANGED);
    } else {
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(fullscreenStyle));
        SetWindowLongA(hwnd, GWL_EXSTYLE, exStyle | static_cast<LONG>(WS_EX_TOPMOST));
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, fullscreenRect.right - fullscreenRect.left,
                     fullscreenRect.bottom - fullscreenRect.top, SWP_FRAMECHANGED);
    }
}

// ---- render targets and textures -----------------------------------------------------------

GE_RenderTarget* GE_Impl::RenderTarget_Create(int width, int height, bool depth)
{
    if (!device || width <= 0 || height <= 0)
        return nullptr;
    GE_RenderTarget* target = new GE_RenderTarget();
    target->width = width;
    target->height = height;
    if (FAILED(D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1, D3DUSAGE_RENDERTARGET,
                                 currentParams ? currentParams->BackBufferFormat : D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                 &target->texture)) || !target->texture) {
        System_ReportError("Can't create render target texture");
        delete target;
        return nullptr;
    }
    // D3DX may round the size up to what the device supports, so the real size is read back. The
    // depth surface must cover the colour surface, and the same size is used again when a reset
    // rebuilds the target.
    D3DSURFACE_DESC desc = {};
    target->texture->GetLevelDesc(0, &desc);
    target->width = static_cast<int>(desc.Width);
    target->height = static_cast<int>(desc.Height);
    if (depth && (FAILED(device->CreateDepthStencilSurface(desc.Width, desc.Height, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                          &target->depth)) || !target->depth)) {
        target->depth = nullptr;
        target->texture->Release();
        System_ReportError("Can't create render target depth buffer");
        delete target;
        return nullptr;
    }
    // This flag remembers the request itself, since the depth pointer is null between the release
    // and the rebuilding in a reset.
    target->hasDepth = depth;
    target->next = renderTargets;
    renderTargets = target;
    return target;
}

// The walk holds the address of the link that points to each entry, so the first entry needs no
// special case. A pointer that is not in the list is ignored.
void GE_Impl::RenderTarget_Release(GE_RenderTarget* target)
{
    for (GE_RenderTarget** link = &renderTargets; *link; link = &(*link)->next) {
        if (*link != target)
            continue;
        *link = target->next;
        if (currentTarget == target)
            currentTarget = nullptr;
        releaseAndClear(target->texture);
        releaseAndClear(target->depth);
        delete target;
        return;
    }
}

// The texture stays owned by the target and no reference is added. Ask again after a device reset,
// which replaces it.
IDirect3DTexture8* GE_Impl::RenderTarget_GetTexture(GE_RenderTarget* target)
{
    return target ? target->texture : nullptr;
}

// The texture is not entered in loadedTextures, so a query for its recorded size gives 0.
IDirect3DTexture8* GE_Impl::Texture_New(int width, int height)
{
    IDirect3DTexture8* texture = nullptr;
    if (!device || width <= 0 || height <= 0 ||
        FAILED(D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A8R8G8B8,
                                 D3DPOOL_MANAGED, &texture)) || !texture) {
        System_ReportError("Can't create texture");
        return nullptr;
    }
    return texture;
}

// With a size above 0, name is not a name but the address of an image of that many bytes in
// memory. With 0 it is passed to Resource_LoadFile, which also fills in the size. The returned
// texture is released with Texture_Release.
IDirect3DTexture8* GE_Impl::Texture_LoadFile(const char* name, unsigned size, bool mipmaps)
{
    if (!device || !name)
        return nullptr;
    const void* data;
    void* owned = nullptr;
    if (size) {
        data = name;
    } else {
        owned = Resource_LoadFile(name, &size);
        if (!owned)
            return nullptr;
        data = owned;
    }
    // A DDS file starts with these four characters and can hold compressed data, so its own format
    // is tried first and 32 bits second. Other images are tried the other way round, which lets
    // Texture_LockRect work on them.
    const bool dds = size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
    const D3DFORMAT first = dds ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
    const D3DFORMAT second = dds ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
    D3DXIMAGE_INFO info = {};
    IDirect3DTexture8* texture = nullptr;
    // In D3DX 0 levels means a full chain of mipmaps and 1 only the picture itself.
    const UINT levels = mipmaps ? 0 : 1;
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, first,
                                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info,
                                                         nullptr, &texture);
    if (FAILED(result))
        result = D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, second,
                                                     D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info,
                                                     nullptr, &texture);
    // The file data is freed only after the second attempt, which reads it again. Data passed in
    // by the caller stays the caller's.
    if (owned)
        Resource_FreeFile(owned);
    if (FAILED(result) || !texture) {
        System_ReportError("Can't create texture");
        return nullptr;
    }
    GE_TextureRecord* record = new GE_TextureRecord();
    record->texture = texture;
    // The record keeps the size of the picture in the file, because D3DX may round the texture up:
    // a 100 x 60 picture can end up in a 128 x 64 texture.
    record->width = static_cast<int>(info.Width);
    record->height = static_cast<int>(info.Height);
    record->next = loadedTextures;
    loadedTextures = record;
    return texture;
}

// Also takes textures without a record, such as those from Texture_New; the search then finds
// nothing and only the release remains.
void GE_Impl::Texture_Release(IDirect3DTexture8* texture)
{
    if (!texture)
        return;
    for (GE_TextureRecord** link = &loadedTextures; *link; link = &(*link)->next) {
        if ((*link)->texture == texture) {
            GE_TextureRecord* record = *link;
            *link = record->next;
            delete record;
            break;
        }
    }
    texture->Release();
}

namespace {

// The size the texture was loaded with (`recorded`), or the size of its top level.
std::pair<int, int> textureSize(const GE_TextureRecord* records, IDirect3DTexture8* texture, bool recorded)
{
    if (!texture)
        return {0, 0};
    if (recorded) {
        for (const GE_TextureRecord* record = records; record; record = record->next)
            if (record->texture == texture)
                return {record->width, record->height};
        // A texture without a record gives 0 x 0 here rather than its real size, so callers can
        // tell that no file size is known.
        return {0, 0};
    }
    D3DSURFACE_DESC desc = {};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return {0, 0};
    return {static_cast<int>(desc.Width), static_cast<int>(desc.Height)};
}

}  // namespace

int GE_Impl::Texture_QueryWidth(IDirect3DTexture8* texture, bool recorded)
{
    return textureSize(loadedTextures, texture, recorded).first;
}

int GE_Impl::Texture_QueryHeight(IDirect3DTexture8* texture, bool recorded)
{
    return textureSize(loadedTextures, texture, recorded).second;
}

// Locks the top level and gives the address of the area's first pixel. The pixels are returned as
// 32-bit values, so other formats, compressed ones included, give null without an error report.
// Each successful lock needs a Texture_UnlockRect before the texture is drawn.
std::uint32_t* GE_Impl::Texture_LockRect(IDirect3DTexture8* texture, bool readOnly, int x, int y, int w, int h)
{
    if (!texture)
        return nullptr;
    D3DSURFACE_DESC desc = {};
    if (FAILED(texture->GetLevelDesc(0, &desc)) || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return nullptr;
    RECT area = {x, y, x + w, y + h};
    D3DLOCKED_RECT locked = {};
    // If either w or h is 0, the whole level is locked and x and y are ignored.
    if (FAILED(texture->LockRect(0, &locked, (w && h) ? &area : nullptr, readOnly ? D3DLOCK_READONLY : 0))) {
        System_ReportError("Can't lock texture");
        return nullptr;
    }
    return static_cast<std::uint32_t*>(locked.pBits);
}

void GE_Impl::Texture_UnlockRect(IDirect3DTexture8* texture)
{
    if (texture)
        texture->UnlockRect(0);
}
