// Quads per second through the batch, to the recording device and to a device that draws
// nothing, beside a plain copy of the same vertex bytes into a buffer of the batch's size. The
// batch should reach at least half the copy's rate.

#include "engine/GE_Impl.h"

#include "compat/d3d8/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Makes a grid of 100 by 100 in makeQuads, and is the item count per iteration in all three
// benchmarks, so their rates compare directly.
constexpr int quadsPerScene = 10000;

// Tiles an 800 x 600 area with quads of 8 x 6 pixels, row by row. Quad 257 is in column 57 of row
// 2, at x = 456, y = 12. All share one texture and one blend mode, so no quad asks for a state
// change. The texture pointer is only stored, with no reference added, so it must outlive the use
// of the quads.
std::vector<GE_Quad> makeQuads(IDirect3DTexture8* texture)
{
    std::vector<GE_Quad> quads(quadsPerScene);
    for (int i = 0; i < quadsPerScene; ++i) {
        GE_Quad& q = quads[i];
        const float x = static_cast<float>(i % 100) * 8, y = static_cast<float>(i / 100) * 6;
        // Corners run from the top left to the top right, bottom right and bottom left; the
        // texture coordinates are the position divided by the size of the area, so the grid shows
        // the texture once.
        const float xs[4] = {x, x + 8, x + 8, x};
        const float ys[4] = {y, y, y + 6, y + 6};
        for (int k = 0; k < 4; ++k)
            q.v[k] = GE_Vertex{xs[k], ys[k], 0.5f, 0xFFFFFFFFu, xs[k] / 800, ys[k] / 600, 0, 0};
        q.texture = texture;
        q.blend = GE_BlendFlags::AlphaBlend;
    }
    return quads;
}

void BM_SubmitQuadToRecordingDevice(benchmark::State& state)
{
    // Has to come before the engine creates its device, and is a global switch, so it is turned
    // off again at the end.
    compat::d3d8::selectRecordingDevice(true);
    // The log's own copy of every vertex would dominate; keep the draws and their state only.
    compat::d3d8::recordingOptions().captureVertices = false;
    GE_Impl* engine = GE_Acquire();
    engine->windowed = true;
    if (!engine->Gfx_CreateDevice()) {
        // The message is taken from the engine before the engine is released.
        state.SkipWithError(engine->System_GetErrorText());
        engine->Interface_Release();
        return;
    }
    IDirect3DTexture8* texture = nullptr;
    engine->device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    // Built outside the loop, so only submission is measured, and after the texture, whose pointer
    // goes into every quad.
    const std::vector<GE_Quad> quads = makeQuads(texture);

    for (auto _ : state) {
        // Beginning a scene clears the recorded back buffer in memory, which is the device's
        // cost, not the batch's.
        state.PauseTiming();
        compat::d3d8::recordingLog().clear();  // the log keeps every draw: keep it small
        engine->Gfx_BeginScene();
        state.ResumeTiming();
        for (const GE_Quad& q : quads)
            engine->Gfx_SubmitQuad(&q);
        // Inside the timed part, so work the engine leaves for the end of the scene is counted
        // too.
        engine->Gfx_FinishScene();
    }
    state.SetItemsProcessed(state.iterations() * quadsPerScene);

    // The texture was made by the engine's device, so it is released before the engine. It is
    // still null if its creation failed.
    if (texture)
        texture->Release();
    engine->Interface_Release();
    // Brings back vertex capture, which was switched off above for the whole process.
    compat::d3d8::resetRecordingOptions();
    compat::d3d8::selectRecordingDevice(false);
}
BENCHMARK(BM_SubmitQuadToRecordingDevice)->Unit(benchmark::kMicrosecond);

// A device that draws nothing: the batch's own cost without the recorder's capture of every
// vertex of every draw.
struct NullVertexBuffer : IDirect3DVertexBuffer8 {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Reference counts are not kept: the object is a local variable of the benchmark, so no
    // Release may delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    // Ignores offset, size and flags and hands out the start of the storage each time, so every
    // batch overwrites the one before it.
    HRESULT Lock(UINT, UINT, BYTE** data, DWORD) override
    {
        *data = reinterpret_cast<BYTE*>(storage.data());
        return D3D_OK;
    }
    HRESULT Unlock() override { return D3D_OK; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
    // Counted in vertices, not bytes, with the same constant as the buffer in the copy benchmark.
    std::vector<GE_Vertex> storage = std::vector<GE_Vertex>(GE_Impl::vertexBufferSize);
};

// Calls that set state, draw or present succeed and do nothing more, apart from the triangle count
// below. Calls that create objects or read something back fail and leave their output arguments
// untouched, so an engine using this device must be given its buffers from outside.
struct NullDevice : IDirect3DDevice8 {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Reports a device that is never lost.
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D8**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDeviceCaps(D3DCAPS8*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
    HRESULT Present(const RECT*, const RECT*, HWND, const struct _RGNDATA*) override { return D3D_OK; }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override { return D3D_OK; }
    HRESULT GetRenderTarget(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT8*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3D_OK; }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT count) override
    {
        // The last argument is the number of primitives, so this adds up triangles rather than
        // calls.
        drawn += count;
        return D3D_OK;
    }
    HRESULT SetVertexShader(DWORD) override { return D3D_OK; }
    HRESULT GetVertexShader(DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3D_OK; }
    HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return D3D_OK; }
    HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return D3DERR_INVALIDCALL; }
    // Gives the draw call a visible effect, which the benchmark reads at the end.
    unsigned long long drawn = 0;
};

void BM_SubmitQuadToNullDevice(benchmark::State& state)
{
    GE_Impl* engine = GE_Acquire();
    NullDevice device;
    NullVertexBuffer buffer;
    // Gfx_CreateDevice is not called here, so the fields the batch needs are filled in by hand.
    // The engine only borrows the two local objects.
    engine->device = &device;
    engine->vertexBuffer = &buffer;
    engine->batchBlend = -1;
    // Any non-null pointer serves as the texture: the null device never looks at it.
    const std::vector<GE_Quad> quads = makeQuads(reinterpret_cast<IDirect3DTexture8*>(&buffer));
    for (auto _ : state) {
        // No scene is begun, so the write position is put back to the start of the storage before
        // each pass.
        engine->vertexArray = buffer.storage.data();
        for (const GE_Quad& q : quads)
            engine->Gfx_SubmitQuad(&q);
        // There is no Gfx_FinishScene either; without this flush the quads still waiting in the
        // last batch would not be drawn within their own pass.
        engine->Gfx_FlushBatch(true);
    }
    state.SetItemsProcessed(state.iterations() * quadsPerScene);
    // Makes the compiler treat the count as used, so the additions behind it are kept.
    benchmark::DoNotOptimize(device.drawn);
    // The device and buffer live on this function's stack. The engine must let go of them before
    // it is released, or it would hold pointers to objects that end with this function.
    engine->vertexArray = nullptr;
    engine->vertexBuffer = nullptr;
    engine->device = nullptr;
    engine->Interface_Release();
}
BENCHMARK(BM_SubmitQuadToNullDevice)->Unit(benchmark::kMicrosecond);

// The yardstick for the batch: the same quads and the same buffer size, with nothing but the
// copying of vertices.
void BM_CopyQuadVertices(benchmark::State& state)
{
    // The texture may be null because only the vertices of each quad are read.
    const std::vector<GE_Quad> quads = makeQuads(nullptr);
    std::vector<GE_Vertex> buffer(GE_Impl::vertexBufferSize);
    for (auto _ : state) {
        int count = 0;
        for (const GE_Quad& q : quads) {
            // Starts over at the front once a full batch is in, as the checked count is always
            // below the limit when the copy runs. The highest vertex written is 4 * maxBatchQuads
            // - 1.
            if (count == GE_Impl::maxBatchQuads)
                count = 0;
            std::memcpy(buffer.data() + count * 4, q.v, sizeof(q.v));
            ++count;
            // Forces each copy to reach memory before the next one; otherwise the compiler could
            // merge copies or drop those that are overwritten after the count wraps.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * quadsPerScene);
}
BENCHMARK(BM_CopyQuadVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
