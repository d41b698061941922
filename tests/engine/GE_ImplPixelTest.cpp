// A few drawings through the OpenGL device, read back from the back buffer.

#include "engine/GE_Impl.h"

#include "EngineTestSupport.h"
#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/TestHooks.h"

namespace {

using enginetest::EngineRef;

// The corners run clockwise from the top left and share one colour. The right and bottom edges lie
// at x + w and y + h, so x = 10 with w = 10 fills columns 10 to 19.
GE_Quad filledRect(float x, float y, float w, float h, std::uint32_t color, int blend)
{
    GE_Quad q;
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int k = 0; k < 4; ++k)
        q.v[k] = GE_Vertex{xs[k], ys[k], 0.0f, color, 0, 0, 0, 0};
    q.blend = blend;
    return q;
}

class PixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        compat::d3d8::selectRecordingDevice(false);
        compat::win32::test::resetInputState();
        engine->windowed = true;
        // Sound has to be off before System_Initiate, which fails as a whole when the sound
        // library can't be loaded.
        engine->System_SetBoolState(GE_BoolState::SoundEnabled, false);
        engine->System_SetIntState(GE_IntState::ScreenWidth, 64);
        engine->System_SetIntState(GE_IntState::ScreenHeight, 48);
        ready = engine->System_Initiate();
    }

    // Ends the scene without presenting and reads the back buffer.
    std::vector<std::uint32_t> finish()
    {
        // Submitted quads may still wait in the batch, so it is flushed before the scene closes
        // and the surface is read. A failed lock returns an empty vector, which the callers' size
        // check catches.
        engine->Gfx_FlushBatch(true);
        engine->device->EndScene();
        std::vector<std::uint32_t> pixels;
        D3DLOCKED_RECT locked = {};
        if (!engine->screenSurface || FAILED(engine->screenSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return pixels;
        // Pitch counts bytes, so the row offset is added to a char pointer before the cast to
        // 32-bit pixels. The mask drops the top byte, leaving only colour to compare.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                         y * locked.Pitch)[x] & 0x00FFFFFFu);
        engine->screenSurface->UnlockRect();
        return pixels;
    }

    EngineRef engine;
    bool ready = false;
};

TEST_F(PixelTest, FilledRectanglesCoverExactlyTheirPixels)
{
    ASSERT_TRUE(ready) << engine->System_GetErrorText();
    ASSERT_TRUE(engine->Gfx_BeginScene());
    engine->Gfx_ClearTarget(0xFF0000FF);
    GE_Quad red = filledRect(10, 5, 10, 20, 0xFFFF0000, GE_BlendFlags::FilledRect);
    engine->Gfx_SubmitQuad(&red);
    // Additive (no AlphaBlend bit): green over blue gives cyan.
    GE_Quad green = filledRect(40, 0, 8, 8, 0xFF00FF00, GE_BlendFlags::ColorAdd);
    engine->Gfx_SubmitQuad(&green);
    auto pixels = finish();
    ASSERT_EQ(pixels.size(), 64u * 48u);
    auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
    EXPECT_EQ(at(10, 5), 0xFF0000u);
    // The last pixel inside is (10 + 10 - 1, 5 + 20 - 1) = (19, 24); the next three probes lie one
    // pixel outside the right, left and bottom edges.
    EXPECT_EQ(at(19, 24), 0xFF0000u);
    EXPECT_EQ(at(20, 24), 0x0000FFu);
    EXPECT_EQ(at(9, 5), 0x0000FFu);
    EXPECT_EQ(at(10, 25), 0x0000FFu);
    EXPECT_EQ(at(44, 4), 0x00FFFFu);
    EXPECT_EQ(at(0, 47), 0x0000FFu);
}

TEST_F(PixelTest, ClipRectangleConfinesDrawing)
{
    ASSERT_TRUE(ready) << engine->System_GetErrorText();
    ASSERT_TRUE(engine->Gfx_BeginScene());
    engine->Gfx_ClearTarget(0xFF000000);
    engine->Gfx_SetClipRect(8, 8, 16, 16);
    GE_Quad white = filledRect(0, 0, 64, 48, 0xFFFFFFFF, GE_BlendFlags::FilledRect);
    engine->Gfx_SubmitQuad(&white);
    // The clip is lifted before finish() flushes, so the quad must keep the clip it was submitted
    // under: columns and rows 8 to 8 + 16 - 1 = 23.
    engine->Gfx_SetClipRect();
    auto pixels = finish();
    ASSERT_EQ(pixels.size(), 64u * 48u);
    auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
    EXPECT_EQ(at(8, 8), 0xFFFFFFu);
    EXPECT_EQ(at(23, 23), 0xFFFFFFu);
    EXPECT_EQ(at(24, 23), 0x000000u);
    EXPECT_EQ(at(7, 8), 0x000000u);
    EXPECT_EQ(at(40, 40), 0x000000u);
}

}  // namespace
