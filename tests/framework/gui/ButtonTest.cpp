/*
 * Checks how a button cuts its texture into one frame per state, which caption it shows with each,
 * and which pixels accept the mouse. The fixture writes a striped test picture into the game
 * directory, and each test then places a button that loads it by name. Changes of state show only
 * after frame() has run, and geometry is checked after render(), so the tests call these before
 * they look.
 */
#include "framework/gui/Button.h"

#include "GuiTestSupport.h"

namespace {

using wf::Button;
using wf::GUIState;

class ButtonTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // 100 x 160: four 100 x 40 frames, each with a transparent left quarter.
        rendertest::Image image(100, 160, 0xFFFFFFFFu);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 25; ++x)
                image.set(x, y, 0x00000000u);
        const std::vector<std::uint8_t> png = rendertest::encodePng(image);
        ASSERT_EQ(system(("mkdir -p '" + game + "/data/ui'").c_str()), 0);
        writeFile(game + "/data/ui/button.png", std::string(png.begin(), png.end()));
    }
    // The position is the button's centre: with a 100 x 40 frame at (200, 100) it covers (150, 80)
    // to (250, 120).
    Button* button(const std::string& texture = "data/ui/button")
    {
        Button* b = add(new Button("ok", texture));
        b->SetXY(200, 100);
        return b;
    }
    // Which caption is shown, and the frame.
    std::string shown(Button* b)
    {
        // Gives for example "over hint frame 1"; without a texture the frame is -1.
        std::string out;
        const std::pair<const char*, wf::TextField*> fields[] = {{"caption", b->GetCaption()},
                                                                 {"over", b->GetCaptionMouseOver()},
                                                                 {"down", b->GetCaptionMouseDown()},
                                                                 {"disabled", b->GetCaptionDisable()},
                                                                 {"hint", b->GetHint()}};
        for (const auto& [label, field] : fields)
            if (field->IsVisible())
                out += std::string(out.empty() ? "" : " ") + label;
        return out + " frame " + std::to_string(b->GetTexture() ? b->GetTexture()->GetFrame() : -1);
    }
};

TEST_F(ButtonTest, ModesCutTheTextureIntoFrames)
{
    Button* b = button();
    // A button with a texture starts in mode 1, which cuts the height into four: 160 / 4 = 40,
    // with the centre at half of that.
    EXPECT_EQ(b->GetMode(), 1);
    EXPECT_FLOAT_EQ(b->GetTexture()->GetWidth(), 100);
    EXPECT_FLOAT_EQ(b->GetTexture()->GetHeight(), 40);
    EXPECT_FLOAT_EQ(b->getCenter().x, 50);
    EXPECT_FLOAT_EQ(b->getCenter().y, 20);
    b->SetMode(1);  // the same mode: nothing
    b->SetMode(0);
    EXPECT_FLOAT_EQ(b->GetTexture()->GetHeight(), 160);
    EXPECT_FLOAT_EQ(b->getCenter().y, 80);
    // A new texture shows whole until the mode is set again.
    b->SetMode(1);
    b->SetTexture("data/ui/button");
    EXPECT_FLOAT_EQ(b->GetTexture()->GetHeight(), 160);

    // Without a texture there are no frames to choose from: the mode is 0, no point hits, and a
    // press leaves the normal caption in place.
    Button* plain = button("");
    EXPECT_EQ(plain->GetMode(), 0);
    EXPECT_EQ(plain->GetTexture(), nullptr);
    render();
    EXPECT_FALSE(plain->testPoint(ph::Vector<float>(200, 100)));
    plain->state |= GUIState::leftPressed;
    frame();
    EXPECT_EQ(shown(plain), "caption frame -1");
}

TEST_F(ButtonTest, TheStateChoosesTheFrameAndTheCaption)
{
    Button* b = button();
    struct Case {
        bool enabled;
        std::uint32_t bits;
        const char* expected;
    };
    // Disabled wins over pressed, and pressed over hover. The hint follows the mouse being inside,
    // but only while the button is enabled.
    const Case cases[] = {
        {true, 0, "caption frame 0"},
        {true, GUIState::mouseInside, "over hint frame 1"},
        {true, GUIState::mouseInside | GUIState::leftPressed, "down hint frame 2"},
        {false, GUIState::mouseInside | GUIState::leftPressed, "disabled frame 3"},
    };
    for (const Case& c : cases) {
        // Overwrites the whole word, including the enabled bit, so SetEnabled has to come after
        // it.
        b->state = c.bits;
        b->SetEnabled(c.enabled);
        frame();
        EXPECT_EQ(shown(b), c.expected);
    }
    // Set before the title, to show that SetTitle reaches the captions but leaves the hint alone.
    b->GetHint()->SetText("hint");
    b->SetTitle("OK");
    EXPECT_EQ(b->GetTitle(), "OK");
    EXPECT_EQ(b->GetCaptionDisable()->GetText(), "OK");
    EXPECT_EQ(b->GetHint()->GetText(), "hint");
}

TEST_F(ButtonTest, OnlyOpaquePixelsOfTheFrameHitAndTheQuadTakesTheOpacity)
{
    Button* b = button();
    std::vector<std::string> fired;
    b->setAction(guitest::recorder<wf::GUIControl>(fired).get());
    b->SetOpacity(0.5f);
    b->GetCaption()->SetRect(0, 0, 100, 40);  // over the whole frame: clicks still reach the button
    const auto v = render();
    ASSERT_GE(v.size(), 4u);
    // The frame's corners, centred on the position.
    EXPECT_EQ(v[0].x, 150);
    EXPECT_EQ(v[0].y, 80);
    EXPECT_EQ(v[2].x, 250);
    EXPECT_EQ(v[2].y, 120);
    // Half opacity gives an alpha of 127.5, cut to 127 or 0x7F; the colour channels stay full.
    EXPECT_EQ(v[0].color, 0x7FFFFFFFu);
    // x = 160 is column 10 of the frame, inside the 25 clear ones; x = 200 is column 50.
    EXPECT_FALSE(b->testPoint(ph::Vector<float>(160, 100)));  // transparent quarter
    EXPECT_TRUE(b->testPoint(ph::Vector<float>(200, 100)));
    EXPECT_FALSE(b->testPoint(ph::Vector<float>(200, 121)));  // outside the frame
    click(160, 100);
    EXPECT_TRUE(fired.empty());
    click(200, 100);
    EXPECT_EQ(fired, (std::vector<std::string>{"ok"}));
}

}  // namespace
