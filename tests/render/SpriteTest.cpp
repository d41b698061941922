/*
 * Checks the geometry, texture coordinates and colours that sprites send to the device, and the
 * texel tests and colour text on the sprite itself. Most tests build a sprite on a shared sheet
 * texture, draw it inside a scene and compare the recorded vertices with numbers worked out by
 * hand. Vertices are read after endScene, which flushes the batch, and come four per quad in the
 * order top-left, top-right, bottom-right, bottom-left. Values kept on the sprite, such as the
 * second-texture offsets, can be read straight after the draw call.
 */
#include "render/Sprite.h"

#include "RenderTestSupport.h"

#include <cmath>

using compat::d3d8::RecordedVertex;
using rendertest::Image;

namespace {

class SpriteTest : public rendertest::RecordingFixture {
protected:
    void SetUp() override
    {
        rendertest::RecordingFixture::SetUp();
        Image image(64, 32, 0xFFFF0000u);
        // The same red as its neighbours with alpha 0, so testPixel can tell it apart by alpha
        // alone.
        image.set(5, 6, 0x00FF0000u);  // one transparent texel
        sheet = pngTexture("data/sheet.png", image);
        ASSERT_TRUE(sheet);
    }
    void TearDown() override
    {
        // GoogleTest destroys the fixture's members after TearDown. Without this line the texture
        // would outlive the renderer and device that the base class releases.
        sheet = nullptr;
        rendertest::RecordingFixture::TearDown();
    }

    // The small tolerance absorbs the rounding of sine and cosine in rotated quads.
    static void expectCorner(const RecordedVertex& v, float x, float y, const char* what)
    {
        EXPECT_NEAR(v.x, x, 1e-4) << what;
        EXPECT_NEAR(v.y, y, 1e-4) << what;
    }

    ph::Pointer<pr::Texture> sheet;
};

TEST_F(SpriteTest, RenderPlacesTheRectangleAroundTheHotSpot)
{
    // The rectangle is x, y, width, height in texels, so it spans 16 to 48 across and 8 to 24 down
    // on the 64 x 32 sheet.
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 16, 8, 32, 16));
    sprite->SetHotSpot(4, 2);
    beginScene();
    sprite->render(100, 50);
    endScene();

    const auto v = drawnVertices();
    ASSERT_EQ(v.size(), 4u);
    // The hot spot lands on the given point: 100 - 4 = 96 and 50 - 2 = 48. The far corner adds the
    // 32 x 16 size.
    expectCorner(v[0], 96, 48, "top-left");
    expectCorner(v[1], 128, 48, "top-right");
    expectCorner(v[2], 128, 64, "bottom-right");
    expectCorner(v[3], 96, 64, "bottom-left");
    EXPECT_FLOAT_EQ(v[0].u0, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[0].v0, 8.0f / 32);
    EXPECT_FLOAT_EQ(v[2].u0, 48.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v0, 24.0f / 32);
    for (const auto& vertex : v) {
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(vertex.z, 0.5f);
    }
    const auto& draw = compat::d3d8::recordingLog().draws.front();
    EXPECT_EQ(draw.state.textures[0], sheet->getHandle());
    EXPECT_EQ(draw.state.renderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(sprite->quad.blend, GE_BlendFlags::AlphaBlend);
}

TEST_F(SpriteTest, RenderExScalesAndRotatesAboutTheHotSpot)
{
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 0, 0, 20, 10));
    // The hot spot is the centre of the 20 x 10 rectangle, so scaling grows it evenly to both
    // sides: 100 - 10 * 2 = 80 and 100 - 5 * 2 = 90.
    sprite->SetHotSpot(10, 5);
    beginScene();
    sprite->renderEx(100, 100, 0.0f, 2.0f, 0.0f);  // vscale 0: both axes by 2
    sprite->renderEx(100, 100, static_cast<float>(M_PI / 2), 1.0f, 1.0f);
    endScene();

    const auto v = drawnVertices();
    ASSERT_EQ(v.size(), 8u);
    expectCorner(v[0], 80, 90, "scaled top-left");
    expectCorner(v[2], 120, 110, "scaled bottom-right");
    // A quarter turn: (a, b) -> (-b, a) around (100, 100).
    expectCorner(v[4], 105, 90, "rotated top-left");
    // The offset (10, -5) turns into (5, 10), which gives (105, 110).
    expectCorner(v[5], 105, 110, "rotated top-right");
    expectCorner(v[6], 95, 110, "rotated bottom-right");
}

TEST_F(SpriteTest, AlphaFactorIsTruncatedClampedAndNotKept)
{
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 0, 0, 8, 8));
    sprite->setColor(0xFF204060u);
    // Half of 255 is 127.5 and is cut to 0x7F. Factors above 1 stop at 255, while negative ones
    // and NaN end at 0. NaN needs its own row because each ordered comparison with it is false, so
    // a plain clamp can let it through.
    const struct {
        float factor;
        std::uint32_t drawn;
    } cases[] = {{0.5f, 0x7F204060u}, {2.0f, 0xFF204060u}, {-1.0f, 0x00204060u}, {NAN, 0x00204060u}};
    for (const auto& c : cases) {
        beginScene();
        sprite->renderAlpha(0, 0, c.factor);
        sprite->renderStretchAlpha(0, 0, 4, 4, c.factor);
        endScene();
        const auto v = drawnVertices();
        // Both alpha calls draw one quad each, so every row checks the two paths together.
        ASSERT_EQ(v.size(), 8u);
        for (const auto& vertex : v)
            EXPECT_EQ(vertex.color, c.drawn) << "factor " << c.factor;
        // The factor applies to the one draw; a sprite that kept it would fade further with each
        // call.
        EXPECT_EQ(sprite->GetColor(), 0xFF204060u);
    }
}

TEST_F(SpriteTest, StretchCoversTheGivenCorners)
{
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 0, 0, 8, 8));
    beginScene();
    // The arguments are two opposite corners, not a position and a size, so the sprite's own 8 x 8
    // size plays no part.
    sprite->renderStretch(10, 20, 110, 70);
    endScene();
    const auto v = drawnVertices();
    ASSERT_EQ(v.size(), 4u);
    expectCorner(v[0], 10, 20, "top-left");
    expectCorner(v[1], 110, 20, "top-right");
    expectCorner(v[2], 110, 70, "bottom-right");
    expectCorner(v[3], 10, 70, "bottom-left");
}

TEST_F(SpriteTest, SecondTextureOffsets)
{
    // The mask and the sprite's rectangle are both 32 x 16, the divisors in the expected offsets.
    ph::Pointer<pr::Texture> mask = pngTexture("data/mask.png", Image(32, 16));
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 0, 0, 32, 16));
    sprite->quad.texture2 = mask->getHandle();
    sprite->quad.texture2ScaleX = 2.0f;
    sprite->quad.texture2ScaleY = 4.0f;
    sprite->secondOriginX = 3;
    sprite->secondOriginY = 1;
    sprite->secondAnchorX = 10;
    sprite->secondAnchorY = 8;
    beginScene();

    sprite->render(0, 0);
    // Anchor over scale, less the origin, over the size: (10 / 2 - 3) / 32 = 0.0625, and (8 / 4 -
    // 1) / 16 gives 0.0625 as well.
    EXPECT_FLOAT_EQ(sprite->quad.texture2OffsetX, (10.0f / 2 - 3) / 32);
    EXPECT_FLOAT_EQ(sprite->quad.texture2OffsetY, (8.0f / 4 - 1) / 16);

    // The offset turns with the sprite, by the same (a, b) -> (-b, a) as the corners. Both parts
    // have equal size here, so it is the sign that shows the turn.
    sprite->renderEx(0, 0, static_cast<float>(M_PI / 2), 1.0f, 1.0f);
    const float ox = (10.0f / 2 - 3) / 32, oy = (8.0f / 4 - 1) / 16;
    EXPECT_NEAR(sprite->quad.texture2OffsetX, -oy, 1e-6);
    EXPECT_NEAR(sprite->quad.texture2OffsetY, ox, 1e-6);

    // Stretched to twice the rectangle: su = 64 * 0.5 / 64 = 0.5, sv = 32 * 0.5 / 32 = 0.5.
    sprite->renderStretch(0, 0, 64, 32);
    // With su = 0.5 this is 0.5 * (10 - 6) / 32 = 0.0625; the vertical one is 0.5 * (8 - 2) / 16 =
    // 0.1875.
    EXPECT_FLOAT_EQ(sprite->quad.texture2OffsetX, 0.5f * (10 - 3 / 0.5f) / 32);
    EXPECT_FLOAT_EQ(sprite->quad.texture2OffsetY, 0.5f * (8 - 1 / 0.5f) / 16);
    endScene();
    ASSERT_FALSE(compat::d3d8::recordingLog().draws.empty());
    EXPECT_EQ(compat::d3d8::recordingLog().draws.back().state.textures[1], mask->getHandle());
}

TEST_F(SpriteTest, SetTextureKeepsTheShownTexels)
{
    ph::Pointer<pr::Texture> big = pngTexture("data/big.png", Image(128, 64));
    // The rectangle is kept in texels, so a texture of another size needs new coordinates: the
    // left edge moves from 16 / 64 to 16 / 128, and the bottom edge becomes (8 + 8) / 64.
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 16, 8, 16, 8));
    sprite->setTexture(big.get());
    EXPECT_EQ(sprite->getTexture(), big.get());
    EXPECT_EQ(sprite->quad.texture, big->getHandle());
    EXPECT_FLOAT_EQ(sprite->quad.v[0].tx, 16.0f / 128);
    EXPECT_FLOAT_EQ(sprite->quad.v[2].ty, 16.0f / 64);
}

TEST_F(SpriteTest, TestPixelReadsTheRectangleTexels)
{
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 4, 4, 8, 8));
    EXPECT_TRUE(sprite->testPixel(0, 0));
    // Positions count from the rectangle's corner: (4 + 1, 4 + 2) is the transparent texel of the
    // sheet.
    EXPECT_FALSE(sprite->testPixel(1, 2)) << "texel (5, 6) is transparent";
    // 7.5 is cut to 7, the last texel inside the rectangle.
    EXPECT_TRUE(sprite->testPixel(7.5f, 7.5f));
    EXPECT_FALSE(sprite->testPixel(8, 0)) << "x = w is outside";
    EXPECT_FALSE(sprite->testPixel(0, 8));
    // Cutting -0.5 to an integer gives 0, a valid texel, so the range has to be checked on the
    // float.
    EXPECT_FALSE(sprite->testPixel(-0.5f, 0));

    ph::Pointer<pr::Sprite> bare = ph::adopt(new pr::Sprite(nullptr, 0, 0, 8, 8));
    EXPECT_FALSE(bare->testPixel(1, 1));
}

TEST_F(SpriteTest, SpriteByNameTakesTheWholeImageOrDrawsUntextured)
{
    makeCache();
    // Cache and file are ready before the sprite is made, since the constructor resolves the name
    // at once.
    folder.write("data/ui/panel.png", rendertest::encodePng(Image(40, 30)));
    ph::Pointer<pr::Sprite> panel = ph::adopt(new pr::Sprite(ph::string("data/ui/panel")));
    ASSERT_NE(panel->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(panel->GetWidth(), 40);
    EXPECT_FLOAT_EQ(panel->GetHeight(), 30);
    // A sprite made from a name has its hot spot at the image centre: 40 / 2 and 30 / 2.
    EXPECT_FLOAT_EQ(panel->GetHotX(), 20);
    EXPECT_FLOAT_EQ(panel->GetHotY(), 15);

    // A name that finds no image still gives a usable sprite: size 1, no texture, and one quad
    // drawn without a texture.
    ph::Pointer<pr::Sprite> missing = ph::adopt(new pr::Sprite(ph::string("data/ui/none")));
    EXPECT_EQ(missing->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(missing->GetWidth(), 1);
    EXPECT_FALSE(missing->testPixel(0, 0));
    beginScene();
    missing->render(10, 10);
    endScene();
    const auto textures = drawnTextures();
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0], nullptr);
}

TEST_F(SpriteTest, ColourTextRoundTrip)
{
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(nullptr, 0, 0, 1, 1));
    // The colour reads as an unsigned number. 0xFFFFFFFF and 0x80FF0000 both exceed the signed
    // 32-bit range and would turn negative in an int.
    EXPECT_EQ(sprite->GetColor(), 4294967295u);
    EXPECT_EQ(sprite->GetColorStr(), "FFFFFFFF");
    sprite->SetColor("80FF0000");
    EXPECT_EQ(sprite->GetColor(), 2164195328u);
    EXPECT_EQ(sprite->GetColorStr(), "80FF0000");
    // Parsing stops at the first letter, which is no hex digit, and the result is 0: fully
    // transparent black, not the old colour.
    sprite->SetColor("no digits");
    EXPECT_EQ(sprite->GetColor(), 0u);
}

TEST_F(SpriteTest, CopyQuadPutsTheRectangleSizeIntoTheFarCorners)
{
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(sheet.get(), 0, 0, 12, 7));
    GE_Quad out;
    sprite->copyQuad(&out);
    // Just the coordinates that carry the width or the height are compared: x on the right-hand
    // corners and y on the bottom ones.
    EXPECT_FLOAT_EQ(out.v[1].x, 12);
    EXPECT_FLOAT_EQ(out.v[2].x, 12);
    EXPECT_FLOAT_EQ(out.v[2].y, 7);
    EXPECT_FLOAT_EQ(out.v[3].y, 7);
    EXPECT_EQ(out.texture, sheet->getHandle());
}

TEST_F(SpriteTest, FillRectIsAnUntexturedAddedQuad)
{
    beginScene();
    // The rectangle is an origin and a size, so the far corner is (5 + 10, 6 + 20).
    pr::fillRect(ph::Rect_t<float>(5, 6, 10, 20), 0x80112233u);
    endScene();
    const auto v = drawnVertices();
    ASSERT_EQ(v.size(), 4u);
    expectCorner(v[0], 5, 6, "top-left");
    expectCorner(v[2], 15, 26, "bottom-right");
    for (const auto& vertex : v) {
        EXPECT_EQ(vertex.color, 0x80112233u);
        // Plain fills lie at depth 0, unlike the sprite quads, which are drawn at 0.5.
        EXPECT_FLOAT_EQ(vertex.z, 0.0f);
    }
    const auto& draw = compat::d3d8::recordingLog().draws.front();
    EXPECT_EQ(draw.state.textures[0], nullptr);
    EXPECT_EQ(draw.state.stageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
}

}  // namespace
