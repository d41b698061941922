/*
 * Drives the recording Direct3D 8 device through the ordinary interfaces, then reads back its log,
 * its current state and its locked surfaces to check what was accepted, refused and drawn. The
 * fixture selects that device and makes the Direct3D object; a test creates the device with the
 * parameters it needs, makes its calls and looks at `recordingLog()`. Failures, the desktop mode
 * and device loss are staged through `recordingOptions()`. The options, the device selection and
 * the power-of-two switch outlive a test, so the fixture puts them back.
 */
#include "compat/d3d8/RecordingDevice.h"
#include "compat/d3d8/d3dx8.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace compat::d3d8;
using Kind = RecordedCall::Kind;

namespace {

// The flags give the layout of `Vertex`: 12 bytes of position, 4 of colour and two texture
// coordinate sets of two floats, 16 more, which makes 32.
const DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Copied raw into vertex buffers, so the fields must stay in the order Direct3D expects for
// `kFvf`: position, diffuse colour, then the texture coordinate sets.
struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v, u2, v2;
};
static_assert(sizeof(Vertex) == 32, "the engine's vertex is 32 bytes");

class RecordingDeviceTest : public ::testing::Test {
protected:
    // The device choice comes before `Direct3DCreate8`, and the options are reset first so that
    // the object is created under default settings.
    void SetUp() override {
        resetRecordingOptions();
        selectRecordingDevice(true);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    // Runs even when `SetUp` or a test stops at a failed ASSERT, so either pointer may still be
    // null. The device goes before the object that created it.
    void TearDown() override {
        if (device) device->Release();
        if (d3d) d3d->Release();
        selectRecordingDevice(false);
        requirePowerOfTwoTextures(false);
        resetRecordingOptions();
    }

    // Parameters for a windowed device. The zeroed rest leaves automatic depth-stencil off, which
    // the refused depth clear in `RefusesInvalidCalls` relies on, and the lockable flag lets a
    // test read the back buffer.
    D3DPRESENT_PARAMETERS windowed(UINT w = 1024, UINT h = 768) {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return pp;
    }

    // Takes the parameters by value, so whatever the device fills in is lost to the caller; a test
    // that wants the completed values calls `CreateDevice` itself.
    HRESULT create(D3DPRESENT_PARAMETERS pp) {
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(RecordingDeviceTest, RecordsAShortFrameWithTheVerticesAsTheyWereAtDrawTime) {
    ASSERT_EQ(create(windowed()), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4000 * 32, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6000 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_DEFAULT, &ib),
              D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    WORD* idx = reinterpret_cast<WORD*>(p);
    for (WORD k = 0; k < 1000; ++k) {
        // Two triangles for each quad of four vertices, sharing the diagonal: k = 1 gives 4, 5, 6,
        // 6, 7, 4. The largest index, 4 * 999 + 3 = 3999, is the last of the 4000 vertices and
        // fits a WORD.
        WORD q[6] = {WORD(4 * k), WORD(4 * k + 1), WORD(4 * k + 2), WORD(4 * k + 2),
                     WORD(4 * k + 3), WORD(4 * k)};
        std::memcpy(idx + 6 * k, q, sizeof(q));
    }
    ib->Unlock();
    // Drops the calls made during creation and index filling, so that the positions checked below
    // count from `SetVertexShader` as call 0.
    recordingLog().clear();

    device->SetVertexShader(kFvf);
    device->SetStreamSource(0, vb, 32);
    device->SetIndices(ib, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    Vertex quad[4] = {{0, 0, 0.5f, 0xFF112233, 0, 0, 0, 0},
                      {10, 0, 0.5f, 0xFF112233, 1, 0, 0.5f, 0},
                      {10, 10, 0.5f, 0xFF112233, 1, 1, 0.5f, 0.5f},
                      {0, 10, 0.5f, 0xFF112233, 0, 1, 0, 0.5f}};
    std::memcpy(p, quad, sizeof(quad));
    vb->Unlock();
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // Writing the buffer after the draw must not change what the draw recorded.
    vb->Lock(0, 0, &p, 0);
    // Zeroes would show up in the position and colour checks below if the draw had kept a
    // reference to the buffer instead of a copy.
    std::memset(p, 0, sizeof(quad));
    vb->Unlock();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);

    const RecordingLog& log = recordingLog();
    std::vector<Kind> kinds;
    for (const auto& c : log.calls) kinds.push_back(c.kind);
    std::vector<Kind> expected = {Kind::SetVertexShader,    Kind::SetStreamSource,
                                  Kind::SetIndices,         Kind::SetRenderState,
                                  Kind::SetTextureStageState, Kind::BeginScene,
                                  Kind::LockVertexBuffer,   Kind::UnlockVertexBuffer,
                                  Kind::DrawIndexedPrimitive, Kind::LockVertexBuffer,
                                  Kind::UnlockVertexBuffer, Kind::EndScene,
                                  Kind::Present};
    EXPECT_EQ(kinds, expected);
    // Call 3 is the `SetRenderState` in the list above.
    EXPECT_EQ(log.calls[3].state, DWORD(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(log.calls[3].value, DWORD(TRUE));

    ASSERT_EQ(log.draws.size(), 1u);
    const RecordedDraw& d = log.draws[0];
    // Call 8 is the draw; its `draw` field is the index of its entry in `log.draws`.
    EXPECT_EQ(log.calls[8].draw, 0);
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, kFvf);
    ASSERT_EQ(d.drawnVertexCount(), 6u);
    const UINT order[6] = {0, 1, 2, 2, 3, 0};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(d.order[k], order[k]);
    // Entry 2 of the draw order is also vertex 2, the corner at (10, 10).
    EXPECT_EQ(d.drawnVertex(2).x, 10.0f);
    EXPECT_EQ(d.drawnVertex(2).y, 10.0f);
    EXPECT_EQ(d.drawnVertex(2).color, 0xFF112233u);
    // `u1` counts the sets from zero, so it holds the `u2` of `Vertex`: 0.5 here, where the first
    // set has 1.
    EXPECT_EQ(d.drawnVertex(2).u1, 0.5f);
    EXPECT_EQ(d.state.stageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
    EXPECT_EQ(d.state.renderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(d.state.streamSource, vb);
    // `d.state` belongs to the moment of the draw, `log.current` to the end of the calls, where
    // `EndScene` has already closed the scene.
    EXPECT_EQ(log.current.renderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_FALSE(log.current.inScene);

    vb->Release();
    ib->Release();
}

TEST_F(RecordingDeviceTest, StartsWithTheDirect3DDefaultsAndCompletesParameters) {
    // Zero sizes and an unknown format are left for the device to complete in `pp`, hence the
    // direct call below instead of `create`.
    D3DPRESENT_PARAMETERS pp = windowed(0, 0);
    pp.BackBufferFormat = D3DFMT_UNKNOWN;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device),
              D3D_OK);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);  // the desktop's
    EXPECT_GT(pp.BackBufferWidth, 0u);
    // No state has been set yet, so these are the values a new device starts with.
    const RecordedState& s = recordingLog().current;
    EXPECT_EQ(s.renderState(D3DRS_LIGHTING), DWORD(TRUE));
    EXPECT_EQ(s.renderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    EXPECT_EQ(s.renderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(s.stageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(s.stageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(s.stageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    // The starting viewport covers the whole back buffer, at the completed width and not the zero
    // passed in.
    EXPECT_EQ(s.viewport.Width, pp.BackBufferWidth);
}

TEST_F(RecordingDeviceTest, ReportsModesCapsAndTheDesktop) {
    // Set after `d3d` was created: the object reads the desktop mode when asked, which the second
    // change further down relies on too.
    recordingOptions().desktopMode = {1280, 1024, 75, D3DFMT_X8R8G8B8};
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    bool has1024x32 = false, has1024x16 = false, hasLarger = false;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT); ++i) {
        ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode), D3D_OK);
        has1024x32 |= mode.Width == 1024 && mode.Height == 768 && mode.Format == D3DFMT_X8R8G8B8;
        has1024x16 |= mode.Width == 1024 && mode.Height == 768 && mode.Format == D3DFMT_R5G6B5;
        hasLarger |= mode.Width > 1280 || mode.Height > 1024;
    }
    EXPECT_TRUE(has1024x32);
    EXPECT_TRUE(has1024x16);
    EXPECT_FALSE(hasLarger);
    // Full screen scales to the desktop, so 1024 x 768 is there even on a smaller one.
    recordingOptions().desktopMode = {800, 600, 60, D3DFMT_X8R8G8B8};
    // Still true from the first loop, so without this the second check would pass whatever the
    // list holds.
    has1024x32 = false;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT); ++i) {
        d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode);
        has1024x32 |= mode.Width == 1024 && mode.Height == 768 && mode.Format == D3DFMT_X8R8G8B8;
    }
    EXPECT_TRUE(has1024x32);

    D3DCAPS8 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
    // Changes the caps reported by the existing object; no new `Direct3DCreate8` is needed.
    requirePowerOfTwoTextures(true);
    d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);

    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
}

TEST_F(RecordingDeviceTest, FullScreenNeedsAModeOfTheList) {
    D3DPRESENT_PARAMETERS pp = windowed(1000, 700);
    pp.Windowed = FALSE;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // 1000 x 700 is not a listed mode. The refused call leaves `device` null, so the second
    // attempt can use the same pointer.
    EXPECT_EQ(create(pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    pp.BackBufferWidth = 1024;
    pp.BackBufferHeight = 768;
    EXPECT_EQ(create(pp), D3D_OK);
}

TEST_F(RecordingDeviceTest, SimulatedFailuresAndDeviceLoss) {
    recordingOptions().failCreateDevice = true;
    EXPECT_TRUE(FAILED(create(windowed())));
    recordingOptions().failCreateDevice = false;
    ASSERT_EQ(create(windowed()), D3D_OK);

    // Stays set for the rest of the test; `TearDown` resets it.
    recordingOptions().failCreateVertexBuffer = true;
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_TRUE(FAILED(device->CreateVertexBuffer(64, 0, kFvf, D3DPOOL_DEFAULT, &vb)));
    EXPECT_EQ(vb, nullptr);

    // A lost device refuses `Reset`; one that reports it is ready to be reset accepts it, and
    // success puts the level back to `D3D_OK` without the test touching the option.
    recordingOptions().cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = windowed();
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    recordingOptions().cooperativeLevel = D3DERR_DEVICENOTRESET;
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // The refused `Reset` is logged as well as the accepted one, and neither empties the log.
    EXPECT_EQ(recordingLog().count(Kind::Reset), 2u);

    // Comes last because the fixture needed a working `d3d` for everything above.
    recordingOptions().failDirect3DCreate = true;
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

TEST_F(RecordingDeviceTest, RefusesInvalidCalls) {
    ASSERT_EQ(create(windowed(64, 32)), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    device->CreateVertexBuffer(4 * 32, 0, kFvf, D3DPOOL_DEFAULT, &vb);
    device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib);
    BYTE* p;
    ib->Lock(0, 0, &p, 0);
    // The first triangle, 0, 1, 2, is valid and the second is not, so the primitive count alone
    // decides whether a draw passes.
    WORD bad[6] = {0, 1, 2, 2, 3, 9};  // 9 lies outside the four vertices
    std::memcpy(p, bad, sizeof(bad));
    ib->Unlock();
    device->SetVertexShader(kFvf);
    device->SetStreamSource(0, vb, 32);
    device->SetIndices(ib, 0);

    // Drawing outside a scene.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    device->BeginScene();
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // One triangle from vertex 2 needs vertices 2, 3 and 4, but the buffer ends at 3; from vertex
    // 1 it needs 1 to 3 and fits.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);  // past the end
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
    // Starting at index 4, a triangle reads entries 4, 5 and 6 of a buffer that holds six, 0 to 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 1), D3DERR_INVALIDCALL);
    // Indices rewritten after a draw that passed are checked again for the same range.
    ib->Lock(0, 0, &p, 0);
    // `p` points to bytes, so this writes the low byte of the first index and turns 0 into 7,
    // outside the four vertices.
    p[0] = 7;
    ib->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    device->EndScene();
    // Refused draws leave no entry: only the two that returned `D3D_OK` count.
    EXPECT_EQ(recordingLog().draws.size(), 2u);

    // 32 + 33 = 65, one pixel wider than the 64-pixel back buffer.
    D3DVIEWPORT8 vp = {32, 0, 33, 32, 0, 1};
    EXPECT_EQ(device->SetViewport(&vp), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShader(0x12345678), D3DERR_INVALIDCALL);
    // Bytes 100 to 199 do not fit in 128. The refused lock leaves the buffer unlocked, so the
    // `Unlock` after it is refused too.
    EXPECT_EQ(vb->Lock(100, 100, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3DERR_INVALIDCALL);  // no depth

    vb->Release();
    ib->Release();
}

TEST_F(RecordingDeviceTest, ClearFillsTheBackBufferInsideTheViewportOnly) {
    ASSERT_EQ(create(windowed(8, 8)), D3D_OK);
    D3DVIEWPORT8 vp = {2, 2, 4, 4, 0, 1};
    // Done while the viewport still covers the whole back buffer, so every pixel starts blue;
    // setting the smaller viewport first would leave the outside unfilled.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    device->SetViewport(&vp);
    // Right and bottom edges are exclusive: columns 0 to 3 here, against columns and rows 2 to 5
    // of the viewport. The red clear therefore reaches columns 2 and 3 of rows 2 to 5, and (3, 5)
    // is its last corner.
    D3DRECT r = {0, 0, 4, 8};
    device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    IDirect3DSurface8* bb = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are `Pitch` bytes apart, which may be more than width * 4. The fourth byte is unused in
    // this format and left out.
    auto at = [&](int x, int y) {
        const BYTE* px = static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * 4;
        return std::make_tuple(px[0], px[1], px[2]);  // B, G, R
    };
    EXPECT_EQ(at(2, 2), std::make_tuple(BYTE(0), BYTE(0), BYTE(255)));  // inside both: red
    EXPECT_EQ(at(3, 5), std::make_tuple(BYTE(0), BYTE(0), BYTE(255)));
    EXPECT_EQ(at(1, 2), std::make_tuple(BYTE(255), BYTE(0), BYTE(0)));  // outside the viewport
    EXPECT_EQ(at(4, 2), std::make_tuple(BYTE(255), BYTE(0), BYTE(0)));  // outside the rectangle
    bb->UnlockRect();
    bb->Release();
}

TEST_F(RecordingDeviceTest, TexturesLoadAndLockWithoutAnyDrawing) {
    // Makes the 100 x 50 image need a 128 x 64 texture, which gives the padding checked below.
    requirePowerOfTwoTextures(true);
    ASSERT_EQ(create(windowed()), D3D_OK);
    std::vector<BYTE> rgba(100 * 50 * 4, 0);
    // A different value in each channel, so that a swap between the PNG's RGBA order and the
    // texture's BGRA order shows.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 10;
        rgba[i + 1] = 20;
        rgba[i + 2] = 30;
        rgba[i + 3] = 200;
    }
    std::vector<BYTE> png = d3d8test::makePng(100, 50, 4, rgba);
    IDirect3DTexture8* tex = nullptr;
    D3DXIMAGE_INFO info;
    // With no filter the image keeps its size in the top left corner instead of being stretched,
    // and the rest of the texture is zero. `info` describes the file, `GetLevelDesc` the texture.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &tex),
              D3D_OK);
    EXPECT_EQ(info.Width, 100u);
    EXPECT_EQ(info.Height, 50u);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Height, 64u);

    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE* px = static_cast<const BYTE*>(lr.pBits);
    EXPECT_EQ(px[0], 30);   // B
    EXPECT_EQ(px[2], 10);   // R
    EXPECT_EQ(px[3], 200);  // A
    // Row 49 is the last of the image and column 100 the first past it; `below` is the first row
    // past it.
    const BYTE* pad = px + 49 * lr.Pitch + 100 * 4;  // right of the image
    EXPECT_EQ(pad[0] | pad[1] | pad[2] | pad[3], 0);
    const BYTE* below = px + 50 * lr.Pitch;
    EXPECT_EQ(below[3], 0);
    tex->UnlockRect(0);

    // The right edge is exclusive: 129 is one past the 128 columns, while 128 in the next
    // rectangle just fits.
    RECT r = {120, 60, 129, 64};
    EXPECT_EQ(tex->LockRect(0, &lr, &r, 0), D3DERR_INVALIDCALL);
    r = {120, 60, 128, 64};
    ASSERT_EQ(tex->LockRect(0, &lr, &r, 0), D3D_OK);
    // `pBits` points to the corner of the locked rectangle, so byte 3 is the alpha of texel (120,
    // 60). The full lock below finds it at row 60, column 120.
    static_cast<BYTE*>(lr.pBits)[3] = 77;
    tex->UnlockRect(0);
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const BYTE*>(lr.pBits)[60 * lr.Pitch + 120 * 4 + 3], 77);
    tex->UnlockRect(0);
    tex->Release();
}

}  // namespace
