/*
 * These tests drive the Direct3D 8 device that runs on GL and check the pixels it produces. A
 * typical test sets device state, binds textures made from known texels, clears, draws quads or
 * triangles given in target pixels, then reads the surface back and compares it with values worked
 * out on the CPU. The device is shared by the steps of a test, so render states, stage states,
 * transforms and the current target carry over from one draw to the next until something changes
 * them. When a test switches to a target of another size, it sets the target first, then tells the
 * helpers the new size, and only then draws. Exact equality is asked for where texels are copied,
 * while blend and stage arithmetic is compared with a tolerance. The two tests at the end need no
 * device: one expects creation to fail, the other inspects generated shader text.
 */
#include "GLDeviceFixture.h"

#include "compat/d3d8/FixedFunctionProgram.h"

#include <algorithm>
#include <cmath>

using namespace d3d8test;

namespace {

// Texels with an odd x + y are white, and the others encode their own position: (2, 0) gives red
// 40, green 0 and blue 7 * 2 = 14. A picture that is shifted, flipped or transposed therefore
// fails to match at some texel. Red and green are masked to 8 bits, so x and y identify a texel
// only up to 12; the sizes used here stay at 8 or below.
std::vector<DWORD> checkerboard(UINT w, UINT h) {
    std::vector<DWORD> c(w * h);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            c[y * w + x] = ((x + y) & 1) ? 0xFFFFFFFFu : D3DCOLOR_ARGB(255, x * 20, y * 20, 7 * (x ^ y));
    return c;
}

// The four channels differ, so a swapped byte order can't pass. The clear colour 0x80112233 must
// come back as the bytes 33 22 11, blue first, which is how a D3DCOLOR lies in little-endian
// memory.
TEST_F(GLDeviceTest, ClearsAndReadsBackInDirect3DByteOrder) {
    clear(D3DCOLOR_ARGB(0x80, 0x11, 0x22, 0x33));
    // An X8R8G8B8 back buffer has no alpha: it reads as opaque.
    EXPECT_EQ(pixel(0, 0), (Pixel{0x33, 0x22, 0x11, 0xFF}));
    EXPECT_EQ(pixel(31, 31), (Pixel{0x33, 0x22, 0x11, 0xFF}));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GLDeviceTest, OneToOneQuadReproducesTheTextureExactly) {
    const UINT n = 8;
    std::vector<DWORD> board = checkerboard(n, n);
    IDirect3DTexture8* tex = makeTexture(n, n, board);
    device->SetTexture(0, tex);
    // With as many pixels as texels, each pixel centre falls on a texel centre, where linear
    // filtering gives one texel the full weight. Both filters must then return the texture
    // unchanged; an offset of even a fraction of a texel would show up as mixed colours in the
    // linear pass.
    for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
        SCOPED_TRACE(filter);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        clear(0xFF000000);
        // The right and bottom edges are exclusive: the quad covers columns 3 to 10 and rows 5 to
        // 12.
        drawQuad(3, 5, 3 + n, 5 + n, 0xFFFFFFFF);
        std::vector<Pixel> img = readSurface();
        for (UINT y = 0; y < n; ++y)
            for (UINT x = 0; x < n; ++x)
                ASSERT_EQ(img[(y + 5) * kWidth + x + 3], pixelOf(board[y * n + x])) << x << "," << y;
        // Nothing outside the quad.
        EXPECT_EQ(img[4 * kWidth + 3], pixelOf(0xFF000000));
        // These are the direct neighbours of the quad's corners: column 2 to the left, column 3 +
        // 8 = 11 to the right and row 5 + 8 = 13 below. A quad one pixel too wide or too high
        // would colour one of them.
        EXPECT_EQ(img[5 * kWidth + 2], pixelOf(0xFF000000));
        EXPECT_EQ(img[5 * kWidth + 3 + n], pixelOf(0xFF000000));
        EXPECT_EQ(img[(5 + n) * kWidth + 3], pixelOf(0xFF000000));
    }
    // The same through a clip rectangle: a viewport with a projection of its own pixels.
    D3DVIEWPORT8 vp = {4, 6, 11, 9, 0, 1};
    device->SetViewport(&vp);
    D3DXMATRIX s, t, o, m;
    // Vectors are rows, so s applies first, then t, then o. The scale turns the downward y of the
    // screen into the upward y of the projection, and the translation moves everything half a
    // pixel up and left, because Direct3D 8 has its pixel centres at whole coordinates. The quad's
    // left edge at 5 becomes 4.5, half way between the centres of columns 4 and 5, so column 5 is
    // the first one covered and no edge runs through a centre.
    D3DXMatrixScaling(&s, 1, -1, 1);
    D3DXMatrixTranslation(&t, -0.5f, 0.5f, 0);
    D3DXMatrixOrthoOffCenterLH(&o, 4, 15, -15, -6, 0, 1);
    m = s * t * o;
    device->SetTransform(D3DTS_PROJECTION, &m);
    clear(0xFF000000);
    drawQuad(5, 7, 5 + n, 7 + n, 0xFFFFFFFF);
    std::vector<Pixel> img = readSurface();
    for (UINT y = 0; y < n; ++y)
        for (UINT x = 0; x < n; ++x) {
            bool inside = 7 + y < 15;  // the viewport ends at row 15
            Pixel want = inside ? pixelOf(board[y * n + x]) : pixelOf(0xFF000000);
            ASSERT_EQ(img[(y + 7) * kWidth + x + 5], want) << x << "," << y;
        }
    device->SetTexture(0, nullptr);
    tex->Release();
}

// Draws one pixel for each pair of blend factors into one target and reads it back once. The
// factors run from 1 (ZERO) to 10 (INVDESTCOLOR), so source factor s and destination factor d land
// on pixel (s - 1, d - 1) and the 100 pairs fit into the 16 by 16 target. Each pixel is drawn
// once, so every blend starts from the cleared colour.
TEST_F(GLDeviceTest, EveryBlendFactorPair) {
    // An A8R8G8B8 render target, so that the destination alpha factors have something to read.
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    rt->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    // The quads are placed in pixels of the current target, so the helpers have to learn the new
    // size before anything is drawn.
    useTarget(16, 16);
    // Colour and alpha values differ between source and destination and also between channels, so
    // that mixing up two factors or two channels changes the result.
    const D3DCOLOR dst = D3DCOLOR_ARGB(0x80, 0x40, 0x90, 0xC0);
    const D3DCOLOR src = D3DCOLOR_ARGB(0x60, 0xF0, 0x30, 0x80);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1, 0), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (DWORD s = D3DBLEND_ZERO; s <= D3DBLEND_INVDESTCOLOR; ++s) {
        for (DWORD d = D3DBLEND_ZERO; d <= D3DBLEND_INVDESTCOLOR; ++d) {
            device->SetRenderState(D3DRS_SRCBLEND, s);
            device->SetRenderState(D3DRS_DESTBLEND, d);
            float x = float(s - 1), y = float(d - 1);
            drawQuad(x, y, x + 1, y + 1, src);
        }
    }
    std::vector<Pixel> img = readSurface(surface);
    auto channel = [](D3DCOLOR c, int shift) { return float((c >> shift) & 0xFF) / 255.0f; };
    // Gives the factor for one channel as a fraction from 0 to 1. The colour factors use the
    // channel being blended, so for alpha (shift 24) SRCCOLOR is the same as SRCALPHA. The default
    // branch stands for INVDESTCOLOR, the one remaining value of the loops; extending the loops
    // past it needs a new case here.
    auto factor = [&](DWORD f, int shift) {
        float sa = channel(src, 24), da = channel(dst, 24);
        switch (f) {
            case D3DBLEND_ZERO: return 0.0f;
            case D3DBLEND_ONE: return 1.0f;
            case D3DBLEND_SRCCOLOR: return channel(src, shift);
            case D3DBLEND_INVSRCCOLOR: return 1 - channel(src, shift);
            case D3DBLEND_SRCALPHA: return sa;
            case D3DBLEND_INVSRCALPHA: return 1 - sa;
            case D3DBLEND_DESTALPHA: return da;
            case D3DBLEND_INVDESTALPHA: return 1 - da;
            case D3DBLEND_DESTCOLOR: return channel(dst, shift);
            default: return 1 - channel(dst, shift);
        }
    };
    for (DWORD s = D3DBLEND_ZERO; s <= D3DBLEND_INVDESTCOLOR; ++s) {
        for (DWORD d = D3DBLEND_ZERO; d <= D3DBLEND_INVDESTCOLOR; ++d) {
            BYTE expected[4];
            for (int i = 0; i < 4; ++i) {
                int shift = 8 * i;  // B, G, R, A
                // Example for blue with SRCALPHA and INVSRCALPHA: 128 * 96/255 + 192 * 159/255 is
                // about 167.9, which rounds to 168. With ONE and ONE, red gives 240 + 64 = 304 and
                // is clamped to 255. No lower clamp is needed, as neither colours nor factors are
                // negative.
                float v = channel(src, shift) * factor(s, shift) + channel(dst, shift) * factor(d, shift);
                expected[i] = BYTE(std::lround(std::min(v, 1.0f) * 255.0f));
            }
            Pixel want{expected[0], expected[1], expected[2], expected[3]};
            // The index mirrors the placement of the quads: d chooses the row, s the column. The
            // GPU may round a blend differently from lround, so the comparison goes through near
            // instead of ==.
            EXPECT_TRUE(near(img[(d - 1) * 16 + (s - 1)], want))
                << "src " << s << " dst " << d << ": " << img[(d - 1) * 16 + (s - 1)] << " != " << want;
        }
    }
    device->SetRenderTarget(nullptr, nullptr);  // keeps the texture target
    IDirect3DSurface8* bb = nullptr;
    // A null colour target doesn't bring the back buffer back, so it is fetched and set explicitly
    // before the texture's surface is released. GetBackBuffer hands out a reference, which has to
    // be released as well.
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
    device->SetRenderTarget(bb, nullptr);
    bb->Release();
    surface->Release();
    rt->Release();
}

// One row of the stage table: the operations for stage 0, whether a texture is bound, and the
// colour that must reach the target. The name also becomes part of the test's name, so it has to
// stay unique after the characters are replaced.
struct StageCase {
    const char* name;
    DWORD colorOp, alphaOp;
    bool textured;
    D3DCOLOR expected;
};

class StageOperationTest : public GLDeviceTest, public ::testing::WithParamInterface<StageCase> {};

// Both operations get the texture as first argument and the diffuse colour as second, so the
// parameter varies only the operation and the presence of a texture. Stage 0 is drawn over a whole
// 4 by 4 target, from which one inner pixel is compared.
TEST_P(StageOperationTest, ComputesTheStageZeroResult) {
    const StageCase& c = GetParam();
    // Chosen so that the operations give different results. Modulated, red is 0x80 * 0x80 / 255,
    // about 0x40, and alpha is 0x80 * 0xFF / 255 = 0x80. Added, every channel reaches or passes
    // 255 and saturates to 0xFF.
    const D3DCOLOR texel = D3DCOLOR_ARGB(0x80, 0x80, 0x40, 0xFF);
    const D3DCOLOR diffuse = D3DCOLOR_ARGB(0xFF, 0x80, 0xFF, 0x20);
    IDirect3DTexture8* tex = makeTexture(1, 1, {texel});
    device->SetTexture(0, c.textured ? tex : nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Render into an A8R8G8B8 target so that the alpha result can be read.
    IDirect3DTexture8* rt = nullptr;
    device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt);
    IDirect3DSurface8* surface = nullptr;
    rt->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(surface, nullptr);
    useTarget(4, 4);
    // Cleared to zero in all channels, alpha included. Each expected colour has a nonzero alpha,
    // so a draw that left no trace can't be taken for a result.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    drawQuad(0, 0, 4, 4, diffuse);
    // Index 5 is pixel (1, 1) of the 4 pixels wide target, away from the edges.
    Pixel got = readSurface(surface)[5];
    EXPECT_TRUE(near(got, pixelOf(c.expected))) << c.name << ": " << got << " != " << pixelOf(c.expected);
    surface->Release();
    rt->Release();
    tex->Release();
}

// The textured rows check the arithmetic; the rows without a texture all expect the diffuse colour
// unchanged, whatever the operation is. A new row should use values whose result differs from both
// inputs, unless passing one of them on is the point.
INSTANTIATE_TEST_SUITE_P(
    Operations, StageOperationTest,
    ::testing::Values(
        StageCase{"modulate", D3DTOP_MODULATE, D3DTOP_MODULATE, true, D3DCOLOR_ARGB(0x80, 0x40, 0x40, 0x20)},
        StageCase{"add", D3DTOP_ADD, D3DTOP_ADD, true, D3DCOLOR_ARGB(0xFF, 0xFF, 0xFF, 0xFF)},
        StageCase{"select texture", D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, true,
                  D3DCOLOR_ARGB(0x80, 0x80, 0x40, 0xFF)},
        StageCase{"select diffuse", D3DTOP_SELECTARG2, D3DTOP_SELECTARG2, true,
                  D3DCOLOR_ARGB(0xFF, 0x80, 0xFF, 0x20)},
        StageCase{"no texture passes the diffuse colour", D3DTOP_MODULATE, D3DTOP_MODULATE, false,
                  D3DCOLOR_ARGB(0xFF, 0x80, 0xFF, 0x20)},
        // A control drawn without a picture shows its colour, also when it adds the texture
        // or selects it alone.
        StageCase{"no texture to add passes the diffuse colour", D3DTOP_ADD, D3DTOP_MODULATE, false,
                  D3DCOLOR_ARGB(0xFF, 0x80, 0xFF, 0x20)},
        StageCase{"no texture to select passes the diffuse colour", D3DTOP_SELECTARG1, D3DTOP_SELECTARG1,
                  false, D3DCOLOR_ARGB(0xFF, 0x80, 0xFF, 0x20)}),
    [](const ::testing::TestParamInfo<StageCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "select
        // texture" becomes "select_texture". The cast matters because isalnum is undefined for a
        // negative char.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The two texels lie on either side of the threshold. With reference 1 and GREATEREQUAL, alpha 0
// fails and leaves the blue background, while alpha 1 just passes and is written in full green,
// because blending isn't turned on here.
TEST_F(GLDeviceTest, AlphaTestDropsTransparentTexels) {
    IDirect3DTexture8* tex = makeTexture(2, 1, {D3DCOLOR_ARGB(0, 255, 0, 0), D3DCOLOR_ARGB(1, 0, 255, 0)});
    device->SetTexture(0, tex);
    // Takes alpha from the texture alone, so the values compared with the reference are exactly 0
    // and 1.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    clear(0xFF0000FF);
    drawQuad(0, 0, 2, 1, 0xFFFFFFFF);
    EXPECT_EQ(pixel(0, 0), pixelOf(0xFF0000FF));  // alpha 0: not drawn
    EXPECT_EQ(pixel(1, 0), pixelOf(0xFF00FF00));  // alpha 1: drawn
    device->SetTexture(0, nullptr);
    tex->Release();
}

// A draw whose diffuse colours are all white, whose transform keeps w at 1 and whose alpha test
// can only drop fragments that blend to nothing gets a cheaper program. The same turned,
// filtered, half transparent quad drawn the general way (a non-white vertex in the draw's
// range, w = 2 throughout, depth writes keeping the alpha test) gives exactly the same pixels.
TEST_F(GLDeviceTest, CheaperProgramsForPlainDrawsGiveTheSamePixels) {
    std::vector<DWORD> texels(16);
    // Column 0 is fully transparent; the other texels have alphas from 53 to 235, so linear
    // filtering yields many partial alphas along with some that are zero. None of the channel
    // formulas leaves the range 0 to 255.
    for (int i = 0; i < 16; ++i)
        texels[i] = D3DCOLOR_ARGB(i % 4 == 0 ? 0 : 40 + 13 * i, 255 - 9 * i, 17 * i, 90 + 7 * (i % 5));
    IDirect3DTexture8* tex = makeTexture(4, 4, texels);
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);

    // A quad turned by 0.4 radians about (16, 16), and a triangle outside the target.
    const float c = std::cos(0.4f), sn = std::sin(0.4f);
    // The corners are 11 * sqrt(2), about 15.6, away from the centre, so the turned quad stays
    // between 0 and 32 on both axes. The slanted edges and fractional texture coordinates make
    // small interpolation differences visible.
    const float cx[4] = {-11, 11, 11, -11}, cy[4] = {-11, -11, 11, 11};
    const float tu[4] = {0, 1, 1, 0}, tv[4] = {0, 0, 1, 1};
    Vertex corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = {16 + cx[k] * c - cy[k] * sn, 16 + cx[k] * sn + cy[k] * c, 0.5f, 0xFFFFFFFF, tu[k], tv[k], 0, 0};
    // Both draws go through this lambda, so they differ only in the device state and in the colour
    // of the last triangle. That triangle, at (100, 100), (101, 100) and (100, 101), covers no
    // pixel, but its vertices belong to the draw: its colour decides whether the vertex data is
    // all white without changing the picture.
    auto draw = [&](DWORD lastColour) {
        Vertex v[9] = {corner[0], corner[1], corner[2], corner[2], corner[3], corner[0],
                       corner[0], corner[0], corner[0]};
        for (int k = 6; k < 9; ++k) {
            v[k].x = 100.0f + float(k == 7);
            v[k].y = 100.0f + float(k == 8);
            v[k].color = lastColour;
        }
        clear(0xFF3060A0);
        drawTriangles(v, 3);
        return readSurface();
    };

    // Depth is off for the first draw, so a fragment with alpha 0 has no effect at all: source
    // factor 0 and destination factor 1 leave the background as it is.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const std::vector<Pixel> cheap = draw(0xFFFFFFFF);
    // Depth writes give a dropped fragment a meaning, since one that was kept would still write
    // its depth. ZFUNC is ALWAYS, so turning the depth test on rejects nothing and the colours
    // remain comparable.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    D3DXMATRIX doubled;
    D3DXMatrixScaling(&doubled, 2, 2, 2);
    // Together with the scaling this is twice the identity: (x, y, z, 1) becomes (2x, 2y, 2z, 2).
    // The division by w cancels the factor, so the positions on screen stay the same although w is
    // no longer 1.
    doubled._44 = 2;
    device->SetTransform(D3DTS_WORLD, &doubled);
    const std::vector<Pixel> general = draw(0x80FF0000);
    // Exact equality is intended: the choice of program must not change even the lowest bit. The
    // two checks after it guard against both images matching merely because nothing was drawn.
    EXPECT_EQ(cheap, general);
    // The quad is there, the transparent texels left the background as it was.
    EXPECT_FALSE(cheap[16 * kWidth + 16] == pixelOf(0xFF3060A0));
    EXPECT_EQ(cheap[0], pixelOf(0xFF3060A0));

    // Undoes the world matrix and the depth test before the texture goes.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(GLDeviceTest, StageOneModulatesWithItsOwnCoordinatesAndMatrix) {
    // Stage 0: a white texture; stage 1: four colours, read through a texture matrix that
    // halves the coordinates and moves them by half a texture, as a second texture of a quad
    // is placed.
    IDirect3DTexture8* white = makeTexture(1, 1, {0xFFFFFFFF});
    // Row by row: red and green on top, blue and yellow below.
    IDirect3DTexture8* second = makeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00});
    device->SetTexture(0, white);
    device->SetTexture(1, second);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // CURRENT is the result of stage 0. There a white texture is multiplied by a white diffuse
    // colour, so what stage 1 produces is its own texel unchanged.
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, 0.5f, 0.5f, 1);
    // Two-dimensional coordinates enter as (u, v, 1), so the third row holds the translation. For
    // pixel 0, u = 0.125 becomes 0.5625, which is texel 1; for pixel 3, v = 0.875 becomes 0.4375,
    // still row 0. The whole quad therefore shows green.
    m._31 = 0.5f;  // stage-1 u becomes u * 0.5 + 0.5: the right column
    device->SetTransform(D3DTS_TEXTURE1, &m);
    clear(0xFF000000);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(pixel(0, 0), pixelOf(0xFF00FF00));
    EXPECT_EQ(pixel(3, 3), pixelOf(0xFF00FF00));  // v stays in the top row
    // Without the matrix the quad shows all four texels.
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // The matrix stays set but is switched off, so the coordinates run over the whole texture
    // again and each quadrant of the quad shows one texel.
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(pixel(0, 0), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(3, 0), pixelOf(0xFF00FF00));
    EXPECT_EQ(pixel(0, 3), pixelOf(0xFF0000FF));
    // A stage 1 without a texture passes the current colour on.
    device->SetTexture(1, nullptr);
    // Grey instead of white, so that passing the colour on can be told apart from a stage that
    // returns white.
    drawQuad(0, 0, 4, 4, 0xFF808080);
    EXPECT_EQ(pixel(2, 2), pixelOf(0xFF808080));
    device->SetTexture(0, nullptr);
    white->Release();
    second->Release();
}

// The viewport starts at (4, 6) and is 8 wide and 10 high, so it holds columns 4 to 11 and rows 6
// to 15. Its size and position differ in x and y, which would expose a vertical flip or swapped
// axes.
TEST_F(GLDeviceTest, ViewportClipsDrawingAndLimitsClear) {
    clear(0xFF000000);
    D3DVIEWPORT8 vp = {4, 6, 8, 10, 0, 1};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
    std::vector<Pixel> img = readSurface();
    // The first two pixels are opposite corners inside the viewport; the next three lie just
    // above, to the right of and below it. Clear without rectangles must fill exactly the
    // viewport.
    EXPECT_EQ(img[6 * kWidth + 4], pixelOf(0xFF0000FF));
    EXPECT_EQ(img[15 * kWidth + 11], pixelOf(0xFF0000FF));
    EXPECT_EQ(img[5 * kWidth + 4], pixelOf(0xFF000000));
    EXPECT_EQ(img[6 * kWidth + 12], pixelOf(0xFF000000));
    EXPECT_EQ(img[16 * kWidth + 4], pixelOf(0xFF000000));

    // A projection for the viewport's own pixels (as the engine's clip rectangle does), and a
    // quad far larger than it: only the viewport changes.
    D3DXMATRIX s, t, o, m;
    D3DXMatrixScaling(&s, 1, -1, 1);
    D3DXMatrixTranslation(&t, -0.5f, 0.5f, 0);
    // Left and right are the viewport's columns 4 and 12; bottom and top are its rows 16 and 6
    // negated, because y has been flipped. Quads keep their target coordinates although the
    // viewport no longer starts at 0.
    D3DXMatrixOrthoOffCenterLH(&o, 4, 12, -16, -6, 0, 1);
    m = s * t * o;
    device->SetTransform(D3DTS_PROJECTION, &m);
    drawQuad(-100, -100, 100, 100, 0xFF00FF00);
    img = readSurface();
    // Every pixel is checked, because the quad reaches past the target on all sides: a viewport
    // that only scaled and didn't clip would leave green outside.
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 6 && y < 16;
            ASSERT_EQ(img[y * kWidth + x], pixelOf(inside ? 0xFF00FF00 : 0xFF000000)) << x << "," << y;
        }
    }
}

TEST_F(GLDeviceTest, CullingFollowsDirect3DWinding) {
    // Clockwise on screen (y down): kept by the default CULL_CCW.
    Vertex cw[3] = {{0, 0, 0.5f, 0xFF00FF00, 0, 0, 0, 0},
                    {8, 0, 0.5f, 0xFF00FF00, 0, 0, 0, 0},
                    {0, 8, 0.5f, 0xFF00FF00, 0, 0, 0, 0}};
    // Swapping two vertices reverses the winding and keeps the covered area, so culling alone
    // decides the outcome.
    Vertex ccw[3] = {cw[0], cw[2], cw[1]};
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    clear(0xFF000000);
    drawTriangles(cw, 1);
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFF00FF00));
    clear(0xFF000000);
    drawTriangles(ccw, 1);
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFF000000));
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // No clear is needed in between: the pixel was just found black, so green can only come from
    // this draw.
    drawTriangles(ccw, 1);
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFF00FF00));
}

// The first draw to use the texture comes after the partial write, so both the initial texels and
// the changed one have to arrive. The lock rectangle's right and bottom are exclusive: {2, 1, 3,
// 2} is the single texel (2, 1), and pBits points straight at it.
TEST_F(GLDeviceTest, TextureLocksRoundTripThroughTheGpu) {
    IDirect3DTexture8* tex = makeTexture(4, 4, std::vector<DWORD>(16, 0xFF102030));
    device->SetTexture(0, tex);
    // Rewrite one texel through a rectangle lock; the next draw must show it.
    RECT r = {2, 1, 3, 2};
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, &r, 0), D3D_OK);
    *static_cast<DWORD*>(lr.pBits) = 0xFFA0B0C0;
    tex->UnlockRect(0);
    clear(0xFF000000);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(pixel(2, 1), pixelOf(0xFFA0B0C0));
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFF102030));
    // A read-only lock sees the CPU copy with the change.
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and may be larger than the row's texels, so it is divided by 4 to step in
    // DWORDs. This lock covers the whole level, hence the index has to include row 1 and column 2.
    EXPECT_EQ(static_cast<DWORD*>(lr.pBits)[1 * lr.Pitch / 4 + 2], 0xFFA0B0C0u);
    tex->UnlockRect(0);
    // Rectangles outside the surface are refused.
    r = {3, 3, 5, 4};
    // The rectangle ends at column 5 of a texture 4 texels wide, so the call must fail even though
    // its first texel is valid.
    EXPECT_EQ(tex->LockRect(0, &lr, &r, 0), D3DERR_INVALIDCALL);
    device->SetTexture(0, nullptr);
    tex->Release();
}

// The GL work runs later, on the context's own thread: every draw must still show the texture
// and vertices as they were when it was asked for, whatever the CPU copies hold by then.
TEST_F(GLDeviceTest, DrawsUseTheTexelsTheTextureHadWhenTheyWereMade) {
    IDirect3DTexture8* tex = makeTexture(4, 4, std::vector<DWORD>(16, 0xFF102030));
    device->SetTexture(0, tex);
    clear(0xFF000000);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    D3DLOCKED_RECT lr;
    // Each pass rewrites all the texels and draws next to the previous quad: the first at columns
    // 8 to 11, the second at 16 to 19. Nothing is read back in between, so several versions of the
    // texture have to exist side by side.
    for (DWORD texel : {0xFFA0B0C0u, 0xFF405060u}) {
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int i = 0; i < 16; ++i) static_cast<DWORD*>(lr.pBits)[(i / 4) * lr.Pitch / 4 + i % 4] = texel;
        tex->UnlockRect(0);
        const float x = texel == 0xFFA0B0C0u ? 8 : 16;
        drawQuad(x, 0, x + 4, 4, 0xFFFFFFFF);
    }
    // Written over after the draws, before anything waited for them.
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Fills all four rows with white. If a draw read the CPU copy only when it was carried out,
    // its quad would come out white instead of its own colour.
    std::memset(lr.pBits, 0xFF, size_t(lr.Pitch) * 4);
    tex->UnlockRect(0);
    // The first readback comes after all the draws and the overwriting lock. Adding one earlier
    // would make the draws finish sooner and take away what the test is about.
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFF102030));
    EXPECT_EQ(pixel(9, 1), pixelOf(0xFFA0B0C0));
    EXPECT_EQ(pixel(17, 1), pixelOf(0xFF405060));
    device->SetTexture(0, nullptr);
    tex->Release();
}

// The window layer paints the device's window (a black client area on WM_PAINT) through the
// thread that holds the context, and the device goes on drawing afterwards.
TEST_F(GLDeviceTest, WindowPaintingGoesThroughTheDevicesContext) {
    clear(0xFF00FF00);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    PAINTSTRUCT ps;
    // The painting falls between a Present and further drawing, so it would disturb the device if
    // it left the context in another state or bound elsewhere.
    HDC dc = BeginPaint(hwnd, &ps);
    ASSERT_NE(dc, nullptr);
    RECT rc;
    GetClientRect(hwnd, &rc);
    EXPECT_EQ(FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_TRUE(EndPaint(hwnd, &ps));
    // Both the clear and the quad must still reach the back buffer after the painting: red inside
    // the quad, blue around it.
    clear(0xFF0000FF);
    drawQuad(0, 0, 2, 2, 0xFFFF0000);
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(5, 5), pixelOf(0xFF0000FF));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A second device on a window shares the first one's context; devices whose window is
// destroyed first report themselves lost and free their resources without touching the context
// that went with the window.
TEST_F(GLDeviceTest, DevicesShareAWindowAndOutliveIt) {
    // createDevice stores its result in the member device, so the first pointer is set aside and
    // the member emptied before the second device is created; otherwise the first would be lost.
    IDirect3DDevice8* first = device;
    device = nullptr;
    ASSERT_EQ(createDevice(), D3D_OK);
    IDirect3DDevice8* second = device;
    device = first;  // released by the fixture, after the window is gone
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(second->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    ASSERT_EQ(second->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* bb = nullptr;
    ASSERT_EQ(second->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    // The second device must render and read back normally while the first still exists on the
    // same window.
    EXPECT_EQ(readSurface(bb)[0], pixelOf(0xFF336699));
    bb->Release();

    ASSERT_TRUE(DestroyWindow(hwnd));
    // The handle is dropped at once, so that nothing uses a window that no longer exists.
    hwnd = nullptr;
    // After the window is gone, only Present reports the loss. Clear still succeeds, and the
    // managed texture can still be locked, so a caller that hasn't yet noticed the loss can carry
    // on to its next Present.
    EXPECT_EQ(second->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(second->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    tex->UnlockRect(0);
    // The texture goes before the device that made it, and both go after the window, which is the
    // order that cleaning up has to survive.
    tex->Release();
    second->Release();
}

TEST_F(GLDeviceTest, RenderTargetTextureCanBeDrawnAndSampled) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    IDirect3DSurface8* bb = nullptr;
    IDirect3DSurface8* depth = nullptr;
    rt->GetSurfaceLevel(0, &surface);
    // The current colour and depth surfaces are fetched before the switch, since setting the
    // texture with a null depth surface detaches the depth buffer. Both calls add a reference,
    // which is released at the end.
    device->GetRenderTarget(&bb);
    device->GetDepthStencilSurface(&depth);
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    D3DVIEWPORT8 vp;
    device->GetViewport(&vp);
    // SetRenderTarget must reset the viewport to the whole new target; with the old size, drawing
    // into the texture would be scaled wrongly.
    EXPECT_EQ(vp.Width, 8u);
    useTarget(8, 8);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    drawQuad(0, 0, 4, 8, 0xFFFF0000);  // left half red

    // The texture stops being the target before it is bound for sampling, as reading from a
    // surface that is being drawn to gives undefined results.
    ASSERT_EQ(device->SetRenderTarget(bb, depth), D3D_OK);
    useTarget(kWidth, kHeight);
    clear(0xFF000000);
    device->SetTexture(0, rt);
    drawQuad(10, 10, 18, 18, 0xFFFFFFFF);
    // The 8 by 8 quad shows the target one to one, so the colour boundary at column 4 appears
    // between columns 13 and 14. The pixels are taken from the first and last rows to cover the
    // full height.
    EXPECT_EQ(pixel(10, 17), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(13, 10), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(14, 10), pixelOf(0xFF0000FF));
    EXPECT_EQ(pixel(17, 17), pixelOf(0xFF0000FF));
    device->SetTexture(0, nullptr);
    depth->Release();
    bb->Release();
    surface->Release();
    rt->Release();
}

// Smaller depth is nearer. The quad at 0.6 is drawn second and must lose to the 0.2 already
// stored; with the depth test off, the same quad overwrites it, which shows that depth was what
// hid it.
TEST_F(GLDeviceTest, DepthBufferKeepsTheNearerQuad) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    clear(0xFF000000);
    drawQuad(0, 0, 8, 8, 0xFF00FF00, 0, 0, 1, 1, 0.2f);
    drawQuad(0, 0, 8, 8, 0xFFFF0000, 0, 0, 1, 1, 0.6f);  // behind: hidden
    EXPECT_EQ(pixel(4, 4), pixelOf(0xFF00FF00));
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    drawQuad(0, 0, 8, 8, 0xFFFF0000, 0, 0, 1, 1, 0.6f);
    EXPECT_EQ(pixel(4, 4), pixelOf(0xFFFF0000));
}

TEST_F(GLDeviceTest, IndexedDrawsUseTheDataAsItWasAtDrawTime) {
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib),
              D3D_OK);
    BYTE* p;
    ib->Lock(0, 0, &p, 0);
    // Two quads of two triangles each: the first six indices use vertices 0 to 3, the last six use
    // vertices 4 to 7.
    const WORD idx[12] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    device->SetIndices(ib, 0);
    auto quadAt = [](Vertex* v, float x, D3DCOLOR c) {
        v[0] = {x, 0, 0.5f, c, 0, 0, 0, 0};
        v[1] = {x + 4, 0, 0.5f, c, 0, 0, 0, 0};
        v[2] = {x + 4, 4, 0.5f, c, 0, 0, 0, 0};
        v[3] = {x, 4, 0.5f, c, 0, 0, 0, 0};
    };
    clear(0xFF000000);
    device->BeginScene();
    Vertex v[8];
    quadAt(v, 0, 0xFFFF0000);
    quadAt(v + 4, 4, 0xFF00FF00);
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    // The arguments after the type are the lowest vertex index, the number of vertices, the first
    // index and the number of triangles. This draws the red quad at columns 0 to 3.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // The buffer is rewritten before the second draw; the first keeps what it had.
    quadAt(v, 8, 0xFF0000FF);
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    // Starts at index 6 and so draws the green quad, which the rewrite left as it was. The next
    // call repeats the arguments of the first draw but must show the new blue quad at columns 8 to
    // 11. If the first draw saw the rewritten buffer, column 1 would stay black.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 4, 6, 2), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    device->EndScene();
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(5, 1), pixelOf(0xFF00FF00));
    EXPECT_EQ(pixel(9, 1), pixelOf(0xFF0000FF));
    device->SetIndices(nullptr, 0);
    ib->Release();
}

// Width and height differ, so swapping them would be noticed. The last pixel, index 8 * 16 - 1 =
// 127, can only be right if the clear covers the whole new size.
TEST_F(GLDeviceTest, ResetChangesTheBackBuffer) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 16;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    pp.hDeviceWindow = hwnd;
    pp.Windowed = TRUE;
    // Direct3D 8 allows a back buffer to be locked only when it was created with this flag, which
    // reading its pixels directly depends on.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DSurface8* bb = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DSURFACE_DESC d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.Width, 16u);
    EXPECT_EQ(d.Height, 8u);
    // Reset returns render states to their defaults, and lighting is on by default.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1, 0);
    std::vector<Pixel> img = readSurface(bb);
    EXPECT_EQ(img[8 * 16 - 1], pixelOf(0xFF123456));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    bb->Release();
}

TEST_F(GLDeviceTest, AdapterDescribesTheGLDriver) {
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    // The shift keeps the top 16 bits, the first of the four parts of the driver version.
    EXPECT_GE(id.DriverVersion.QuadPart >> 48, 3);
    D3DCAPS8 caps;
    device->GetDeviceCaps(&caps);
    // Two stages are the least that the tests with a second texture need.
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
}

TEST_F(GLDeviceTest, VertexFormatWithOneCoordinateSet) {
    // The members must follow the order fixed by the vertex format: position, diffuse colour, then
    // one pair of coordinates, 12 + 4 + 8 = 24 bytes. The same size is passed as the stride below,
    // which must replace the one for the vertices with two sets.
    struct Vertex24 {
        float x, y, z;
        DWORD color;
        float u, v;
    };
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    IDirect3DVertexBuffer8* small = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(Vertex24), 0, fvf, D3DPOOL_DEFAULT, &small), D3D_OK);
    std::vector<DWORD> board = checkerboard(2, 2);
    IDirect3DTexture8* tex = makeTexture(2, 2, board);
    Vertex24 q[6] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {2, 0, 0.5f, 0xFFFFFFFF, 1, 0},
                     {2, 2, 0.5f, 0xFFFFFFFF, 1, 1}, {2, 2, 0.5f, 0xFFFFFFFF, 1, 1},
                     {0, 2, 0.5f, 0xFFFFFFFF, 0, 1}, {0, 0, 0.5f, 0xFFFFFFFF, 0, 0}};
    BYTE* p;
    small->Lock(0, 0, &p, 0);
    std::memcpy(p, q, sizeof(q));
    small->Unlock();
    // In Direct3D 8 a vertex format code is passed as the vertex shader to select fixed-function
    // processing.
    ASSERT_EQ(device->SetVertexShader(fvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, small, sizeof(Vertex24)), D3D_OK);
    device->SetTexture(0, tex);
    clear(0xFF000000);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    device->EndScene();
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 2; ++x) EXPECT_EQ(pixel(x, y), pixelOf(board[y * 2 + x]));
    device->SetTexture(0, nullptr);
    // The usual buffer and format are put back before the small buffer is released, so the stream
    // no longer refers to it.
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetVertexShader(kFvf);
    small->Release();
    tex->Release();
}

// A line from 2.5 to 10.5 in row 3 must light columns 2 to 9. Column 10, where it ends, stays
// dark, so that connected lines don't draw their shared pixel twice. The rows above and below are
// checked to make sure the line is one pixel thick.
TEST_F(GLDeviceTest, LineListLightsThePixelsBetweenItsEnds) {
    // Ends at pixel centres (after the projection's half-pixel shift): the end pixel is left out.
    Vertex line[2] = {{2.5f, 3.5f, 0.5f, 0xFF00FF00, 0, 0, 0, 0}, {10.5f, 3.5f, 0.5f, 0xFF00FF00, 0, 0, 0, 0}};
    BYTE* p;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, line, sizeof(line));
    vb->Unlock();
    clear(0xFF000000);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    device->EndScene();
    std::vector<Pixel> img = readSurface();
    for (UINT x = 0; x < 12; ++x)
        EXPECT_EQ(img[3 * kWidth + x], pixelOf(x >= 2 && x < 10 ? 0xFF00FF00 : 0xFF000000)) << x;
    EXPECT_EQ(img[2 * kWidth + 5], pixelOf(0xFF000000));
    EXPECT_EQ(img[4 * kWidth + 5], pixelOf(0xFF000000));
}

TEST_F(GLDeviceTest, CompressedAndAlphaLessTexturesDraw) {
    // DXT1: red, blue and their 2/3 mix in the first row; the block's other texels red.
    std::vector<BYTE> dds = {'D', 'D', 'S', ' '};
    // Appends a 32-bit value with its lowest byte first, as the DDS header requires on any
    // machine.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) dds.push_back(BYTE(v >> (8 * i)));
    };
    // The header is built field by field: its size, flags, height, width, pitch, depth and number
    // of levels, then reserved words, the pixel format and the capabilities. The fields add up to
    // 31 values of 4 bytes, the 124 given as the first one. Leaving one out would shift everything
    // after it, including the block.
    put(124), put(0x1007), put(4), put(4), put(0), put(0), put(1);
    for (int i = 0; i < 11; ++i) put(0);
    put(32), put(0x4), put(MAKEFOURCC('D', 'X', 'T', '1'));
    for (int i = 0; i < 5; ++i) put(0);
    put(0x1000);
    for (int i = 0; i < 4; ++i) put(0);
    const BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x24, 0, 0, 0};
    dds.insert(dds.end(), block, block + 8);
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), UINT(dds.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &tex),
              D3D_OK);
    device->SetTexture(0, tex);
    clear(0xFF000000);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(pixel(0, 0), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(1, 0), pixelOf(0xFF0000FF));
    // Two thirds red and one third blue: 255 * 2/3 = 170 = 0xAA and 255 / 3 = 85 = 0x55.
    EXPECT_EQ(pixel(2, 0), pixelOf(0xFFAA0055));
    EXPECT_EQ(pixel(3, 3), pixelOf(0xFFFF0000));
    tex->Release();

    // X8R8G8B8 texels whose unused byte is 0 still draw as opaque.
    tex = makeTexture(1, 1, {0x00336699}, D3DFMT_X8R8G8B8);
    device->SetTexture(0, tex);
    // Alpha now comes from the texture alone and is used by both the alpha test and the blend. If
    // the unused byte were read as alpha 0, the test would drop the quad and the red of the
    // earlier draw would remain at (1, 1).
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(pixel(1, 1), pixelOf(0xFF336699));
    device->SetTexture(0, nullptr);
    tex->Release();
}

// Switches the same device to full screen and back through Reset. While it is full screen, the
// reported display mode must have the width of the back buffer, and reading the back buffer must
// give its own 800 by 600 pixels, whatever size it is shown at.
TEST_F(GLDeviceTest, FullScreenScalesTheBackBufferIntoTheDesktopWindow) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = hwnd;
    pp.Windowed = FALSE;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    D3DDISPLAYMODE mode;
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, 800u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface8* bb = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
    // The last pixel of the back buffer, (799, 599).
    EXPECT_EQ(readSurface(bb)[600 * 800 - 1], pixelOf(0xFF204060));
    bb->Release();
    // And back to a window.
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    // In Direct3D 8 the full-screen presentation interval must be zero for a windowed device, so
    // it is cleared together with the change of mode.
    pp.FullScreen_PresentationInterval = 0;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GLDeviceTest, WrapRepeatsAndClampStretchesTheEdge) {
    IDirect3DTexture8* tex = makeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    device->SetTexture(0, tex);
    clear(0xFF000000);
    // u runs from 0 to 2 over four pixels: texels 0, 1, then 0, 1 again or the edge texel.
    drawQuad(0, 0, 4, 1, 0xFFFFFFFF, 0, 0, 2, 1);
    // The pixel centres have u = 0.25, 0.75, 1.25 and 1.75. Wrapping drops the whole part, so
    // pixels 2 and 3 repeat texels 0 and 1.
    EXPECT_EQ(pixel(2, 0), pixelOf(0xFFFF0000));
    EXPECT_EQ(pixel(3, 0), pixelOf(0xFF00FF00));
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    drawQuad(0, 0, 4, 1, 0xFFFFFFFF, 0, 0, 2, 1);
    // Clamping holds u at the edge, so both pixels beyond 1 show the last texel, green.
    EXPECT_EQ(pixel(2, 0), pixelOf(0xFF00FF00));
    EXPECT_EQ(pixel(3, 0), pixelOf(0xFF00FF00));
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
    device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xFF0000FF);
    drawQuad(0, 0, 4, 1, 0xFFFFFFFF, 0, 0, 2, 1);
    // With a border colour, pixel 1 at u = 0.75 still lies inside the texture, while pixel 3 at u
    // = 1.75 gets the border's blue.
    EXPECT_EQ(pixel(1, 0), pixelOf(0xFF00FF00));
    EXPECT_EQ(pixel(3, 0), pixelOf(0xFF0000FF));
    device->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(GLDeviceTest, RenderTargetTextureWithItsOwnDepthSurface) {
    IDirect3DTexture8* rt = nullptr;
    IDirect3DSurface8* color = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    rt->GetSurfaceLevel(0, &color);
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(color, depth), D3D_OK);
    useTarget(8, 8);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // A new depth surface has no defined contents, so it is cleared to 1 along with the colour;
    // without that, the first quad might fail the depth test.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), D3D_OK);
    drawQuad(0, 0, 8, 8, 0xFF00FF00, 0, 0, 1, 1, 0.3f);
    drawQuad(0, 0, 8, 8, 0xFFFF0000, 0, 0, 1, 1, 0.7f);
    // Index 9 is pixel (1, 1) of the 8 pixels wide target, where the quad at 0.3 must have hidden
    // the later one at 0.7.
    EXPECT_EQ(readSurface(color)[9], pixelOf(0xFF00FF00));
    // A depth surface smaller than the target is refused.
    IDirect3DSurface8* small = nullptr;
    device->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, &small);
    EXPECT_EQ(device->SetRenderTarget(color, small), D3DERR_INVALIDCALL);
    small->Release();
    depth->Release();
    color->Release();
    rt->Release();
}

// Without a depth buffer, a back buffer of the window's size is drawn straight into the
// window's framebuffer; reads still see the current frame.
class WindowBackBufferTest : public GLDeviceTest {
protected:
    // The zeroed parameters leave EnableAutoDepthStencil off, which is what gives the device no
    // depth buffer.
    HRESULT createDevice() override {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = hwnd;
        pp.Windowed = TRUE;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    }

    // Clears colour only, because asking Direct3D to clear a depth buffer that isn't there makes
    // the call fail. A failed ASSERT here returns from this helper but doesn't stop the test that
    // called it.
    void clearTarget(D3DCOLOR color, const D3DRECT* rect = nullptr) {
        ASSERT_EQ(device->Clear(rect ? 1 : 0, rect, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    }

    // Rotated, blended, filtered and culled quads, a partial clear and a clipped viewport:
    // everything whose rows or winding could come out differently in the window.
    void drawScene(IDirect3DTexture8* tex) {
        // Clear is limited to the viewport, so the full one is set before the background is
        // filled. The scene sets up the state it depends on, which lets it run twice with the same
        // result.
        D3DVIEWPORT8 full = {0, 0, kWidth, kHeight, 0, 1};
        device->SetViewport(&full);
        clearTarget(0xFF203040);
        // Covers columns 3 to 19 and rows 5 to 8. It lies off centre, so a vertical flip would
        // move it.
        D3DRECT band = {3, 5, 20, 9};
        clearTarget(0xFF805020, &band);
        device->SetTexture(0, tex);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        for (int i = 0; i < 6; ++i) {
            // Each quad has its own angle and a centre at fractional coordinates, so edges and
            // texels rarely line up with the pixel grid. The corners lie 7 * sqrt(2), about 9.9,
            // from the centre, and neighbouring quads overlap, so the blending order counts too.
            const float a = 0.37f + float(i) * 1.1f, cx = 6.3f + float(i) * 4.1f, cy = 7.7f + float(i % 3) * 7.9f;
            const float c = std::cos(a) * 7, sn = std::sin(a) * 7;
            Vertex v[4] = {{cx - c + sn, cy - sn - c, 0.5f, 0xC0FFFFFF, 0, 0, 0, 0},
                           {cx + c + sn, cy + sn - c, 0.5f, 0xFF80FF80, 1, 0, 0, 0},
                           {cx + c - sn, cy + sn + c, 0.5f, 0x80FFFFFF, 1, 1, 0, 0},
                           {cx - c - sn, cy - sn + c, 0.5f, 0xFFFF8080, 0, 1, 0, 0}};
            // Every other quad turns the other way round and is culled.
            Vertex tri[6] = {v[0], v[1], v[2], v[2], v[3], v[0]};
            // Swapping the last two vertices of each triangle reverses its winding. Quads 1, 3 and
            // 5 vanish under CULL_CCW; if the window inverted the winding, these would appear and
            // the others would be missing.
            if (i % 2) std::swap(tri[1], tri[2]), std::swap(tri[4], tri[5]);
            drawTriangles(tri, 2);
        }
        // Columns 5 to 17 and rows 11 to 17, again away from the middle, so that a wrong
        // conversion of y would put the last quad in other rows.
        D3DVIEWPORT8 clip = {5, 11, 13, 7, 0, 1};
        device->SetViewport(&clip);
        Vertex wide[6] = {{0, 0, 0.5f, 0x80FF0000, 0, 0, 0, 0},   {32, 0, 0.5f, 0x80FF0000, 1, 0, 0, 0},
                          {32, 32, 0.5f, 0x8000FF00, 1, 1, 0, 0}, {32, 32, 0.5f, 0x8000FF00, 1, 1, 0, 0},
                          {0, 32, 0.5f, 0x800000FF, 0, 1, 0, 0},  {0, 0, 0.5f, 0x80FF0000, 0, 0, 0, 0}};
        drawTriangles(wide, 2);
        device->SetViewport(&full);
        device->SetTexture(0, nullptr);
    }
};

TEST_F(WindowBackBufferTest, DrawsTheSamePixelsAsATextureTarget) {
    IDirect3DTexture8* tex = makeTexture(8, 8, checkerboard(8, 8));
    drawScene(tex);
    // Read before the target changes, so this image holds the scene as drawn into the window.
    const std::vector<Pixel> window = readSurface();

    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                    D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    rt->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(surface, nullptr);
    drawScene(tex);
    const std::vector<Pixel> texture = readSurface(surface);
    ASSERT_EQ(window.size(), texture.size());
    // Compares pixel by pixel, not the vectors as a whole, so that a failure names the coordinates
    // of the first difference.
    for (size_t i = 0; i < window.size(); ++i)
        ASSERT_EQ(window[i], texture[i]) << "pixel " << i % kWidth << "," << i / kWidth;
    // The screen's pixels were left alone meanwhile.
    EXPECT_EQ(readSurface(), window);
    surface->Release();
    rt->Release();
    tex->Release();
}

TEST_F(WindowBackBufferTest, KeepsTheFrameThroughLocksAndPresent) {
    clearTarget(0xFFFF0000);
    IDirect3DSurface8* bb = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
    // A pixel written through a lock stays when drawing goes on.
    D3DLOCKED_RECT lr;
    // Right and bottom are exclusive, so this locks the single pixel (1, 2).
    RECT one = {1, 2, 2, 3};
    ASSERT_EQ(bb->LockRect(&lr, &one, 0), D3D_OK);
    *static_cast<DWORD*>(lr.pBits) = 0xFF0000FF;
    bb->UnlockRect();
    // Drawn after the unlock and away from the written pixel: the readback must show the clear,
    // the CPU write and this quad together.
    drawQuad(4, 4, 8, 8, 0xFF00FF00);
    std::vector<Pixel> img = readSurface(bb);
    EXPECT_EQ(img[2 * kWidth + 1], pixelOf(0xFF0000FF));
    EXPECT_EQ(img[5 * kWidth + 5], pixelOf(0xFF00FF00));
    EXPECT_EQ(img[0], pixelOf(0xFFFF0000));
    // Presented frames are still the back buffer's pixels, frame after frame.
    for (int frame = 0; frame < 3; ++frame) {
        // The swap effect is COPY, which keeps the back buffer's contents over Present. Nothing is
        // drawn in the loop, so each readback must equal the first.
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(readSurface(bb), img) << "after present " << frame;
    }
    bb->Release();
}

// Draws stream their vertices into per-frame buffers used in turn: frame after frame, and with a
// draw larger than the buffer first holds, each frame shows the vertices it was given.
TEST_F(WindowBackBufferTest, EachFrameDrawsTheVerticesItWasGiven) {
    // At 32 bytes each, 36000 vertices take 1,152,000 bytes and make 12000 triangles.
    const UINT count = 36000;  // more than a megabyte of vertices
    IDirect3DVertexBuffer8* big = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(count * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &big),
              D3D_OK);
    device->SetStreamSource(0, big, sizeof(Vertex));
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        // The quad moves five columns each frame, starting at 2, 7, 12, 17 and 22, with a gap of
        // one column between neighbours. No two frames overlap.
        const float x0 = 2.0f + 5.0f * float(frame), x1 = x0 + 4.0f;
        const D3DCOLOR colour = D3DCOLOR_ARGB(255, 40 * frame + 50, 200 - 30 * frame, 90);
        std::vector<Vertex> v(count, Vertex{100, 100, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0});
        // The first six vertices are left for the quad. All the others form small triangles around
        // (100, 100), outside the target, which fill the buffer without touching a pixel.
        for (UINT k = 6; k < count; k += 3) {
            v[k + 1].x = 101;
            v[k + 2].y = 101;
        }
        const float qx[6] = {x0, x1, x1, x1, x0, x0}, qy[6] = {4, 4, 8, 8, 8, 4};
        Vertex quad[6];
        for (int k = 0; k < 6; ++k) quad[k] = Vertex{qx[k], qy[k], 0.5f, colour, 0, 0, 0, 0};
        std::copy(quad, quad + 6, v.begin());
        BYTE* p = nullptr;
        ASSERT_EQ(big->Lock(0, 0, &p, 0), D3D_OK);
        // The whole buffer is rewritten each frame while earlier frames may still be in use by the
        // GPU, so their vertices must not leak into this one.
        std::memcpy(p, v.data(), count * sizeof(Vertex));
        big->Unlock();
        clearTarget(0xFF000000);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count / 3), D3D_OK);
        device->EndScene();
        const std::vector<Pixel> img = readSurface();
        EXPECT_EQ(img[6 * kWidth + UINT(x0) + 2], pixelOf(colour));
        // Column x0 - 3 lies in the previous frame's quad: in frame 1 it is column 4, inside
        // columns 2 to 5 of frame 0. Black there shows that no old vertices were drawn. Frame 0
        // has no predecessor, and its column would be -1.
        if (frame > 0) {
            EXPECT_EQ(img[6 * kWidth + UINT(x0) - 3], pixelOf(0xFF000000));
        }
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    // The stream goes back to the usual buffer before the big one is released.
    device->SetStreamSource(0, vb, sizeof(Vertex));
    big->Release();
}

TEST(GLDeviceCreation, FailsWithoutAWindowContext) {
    compat::d3d8::selectRecordingDevice(false);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    // Neither the focus window nor the presentation parameters name a window, so there is nothing
    // to make a context for. The call must fail and leave the output pointer null.
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    d3d->Release();
}

// Programs are written for their state: a sprite's reads only its own texture and decides
// nothing at run time; a stage with a complemented argument goes through the general code.
TEST(FixedFunctionProgramSource, IsWrittenForTheState) {
    using compat::d3d8::FixedFunctionKey;
    using compat::d3d8::FixedFunctionProgram;
    // The starting point for all three keys: texture times diffuse colour in stage 0, an alpha
    // test, and a stage 1 that only passes its input on. The later keys are copies with single
    // fields changed, so each difference in the text comes from those fields.
    FixedFunctionKey sprite{};
    sprite.stageCount = 2;
    sprite.alphaFunc = D3DCMP_GREATEREQUAL;
    sprite.stages[0] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                        D3DTA_DIFFUSE, 0, 0, 0};
    sprite.stages[1].passThrough = 1;
    const std::string fs = FixedFunctionProgram::fragmentSource(sprite);
    // The checks search the generated text for literal names, so renaming a uniform or varying in
    // the generator means changing it here too. A leftover old name in the checks for absence
    // would pass without testing anything.
    EXPECT_NE(fs.find("uSampler0"), std::string::npos);
    EXPECT_EQ(fs.find("uSampler1"), std::string::npos);
    // The operation is settled when the text is written, so no uniform is needed to select it
    // while drawing.
    EXPECT_EQ(fs.find("uColorOp"), std::string::npos);
    EXPECT_NE(fs.find(">= uAlphaRef"), std::string::npos);
    EXPECT_EQ(FixedFunctionProgram::vertexSource(sprite).find("uTexMatrix"), std::string::npos);
    EXPECT_EQ(fs.find("noperspective"), std::string::npos);
    EXPECT_NE(fs.find("in vec4 vColor"), std::string::npos);

    // Flat white sprites under a transform that keeps w at 1: no colour passed on, and
    // coordinates interpolated without the perspective divide.
    FixedFunctionKey plain = sprite;
    plain.affine = 1;
    plain.whiteDiffuse = 1;
    const std::string plainVs = FixedFunctionProgram::vertexSource(plain);
    const std::string plainFs = FixedFunctionProgram::fragmentSource(plain);
    // Multiplying by white changes nothing, so the colour can be left out of both shaders. They
    // have to agree on it, since a fragment input without a matching vertex output doesn't link.
    EXPECT_EQ(plainVs.find("vColor"), std::string::npos);
    EXPECT_EQ(plainFs.find("in vec4 vColor"), std::string::npos);
    EXPECT_NE(plainVs.find("noperspective out vec2 vTex0"), std::string::npos);
    EXPECT_NE(plainFs.find("noperspective in vec2 vTex0"), std::string::npos);

    FixedFunctionKey inverted = sprite;
    inverted.alphaFunc = D3DCMP_ALWAYS;
    inverted.stages[0].colorArg1 = D3DTA_TEXTURE | D3DTA_COMPLEMENT;
    const std::string general = FixedFunctionProgram::fragmentSource(inverted);
    EXPECT_NE(general.find("uColorOp"), std::string::npos);
    // With ALWAYS there is no alpha comparison. The search includes the closing parenthesis, so it
    // looks for a use of the reference inside an expression; a plain declaration ending in a
    // semicolon wouldn't match.
    EXPECT_EQ(general.find("uAlphaRef)"), std::string::npos);
}

}  // namespace
