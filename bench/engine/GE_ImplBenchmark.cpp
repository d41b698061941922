// Quads per second through the batch to the recording device, beside a plain copy of the same
// vertex bytes into a buffer of the batch's size. The batch should reach at least half the
// copy's rate.

#include "engine/GE_Impl.h"

#include "compat/d3d8/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int quadsPerScene = 10000;

std::vector<GE_Quad> makeQuads(IDirect3DTexture8* texture)
{
    std::vector<GE_Quad> quads(quadsPerScene);
    for (int i = 0; i < quadsPerScene; ++i) {
        GE_Quad& q = quads[i];
        const float x = static_cast<float>(i % 100) * 8, y = static_cast<float>(i / 100) * 6;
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
    compat::d3d8::selectRecordingDevice(true);
    GE_Impl* engine = GE_Acquire();
    engine->windowed = true;
    if (!engine->Gfx_CreateDevice()) {
        state.SkipWithError(engine->System_GetErrorText());
        engine->Interface_Release();
        return;
    }
    IDirect3DTexture8* texture = nullptr;
    engine->device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    const std::vector<GE_Quad> quads = makeQuads(texture);

    for (auto _ : state) {
        engine->Gfx_BeginScene();
        for (const GE_Quad& q : quads)
            engine->Gfx_SubmitQuad(&q);
        engine->Gfx_FinishScene();
        state.PauseTiming();
        compat::d3d8::recordingLog().clear();  // the log keeps every draw: keep it small
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quadsPerScene);

    if (texture)
        texture->Release();
    engine->Interface_Release();
    compat::d3d8::selectRecordingDevice(false);
}
BENCHMARK(BM_SubmitQuadToRecordingDevice)->Unit(benchmark::kMicrosecond);

void BM_CopyQuadVertices(benchmark::State& state)
{
    const std::vector<GE_Quad> quads = makeQuads(nullptr);
    std::vector<GE_Vertex> buffer(GE_Impl::vertexBufferSize);
    for (auto _ : state) {
        int count = 0;
        for (const GE_Quad& q : quads) {
            if (count == GE_Impl::maxBatchQuads)
                count = 0;
            std::memcpy(buffer.data() + count * 4, q.v, sizeof(q.v));
            ++count;
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * quadsPerScene);
}
BENCHMARK(BM_CopyQuadVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
