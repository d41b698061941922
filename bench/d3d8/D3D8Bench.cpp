// Throughput of the OpenGL device for the engine's kind of work (textured, alpha-blended quads
// in batches of 1000 per draw) and the decode time of screen-sized JPEG and PNG images.
#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/d3dx8.h"
#include "compat/win32/windows.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One corner of a quad. The field order and sizes have to match kFvf, because the device reads the
// buffer by that format: 12 bytes of position, 4 of colour and two texture coordinate pairs of 8
// bytes each, 32 bytes in all.
struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v, u2, v2;
};
const DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
// Four vertices per quad give indices 0 to 3999, well inside the range of the 16-bit index buffer.
const UINT kQuads = 1000;

// A window and the GL device on it, made once for all runs.
struct GLSetup {
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DTexture8* texture = nullptr;

    // Does the whole setup on the first successful call; later calls see the device and return at
    // once. States, buffers and texture are bound here and stay bound, so the benchmark loop only
    // fills vertices and draws.
    bool open() {
        if (device) return true;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "D3D8Bench";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "D3D8Bench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                               nullptr, nullptr, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!hwnd || !d3d) return false;
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = 1024;
        pp.BackBufferHeight = 768;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = hwnd;
        pp.Windowed = TRUE;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, 0, &pp, &device)))
            return false;
        // Room for exactly one batch: 4000 vertices of 32 bytes are 128000 bytes, and 6000 indices
        // of 2 bytes are 12000.
        device->CreateVertexBuffer(4 * kQuads * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &vb);
        device->CreateIndexBuffer(6 * kQuads * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib);
        BYTE* p;
        ib->Lock(0, 0, &p, 0);
        WORD* idx = reinterpret_cast<WORD*>(p);
        // Each quad becomes two triangles sharing the diagonal from corner 0 to corner 2; quad 1
        // gets 4, 5, 6 and 6, 7, 4. The pattern doesn't depend on positions, so it is written once
        // and serves every batch.
        for (WORD k = 0; k < kQuads; ++k) {
            WORD q[6] = {WORD(4 * k), WORD(4 * k + 1), WORD(4 * k + 2), WORD(4 * k + 2), WORD(4 * k + 3),
                         WORD(4 * k)};
            std::memcpy(idx + 6 * k, q, sizeof(q));
        }
        ib->Unlock();
        D3DXCreateTexture(device, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        D3DLOCKED_RECT lr;
        texture->LockRect(0, &lr, nullptr, 0);
        // The product wraps at 32 bits and the shift clears its top byte, so the OR sets alpha to
        // 0x80 for every texel while the colours vary. Texel 1, for example, becomes 0x809E3779.
        // Half-transparent texels make each quad really blend with what lies under it.
        for (int i = 0; i < 64 * 64; ++i) static_cast<DWORD*>(lr.pBits)[i] = 0x80000000u | (i * 2654435761u >> 8);
        texture->UnlockRect(0);

        D3DXMATRIX s, t, o, m;
        D3DXMatrixScaling(&s, 1, -1, 1);
        D3DXMatrixTranslation(&t, -0.5f, 768.5f, 0);
        D3DXMatrixOrthoOffCenterLH(&o, 0, 1024, 0, 768, 0, 1);
        // Matrices apply left to right: flip y, shift, then project. A vertex at (0, 0) goes to
        // (-0.5, 768.5), the top left of a projection whose y grows upwards, so quads can be given
        // in pixels with y downwards. The half pixel lines texels up with Direct3D 8 pixel
        // centres, which lie at whole coordinates.
        m = s * t * o;
        device->SetTransform(D3DTS_PROJECTION, &m);
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetIndices(ib, 0);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The y flip in the projection reverses the winding of the triangles; without culling it
        // makes no difference.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // With a reference of 1 only fully transparent pixels are rejected. The texture's alpha of
        // 128 always passes, so the test costs its time but removes nothing.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        // The 64 x 64 texture is shown on 32 x 32 quads, so this is the filter that applies.
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTexture(0, texture);
        return true;
    }
};

// The library may call a benchmark function several times while it settles on an iteration count;
// the static keeps one window and device across those calls.
GLSetup& gl() {
    static GLSetup setup;
    return setup;
}

// One batch of 1000 32 x 32 quads per iteration, written into the locked vertex buffer and
// drawn with one call, then presented: Present lets no more than a frame wait for the
// rasteriser, so over many iterations the time includes the drawing.
void BM_BlendedQuadBatch(benchmark::State& state) {
    if (!gl().open()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    IDirect3DDevice8* device = gl().device;
    float shift = 0;
    for (auto _ : state) {
        device->BeginScene();
        BYTE* p;
        // A size of 0 locks the whole buffer.
        gl().vb->Lock(0, 0, &p, 0);
        Vertex* v = reinterpret_cast<Vertex*>(p);
        for (UINT k = 0; k < kQuads; ++k) {
            // The moduli are the screen size less one quad, 1024 - 32 and 768 - 32, so before the
            // shift every quad lies fully on screen. Quad 27 lands at x = 999 % 992 = 7 and y =
            // 1431 % 736 = 695.
            float x = float((k * 37) % 992) + shift, y = float((k * 53) % 736);
            v[4 * k + 0] = {x, y, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0};
            v[4 * k + 1] = {x + 32, y, 0.5f, 0xFFFFFFFF, 1, 0, 0, 0};
            v[4 * k + 2] = {x + 32, y + 32, 0.5f, 0xFFFFFFFF, 1, 1, 0, 0};
            v[4 * k + 3] = {x, y + 32, 0.5f, 0xFFFFFFFF, 0, 1, 0, 0};
        }
        gl().vb->Unlock();
        // The arguments after the type are the lowest vertex index, the vertex count (4000), the
        // first index and the triangle count (2000), not the index count.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4 * kQuads, 0, 2 * kQuads);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Runs through 0 to 9 and starts again, so successive frames differ.
        shift = shift > 8 ? 0 : shift + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_BlendedQuadBatch)->Unit(benchmark::kMillisecond);

// A 1024 x 768 picture with detail everywhere, so the encoders cannot make it trivially small.
std::vector<BYTE> pictureRgb() {
    std::vector<BYTE> rgb(1024 * 768 * 3);
    // A fixed seed gives the same picture, and so the same files to decode, on every run.
    uint32_t seed = 12345;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        size_t px = i / 3, x = px % 1024, y = px / 1024;
        seed = seed * 1664525u + 1013904223u;
        // A smooth ramp plus noise from the generator's high bits, which vary better than its low
        // ones. The cast wraps: x = 1020 gives 255, and noise of 5 makes that 260, stored as 4.
        rgb[i] = BYTE(x / 4 + (seed >> 28));
        rgb[i + 1] = BYTE(y / 3 + ((seed >> 24) & 15));
        rgb[i + 2] = BYTE((x ^ y) + ((seed >> 20) & 7));
    }
    return rgb;
}

std::vector<BYTE> encodeJpeg() {
    std::vector<BYTE> rgb = pictureRgb();
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself, which is why it is
    // copied and then given back with tjFree. The pitch of 0 means tightly packed rows, here 3072
    // bytes.
    tjCompress2(tj, rgb.data(), 1024, 0, 768, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    std::vector<BYTE> file(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return file;
}

std::vector<BYTE> encodePng() {
    std::vector<BYTE> rgb = pictureRgb();
    std::vector<BYTE> rgba;
    rgba.reserve(1024 * 768 * 4);
    // i advances by 3, so its low byte runs 0, 3, 6 up to 255, then 2, 5 and so on. The alpha
    // channel thus takes all 256 values instead of compressing to nothing.
    for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], BYTE(i)});
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 1024;
    image.height = 768;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The call without a buffer only reports the size needed; the second one writes the file and
    // sets size to the bytes used.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<BYTE> file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr);
    file.resize(size);
    return file;
}

IDirect3DDevice8* recordingDevice() {
    static IDirect3DDevice8* device = [] {
        // The selection is on only while Direct3DCreate8 runs, so later calls to it in this
        // program, such as the one in GLSetup, are not affected.
        compat::d3d8::selectRecordingDevice(true);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        compat::d3d8::selectRecordingDevice(false);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        IDirect3DDevice8* d = nullptr;
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d);
        return d;
    }();
    return device;
}

// Decoding into a texture of the recording device: the decoder and the texture fill, no GPU.
void decodeBench(benchmark::State& state, const std::vector<BYTE>& file) {
    IDirect3DDevice8* device = recordingDevice();
    for (auto _ : state) {
        IDirect3DTexture8* tex = nullptr;
        // Width and height come from the file, with one mip level, no filtering and no colour key,
        // so no scaling or mip chain is added to the decode time.
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                         D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                         nullptr, nullptr, &tex);
        if (FAILED(hr)) {
            state.SkipWithError("decoding failed");
            return;
        }
        // Released in every iteration, so textures don't pile up; the release is part of the
        // measured time.
        tex->Release();
    }
    // Counts compressed bytes, so the JPEG and PNG rates are not comparable with each other; the
    // times per iteration are, as both hold pictures of the same size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_DecodeJpeg1024x768(benchmark::State& state) {
    // Encoded on the first call only and before the timed loop.
    static const std::vector<BYTE> file = encodeJpeg();
    decodeBench(state, file);
}
BENCHMARK(BM_DecodeJpeg1024x768)->Unit(benchmark::kMillisecond);

void BM_DecodePng1024x768(benchmark::State& state) {
    static const std::vector<BYTE> file = encodePng();
    decodeBench(state, file);
}
BENCHMARK(BM_DecodePng1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the video driver has to be chosen before any
// benchmark opens a window. A driver already set in the environment is kept.
int main(int argc, char** argv) {
    // Without a display the device draws into an offscreen window.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Initialize takes the flags it knows out of argv; whatever is left is reported and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
