// A few pictures through the OpenGL implementation of the device: a sprite, a line of text in
// the demo's system font and a clipped sprite, read back from the back buffer.

#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "render/Font.h"
#include "render/RenderContext.h"
#include "render/Sprite.h"
#include "tests/render/GlEngineFixture.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests draw between begin() and finish(), then look at single pixels with rgb(). Images are
// written to a temporary folder and loaded from there.
class GlPixelTest : public gltest::GlEngineTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside openEngine returns only from that function; the macro ends SetUp
        // as well, before the engine pointer is used.
        ASSERT_NO_FATAL_FAILURE(openEngine("RenderPixelTest", "render test", 640, 480));

        const std::string demo = std::string(HALVEX_SOURCE_DIR) + "/demo/";
        ph::FileSystem::instance().baseDirectory = folder.path + "/";
        engine->System_SetStringState(GE_StringState::BaseDirectory, demo.c_str());
        // Comes after the base directory has changed, so that paths resolved under the earlier one
        // are not used again.
        ph::invalidatePathCache();
    }

    void TearDown() override
    {
        closeEngine();
        // The file system object is shared and outlives the test, while the folder it points at
        // does not.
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
        // Quads still waiting in the batch must reach the device before the scene ends, and the
        // read-back must follow both to contain them.
        engine->Gfx_FlushBatch(true);
        engine->device->EndScene();
        gltest::readBackBuffer(engine->device, pixels, width, height);
    }

    // Valid only after finish() has filled the pixels. The alpha byte is masked off, so expected
    // values are written without it.
    std::uint32_t rgb(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; }

    ph::Pointer<pr::Texture> texture(const std::string& name, const rendertest::Image& image)
    {
        // The file has to exist first, as the renderer loads it by name from the temporary folder.
        folder.write(name, rendertest::encodePng(image));
        return ph::adopt(renderer->createTextureFromFile(name, false));
    }

    rendertest::TempFolder folder;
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
    // Without filtering a pixel takes the colour of one texel, so the edges and the transparent
    // column stay sharp.
    engine->linearFiltering = false;
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(red.get(), 0, 0, 8, 8));
    begin(0xFF000040u);
    sprite->render(10, 20);
    finish();
    // Drawn at (10, 20), the 8 by 8 sprite covers x 10 to 17 and y 20 to 27, and column 3 falls on
    // x = 13. The last three points lie one pixel outside the left, right and bottom edges.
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
            // The extra pixel makes up for the fraction that the casts cut off.
            const bool inBox = x >= 20 && x < 20 + static_cast<int>(textWidth) + 1 && y >= 30 &&
                               y < 30 + static_cast<int>(font->lineHeight) + 1;
            if (c == 0)
                continue;
            if (!inBox) {
                ++outside;
                continue;
            }
            ++lit;
            // Yellow blended with the black background at a glyph's soft edge still has no blue,
            // so partly covered pixels pass too.
            EXPECT_EQ(c & 0xFFu, 0u) << "yellow text has no blue at " << x << "," << y;
        }
    EXPECT_GT(lit, 40) << "the glyphs cover part of their box";
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the text's box";
}

TEST_F(GlPixelTest, ClippedSpriteStopsAtTheClipRectangle)
{
    auto white = texture("white.png", rendertest::Image(4, 4));
    ph::Pointer<pr::Sprite> sprite = ph::adopt(new pr::Sprite(white.get(), 0, 0, 4, 4));
    // The colour multiplies the white texels, which makes the sprite green.
    sprite->setColor(0xFF00FF00u);
    pr::RenderContext context;
    context.scaleX = context.scaleY = 2.0f;
    begin(0xFF000000u);
    // The rectangle is given as x, y, width and height: the right edge is (10 + 20) * 2 = 60 and
    // the bottom (5 + 15) * 2 = 40.
    context.setClipRect(ph::Rect_t<int>(10, 5, 20, 15));  // (20, 10)-(60, 40) on the target
    sprite->renderStretch(0, 0, 100, 100);
    // Both sprites are in one scene, so the first must keep its clip although finish() comes after
    // the reset.
    context.resetClipRect();
    sprite->renderStretch(200, 200, 210, 210);
    finish();
    // The left and top edges belong to the clip area, the right and bottom do not: (59, 39) is
    // drawn, while x = 60 and y = 40 are not. The sprite itself covers all these points, so black
    // there is due to the clip.
    EXPECT_EQ(rgb(20, 10), 0x00FF00u);
    EXPECT_EQ(rgb(59, 39), 0x00FF00u);
    EXPECT_EQ(rgb(19, 10), 0u);
    EXPECT_EQ(rgb(60, 20), 0u);
    EXPECT_EQ(rgb(30, 40), 0u);
    EXPECT_EQ(rgb(5, 5), 0u);
    EXPECT_EQ(rgb(205, 205), 0x00FF00u) << "drawing after the reset reaches the whole target";
}

}  // namespace
