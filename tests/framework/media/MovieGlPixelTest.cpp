// One decoded movie frame through the OpenGL implementation of the device: the movie element
// uploads it into its video texture and draws it; the back buffer shows the colour the encoder
// was given.

#include "framework/media/MovieElement.h"
#include "tests/compat/audio/SoundFiles.h"
#include "tests/framework/media/MovieFiles.h"

#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/windows.h"
#include "engine/GE_Impl.h"
#include "platform/AutoreleasePool.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "render/DX8Renderer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Mesa unloads its driver with the last display; leak reports from an unloaded library cannot
// be matched by the suppressions for the system GL libraries, so it stays loaded.
void keepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL_mesa") ||
                         std::strstr(name, "libgallium")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class MovieGlPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        compat::d3d8::selectRecordingDevice(false);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MoviePixelTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "MoviePixelTest", "movie test", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        keepGLDriverLoaded();
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->hwnd = window;
        engine->windowed = true;
        engine->screenWidth = 320;
        engine->screenHeight = 240;
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        renderer = new pr::DX8Renderer(engine->device);
        ph::FileSystem::instance().baseDirectory = dir.path + "/";
        ph::invalidatePathCache();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->Release();
        if (engine) {
            engine->Gfx_ReleaseDevice();
            engine->hwnd = nullptr;
            engine->Interface_Release();
        }
        if (window)
            DestroyWindow(window);
        UnregisterClassA("MoviePixelTest", nullptr);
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
    HWND window = nullptr;
    GE_Impl* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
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
