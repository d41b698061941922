// A few pictures through the OpenGL implementation of the device: a sprite, a line of text in
// the demo's system font and a clipped sprite, read back from the back buffer.

#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/windows.h"
#include "engine/GE_Impl.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "render/DX8Renderer.h"
#include "render/Font.h"
#include "render/RenderContext.h"
#include "render/Sprite.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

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

class GlPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        compat::d3d8::selectRecordingDevice(false);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RenderPixelTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "RenderPixelTest", "render test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        keepGLDriverLoaded();
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->hwnd = window;
        engine->windowed = true;
        engine->screenWidth = 640;
        engine->screenHeight = 480;
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        renderer = new pr::DX8Renderer(engine->device);

        const std::string demo = std::string(HALVEX_SOURCE_DIR) + "/demo/";
        ph::FileSystem::instance().baseDirectory = folder.path + "/";
        engine->System_SetStringState(GE_StringState::BaseDirectory, demo.c_str());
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
        UnregisterClassA("RenderPixelTest", nullptr);
        ph::FileSystem::instance().baseDirectory.clear();
    }

    // Opens a frame cleared to the colour.
    void begin(std::uint32_t clearColor)
    {
        ASSERT_TRUE(engine->Gfx_BeginScene(nullptr));
        engine->Gfx_ClearTarget(clearColor);
    }

    // Draws what is batched, closes the scene and reads the back buffer (as ARGB words).
    void finish()
    {
        engine->Gfx_FlushBatch(true);
        engine->device->EndScene();
        IDirect3DSurface8* back = nullptr;
        ASSERT_EQ(engine->device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc = {};
        back->GetDesc(&desc);
        width = static_cast<int>(desc.Width);
        height = static_cast<int>(desc.Height);
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        D3DLOCKED_RECT lr = {};
        ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[static_cast<std::size_t>(y) * width], static_cast<const char*>(lr.pBits) + y * lr.Pitch,
                        static_cast<std::size_t>(width) * 4);
        back->UnlockRect();
        back->Release();
    }

    std::uint32_t rgb(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; }

    ph::Pointer<pr::Texture> texture(const std::string& name, const rendertest::Image& image)
    {
        folder.write(name, rendertest::encodePng(image));
        return ph::adopt(renderer->createTextureFromFile(name, false));
    }

    rendertest::TempFolder folder;
    HWND window = nullptr;
    GE_Impl* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};

TEST_F(GlPixelTest, SpriteTexelsLandOnTheirPixels)
{
    rendertest::Image image(8, 8, 0xFFFF0000u);
    for (int y = 0; y < 8; ++y)
        image.set(3, y, 0x0000FF00u);  // a transparent column: not drawn (alpha test)
    auto red = texture("red.png", image);
    ASSERT_TRUE(red);
    engine->linearFiltering = false;
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(red.get(), 0, 0, 8, 8));
    begin(0xFF000040u);
    sprite->render(10, 20);
    finish();
    EXPECT_EQ(rgb(10, 20), 0xFF0000u);
    EXPECT_EQ(rgb(17, 27), 0xFF0000u);
    EXPECT_EQ(rgb(13, 24), 0x000040u) << "transparent texels leave the background";
    EXPECT_EQ(rgb(9, 20), 0x000040u);
    EXPECT_EQ(rgb(18, 27), 0x000040u);
    EXPECT_EQ(rgb(10, 28), 0x000040u);
}

TEST_F(GlPixelTest, TextDrawsInsideItsBox)
{
    // The descriptor comes from the engine's base directory and its page through the file
    // system: both point at the demo here.
    ph::FileSystem::instance().baseDirectory = std::string(HALVEX_SOURCE_DIR) + "/demo/";
    ph::Pointer<pr::Font> font = ph::adopt(new pr::Font("data/fonts/SystemFont.fnt"));
    ASSERT_TRUE(font->isLoaded());
    ASSERT_TRUE(font->pages[0]);
    font->setColor(0xFFFFFF00u);
    const float textWidth = font->getStringWidth("Hello");
    begin(0xFF000000u);
    font->render(20, 30, pr::Font::AlignLeft, "Hello");
    finish();
    int lit = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = rgb(x, y);
            const bool inBox = x >= 20 && x < 20 + static_cast<int>(textWidth) + 1 && y >= 30 &&
                               y < 30 + static_cast<int>(font->lineHeight) + 1;
            if (c == 0)
                continue;
            if (!inBox) {
                ++outside;
                continue;
            }
            ++lit;
            EXPECT_EQ(c & 0xFFu, 0u) << "yellow text has no blue at " << x << "," << y;
        }
    EXPECT_GT(lit, 40) << "the glyphs cover part of their box";
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the text's box";
}

TEST_F(GlPixelTest, ClippedSpriteStopsAtTheClipRectangle)
{
    auto white = texture("white.png", rendertest::Image(4, 4));
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(white.get(), 0, 0, 4, 4));
    sprite->setColor(0xFF00FF00u);
    pr::RenderContext context;
    context.scaleX = context.scaleY = 2.0f;
    begin(0xFF000000u);
    context.setClipRect(ph::Rect_t<int>(10, 5, 20, 15));  // (20, 10)-(60, 40) on the target
    sprite->renderStretch(0, 0, 100, 100);
    context.resetClipRect();
    sprite->renderStretch(200, 200, 210, 210);
    finish();
    EXPECT_EQ(rgb(20, 10), 0x00FF00u);
    EXPECT_EQ(rgb(59, 39), 0x00FF00u);
    EXPECT_EQ(rgb(19, 10), 0u);
    EXPECT_EQ(rgb(60, 20), 0u);
    EXPECT_EQ(rgb(30, 40), 0u);
    EXPECT_EQ(rgb(5, 5), 0u);
    EXPECT_EQ(rgb(205, 205), 0x00FF00u) << "drawing after the reset reaches the whole target";
}

}  // namespace
