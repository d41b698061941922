// A few pictures of the controls through the OpenGL implementation of the device, read back
// from the back buffer.

#include "GuiTestSupport.h"
#include "framework/gui/Button.h"
#include "framework/gui/ProgressBar.h"
#include "framework/gui/TextField.h"
#include "tests/render/GlEngineFixture.h"

namespace {

class GuiPixelTest : public guitest::GuiFixture {
protected:
    // The pictures need a device that really draws, so the recording of draw calls is switched
    // off.
    bool recordDrawing() const override { return false; }
    void SetUp() override
    {
        GuiFixture::SetUp();
        gltest::keepGLDriverLoaded();
        // Without blending between texels, a pixel has exactly the colour of the picture and can
        // be compared for equality.
        engine->linearFiltering = false;
    }

    void picture(const std::string& name, const rendertest::Image& image)
    {
        ASSERT_EQ(system(("mkdir -p '" + game + "/data/ui'").c_str()), 0);
        const std::vector<std::uint8_t> png = rendertest::encodePng(image);
        writeFile(game + "/data/ui/" + name + ".png", std::string(png.begin(), png.end()));
    }

    // Draws the scene once into a cleared back buffer and reads it (as RGB words).
    void drawScene()
    {
        // Static, so it goes on growing from one test to the next and each draw passes a new value
        // to render.
        static int stamp = 500;
        ASSERT_TRUE(engine->Gfx_BeginScene(nullptr));
        engine->Gfx_ClearTarget(0xFF000000u);
        app->CompositeObject::render(++stamp);
        // Quads still waiting in the batch must be drawn before the scene ends, or they would be
        // missing from the pixels read back.
        engine->Gfx_FlushBatch(true);
        engine->device->EndScene();
        int height = 0;
        gltest::readBackBuffer(engine->device, pixels, width, height);
    }
    // Rows follow each other from the top, width pixels each. The mask drops the alpha, so an
    // untouched pixel of the cleared buffer reads as 0.
    std::uint32_t rgb(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; }

    std::vector<std::uint32_t> pixels;
    int width = 0;
};

TEST_F(GuiPixelTest, TheButtonShowsTheFrameOfItsState)
{
    // Four 40 x 20 frames: red, green, blue, grey; the left column of each is clear.
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
    rendertest::Image image(40, 80);
    // y / 20 picks the frame's colour: rows 0 to 19 are red, 20 to 39 green. The clear strip is 4
    // pixels wide.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 40; ++x)
            image.set(x, y, x < 4 ? 0x00000000u : colours[y / 20]);
    picture("states", image);
    wf::Button* b = add(new wf::Button("b", "data/ui/states"));
    b->SetXY(100, 100);  // the frame spans (80, 90)-(120, 110)
    const std::uint32_t expected[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u};
    for (int s = 0; s < 4; ++s) {
        // The last round leaves the state at 0 and gets its grey frame from being disabled.
        b->state = s == 1 ? wf::GUIState::mouseInside : s == 2 ? wf::GUIState::leftPressed : 0u;
        b->SetEnabled(s != 3);
        // The button picks its frame here; drawing straight after the change of state would show
        // the old one.
        frame();
        drawScene();
        EXPECT_EQ(rgb(100, 100), expected[s]) << "state " << s;
        // x = 81 is column 1 of the frame, so the background shows. y = 111 below lies just past
        // the bottom edge at 110.
        EXPECT_EQ(rgb(81, 100), 0u) << "the clear column";
        EXPECT_EQ(rgb(100, 111), 0u);
    }
}

TEST_F(GuiPixelTest, TheProgressBarFillsItsShareUnderItsFrame)
{
    picture("fill", rendertest::Image(8, 8, 0xFF00FF00u));
    rendertest::Image frame(100, 20, 0x00000000u);
    // Only the top row is opaque, so the bar stays visible through the rest of the frame picture.
    for (int x = 0; x < 100; ++x)
        frame.set(x, 0, 0xFFFFFFFFu);
    picture("frame", frame);
    wf::ProgressBar* bar = add(new wf::ProgressBar);
    bar->SetRect(10, 50, 100, 20);
    bar->SetProgressTexture("data/ui/fill");
    bar->SetBackgroundTexture("data/ui/frame");
    // Half of 100 pixels from x = 10 ends at x = 60: 58 is still green, 62 already background.
    bar->SetValue(0.5f);
    drawScene();
    EXPECT_EQ(rgb(30, 60), 0x00FF00u);
    EXPECT_EQ(rgb(58, 60), 0x00FF00u);
    EXPECT_EQ(rgb(62, 60), 0u);
    EXPECT_EQ(rgb(80, 50), 0xFFFFFFu) << "the frame lies over the bar";
    // Here the fill lies underneath as well, so white proves that the frame is drawn after it.
    EXPECT_EQ(rgb(30, 50), 0xFFFFFFu);
}

TEST_F(GuiPixelTest, ATextFieldDrawsItsTextInItsColourOnly)
{
    wf::TextField* field = add(new wf::TextField("AB"));
    field->SetRect(200, 200, 0, 0);  // centred on (200, 200)
    field->SetColorDef(0xFFFFFF00u);
    drawScene();
    // A pixel in neither the text colour nor the background, such as a blended glyph edge, counts
    // as other and fails the test.
    int lit = 0, other = 0;
    for (int y = 180; y < 230; ++y)
        for (int x = 170; x < 230; ++x) {
            const std::uint32_t c = rgb(x, y);
            if (c == 0xFFFF00u)
                ++lit;
            else if (c != 0)
                ++other;
        }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(rgb(100, 100), 0u);
}

}  // namespace
