// The device logic shared by the OpenGL device and the recording device: parameter checks,
// state, resources, scene bracket and draw validation. Subclasses draw, clear and present.
#pragma once

#include "compat/d3d8/Buffer.h"
#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/DeviceLink.h"
#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/Surface.h"
#include "compat/d3d8/Texture.h"
#include "compat/d3d8/VertexLayout.h"

#include <memory>
#include <vector>

namespace compat::d3d8 {

// One validated draw, as the subclass receives it. Vertices run from `vertices` (the first one
// the draw references) for `vertexRange` vertices of `stride` bytes. For indexed draws every
// index minus `indexBase` lies in 0 .. vertexRange - 1.
struct DrawCall {
    bool indexed = false;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT elementCount = 0;  // vertices the primitive list consumes
    DWORD fvf = 0;
    VertexLayout layout;
    UINT stride = 0;
    const BYTE* vertices = nullptr;
    UINT vertexRange = 0;
    const BYTE* indices = nullptr;  // elementCount indices of indexSize bytes
    UINT indexSize = 2;
    UINT indexBase = 0;
};

// Operations whose failure the recording device can be asked to simulate.
enum class DeviceOperation {
    CreateVertexBuffer,
    CreateIndexBuffer,
    LockIndexBuffer,
    CreateTexture,
    Reset,
    SetRenderTarget
};

class DeviceBase : public ComObject<IDirect3DDevice8> {
public:
    ~DeviceBase() override;

    // Checks and completes the parameters (zero sizes and D3DFMT_UNKNOWN take the window's
    // size and the desktop format) and creates the back buffer and depth buffer. Called once by
    // the creator after construction.
    HRESULT initialize(D3DPRESENT_PARAMETERS* pp);

    // IDirect3DDevice8
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const struct _RGNDATA* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface8** ppBackBuffer) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                          D3DPOOL Pool, IDirect3DTexture8** ppTexture) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer8** ppIndexBuffer) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample,
                                      IDirect3DSurface8** ppSurface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                            IDirect3DSurface8* pNewZStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                 DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                 DWORD Value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                          UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices,
                                 UINT StartIndex, UINT PrimitiveCount) override;
    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                            UINT* pStride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override;

    // Called by resources.
    void forgetResource(const void* resource);
    void noteBufferLock(const void* buffer, bool indexBuffer, UINT offset, UINT size,
                        DWORD flags, HRESULT result);
    void noteBufferUnlock(const void* buffer, bool indexBuffer, HRESULT result);
    bool indexLockRefused() { return refuses(DeviceOperation::LockIndexBuffer); }

    const RecordedState& state() const { return state_; }
    const D3DPRESENT_PARAMETERS& presentParameters() const { return params_; }
    const D3DCAPS8& caps() const { return caps_; }
    const DeviceLinkPtr& link() const { return link_; }
    Surface* renderTarget() const { return renderTarget_.get(); }
    Surface* depthStencil() const { return depthStencil_.get(); }
    Surface* backBuffer() const { return backBuffer_.get(); }

    // The sides a new texture gets on this device (powers of two when the caps ask for them).
    void adjustTextureSize(UINT& width, UINT& height) const;

protected:
    // d3d: the creating Direct3D object (a reference is kept). log: where calls are recorded,
    // or null.
    DeviceBase(IDirect3D8* d3d, const D3DCAPS8& caps, std::shared_ptr<RecordingLog> log);

    // Hooks for the subclasses.
    virtual bool refuses(DeviceOperation) { return false; }
    virtual HRESULT cooperativeLevel() { return D3D_OK; }
    virtual void onResetDone() {}
    // The back-buffer size used when the parameters give 0 in windowed mode.
    virtual void defaultBackBufferSize(UINT& width, UINT& height) {
        width = 640;
        height = 480;
    }
    // Prepares for new parameters (before the new back buffers exist); a failure fails the
    // Reset or the device creation.
    virtual HRESULT applyParameters(const D3DPRESENT_PARAMETERS&) { return D3D_OK; }
    virtual void attachTexture(Texture&) {}
    virtual void attachSurface(Surface&) {}
    virtual void onRenderTargetChanged() {}
    virtual void onDraw(const DrawCall&) {}
    // rects are already limited to the viewport; flags are checked.
    virtual void onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil);
    virtual HRESULT onPresent() { return D3D_OK; }
    virtual void onForget(const void*) {}

    void record(RecordedCall call);
    // Drops every binding, the back buffer and the depth buffer (for a subclass that must free
    // them before its own resources go).
    void releaseAll();

private:
    HRESULT completeParameters(D3DPRESENT_PARAMETERS* pp);
    HRESULT createBackBuffers();
    void resetState();
    void releaseBindings();
    HRESULT validateDraw(DrawCall& dc, D3DPRIMITIVETYPE type, UINT primitiveCount);
    void recordDraw(const DrawCall& dc, RecordedCall call);
    void captureVertices(const DrawCall& dc, RecordedDraw& d);
    D3DMATRIX* transformSlot(D3DTRANSFORMSTATETYPE state);

    IDirect3D8* d3d_;
    D3DCAPS8 caps_;
    std::shared_ptr<RecordingLog> log_;
    DeviceLinkPtr link_;
    D3DPRESENT_PARAMETERS params_ = {};
    RecordedState state_;

    ComRef<Surface> backBuffer_;
    ComRef<Surface> autoDepth_;
    ComRef<Surface> renderTarget_;
    ComRef<Surface> depthStencil_;
    ComRef<IDirect3DBaseTexture8> textures_[D3DTSS_STAGE_COUNT];
    ComRef<VertexBuffer> stream_;
    ComRef<IndexBuffer> indices_;
};

}  // namespace compat::d3d8
