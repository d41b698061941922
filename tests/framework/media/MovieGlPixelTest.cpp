// One decoded movie frame through the OpenGL implementation of the device: the movie element
// uploads it into its video texture and draws it; the back buffer shows the colour the encoder
// was given.

#include "framework/media/MovieElement.h"
#include "tests/compat/audio/SoundFiles.h"
#include "tests/framework/media/MovieFiles.h"
#include "tests/render/GlEngineFixture.h"

#include "platform/AutoreleasePool.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

class MovieGlPixelTest : public gltest::GlEngineTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openEngine("MoviePixelTest", "movie test", 320, 240));
        ph::FileSystem::instance().baseDirectory = dir.path + "/";
        ph::invalidatePathCache();
    }
    void TearDown() override
    {
        closeEngine();
        ph::FileSystem::instance().baseDirectory.clear();
        ph::invalidatePathCache();
    }

    // The back buffer's pixel (ARGB) after one frame of root.
    std::uint32_t frameAndRead(wf::Object* root, int x, int y)
    {
        EXPECT_TRUE(engine->Gfx_BeginScene(nullptr));
        engine->Gfx_ClearTarget(0xFF000000u);
        root->render(1);
        engine->Gfx_FlushBatch(true);
        engine->device->EndScene();
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(engine->device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        if (!back)
            return 0;
        D3DLOCKED_RECT lr = {};
        std::uint32_t pixel = 0;
        if (back->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            std::memcpy(&pixel, static_cast<const char*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
            back->UnlockRect();
        }
        back->Release();
        return pixel;
    }

    audiotest::TempDir dir;
    ph::AutoreleasePool pool;
};

TEST_F(MovieGlPixelTest, TheDecodedFrameReachesTheScreenInItsColour)
{
    mediagen::Stream s;
    s.format.width = 64;
    s.format.height = 48;
    for (int n = 0; n < 3; ++n)
        s.frames.push_back({mediagen::makeImage(s.format, 100, 90, 180), 0});
    std::filesystem::create_directories(dir.path + "/data");
    ASSERT_TRUE(mediagen::writeFile(dir.file("data/red.ogv"), mediatest::encoded(s)));

    ph::Pointer<wf::MovieElement> movie = ph::adopt(new wf::MovieElement);
    movie->SetXY(160, 120);
    movie->PlayMovie("data/red.ogv", "");
    ASSERT_TRUE(movie->IsPlaying());
    // White until the first frame is due.
    EXPECT_EQ(frameAndRead(movie.get(), 160, 120) & 0xFFFFFFu, 0xFFFFFFu);
    movie->update(0.05f);
    const std::uint32_t p = frameAndRead(movie.get(), 160, 120);
    // Y 100, Cb 90, Cr 180 in video range: R 181, G 70, B 21 (the encoder is lossy).
    EXPECT_NEAR(int((p >> 16) & 0xFF), 181, 5);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 70, 5);
    EXPECT_NEAR(int(p & 0xFF), 21, 5);
    // Outside the picture the cleared black stays.
    EXPECT_EQ(frameAndRead(movie.get(), 100, 120) & 0xFFFFFFu, 0u);
}

}  // namespace
