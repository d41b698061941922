// The recording implementation of the Direct3D 8 device, for tests.
//
// While selectRecordingDevice(true) is in force, Direct3DCreate8 returns a Direct3D object
// whose devices need no window and no OpenGL: every call is kept in a RecordingLog with its
// arguments, every draw with the vertices it used (copied at draw time) and the device state it
// was drawn with. Resources behave as on the real device: buffers and textures can be locked,
// written and read back, D3DXCreateTextureFromFileInMemoryEx decodes into them, Clear fills
// the target surface's memory, and the back buffer can be locked.
#pragma once

#include "compat/d3d8/d3d8.h"

#include <cstddef>
#include <vector>

namespace compat::d3d8 {

// While on, Direct3DCreate8 returns the recording implementation.
void selectRecordingDevice(bool on);
bool recordingDeviceSelected();

// While on, both implementations report D3DPTEXTURECAPS_POW2 in their caps and make every new
// texture's sides powers of two (as D3DX does for such devices), so padded-texture code paths
// can be tested on any machine.
void requirePowerOfTwoTextures(bool on);
bool powerOfTwoTexturesRequired();

// What the recording Direct3D object reports and which of its operations fail, so that the
// engine's error paths can be tested. resetRecordingOptions() restores the defaults.
struct RecordingOptions {
    // The desktop mode (GetAdapterDisplayMode). Format D3DFMT_UNKNOWN makes the call report an
    // undeterminable mode (it still returns D3D_OK, with this format).
    D3DDISPLAYMODE desktopMode = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    bool failDisplayMode = false;  // GetAdapterDisplayMode returns D3DERR_NOTAVAILABLE
    // The mode list (GetAdapterModeCount, EnumAdapterModes); empty: the desktop mode and the
    // usual sizes up to it (always including 1024 x 768), each in R5G6B5 and X8R8G8B8.
    std::vector<D3DDISPLAYMODE> modes;
    DWORD maxSimultaneousTextures = 2;
    // What TestCooperativeLevel answers. A successful Reset sets it back to D3D_OK; Reset fails
    // with D3DERR_DEVICELOST while it is D3DERR_DEVICELOST.
    HRESULT cooperativeLevel = D3D_OK;
    bool failDirect3DCreate = false;  // Direct3DCreate8 returns null
    bool failCreateDevice = false;
    bool failCreateVertexBuffer = false;
    bool failCreateIndexBuffer = false;
    bool failLockIndexBuffer = false;
    bool failCreateTexture = false;  // also textures made by D3DX
    bool failReset = false;
    bool failSetRenderTarget = false;
    // Off: draws keep their counts and state but not their vertices, so a benchmark measures
    // the caller's batching rather than the log's copies.
    bool captureVertices = true;
};
RecordingOptions& recordingOptions();
void resetRecordingOptions();

// One vertex as a draw used it, decoded from its flexible vertex format. Fields the format
// lacks are 0 (the colour 0xFFFFFFFF, as Direct3D assumes for vertices without one).
struct RecordedVertex {
    float x = 0, y = 0, z = 0;
    D3DCOLOR color = 0xFFFFFFFFu;
    float u0 = 0, v0 = 0;  // texture-coordinate set 0
    float u1 = 0, v1 = 0;  // texture-coordinate set 1
};

// The device state in force at one moment. Resources are identified by pointer only (the log
// keeps no references).
struct RecordedState {
    DWORD renderStates[D3DRS_SLOT_COUNT] = {};
    DWORD stageStates[D3DTSS_STAGE_COUNT][D3DTSS_SLOT_COUNT] = {};
    IDirect3DBaseTexture8* textures[D3DTSS_STAGE_COUNT] = {};
    D3DMATRIX view = {}, projection = {}, world = {};
    D3DMATRIX textureMatrices[D3DTSS_STAGE_COUNT] = {};
    D3DVIEWPORT8 viewport = {};
    IDirect3DSurface8* renderTarget = nullptr;
    IDirect3DSurface8* depthStencil = nullptr;
    DWORD vertexShader = 0;  // the FVF code
    IDirect3DVertexBuffer8* streamSource = nullptr;
    UINT streamStride = 0;
    IDirect3DIndexBuffer8* indices = nullptr;
    UINT baseVertexIndex = 0;
    bool inScene = false;

    DWORD renderState(D3DRENDERSTATETYPE state) const;
    DWORD stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    // VIEW, PROJECTION, WORLD or TEXTUREn; the identity for any other value.
    D3DMATRIX transform(D3DTRANSFORMSTATETYPE state) const;
};

// One call made on the device (or on one of its buffers), in the order they were made.
struct RecordedCall {
    enum class Kind {
        SetRenderState,        // state = D3DRENDERSTATETYPE, value
        SetTextureStageState,  // stage, state = D3DTEXTURESTAGESTATETYPE, value
        SetTexture,            // stage, object = the texture (IDirect3DBaseTexture8*) or null
        SetTransform,          // state = D3DTRANSFORMSTATETYPE, matrix
        SetViewport,           // viewport
        SetStreamSource,       // stage = stream number, object = buffer, value = stride
        SetIndices,            // object = buffer, value = base vertex index
        SetVertexShader,       // value = FVF code
        SetRenderTarget,       // object = colour surface (null keeps it), object2 = depth surface
        Clear,                 // state = flags, value = colour, z, stencil, rects
        BeginScene,
        EndScene,
        Present,
        Reset,                 // value = 1 when windowed, width, height = back-buffer size
        DrawPrimitive,         // state = D3DPRIMITIVETYPE, value = primitive count, draw
        DrawIndexedPrimitive,  // state = D3DPRIMITIVETYPE, value = primitive count, draw
        LockVertexBuffer,      // object = buffer, state = lock flags, offset, size
        UnlockVertexBuffer,    // object = buffer
        LockIndexBuffer,       // object = buffer, state = lock flags, offset, size
        UnlockIndexBuffer,     // object = buffer
    };

    Kind kind = Kind::BeginScene;
    HRESULT result = D3D_OK;  // what the call returned
    DWORD stage = 0;
    DWORD state = 0;
    DWORD value = 0;
    const void* object = nullptr;
    const void* object2 = nullptr;
    D3DMATRIX matrix = {};
    D3DVIEWPORT8 viewport = {};
    float z = 0;
    DWORD stencil = 0;
    std::vector<D3DRECT> rects;
    UINT offset = 0, size = 0;
    UINT width = 0, height = 0;
    int draw = -1;  // index into RecordingLog::draws, for the two draw kinds
};

// One draw call that reached the device (draws that failed validation are calls only).
struct RecordedDraw {
    bool indexed = false;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    DWORD fvf = 0;
    UINT stride = 0;
    // The referenced vertices as they were at draw time, from the draw's first vertex
    // (StartVertex, or BaseVertexIndex + MinIndex) on, decoded and as raw bytes.
    std::vector<RecordedVertex> vertices;
    std::vector<BYTE> vertexBytes;
    // For every vertex the primitive list consumes, in order, its position in `vertices`.
    std::vector<UINT> order;
    RecordedState state;  // the state the draw was made with

    size_t drawnVertexCount() const { return order.size(); }
    const RecordedVertex& drawnVertex(size_t k) const { return vertices[order[k]]; }
};

struct RecordingLog {
    std::vector<RecordedCall> calls;
    std::vector<RecordedDraw> draws;
    RecordedState current;  // the device's state after the last call

    // Forgets the calls and draws; the current state stays.
    void clear();
    size_t count(RecordedCall::Kind kind) const;
    std::vector<RecordedCall> callsOf(RecordedCall::Kind kind) const;
};

// The log of the most recently created recording device (an empty log before the first). It
// stays valid after that device is released, until the next recording device is created.
RecordingLog& recordingLog();

}  // namespace compat::d3d8
