/*
 * Keeps the state of a Direct3D 8 device and checks calls before hooks such as onDraw and
 * applyParameters do the device-specific work. Setters validate, update state_ and then record the
 * call, so the optional log sees the state that results. Bound objects are held twice: as counted
 * references in members such as textures_ and stream_, and as raw pointers in state_ for the log,
 * and the two must change together. initialize has to succeed before the device is used, and Reset
 * repeats its steps on a living device.
 */
#include "compat/d3d8/DeviceBase.h"

#include "compat/d3d8/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace compat::d3d8 {

namespace {

const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Gives 1 for 0, 8 for 5 and 256 for 256. The upper limit ends the loop for values above
// 0x80000000, where another shift would turn p into 0 and never finish.
UINT nextPowerOfTwo(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Vertices a primitive list of `count` primitives consumes; 0 for unknown types.
uint64_t elementsFor(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
        case D3DPT_POINTLIST:
            return count;
        case D3DPT_LINELIST:
            return uint64_t(count) * 2;
        case D3DPT_LINESTRIP:
            return uint64_t(count) + 1;
        case D3DPT_TRIANGLELIST:
            return uint64_t(count) * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return uint64_t(count) + 2;
        default:
            return 0;
    }
}

// Turns position and size into edges; right and bottom are exclusive, so X = 10 with Width = 20
// covers columns 10 to 29.
RECT viewportRect(const D3DVIEWPORT8& vp) {
    return RECT{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
}

}  // namespace

// Takes its own reference on d3d, which the destructor gives back. Parameters, back buffers and
// default state are not set here but by initialize.
DeviceBase::DeviceBase(IDirect3D8* d3d, const D3DCAPS8& caps, std::shared_ptr<RecordingLog> log)
    : d3d_(d3d), caps_(caps), log_(std::move(log)), link_(std::make_shared<DeviceLink>()) {
    if (d3d_) d3d_->AddRef();
    // The link is shared with the resources this device creates. It carries a pointer back to the
    // device and the power-of-two rule they need.
    link_->device = this;
    link_->powerOfTwo = (caps_.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
}

// Bound objects are released while the link still points at the device. Clearing the pointer
// afterwards tells resources that outlive the device that it is gone.
DeviceBase::~DeviceBase() {
    releaseAll();
    link_->device = nullptr;
    if (d3d_) d3d_->Release();
}

// Drops the references held through bindings but leaves the raw pointers in state_ alone, so a
// caller that goes on using the device must follow with resetState, as Reset does.
void DeviceBase::releaseBindings() {
    for (auto& t : textures_) t.reset(nullptr);
    stream_.reset(nullptr);
    indices_.reset(nullptr);
    renderTarget_.reset(nullptr);
    depthStencil_.reset(nullptr);
}

// Also drops the device's own surfaces. An application that took a reference through GetBackBuffer
// still keeps its surface alive.
void DeviceBase::releaseAll() {
    releaseBindings();
    backBuffer_.reset(nullptr);
    autoDepth_.reset(nullptr);
}

// Appends the call and copies state_ as it is now. Callers therefore update state_ first;
// recording earlier would pair the call with the state before it.
void DeviceBase::record(RecordedCall call) {
    if (!log_) return;
    log_->calls.push_back(std::move(call));
    log_->current = state_;
}

void DeviceBase::adjustTextureSize(UINT& width, UINT& height) const {
    if (caps_.TextureCaps & D3DPTEXTURECAPS_POW2) {
        width = nextPowerOfTwo(width);
        height = nextPowerOfTwo(height);
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters, back buffers and state
// ---------------------------------------------------------------------------------------------

HRESULT DeviceBase::completeParameters(D3DPRESENT_PARAMETERS* pp) {
    // Checks the presentation parameters and fills in what the caller left open, writing into *pp
    // as it goes. A later check can still fail after fields were filled, which is why Reset passes
    // a copy.
    if (!pp) return D3DERR_INVALIDCALL;
    if (pp->BackBufferCount > 3) return D3DERR_INVALIDCALL;
    if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    if (pp->EnableAutoDepthStencil && !PixelFormat::isDepth(pp->AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;

    if (pp->Windowed) {
        // A windowed device presents at the desktop's rate; there is no interval to choose.
        if (pp->FullScreen_RefreshRateInHz != 0 ||
            pp->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
            return D3DERR_INVALIDCALL;
        // An unknown format means the desktop's. Without an IDirect3D8 object, or when the desktop
        // format is unknown as well, there is nothing to fall back on and the call fails.
        if (pp->BackBufferFormat == D3DFMT_UNKNOWN) {
            D3DDISPLAYMODE desktop = {};
            if (!d3d_ || FAILED(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)) ||
                desktop.Format == D3DFMT_UNKNOWN)
                return D3DERR_INVALIDCALL;
            pp->BackBufferFormat = desktop.Format;
        }
        // Width and height default separately: a request of 800 x 0 keeps 800 and takes just the
        // height from defaultBackBufferSize.
        if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0) {
            UINT w = 0, h = 0;
            defaultBackBufferSize(w, h);
            if (pp->BackBufferWidth == 0) pp->BackBufferWidth = w;
            if (pp->BackBufferHeight == 0) pp->BackBufferHeight = h;
        }
    } else {
        // Full screen needs one of the adapter's modes.
        bool found = false;
        // Without an IDirect3D8 object the count is 0, so no mode matches and full screen is
        // refused.
        UINT n = d3d_ ? d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT) : 0;
        for (UINT i = 0; i < n && !found; ++i) {
            D3DDISPLAYMODE m = {};
            // A mode that cannot be read is skipped; the search goes on with the next one.
            if (FAILED(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &m))) continue;
            // Size and format must match exactly, and a refresh rate of 0 accepts any rate.
            // Nothing is defaulted here, so a full-screen request has to name its size and format.
            found = m.Width == pp->BackBufferWidth && m.Height == pp->BackBufferHeight &&
                    m.Format == pp->BackBufferFormat &&
                    (pp->FullScreen_RefreshRateInHz == 0 ||
                     pp->FullScreen_RefreshRateInHz == m.RefreshRate);
        }
        if (!found) return D3DERR_INVALIDCALL;
        DWORD interval = pp->FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_TWO && interval != D3DPRESENT_INTERVAL_THREE &&
            interval != D3DPRESENT_INTERVAL_FOUR && interval != DWORD(D3DPRESENT_INTERVAL_IMMEDIATE))
            return D3DERR_INVALIDCALL;
    }
    // These last checks come after the defaults are in place, so they also cover a format or size
    // taken from the desktop.
    if (!PixelFormat::isRenderTargetFormat(pp->BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (pp->BackBufferWidth > caps_.MaxTextureWidth || pp->BackBufferHeight > caps_.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // A count of 0 means one back buffer, so the count stored in params_ is from 1 to 3 and
    // GetBackBuffer can compare against it.
    if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
    return D3D_OK;
}

// Builds the back buffer, and a depth surface if requested, from params_. These must already hold
// completed parameters, since width, height and format are used as they stand.
HRESULT DeviceBase::createBackBuffers() {
    try {
        D3DSURFACE_DESC d = {};
        d.Format = params_.BackBufferFormat;
        d.Usage = D3DUSAGE_RENDERTARGET;
        d.Pool = D3DPOOL_DEFAULT;
        d.Width = params_.BackBufferWidth;
        d.Height = params_.BackBufferHeight;
        // The flag decides whether the application may lock the back buffer; it is passed on to
        // the Surface.
        bool lockable = (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
        Surface* bb = new Surface(link_, Surface::Role::BackBuffer, d, nullptr, 0, lockable);
        attachSurface(*bb);
        backBuffer_.adopt(bb);
        if (params_.EnableAutoDepthStencil) {
            // The descriptor is reused, so the depth surface gets the same size as the back
            // buffer; just format and usage change. SetRenderTarget asks for a depth surface at
            // least as large as the colour target.
            d.Format = params_.AutoDepthStencilFormat;
            d.Usage = D3DUSAGE_DEPTHSTENCIL;
            Surface* ds = new Surface(link_, Surface::Role::DepthStencil, d, nullptr, 0, false);
            attachSurface(*ds);
            autoDepth_.adopt(ds);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Builds a fresh RecordedState and assigns it whole, so bindings and settings from before do not
// survive. It must run after createBackBuffers because it points the state at those surfaces.
void DeviceBase::resetState() {
    RecordedState s;
    // States not listed below start at 0.
    std::fill(std::begin(s.renderStates), std::end(s.renderStates), 0u);
    auto rs = [&](D3DRENDERSTATETYPE t, DWORD v) { s.renderStates[t] = v; };
    // Depth testing starts enabled just when the device made its own depth surface.
    rs(D3DRS_ZENABLE, params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, TRUE);
    rs(D3DRS_ALPHATESTENABLE, FALSE);
    rs(D3DRS_LASTPIXEL, TRUE);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAREF, 0);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_CLIPPING, TRUE);
    rs(D3DRS_LIGHTING, TRUE);
    rs(D3DRS_COLORVERTEX, TRUE);
    rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    for (DWORD stage = 0; stage < D3DTSS_STAGE_COUNT; ++stage) {
        DWORD* t = s.stageStates[stage];
        // Stage 0 multiplies texture and current colour and takes alpha from the texture; the
        // later stages start disabled.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
        t[D3DTSS_TEXCOORDINDEX] = stage;
        t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_BORDERCOLOR] = 0;
        t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    s.view = s.projection = s.world = kIdentity;
    for (auto& m : s.textureMatrices) m = kIdentity;
    // The viewport starts out covering the whole back buffer over the full depth range 0 to 1.
    s.viewport = D3DVIEWPORT8{0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    s.renderTarget = backBuffer_.get();
    s.depthStencil = autoDepth_.get();
    state_ = s;
    // The counted references follow the raw pointers just stored in state_. Without an automatic
    // depth surface, depthStencil_ ends up empty and depth clears are refused.
    renderTarget_ = backBuffer_;
    depthStencil_ = autoDepth_;
}

// Runs once after construction, and its order matters: completed parameters feed applyParameters
// and the back buffers, and resetState needs those surfaces. The caller's structure receives the
// filled-in values directly. A failure at any step returns at once, before the default state is
// set.
HRESULT DeviceBase::initialize(D3DPRESENT_PARAMETERS* pp) {
    HRESULT hr = completeParameters(pp);
    if (FAILED(hr)) return hr;
    params_ = *pp;
    hr = applyParameters(params_);
    if (FAILED(hr)) return hr;
    hr = createBackBuffers();
    if (FAILED(hr)) return hr;
    resetState();
    onRenderTargetChanged();
    // Gives the log a valid starting state before the first call is recorded.
    if (log_) log_->current = state_;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Device-wide calls
// ---------------------------------------------------------------------------------------------

HRESULT DeviceBase::TestCooperativeLevel() { return cooperativeLevel(); }

HRESULT DeviceBase::GetDirect3D(IDirect3D8** ppD3D8) {
    if (!ppD3D8) return D3DERR_INVALIDCALL;
    *ppD3D8 = d3d_;
    // The caller receives its own reference and has to release it.
    if (d3d_) d3d_->AddRef();
    return d3d_ ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = caps_;
    return D3D_OK;
}

HRESULT DeviceBase::GetDisplayMode(D3DDISPLAYMODE* pMode) {
    if (!pMode) return D3DERR_INVALIDCALL;
    // A windowed device shares the desktop's mode, so the adapter is asked. Full screen answers
    // from the parameters accepted earlier.
    if (params_.Windowed) return d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, pMode);
    *pMode = D3DDISPLAYMODE{params_.BackBufferWidth, params_.BackBufferHeight,
                            params_.FullScreen_RefreshRateInHz, params_.BackBufferFormat};
    return D3D_OK;
}

// Checks that the device can be reset, validates the parameters, releases the old surfaces and
// bindings, and then builds everything again. A refusal during the checks leaves the device and
// the caller's structure as they were; once releasing has begun, the old surfaces are gone even if
// a later step fails. Both outcomes are recorded.
HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::Reset;
    HRESULT hr = cooperativeLevel() == D3DERR_DEVICELOST ? D3DERR_DEVICELOST : D3D_OK;
    if (SUCCEEDED(hr) && refuses(DeviceOperation::Reset)) hr = D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS pp = {};
    if (SUCCEEDED(hr)) {
        // Validation works on a copy, so a refused request does not leave half-filled values with
        // the caller.
        if (pPresentationParameters) pp = *pPresentationParameters;
        hr = completeParameters(pPresentationParameters ? &pp : nullptr);
    }
    if (SUCCEEDED(hr)) {
        // The old surfaces and bindings are let go before applyParameters and createBackBuffers
        // run, so the device does not hold old and new buffers at the same time.
        releaseBindings();
        backBuffer_.reset(nullptr);
        autoDepth_.reset(nullptr);
        params_ = pp;
        *pPresentationParameters = pp;
        hr = applyParameters(params_);
        if (SUCCEEDED(hr)) hr = createBackBuffers();
        // Runs even when creating the buffers failed, because state_ would otherwise keep raw
        // pointers to surfaces that were just released.
        resetState();
        onRenderTargetChanged();
        if (SUCCEEDED(hr)) onResetDone();
    }
    call.result = hr;
    // If the reset was refused before validation, pp is still all zero, so the record shows a size
    // of 0 x 0.
    call.value = pp.Windowed ? 1 : 0;
    call.width = pp.BackBufferWidth;
    call.height = pp.BackBufferHeight;
    record(call);
    return hr;
}

// The source and target rectangles, the window and the region are ignored; onPresent decides the
// result, which is recorded and returned.
HRESULT DeviceBase::Present(const RECT*, const RECT*, HWND, const struct _RGNDATA*) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::Present;
    call.result = onPresent();
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface8** ppBackBuffer) {
    if (!ppBackBuffer) return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    // Only one back buffer is kept, whatever the count asked for.
    if (BackBuffer >= params_.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO || !backBuffer_)
        return D3DERR_INVALIDCALL;
    // The returned pointer counts as a new reference, which the caller must release.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_.get();
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------

HRESULT DeviceBase::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                  D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) {
    // Checks the request, rounds the size if the device needs powers of two, settles the level
    // count and only then asks whether the operation is refused. A caller thus gets
    // D3DERR_INVALIDCALL for bad arguments before any simulated or real shortage is reported.
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (Width == 0 || Height == 0 || Width > caps_.MaxTextureWidth ||
        Height > caps_.MaxTextureHeight || !PixelFormat::isTextureFormat(Format) ||
        Pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    // A texture that is drawn into must live in the default pool and have a format that can be a
    // render target.
    if (Usage & D3DUSAGE_RENDERTARGET) {
        if (Pool != D3DPOOL_DEFAULT || !PixelFormat::isRenderTargetFormat(Format))
            return D3DERR_INVALIDCALL;
    }
    if (Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    // Must come before the level count is worked out, since the chain belongs to the rounded size.
    adjustTextureSize(Width, Height);
    // Checked again because rounding can pass the limit: with a maximum of 1000, a width of 900 is
    // accepted above but becomes 1024 here.
    if (Width > caps_.MaxTextureWidth || Height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
    UINT full = Texture::fullChainLength(Width, Height);
    // Zero asks for the full chain; any larger request than the full chain is an error, not
    // clamped.
    if (Levels == 0) Levels = full;
    if (Levels > full) return D3DERR_INVALIDCALL;
    if (refuses(DeviceOperation::CreateTexture)) return D3DERR_OUTOFVIDEOMEMORY;
    try {
        Texture* t = new Texture(link_, Width, Height, Levels, Usage, Format, Pool);
        attachTexture(*t);
        *ppTexture = t;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer8** ppVertexBuffer) {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (Length == 0 || Pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // A format of 0 leaves the vertex layout open and skips this check. Otherwise the layout must
    // be valid and the buffer must hold at least one whole vertex.
    if (FVF) {
        VertexLayout l = VertexLayout::of(FVF);
        if (!l.valid || Length < l.size) return D3DERR_INVALIDCALL;
    }
    if (refuses(DeviceOperation::CreateVertexBuffer)) return D3DERR_OUTOFVIDEOMEMORY;
    try {
        *ppVertexBuffer = new VertexBuffer(link_, Length, Usage, FVF, Pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceBase::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer8** ppIndexBuffer) {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    // Indices are 16 or 32 bits wide; other formats are refused, and DrawIndexedPrimitive relies
    // on this when it steps through the data.
    if (Length == 0 || Pool > D3DPOOL_SYSTEMMEM ||
        (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if (refuses(DeviceOperation::CreateIndexBuffer)) return D3DERR_OUTOFVIDEOMEMORY;
    try {
        *ppIndexBuffer = new IndexBuffer(link_, Length, Usage, Format, Pool);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceBase::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample,
                                              IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (Width == 0 || Height == 0 || Width > caps_.MaxTextureWidth ||
        Height > caps_.MaxTextureHeight || !PixelFormat::isDepth(Format))
        return D3DERR_INVALIDCALL;
    // Multisampling is refused here just as in completeParameters, so depth and colour surfaces
    // stay compatible.
    if (MultiSample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    D3DSURFACE_DESC d = {};
    d.Format = Format;
    d.Usage = D3DUSAGE_DEPTHSTENCIL;
    d.Pool = D3DPOOL_DEFAULT;
    d.Width = Width;
    d.Height = Height;
    Surface* s = new Surface(link_, Surface::Role::DepthStencil, d, nullptr, 0, false);
    attachSurface(*s);
    *ppSurface = s;
    return D3D_OK;
}

void DeviceBase::forgetResource(const void* resource) { onForget(resource); }

void DeviceBase::noteBufferLock(const void* buffer, bool indexBuffer, UINT offset, UINT size,
                                DWORD flags, HRESULT result) {
    // Without a log there is nothing to build; leaving early keeps buffer locks cheap.
    if (!log_) return;
    RecordedCall call;
    // The same record layout serves both buffer types, and the kind tells them apart. The result
    // is stored too, so failed locks also appear in the log.
    call.kind = indexBuffer ? RecordedCall::Kind::LockIndexBuffer
                            : RecordedCall::Kind::LockVertexBuffer;
    call.object = buffer;
    call.state = flags;
    call.offset = offset;
    call.size = size;
    call.result = result;
    record(call);
}

void DeviceBase::noteBufferUnlock(const void* buffer, bool indexBuffer, HRESULT result) {
    if (!log_) return;
    RecordedCall call;
    call.kind = indexBuffer ? RecordedCall::Kind::UnlockIndexBuffer
                            : RecordedCall::Kind::UnlockVertexBuffer;
    call.object = buffer;
    call.result = result;
    record(call);
}

// ---------------------------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------------------------

HRESULT DeviceBase::SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                    IDirect3DSurface8* pNewZStencil) {
    // Checks both surfaces before changing anything, so a refused call keeps the old target, depth
    // surface and viewport.
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetRenderTarget;
    call.object = pRenderTarget;
    call.object2 = pNewZStencil;
    HRESULT hr = D3D_OK;
    // A null colour target keeps the current one, while a null depth surface below removes depth.
    // Passing null for both therefore just switches depth off.
    Surface* color = pRenderTarget ? dynamic_cast<Surface*>(pRenderTarget) : renderTarget_.get();
    Surface* depth = pNewZStencil ? dynamic_cast<Surface*>(pNewZStencil) : nullptr;
    // The link comparison refuses surfaces that belong to another device.
    if (!color || !color->isRenderTarget() || color->link() != link_)
        hr = D3DERR_INVALIDCALL;
    else if (pNewZStencil && (!depth || depth->role() != Surface::Role::DepthStencil ||
                              depth->desc().Width < color->desc().Width ||
                              depth->desc().Height < color->desc().Height))
        hr = D3DERR_INVALIDCALL;
    else if (refuses(DeviceOperation::SetRenderTarget))
        hr = D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        // The counted members and the raw pointers in state_ are changed side by side; updating
        // one alone would make the log disagree with what is bound.
        renderTarget_.reset(color);
        depthStencil_.reset(depth);
        state_.renderTarget = color;
        state_.depthStencil = depth;
        // Selecting a target makes the viewport cover all of it.
        state_.viewport = D3DVIEWPORT8{0, 0, color->desc().Width, color->desc().Height, 0.0f, 1.0f};
        // Called after target, depth and viewport are all in place, so the hook sees the complete
        // new setup.
        onRenderTargetChanged();
    }
    call.result = hr;
    record(call);
    return hr;
}

HRESULT DeviceBase::GetRenderTarget(IDirect3DSurface8** ppRenderTarget) {
    // With nothing bound, the caller's pointer is null and the result is D3DERR_NOTFOUND.
    // Otherwise a reference is added that the caller must release.
    if (!ppRenderTarget) return D3DERR_INVALIDCALL;
    *ppRenderTarget = renderTarget_.get();
    if (!*ppRenderTarget) return D3DERR_NOTFOUND;
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = depthStencil_.get();
    // Finding no depth surface is a normal outcome after SetRenderTarget was given a null one.
    if (!*ppZStencilSurface) return D3DERR_NOTFOUND;
    (*ppZStencilSurface)->AddRef();
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Scene, clearing, state
// ---------------------------------------------------------------------------------------------

HRESULT DeviceBase::BeginScene() {
    RecordedCall call;
    call.kind = RecordedCall::Kind::BeginScene;
    // Scenes do not nest: a second BeginScene fails and leaves the open scene open. validateDraw
    // refuses draws outside a scene.
    call.result = state_.inScene ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(call.result)) state_.inScene = true;
    record(call);
    return call.result;
}

HRESULT DeviceBase::EndScene() {
    RecordedCall call;
    call.kind = RecordedCall::Kind::EndScene;
    call.result = state_.inScene ? D3D_OK : D3DERR_INVALIDCALL;
    state_.inScene = false;
    record(call);
    return call.result;
}

// Fills the colour rectangles in the target's own storage. Depth and stencil values are not used,
// so a clear without D3DCLEAR_TARGET returns without writing.
void DeviceBase::onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float,
                         DWORD) {
    Surface* target = renderTarget_.get();
    if (!(flags & D3DCLEAR_TARGET) || !target || !target->hasStorage() ||
        PixelFormat::isBlockCompressed(target->desc().Format))
        return;
    const D3DFORMAT f = target->desc().Format;
    const UINT bpp = PixelFormat::bytesPerPixel(f);
    // The colour 0xAARRGGBB is split lowest byte first, which gives B,G,R,A.
    BYTE bgra[4] = {BYTE(color), BYTE(color >> 8), BYTE(color >> 16), BYTE(color >> 24)};
    BYTE pixel[4];
    // The colour is converted once to the target format, and the resulting bytes are then repeated
    // for each pixel.
    PixelFormat::fromBgra(f, bgra, 4, 1, 1, pixel, 4);
    // Has to come before the first write, because the rectangles may cover just part of the
    // surface and the remaining pixels are kept.
    target->syncFromGpu();
    for (const RECT& r : rects) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            // No bounds check is needed here: Clear has already cut the rectangles to the
            // viewport, which SetViewport keeps inside the target.
            BYTE* row = target->bits() + size_t(y) * target->pitch() + size_t(r.left) * bpp;
            for (LONG x = r.left; x < r.right; ++x, row += bpp) std::memcpy(row, pixel, bpp);
        }
    }
}

// Validates the flags against the bound surfaces, cuts the rectangles to the viewport and passes
// the remainder to onClear. The record keeps the caller's original rectangles and depth, not the
// clipped ones.
HRESULT DeviceBase::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color,
                          float Z, DWORD Stencil) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::Clear;
    call.state = Flags;
    call.value = Color;
    call.z = Z;
    call.stencil = Stencil;
    if (pRects) call.rects.assign(pRects, pRects + Count);
    HRESULT hr = D3D_OK;
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // A count without rectangles, no flags at all, or an unknown flag is refused. Clearing depth
    // or stencil also needs a bound depth surface, and stencil needs a format that has it.
    if ((Count && !pRects) || !Flags || (Flags & ~known))
        hr = D3DERR_INVALIDCALL;
    else if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
        hr = D3DERR_INVALIDCALL;
    else if ((Flags & D3DCLEAR_STENCIL) && !PixelFormat::hasStencil(depthStencil_->desc().Format))
        hr = D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        // Clearing never leaves the viewport.
        RECT vp = viewportRect(state_.viewport);
        std::vector<RECT> rects;
        auto add = [&](RECT r) {
            // With a viewport from 0 to 640, a rectangle from 600 to 700 shrinks to 600 to 640.
            // One from 700 to 800 ends up with left 700 and right 640 and is dropped, as are
            // inverted ones.
            r.left = std::max(r.left, vp.left);
            r.top = std::max(r.top, vp.top);
            r.right = std::min(r.right, vp.right);
            r.bottom = std::min(r.bottom, vp.bottom);
            if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
        };
        // A count of 0 clears the whole viewport, even if a rectangle pointer was passed.
        if (Count == 0)
            add(vp);
        else
            for (DWORD i = 0; i < Count; ++i)
                add(RECT{pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2});
        // If nothing is left after clipping, the call still succeeds but the hook is not called.
        // Depth is limited to 0 to 1 for the hook alone.
        if (!rects.empty()) onClear(rects, Flags, Color, std::clamp(Z, 0.0f, 1.0f), Stencil);
    }
    call.result = hr;
    record(call);
    return hr;
}

// Maps a transform type to its matrix inside state_, so setting and reading share one table.
// D3DTS_TEXTURE2, for example, selects textureMatrices[2]; unsupported types give null, which both
// callers turn into an error.
D3DMATRIX* DeviceBase::transformSlot(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_VIEW) return &state_.view;
    if (state == D3DTS_PROJECTION) return &state_.projection;
    if (state == D3DTS_WORLD) return &state_.world;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return &state_.textureMatrices[state - D3DTS_TEXTURE0];
    return nullptr;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetTransform;
    call.state = State;
    D3DMATRIX* slot = transformSlot(State);
    if (!slot || !pMatrix) {
        call.result = D3DERR_INVALIDCALL;
    } else {
        *slot = *pMatrix;
        // The matrix is copied into the record as well, so the log keeps it after the slot is
        // overwritten.
        call.matrix = *pMatrix;
    }
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    D3DMATRIX* slot = transformSlot(State);
    if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
    *pMatrix = *slot;
    return D3D_OK;
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT8* pViewport) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetViewport;
    HRESULT hr = D3D_OK;
    if (!pViewport) {
        hr = D3DERR_INVALIDCALL;
    } else {
        call.viewport = *pViewport;
        // The sums are made in 64 bits because X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32
        // bits and pass. The depth checks are written as negated ranges so that a NaN fails them.
        const D3DSURFACE_DESC& d = renderTarget_->desc();
        const D3DVIEWPORT8& v = *pViewport;
        // The viewport must lie inside the render target.
        if (uint64_t(v.X) + v.Width > d.Width || uint64_t(v.Y) + v.Height > d.Height ||
            !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) || !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
            hr = D3DERR_INVALIDCALL;
        else
            state_.viewport = v;
    }
    call.result = hr;
    record(call);
    return hr;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT8* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = state_.viewport;
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetRenderState;
    call.state = State;
    call.value = Value;
    // Slot 0 is not a state, and the upper bound protects the array. The value itself is stored
    // without a check.
    if (State == 0 || State >= D3DRS_SLOT_COUNT)
        call.result = D3DERR_INVALIDCALL;
    else
        state_.renderStates[State] = Value;
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (State == 0 || State >= D3DRS_SLOT_COUNT || !pValue) return D3DERR_INVALIDCALL;
    *pValue = state_.renderStates[State];
    return D3D_OK;
}

HRESULT DeviceBase::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    // An empty stage is a success with a null pointer, unlike GetRenderTarget, which reports
    // D3DERR_NOTFOUND.
    if (Stage >= D3DTSS_STAGE_COUNT || !ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = textures_[Stage].get();
    if (*ppTexture) (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetTexture;
    call.stage = Stage;
    call.object = pTexture;
    // The stage is tested first because it indexes both arrays below. A null texture is allowed
    // and empties the stage; an object that is not a Texture from this library is refused.
    if (Stage >= D3DTSS_STAGE_COUNT || (pTexture && !dynamic_cast<Texture*>(pTexture))) {
        call.result = D3DERR_INVALIDCALL;
    } else {
        // textures_ keeps the texture alive as long as it is bound; the pointer in state_ holds no
        // reference.
        textures_[Stage].reset(pTexture);
        state_.textures[Stage] = pTexture;
    }
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                         DWORD* pValue) {
    if (Stage >= D3DTSS_STAGE_COUNT || Type == 0 || Type >= D3DTSS_SLOT_COUNT || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = state_.stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                         DWORD Value) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetTextureStageState;
    call.stage = Stage;
    call.state = Type;
    call.value = Value;
    // Both indices are checked before the two-dimensional table is written; type 0 is refused just
    // as in GetTextureStageState.
    if (Stage >= D3DTSS_STAGE_COUNT || Type == 0 || Type >= D3DTSS_SLOT_COUNT)
        call.result = D3DERR_INVALIDCALL;
    else
        state_.stageStates[Stage][Type] = Value;
    record(call);
    return call.result;
}

// ---------------------------------------------------------------------------------------------
// Vertex input and drawing
// ---------------------------------------------------------------------------------------------

HRESULT DeviceBase::SetVertexShader(DWORD Handle) {
    // The handle is a vertex format code here. validateDraw later derives the layout from the
    // stored value.
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetVertexShader;
    call.value = Handle;
    // Only fixed-function vertex formats exist here; programmable shaders are not supported.
    if (!VertexLayout::of(Handle).valid)
        call.result = D3DERR_INVALIDCALL;
    else
        state_.vertexShader = Handle;
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetVertexShader(DWORD* pHandle) {
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = state_.vertexShader;
    return D3D_OK;
}

HRESULT DeviceBase::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                    UINT Stride) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetStreamSource;
    call.stage = StreamNumber;
    call.object = pStreamData;
    call.value = Stride;
    VertexBuffer* vb = pStreamData ? dynamic_cast<VertexBuffer*>(pStreamData) : nullptr;
    // Stream 0 is the one stream supported. A buffer needs a non-zero stride, while a null buffer
    // unbinds and may come with a stride of 0.
    if (StreamNumber != 0 || (pStreamData && !vb) || (vb && Stride == 0)) {
        call.result = D3DERR_INVALIDCALL;
    } else {
        stream_.reset(vb);
        // The counted reference and the raw pointer are set together, and the stride is stored
        // beside them for validateDraw and GetStreamSource.
        state_.streamSource = pStreamData;
        state_.streamStride = Stride;
    }
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                    UINT* pStride) {
    // Both outputs are required. If no buffer is bound, the call succeeds with a null pointer.
    if (StreamNumber != 0 || !ppStreamData || !pStride) return D3DERR_INVALIDCALL;
    *ppStreamData = stream_.get();
    if (*ppStreamData) (*ppStreamData)->AddRef();
    *pStride = state_.streamStride;
    return D3D_OK;
}

HRESULT DeviceBase::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::SetIndices;
    call.object = pIndexData;
    call.value = BaseVertexIndex;
    IndexBuffer* ib = pIndexData ? dynamic_cast<IndexBuffer*>(pIndexData) : nullptr;
    if (pIndexData && !ib) {
        call.result = D3DERR_INVALIDCALL;
    } else {
        indices_.reset(ib);
        state_.indices = pIndexData;
        // The base is added to each index when drawing. It is stored even when the index buffer is
        // null.
        state_.baseVertexIndex = BaseVertexIndex;
    }
    record(call);
    return call.result;
}

HRESULT DeviceBase::GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) {
    if (!ppIndexData || !pBaseVertexIndex) return D3DERR_INVALIDCALL;
    *ppIndexData = indices_.get();
    if (*ppIndexData) (*ppIndexData)->AddRef();
    *pBaseVertexIndex = state_.baseVertexIndex;
    return D3D_OK;
}

// Does the checks common to both draw calls and fills the parts of dc that do not depend on the
// buffers. The callers add vertex and index pointers after their own range checks.
HRESULT DeviceBase::validateDraw(DrawCall& dc, D3DPRIMITIVETYPE type, UINT primitiveCount) {
    if (!state_.inScene) return D3DERR_INVALIDCALL;
    dc.type = type;
    dc.primitiveCount = primitiveCount;
    uint64_t elements = elementsFor(type, primitiveCount);
    // Refuses an empty draw and, through the 0 from elementsFor, an unknown primitive type.
    if (primitiveCount == 0 || elements == 0) return D3DERR_INVALIDCALL;
    dc.elementCount = UINT(elements);
    dc.fvf = state_.vertexShader;
    dc.layout = VertexLayout::of(dc.fvf);
    // The stride may be larger than the layout, leaving unused bytes between vertices, but not
    // smaller, or the fields of neighbouring vertices would overlap.
    if (!dc.layout.valid || !stream_ || state_.streamStride < dc.layout.size)
        return D3DERR_INVALIDCALL;
    dc.stride = state_.streamStride;
    return D3D_OK;
}

// Stores the draw with a full copy of the state and links it to its call record. The call comes in
// by value because the draw index is added to it here.
void DeviceBase::recordDraw(const DrawCall& dc, RecordedCall call) {
    if (!log_) return;
    RecordedDraw d;
    d.indexed = dc.indexed;
    d.type = dc.type;
    d.primitiveCount = dc.primitiveCount;
    d.fvf = dc.fvf;
    d.stride = dc.stride;
    // Copying vertices is optional, since it duplicates the data used by each draw.
    if (recordingOptions().captureVertices)
        captureVertices(dc, d);
    d.state = state_;
    // Taken before push_back, so the current size is exactly the index the new draw will get.
    call.draw = int(log_->draws.size());
    log_->draws.push_back(std::move(d));
    record(std::move(call));
}

// Copies the raw bytes, unpacks the common fields of each vertex, and writes the drawing order as
// positions in d.vertices. It relies on the draw calls having checked the vertex range at full
// stride.
void DeviceBase::captureVertices(const DrawCall& dc, RecordedDraw& d) {
    d.vertexBytes.assign(dc.vertices, dc.vertices + size_t(dc.vertexRange) * dc.stride);
    d.vertices.resize(dc.vertexRange);
    for (UINT i = 0; i < dc.vertexRange; ++i) {
        const BYTE* v = dc.vertices + size_t(i) * dc.stride;
        RecordedVertex& r = d.vertices[i];
        // The position is the first 12 bytes of a vertex, three floats. They are copied into
        // consecutive members starting at x, so the order of the members in RecordedVertex
        // matters.
        std::memcpy(&r.x, v, 12);
        // A negative offset means the layout lacks that field; the member then keeps its initial
        // value.
        if (dc.layout.diffuse >= 0) std::memcpy(&r.color, v + dc.layout.diffuse, 4);
        if (dc.layout.texCoords[0] >= 0) std::memcpy(&r.u0, v + dc.layout.texCoords[0], 8);
        if (dc.layout.texCoords[1] >= 0) std::memcpy(&r.u1, v + dc.layout.texCoords[1], 8);
    }
    d.order.resize(dc.elementCount);
    for (UINT k = 0; k < dc.elementCount; ++k) {
        if (!dc.indexed) {
            // A draw without indices uses its vertices in sequence.
            d.order[k] = k;
        } else {
            const BYTE* p = dc.indices + size_t(k) * dc.indexSize;
            // Indices are read as little-endian bytes, so the pointer needs no alignment. The
            // bytes 0x02 0x01 make 0x0102 = 258.
            UINT idx = dc.indexSize == 2 ? UINT(p[0] | (p[1] << 8))
                                         : UINT(p[0] | (p[1] << 8) | (p[2] << 16) | (UINT(p[3]) << 24));
            // Captured vertices start at the lowest announced index, so index 6 with indexBase 4
            // refers to captured vertex 2.
            d.order[k] = idx - dc.indexBase;
        }
    }
}

// Checks the range, calls onDraw and records the draw. A refused draw is recorded as a plain call,
// without an entry in the list of draws.
HRESULT DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                  UINT PrimitiveCount) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::DrawPrimitive;
    call.state = PrimitiveType;
    call.value = PrimitiveCount;
    call.offset = StartVertex;
    DrawCall dc;
    HRESULT hr = validateDraw(dc, PrimitiveType, PrimitiveCount);
    if (SUCCEEDED(hr)) {
        const BufferStorage& vb = stream_->storage();
        // Two listed triangles from vertex 6 with a stride of 20 end at (6 + 6) * 20 = 240, so the
        // buffer must hold at least 240 bytes.
        uint64_t end = (uint64_t(StartVertex) + dc.elementCount) * dc.stride;
        if (end > vb.length()) hr = D3DERR_INVALIDCALL;
        if (SUCCEEDED(hr)) {
            // The pointer already includes StartVertex, so the hook and the capture code count
            // vertices from 0.
            dc.vertices = vb.data() + size_t(StartVertex) * dc.stride;
            dc.vertexRange = dc.elementCount;
        }
    }
    call.result = hr;
    if (SUCCEEDED(hr)) {
        // Drawing comes before recording, and dc points straight into the bound buffers, so its
        // pointers should not be kept after the call.
        onDraw(dc);
        recordDraw(dc, call);
    } else {
        record(call);
    }
    return hr;
}

HRESULT DeviceBase::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex,
                                         UINT NumVertices, UINT StartIndex, UINT PrimitiveCount) {
    RecordedCall call;
    call.kind = RecordedCall::Kind::DrawIndexedPrimitive;
    call.state = PrimitiveType;
    call.value = PrimitiveCount;
    call.offset = StartIndex;
    call.size = NumVertices;
    // The record has no field of its own for the lowest index, so it is stored in `stage`.
    call.stage = MinIndex;
    DrawCall dc;
    dc.indexed = true;
    HRESULT hr = validateDraw(dc, PrimitiveType, PrimitiveCount);
    // Tested after the common checks: an index buffer must be bound and the announced vertex range
    // must not be empty.
    if (SUCCEEDED(hr) && (!indices_ || NumVertices == 0)) hr = D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        const IndexBuffer& ib = *indices_.get();
        const BufferStorage& vb = stream_->storage();
        // The base shifts the announced range: base 100, MinIndex 4, 4 vertices and a stride of 24
        // use vertices 104 to 107, so the buffer must hold 108 * 24 = 2592 bytes.
        uint64_t first = uint64_t(state_.baseVertexIndex) + MinIndex;
        uint64_t end = (first + NumVertices) * dc.stride;
        if (uint64_t(StartIndex) + dc.elementCount > ib.indexCount() || end > vb.length())
            hr = D3DERR_INVALIDCALL;
        // Every index must fall inside the announced vertex range, so that no draw reads
        // outside the vertex buffer whatever the indices hold.
        if (SUCCEEDED(hr) && !ib.indicesWithin(StartIndex, dc.elementCount, MinIndex, NumVertices))
            hr = D3DERR_INVALIDCALL;
        if (SUCCEEDED(hr)) {
            // The pointer includes both the base and MinIndex, so a raw index must have indexBase
            // subtracted before it is used. In the example above, index 6 becomes 2 and refers to
            // vertex 106.
            dc.vertices = vb.data() + size_t(first) * dc.stride;
            dc.vertexRange = NumVertices;
            dc.indices = ib.storage().data() + size_t(StartIndex) * ib.indexSize();
            dc.indexSize = ib.indexSize();
            dc.indexBase = MinIndex;
        }
    }
    call.result = hr;
    if (SUCCEEDED(hr)) {
        onDraw(dc);
        recordDraw(dc, call);
    } else {
        record(call);
    }
    return hr;
}

}  // namespace compat::d3d8
