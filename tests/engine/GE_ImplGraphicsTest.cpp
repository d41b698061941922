/*
 * Drives the engine's drawing, clipping, view, scene and display-mode calls against a recording
 * Direct3D 8 device, then checks the calls and states that device logged. A TEST_F case first
 * calls createDevice(), which empties the log so that counts start at zero, and then submits work
 * and reads draws() or recordingLog(). The recording options are shared global state: the fixture
 * resets them before and after a test, and a test has to change them before the engine call that
 * should meet them. The DeviceFailure cases call Gfx_CreateDevice() themselves, because there it
 * must fail and leave an exact error text.
 */
#include "engine/GE_Impl.h"

#include "EngineTestSupport.h"
#include "compat/d3d8/RecordingDevice.h"

#include <cmath>
#include <vector>

namespace {

using enginetest::EngineRef;
namespace rec = compat::d3d8;
using Kind = rec::RecordedCall::Kind;

// Builds a 10 by 10 square whose corners run top-left, top-right, bottom-right, bottom-left. The
// tests rely on that order when they check the triangles 0-1-2 and 2-3-0. Both texture coordinate
// sets span 0 to 1, so a test for the second stage can scale tx2 and ty2 and know the resulting
// span.
GE_Quad makeQuad(float x, float y, IDirect3DTexture8* texture, int blend, std::uint32_t color = 0xFFFFFFFF)
{
    GE_Quad q;
    const float xs[4] = {x, x + 10, x + 10, x};
    const float ys[4] = {y, y, y + 10, y + 10};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k)
        q.v[k] = GE_Vertex{xs[k], ys[k], 0.5f, color, us[k], vs[k], us[k], vs[k]};
    q.texture = texture;
    q.blend = blend;
    return q;
}

// A point through a row-vector matrix.
void transform(const D3DMATRIX& m, float x, float y, float& ox, float& oy)
{
    // z counts as 0 and w as 1, so the third row and the fourth column play no part. Translation
    // sits in the fourth row, as Direct3D lays it out.
    ox = x * m._11 + y * m._21 + m._41;
    oy = x * m._12 + y * m._22 + m._42;
}

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording device has to be selected before anything creates a device. Windowed mode
        // is the starting point because it needs no matching full-screen mode; the full-screen
        // tests switch it off before they call createDevice().
        rec::selectRecordingDevice(true);
        rec::resetRecordingOptions();
        engine->windowed = true;
    }
    void TearDown() override
    {
        // Textures go first, while the device that made them still exists. The engine reference is
        // a member and outlives TearDown, so the device is released explicitly here, before the
        // recording device is deselected.
        for (IDirect3DTexture8* t : textures)
            t->Release();
        engine->Gfx_ReleaseDevice();
        rec::resetRecordingOptions();
        rec::selectRecordingDevice(false);
    }
    // Returns void because a failed ASSERT_TRUE leaves the function without a value. The texture
    // helper returns a pointer and so uses EXPECT_EQ instead.
    void createDevice()
    {
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        // Drops the calls made during set-up. The current state has to survive this, since
        // FixedStateAfterSetUp reads it straight afterwards.
        rec::recordingLog().clear();
    }
    // The fixture owns the reference and gives it up in TearDown, so tests use the plain pointer
    // and must not release it. The managed pool lets a texture live through a device reset.
    IDirect3DTexture8* texture(UINT width, UINT height)
    {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(engine->device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        textures.push_back(t);
        return t;
    }
    const std::vector<rec::RecordedDraw>& draws() { return rec::recordingLog().draws; }

    EngineRef engine;
    std::vector<IDirect3DTexture8*> textures;
};

// A batch holds 1000 quads. The 1001st forces the full batch out as 1000 * 2 = 2000 triangles and
// is then drawn alone, as 2 triangles, when the scene finishes.
TEST_F(GraphicsTest, ThousandAndOneQuadsMakeTwoDraws)
{
    createDevice();
    IDirect3DTexture8* t = texture(64, 64);
    ASSERT_TRUE(engine->Gfx_BeginScene());
    for (int i = 0; i < 1001; ++i) {
        // The position depends on i, so the quad that spills into the second draw can be told from
        // the others: i = 1000 gives x = 1000 % 80 = 40 and y = 1000 / 80 = 12.
        GE_Quad q = makeQuad(static_cast<float>(i % 80), static_cast<float>(i / 80), t, GE_BlendFlags::AlphaBlend);
        engine->Gfx_SubmitQuad(&q);
    }
    engine->Gfx_FinishScene();
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_TRUE(draws()[0].indexed);
    EXPECT_EQ(draws()[0].primitiveCount, 2000u);
    EXPECT_EQ(draws()[1].primitiveCount, 2u);
    // The last quad's triangles 0-1-2 and 2-3-0, with its own vertices.
    const rec::RecordedDraw& last = draws()[1];
    // Two triangles take six indices but only four vertices. Resolving them through the index
    // buffer shows that the second batch starts again at its own first vertex and does not read
    // stale ones from the first.
    ASSERT_EQ(last.drawnVertexCount(), 6u);
    const int order[6] = {0, 1, 2, 2, 3, 0};
    GE_Quad expected = makeQuad(1000 % 80, 1000 / 80, t, GE_BlendFlags::AlphaBlend);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(last.drawnVertex(k).x, expected.v[order[k]].x);
        EXPECT_EQ(last.drawnVertex(k).y, expected.v[order[k]].y);
        EXPECT_EQ(last.drawnVertex(k).u1, expected.v[order[k]].tx2);
    }
    EXPECT_EQ(last.state.textures[0], t);
    EXPECT_EQ(rec::recordingLog().count(Kind::Present), 1u);
}

// One batch can use only one texture, so a change of texture sends out what is waiting. With a, b,
// a, b, a, b no two neighbours can be joined, which gives six draws of one quad each.
TEST_F(GraphicsTest, AlternatingTexturesFlushEveryQuad)
{
    createDevice();
    IDirect3DTexture8* a = texture(32, 32);
    IDirect3DTexture8* b = texture(32, 32);
    engine->Gfx_BeginScene();
    for (int i = 0; i < 6; ++i) {
        GE_Quad q = makeQuad(0, 0, i % 2 ? b : a, GE_BlendFlags::AlphaBlend);
        engine->Gfx_SubmitQuad(&q);
    }
    engine->Gfx_FinishScene();
    ASSERT_EQ(draws().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(draws()[i].primitiveCount, 2u);
        EXPECT_EQ(draws()[i].state.textures[0], i % 2 ? b : a);
    }
    // Each texture is bound only when it changes; the blend is applied once.
    EXPECT_EQ(rec::recordingLog().count(Kind::SetTexture), 6u);
}

// A quad with a second texture needs its own stage-1 matrix, so it cannot share a draw even when
// textures and blend match. One plain quad, three two-texture quads and one flat quad therefore
// make five draws. The plain quad must go out before the second texture is bound, which is why its
// stage 1 is expected to be empty.
TEST_F(GraphicsTest, SecondTextureQuadsAreDrawnOneByOneWithTheirOwnMatrix)
{
    createDevice();
    IDirect3DTexture8* base = texture(64, 64);
    IDirect3DTexture8* second = texture(128, 128);
    engine->Gfx_BeginScene();
    GE_Quad plain = makeQuad(0, 0, base, GE_BlendFlags::AlphaBlend);
    engine->Gfx_SubmitQuad(&plain);
    for (int i = 0; i < 3; ++i) {
        GE_Quad q = makeQuad(0, 0, base, GE_BlendFlags::AlphaBlend);
        q.texture2 = second;
        // Shrinks the stage-1 span to 0.5 across and 0.25 down. The two axes differ on purpose, so
        // a mix-up of x and y in the matrix would show.
        for (auto& v : q.v) {
            v.tx2 *= 0.5f;
            v.ty2 *= 0.25f;
        }
        q.texture2ScaleX = 2.0f;
        // The x offset is different for each quad, so a matrix left over from the previous one
        // would fail the check. Offsets arrive negated in the third row, which is where Direct3D
        // takes the translation for two-component texture coordinates: i = 2 gives _31 = -0.2.
        q.texture2OffsetX = 0.1f * static_cast<float>(i);
        q.texture2OffsetY = 0.2f;
        engine->Gfx_SubmitQuad(&q);
    }
    // A quad whose stage-1 coordinates do not change across it: factor 1, no division by 0.
    GE_Quad flat = makeQuad(0, 0, base, GE_BlendFlags::AlphaBlend);
    flat.texture2 = second;
    // All four corners get the same coordinates, so the span that would be the divisor is 0. Scale
    // and offset are left alone, which is why the expected matrix has 1 on the diagonal and no
    // shift.
    for (auto& v : flat.v)
        v.tx2 = v.ty2 = 0.5f;
    engine->Gfx_SubmitQuad(&flat);
    engine->Gfx_FinishScene();

    ASSERT_EQ(draws().size(), 5u);
    EXPECT_EQ(draws()[0].state.textures[1], nullptr);
    for (int i = 0; i < 3; ++i) {
        const rec::RecordedDraw& d = draws()[1 + i];
        EXPECT_EQ(d.primitiveCount, 2u);
        EXPECT_EQ(d.state.textures[1], second);
        const D3DMATRIX m = d.state.textureMatrices[1];
        // sx = (1 * 64) / (0.5 * 128) / 2 = 0.5; sy = (1 * 64) / (0.25 * 128) / 1 = 2.
        EXPECT_FLOAT_EQ(m._11, 0.5f);
        EXPECT_FLOAT_EQ(m._22, 2.0f);
        EXPECT_FLOAT_EQ(m._31, -0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(m._32, -0.2f);
    }
    const D3DMATRIX flatMatrix = draws()[4].state.textureMatrices[1];
    EXPECT_EQ(flatMatrix._11, 1.0f);
    EXPECT_EQ(flatMatrix._22, 1.0f);
    EXPECT_EQ(flatMatrix._31, 0.0f);
}

// Each quad's flags differ from the ones before it, so each gets its own draw, and the state
// captured with that draw shows what its flags produced. The textures are null throughout, so only
// the blend can split the batch.
TEST_F(GraphicsTest, BlendStatesFollowTheFlags)
{
    createDevice();
    engine->Gfx_BeginScene();
    // The order matters because states carry over between quads. The first and last entries are
    // equal and must give equal results, which proves that the custom factors in between leave
    // nothing behind.
    const int sequence[] = {
        GE_BlendFlags::ColorAdd | GE_BlendFlags::AlphaBlend,  // the first quad after set-up
        0,
        GE_BlendFlags::ZWrite | GE_BlendFlags::AlphaBlend,
        GE_BlendFlags::Custom | GE_BlendFlags::SrcOne | GE_BlendFlags::SrcDestColor | GE_BlendFlags::DestZero,
        GE_BlendFlags::Custom,
        GE_BlendFlags::ColorAdd | GE_BlendFlags::AlphaBlend,  // back from custom factors
    };
    for (int blend : sequence) {
        GE_Quad q = makeQuad(0, 0, nullptr, blend);
        engine->Gfx_SubmitQuad(&q);
    }
    engine->Gfx_FinishScene();
    ASSERT_EQ(draws().size(), 6u);

    struct Expect {
        DWORD src, dest, zwrite, colorOp;
    };
    // Rows pair with the sequence above by index. Without AlphaBlend the destination factor is
    // ONE, so colours add up. When SrcOne and SrcDestColor are both set, ONE is the factor
    // expected, and Custom with no factor bits falls back to ordinary alpha blending. Both custom
    // rows expect depth writes to be on.
    const Expect expected[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, D3DTOP_ADD},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, FALSE, D3DTOP_MODULATE},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DTOP_MODULATE},
        {D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, D3DTOP_MODULATE},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DTOP_MODULATE},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, D3DTOP_ADD},
    };
    for (int i = 0; i < 6; ++i) {
        const rec::RecordedState& s = draws()[i].state;
        EXPECT_EQ(s.renderState(D3DRS_SRCBLEND), expected[i].src) << i;
        EXPECT_EQ(s.renderState(D3DRS_DESTBLEND), expected[i].dest) << i;
        EXPECT_EQ(s.renderState(D3DRS_ZWRITEENABLE), expected[i].zwrite) << i;
        EXPECT_EQ(s.stageState(0, D3DTSS_COLOROP), expected[i].colorOp) << i;
        // ColorAdd changes stage 0 only; stage 1 has to stay on modulate for every entry.
        EXPECT_EQ(s.stageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE)) << i;
    }
}

TEST_F(GraphicsTest, FixedStateAfterSetUp)
{
    createDevice();
    const rec::RecordedState& s = rec::recordingLog().current;
    EXPECT_EQ(s.renderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(s.renderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(TRUE));
    // A reference of 1 with greater-or-equal rejects just the pixels whose alpha is 0.
    EXPECT_EQ(s.renderState(D3DRS_ALPHAREF), 1u);
    EXPECT_EQ(s.renderState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(s.stageState(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(s.stageState(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(s.stageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
    EXPECT_EQ(s.stageState(1, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    // The stride must match the vertex format below: position 12 bytes, colour 4, and two
    // coordinate pairs of 8 each, 32 in all.
    EXPECT_EQ(s.streamStride, 32u);
    EXPECT_EQ(s.vertexShader, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2));

    // Both settings must reach the live device at once, without a scene or a reset in between.
    engine->System_SetBoolState(GE_BoolState::LinearFiltering, false);
    engine->System_SetBoolState(GE_BoolState::ClampTextures, true);
    EXPECT_EQ(rec::recordingLog().current.stageState(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(rec::recordingLog().current.stageState(0, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));

    // The screen projection maps pixel corners so that texel centres meet pixel centres.
    float x, y;
    // In projected space a pixel is 2/800 wide and 2/600 high, so the half-pixel shift is 1/800
    // left and 1/600 up. y changes sign because screen y grows downwards.
    transform(engine->projectionMatrix, 0.0f, 0.0f, x, y);
    EXPECT_FLOAT_EQ(x, -1.0f - 1.0f / 800.0f);
    EXPECT_FLOAT_EQ(y, 1.0f + 1.0f / 600.0f);
    transform(engine->projectionMatrix, 800.0f, 600.0f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f - 1.0f / 800.0f);
    EXPECT_FLOAT_EQ(y, -1.0f + 1.0f / 600.0f);
}

TEST_F(GraphicsTest, ClipRectangles)
{
    createDevice();
    struct Case {
        int x, y, w, h;
        DWORD ex, ey, ew, eh;
    };
    // A rectangle that hangs over an edge loses the part outside and is not moved: x = -10 with
    // width 100 leaves 0 to 90, and 700 + 200 is cut at 800. Four zeros stand for the whole
    // screen, not for an empty clip.
    for (const Case& c : {Case{-10, 0, 100, 50, 0, 0, 90, 50}, Case{700, 500, 200, 200, 700, 500, 100, 100},
                          Case{10, -20, 30, 40, 10, 0, 30, 20}, Case{0, 0, 0, 0, 0, 0, 800, 600}}) {
        engine->Gfx_SetClipRect(c.x, c.y, c.w, c.h);
        const D3DVIEWPORT8& vp = rec::recordingLog().current.viewport;
        EXPECT_EQ(vp.X, c.ex);
        EXPECT_EQ(vp.Y, c.ey);
        EXPECT_EQ(vp.Width, c.ew);
        EXPECT_EQ(vp.Height, c.eh);
        EXPECT_EQ(vp.MaxZ, 1.0f);
    }
    // The clip keeps screen coordinates: the rectangle's corners land on the viewport's edges.
    engine->Gfx_SetClipRect(-10, 0, 100, 50);
    // The projection has to follow the 90 pixels that are left, not the 100 asked for. x = 0 lands
    // on -1 - 1/90 and x = 90 on 1 - 1/90, the same half-pixel shift as for the full screen.
    const D3DMATRIX p = rec::recordingLog().current.projection;
    EXPECT_FLOAT_EQ(p._11, 2.0f / 90.0f);
    EXPECT_FLOAT_EQ(p._22, -2.0f / 50.0f);
    EXPECT_FLOAT_EQ(p._41, -1.0f - 1.0f / 90.0f);
    EXPECT_FLOAT_EQ(p._42, 1.0f + 1.0f / 50.0f);
}

// An empty clip leaves the device's viewport as it was and suppresses drawing instead. Of the
// three submitted quads only the last, sent after the clip is lifted, may be drawn.
TEST_F(GraphicsTest, ClipCutToNothingDrawsNothingUntilItChanges)
{
    createDevice();
    engine->Gfx_SetClipRect(0, 0, 100, 100);
    // Taken as a copy, because the log's current state changes with later calls.
    const D3DVIEWPORT8 before = rec::recordingLog().current.viewport;
    engine->Gfx_BeginScene();
    engine->Gfx_SetClipRect(900, 0, 50, 50);  // wholly outside the screen
    const D3DVIEWPORT8 after = rec::recordingLog().current.viewport;
    EXPECT_EQ(after.Width, before.Width);  // no zero-size viewport was set
    GE_Quad q = makeQuad(0, 0, nullptr, GE_BlendFlags::AlphaBlend);
    engine->Gfx_SubmitQuad(&q);
    // Clearing has to respect the empty clip too, otherwise it would fill the old 100 by 100
    // viewport that is still set.
    engine->Gfx_ClearTarget(0xFF00FF00);
    // One zero side with a non-zero width is an empty clip, unlike the four zeros that select the
    // full screen.
    engine->Gfx_SetClipRect(10, 10, 50, 0);  // zero height
    engine->Gfx_SubmitQuad(&q);
    EXPECT_EQ(rec::recordingLog().count(Kind::Clear), 0u);
    engine->Gfx_SetClipRect();
    engine->Gfx_SubmitQuad(&q);
    engine->Gfx_FinishScene();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].state.viewport.Width, 800u);
    // Reads the sixteen floats in a row from _11. A division by a zero width or height would show
    // up here as infinity or NaN.
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(std::isfinite((&rec::recordingLog().current.projection._11)[k]));
}

TEST_F(GraphicsTest, ViewTransform)
{
    createDevice();
    // The centre (100, 50) stays fixed under scaling and is then shifted by 10. (101, 52) is 1 and
    // 2 away from it, which doubles to 2 and 4, so it lands on 100 + 2 + 10 = 112 and 50 + 4 = 54.
    engine->Gfx_SetViewTransform(100, 50, 10, 0, 0, 2, 2);
    float x, y;
    transform(rec::recordingLog().current.view, 100, 50, x, y);
    EXPECT_FLOAT_EQ(x, 110);
    EXPECT_FLOAT_EQ(y, 50);
    transform(rec::recordingLog().current.view, 101, 52, x, y);
    EXPECT_FLOAT_EQ(x, 112);
    EXPECT_FLOAT_EQ(y, 54);

    // Rotation by a quarter turn about (100, 50): one pixel right becomes one pixel up.
    engine->Gfx_SetViewTransform(100, 50, 0, 0, static_cast<float>(M_PI / 2), 1, 1);
    transform(rec::recordingLog().current.view, 101, 50, x, y);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 49, 1e-4);

    // A vertical scale of 0 asks for the identity matrix, and the centre, shift and rotation
    // passed with it are ignored.
    engine->Gfx_SetViewTransform(5, 6, 7, 8, 1, 3, 0);
    const D3DMATRIX v = rec::recordingLog().current.view;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ((&v._11)[k], identity[k]);
}

TEST_F(GraphicsTest, ScenesAndLostDevices)
{
    createDevice();
    ASSERT_TRUE(engine->Gfx_BeginScene());
    // The refused second call must leave the open scene intact, since the next step finishes it
    // normally.
    EXPECT_FALSE(engine->Gfx_BeginScene());
    EXPECT_STREQ(engine->System_GetErrorText(), "Gfx_BeginScene: Scene is already being rendered");
    engine->Gfx_FinishScene();
    EXPECT_EQ(engine->vertexArray, nullptr);

    GE_Quad q = makeQuad(0, 0, nullptr, GE_BlendFlags::AlphaBlend);
    engine->Gfx_SubmitQuad(&q);  // outside a scene: nothing
    EXPECT_EQ(engine->batchCount, 0);

    rec::recordingOptions().cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_FALSE(engine->Gfx_BeginScene());
    // Static, because the callback is a lambda without captures and could not reach a local
    // variable. The separate assignment resets it when the test runs more than once in one
    // process.
    static int resets = 0;
    resets = 0;
    engine->System_SetFuncState(GE_FuncState::DeviceResetCallback, [] { return ++resets > 0; });
    // A lost device makes the scene fail, but one that is ready for a reset is recovered inside
    // Gfx_BeginScene: one reset, one callback, and the scene opens.
    rec::recordingOptions().cooperativeLevel = D3DERR_DEVICENOTRESET;
    EXPECT_TRUE(engine->Gfx_BeginScene());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rec::recordingLog().count(Kind::Reset), 1u);
    // After the reset the first quad gets its blend states in full again.
    GE_Quad add = makeQuad(0, 0, nullptr, GE_BlendFlags::ColorAdd | GE_BlendFlags::AlphaBlend);
    engine->Gfx_SubmitQuad(&add);
    engine->Gfx_FinishScene();
    ASSERT_FALSE(draws().empty());
    EXPECT_EQ(draws().back().state.stageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
}

// Relies on the engine's default of no depth buffer. The comparison is for exact equality, so a
// depth flag added to the clear would fail it; Direct3D rejects that flag when no depth buffer is
// attached.
TEST_F(GraphicsTest, ClearTouchesDepthOnlyWithADepthBuffer)
{
    createDevice();
    engine->Gfx_ClearTarget(0xFF102030);
    auto clears = rec::recordingLog().callsOf(Kind::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].state, static_cast<DWORD>(D3DCLEAR_TARGET));
    EXPECT_EQ(clears[0].value, 0xFF102030u);
}

TEST_F(GraphicsTest, FullScreenModeComesFromOneRealMode)
{
    // 1100 by 800 is not on offer. 1280 by 1024 is too large and 1024 by 768 is the largest that
    // fits, so its size and its 16-bit format must be taken together, although both other modes
    // offer 32 bits.
    engine->windowed = false;
    engine->screenWidth = 1100;
    engine->screenHeight = 800;
    rec::recordingOptions().modes = {
        {1280, 1024, 60, D3DFMT_X8R8G8B8},
        {1024, 768, 60, D3DFMT_R5G6B5},
        {640, 480, 60, D3DFMT_X8R8G8B8},
    };
    createDevice();
    EXPECT_EQ(engine->screenWidth, 1024);
    EXPECT_EQ(engine->screenHeight, 768);
    EXPECT_EQ(engine->fullscreenParams.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(engine->fullscreenParams.BackBufferWidth, 1024u);
    EXPECT_EQ(engine->colorDepth, 16);
    EXPECT_EQ(engine->currentParams, &engine->fullscreenParams);
}

TEST_F(GraphicsTest, FullScreenAtAnOfferedSizeTakesItsBestFormat)
{
    engine->windowed = false;
    engine->screenWidth = 1024;
    engine->screenHeight = 768;
    // A negative rate asks for vertical sync, which shows in the swap effect and the presentation
    // interval checked below.
    engine->targetFps = -1;
    // The 32-bit format comes second, so taking the first match would fail. The 800 by 600 entry
    // must not lend its format to a different size.
    rec::recordingOptions().modes = {{1024, 768, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_A8R8G8B8}};
    createDevice();
    EXPECT_EQ(engine->fullscreenParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(engine->fullscreenParams.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
    EXPECT_EQ(engine->fullscreenParams.FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
    EXPECT_EQ(engine->colorDepth, 32);
}

TEST_F(GraphicsTest, ModeSwitchAndVerticalSyncResetTheDevice)
{
    createDevice();
    static int switches = 0;
    switches = 0;
    engine->System_SetFuncState(GE_FuncState::DeviceResetCallback, [] { return ++switches > 0; });

    engine->System_SetIntState(GE_IntState::TargetFps, 60);  // same sign class: no reset
    EXPECT_EQ(rec::recordingLog().count(Kind::Reset), 0u);
    // 1000 / 60 is 16.67, cut to whole milliseconds.
    EXPECT_EQ(engine->fixedPeriodMs, 16u);
    // Crossing into or out of negative values changes the presentation set-up and so needs a
    // reset. Both parameter sets are updated, not just the windowed one in use, so a later mode
    // switch starts from the right values.
    engine->System_SetIntState(GE_IntState::TargetFps, -1);
    EXPECT_EQ(rec::recordingLog().count(Kind::Reset), 1u);
    EXPECT_EQ(engine->windowedParams.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
    EXPECT_EQ(engine->fullscreenParams.FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
    engine->System_SetIntState(GE_IntState::TargetFps, 0);
    EXPECT_EQ(rec::recordingLog().count(Kind::Reset), 2u);
    EXPECT_EQ(engine->fullscreenParams.SwapEffect, D3DSWAPEFFECT_FLIP);

    // The screen size is fixed once the device exists.
    engine->System_SetIntState(GE_IntState::ScreenWidth, 1234);
    EXPECT_EQ(engine->screenWidth, 800);

    engine->System_SetBoolState(GE_BoolState::Windowed, false);
    EXPECT_FALSE(engine->windowed);
    EXPECT_EQ(engine->currentParams, &engine->fullscreenParams);
    auto resets = rec::recordingLog().callsOf(Kind::Reset);
    ASSERT_EQ(resets.size(), 3u);
    EXPECT_EQ(resets.back().value, 0u);  // full screen
    // One callback for each reset: vertical sync on, vertical sync off, and the switch to full
    // screen.
    EXPECT_EQ(switches, 3);

    // A scene that is open keeps the mode.
    ASSERT_TRUE(engine->Gfx_BeginScene());
    engine->System_SetBoolState(GE_BoolState::Windowed, true);
    EXPECT_FALSE(engine->windowed);
    engine->Gfx_FinishScene();
}

// One way for device creation to fail. arrange is a plain function pointer, so only lambdas
// without captures fit, and message is compared with the engine's error text in full.
struct FailureCase {
    const char* title;
    void (*arrange)(rec::RecordingOptions&);
    bool windowed;
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the title; otherwise a failure would show
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.title; }

class DeviceFailure : public GraphicsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeviceFailure, ReportsAndReturnsFalse)
{
    // The fault has to be in place before Gfx_CreateDevice() runs. TearDown still follows, so
    // releasing the device must also cope with a creation that stopped halfway.
    GetParam().arrange(rec::recordingOptions());
    engine->windowed = GetParam().windowed;
    EXPECT_FALSE(engine->Gfx_CreateDevice());
    EXPECT_STREQ(engine->System_GetErrorText(), GetParam().message);
}

// The title becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores. NoFullScreenMode is the one case with windowed off, since the mode list matters
// only there; its single mode has an unknown format and cannot be used.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFailure,
    ::testing::Values(
        FailureCase{"NoDirect3D", [](rec::RecordingOptions& o) { o.failDirect3DCreate = true; }, true, "Can't create D3D interface"},
        FailureCase{"OneTexture", [](rec::RecordingOptions& o) { o.maxSimultaneousTextures = 1; }, true,
                    "Single pass multitexturing not supported"},
        FailureCase{"NoDesktopMode", [](rec::RecordingOptions& o) { o.failDisplayMode = true; }, true,
                    "Can't determine desktop video mode"},
        FailureCase{"NoFullScreenMode", [](rec::RecordingOptions& o) { o.modes = {{640, 480, 60, D3DFMT_UNKNOWN}}; }, false,
                    "Can't find appropriate full screen video mode"},
        FailureCase{"NoDevice", [](rec::RecordingOptions& o) { o.failCreateDevice = true; }, true, "Can't create D3D device"},
        FailureCase{"NoVertexBuffer", [](rec::RecordingOptions& o) { o.failCreateVertexBuffer = true; }, true,
                    "Can't create D3D vertex buffer"},
        FailureCase{"NoIndexBuffer", [](rec::RecordingOptions& o) { o.failCreateIndexBuffer = true; }, true,
                    "Can't create D3D index buffer"},
        FailureCase{"IndexBufferLock", [](rec::RecordingOptions& o) { o.failLockIndexBuffer = true; }, true,
                    "Can't lock D3D index buffer"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.title); });

}  // namespace
