// The game's widgets in a running application: labels, image buttons and panels through
// synthetic input and the recording devices.

#include "WidgetFixture.h"

#include "framework/media/AudioManager.h"
#include "framework/media/AudioTrack.h"
#include "game/SimpleButton.h"
#include "game/SimpleLabel.h"
#include "game/SimplePanel.h"
#include "game_framework/Event.h"
#include "render/Animation.h"
#include "tests/compat/audio/SoundFiles.h"

#include <string>

namespace {

using gametest::Quad;
using gametest::WidgetFixture;

using LabelTest = WidgetFixture;

// An event listener that counts the events it receives.
class CountingListener : public wf::InvocationArg<gf::Event*> {
public:
    // The event is left untouched: in the detach test below, merely being registered is enough to
    // keep the widget in place.
    void invoke(gf::Event*) override { ++count; }
    int count = 0;
};

// Builds the label directly instead of through the factory, so its name stays "label" whatever the
// text. The returned pointer owns the label, which lets a test read it after the application has
// let go of it.
ph::Pointer<SimpleLabel> label(const std::string& text)
{
    ph::Pointer<SimpleLabel> made = ph::adopt(new SimpleLabel("label"));
    made->SetText(text);
    return made;
}

TEST_F(LabelTest, AFactoryLabelShowsItsNameInOpaqueWhiteOverAnInvisibleBackground)
{
    ASSERT_TRUE(run("made = CreateSimpleLabel('AB') GetApplication():Add(made)"));
    SimpleLabel* made = dynamic_cast<SimpleLabel*>(app->GetChildByName("AB", false));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetText(), "AB");
    EXPECT_EQ(made->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(made->GetBgColor(), 0u);
    EXPECT_EQ(made->fontName, "SystemFont");
    // This relies on the global that the first script left behind, since both runs share one Lua
    // state; the final line drops that reference. Channels come as alpha, red, green, blue and are
    // added without masking: with green 1 and blue 256 the sum is 0x100 + 0x100 = 0x200, where a
    // bitwise OR would give 0x100.
    ASSERT_TRUE(run(R"(
        assert(made:GetText() == 'AB')
        made:SetTextColor(255, 255, 0, 0) assert(made:GetTextColor() == 0xFFFF0000)
        made:SetTextColor(0, 0, 1, 256) assert(made:GetTextColor() == 0x00000200)
        made:SetBgColor(128, 10, 20, 30) assert(made:GetBgColor() == 0x800A141E)
        made = nil
    )"));
}

TEST_F(LabelTest, TheTextBoxFollowsTheAlignmentAroundThePosition)
{
    // The expected origin is an offset from the label's position: right and bottom shift by the
    // full size (-30, -40), center by half of it (-15, -20). In the last two rows the word that is
    // not empty has no effect either, so one empty word cancels the whole call. Each row gets a
    // new label, so no alignment carries over.
    struct Case {
        const char* horizontal;
        const char* vertical;
        ph::Rect_t<float> bounds;
    };
    // "AB", line feed, "BCd": the widest line is 3 glyphs of 10, two lines of 20.
    const Case cases[] = {
        {"left", "top", {0, 0, 30, 40}},
        {"right", "bottom", {-30, -40, 30, 40}},
        {"center", "center", {-15, -20, 30, 40}},
        {"middle", "center", {0, -20, 30, 40}},  // an unknown word means left
        {"right", "", {0, 0, 30, 40}},           // an empty word changes nothing
        {"", "center", {0, 0, 30, 40}},
    };
    for (const Case& c : cases) {
        ph::Pointer<SimpleLabel> l = label("AB\nBCd");
        l->SetTextAlignment(c.horizontal, c.vertical);
        // Setting the text again has the box measured with the new alignment in force; the font
        // scale steps in the next test show that a box can lag behind a setting until SetText.
        l->SetText("AB\nBCd");
        l->SetXY(100, 200);
        add(l.get());
        frame();
        render();
        EXPECT_EQ(l->bounds.origin.x, c.bounds.origin.x) << c.horizontal << "/" << c.vertical;
        EXPECT_EQ(l->bounds.origin.y, c.bounds.origin.y) << c.horizontal << "/" << c.vertical;
        EXPECT_EQ(l->bounds.size.x, 30.0f);
        EXPECT_EQ(l->bounds.size.y, 40.0f);
        // Screen bounds are the position plus the aligned offset: for right and bottom that is 100
        // - 30 = 70 and 200 - 40 = 160.
        EXPECT_EQ(l->screenBounds.origin.x, 100 + c.bounds.origin.x);
        EXPECT_EQ(l->screenBounds.origin.y, 200 + c.bounds.origin.y);
        app->Remove(l.get());
    }
}

TEST_F(LabelTest, TheBackgroundIsDrawnUnderTheTextFadedByTheOpacityAndTheFontIsLeftAsItWas)
{
    ph::Pointer<SimpleLabel> l = label("AB");
    l->SetBgColor(128, 10, 20, 30);
    l->SetOpacity(0.5f);
    l->SetXY(50, 60);
    add(l.get());
    // The font comes from the resource cache and is shared, so a label that left its own scale or
    // colour in it would change whatever is drawn with it next.
    const float scale = font->scale, tracking = font->tracking, spacing = font->spacing, rotation = font->rotation;
    const std::uint32_t colour = font->getColor();
    frame();
    const std::vector<Quad> quads = render();
    ASSERT_GE(quads.size(), 3u);  // the fill, then one quad per glyph
    // Two glyphs of 10 by one line of 20 give a box from (50, 60) to (70, 80).
    EXPECT_EQ(quads[0].x0, 50);
    EXPECT_EQ(quads[0].y0, 60);
    EXPECT_EQ(quads[0].x1, 70);
    EXPECT_EQ(quads[0].y1, 80);
    // Opacity scales only the alpha byte: 128 * 0.5 = 64 = 0x40 for the fill, and 255 * 0.5 =
    // 127.5, cut to 127 = 0x7F, for the white text.
    EXPECT_EQ(quads[0].color, 0x400A141Eu);
    EXPECT_EQ(quads[1].color, 0x7FFFFFFFu);
    EXPECT_EQ(font->scale, scale);
    EXPECT_EQ(font->tracking, tracking);
    EXPECT_EQ(font->spacing, spacing);
    EXPECT_EQ(font->rotation, rotation);
    EXPECT_EQ(font->getColor(), colour);

    // An empty text: a point of a box, and still the (empty) fill.
    l->SetText("");
    frame();
    EXPECT_EQ(render().size(), 1u);
    EXPECT_EQ(l->bounds.size.x, 0.0f);

    // A new font scale draws at once; the box keeps its size until the next SetText.
    l->SetText("AB");
    frame();
    render();
    l->SetFontScale(2);
    frame();
    render();
    EXPECT_EQ(l->bounds.size.x, 20.0f);
    l->SetText("AB");
    frame();
    render();
    EXPECT_EQ(l->bounds.size.x, 40.0f);
    // The label's own scale counts as well.
    l->SetFontScale(1);
    l->SetScale(2);
    l->SetText("AB");
    frame();
    render();
    // Two glyphs * 10 * label scale 2 = 40 wide, and one line of 20 * 2 = 40 high; the font scale
    // is back at 1.
    EXPECT_EQ(l->bounds.size.x, 40.0f);
    EXPECT_EQ(l->bounds.size.y, 40.0f);
}

TEST_F(LabelTest, ASuspendedLabelIsNeverUnderTheMouse)
{
    ph::Pointer<SimpleLabel> l = label("AB");
    l->SetXY(100, 100);
    add(l.get());
    frame();
    render();
    moveTo(120, 120);  // the right and bottom edges belong to the box
    EXPECT_EQ(app->hoveredElement.get(), l.get());
    l->SetSuspended(true);
    // Each change of the suspended flag is followed by a mouse move before the check, because the
    // move event is what brings the hovered element up to date here.
    moveTo(110, 110);
    EXPECT_EQ(app->hoveredElement.get(), nullptr);
    l->SetSuspended(false);
    moveTo(111, 111);
    EXPECT_EQ(app->hoveredElement.get(), l.get());
    ASSERT_TRUE(run("local l = CreateSimpleLabel('x') l.suspended = true assert(l:IsSuspended())"));
}

TEST_F(LabelTest, ADetachRequestRemovesTheWidgetUnlessAListenerTakesIt)
{
    ph::Pointer<SimpleLabel> l = label("AB");
    add(l.get());
    const ph::Pointer<CountingListener> listener = ph::adopt(new CountingListener);
    l->addEventListener("NodeEvent.Detach", listener.get());
    l->requestDetach();
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(l->Parent(), app);
    EXPECT_FALSE(l->IsDead());

    l->removeAllEventListeners();
    // The same request now finds no listener, so the label is taken from its parent and marked
    // dead. The local pointer keeps the object readable for the two checks.
    l->requestDetach();
    EXPECT_TRUE(l->IsDead());
    EXPECT_EQ(l->Parent(), nullptr);
}

// Adds a four-band button picture to the running application, along with helpers that place a
// button and tell from the recorded quads which band it shows.
class ButtonTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Four bands of 100 x 50; the right half of the last column is transparent.
        const std::uint32_t bands[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        // y / 50 maps rows 0 to 199 to bands 0 to 3. Column 99 is clear in every band, which the
        // pixel hit test relies on.
        picture("data/button.png", 100, 200, [&](int x, int y) { return x == 99 ? 0u : bands[y / 50]; });
    }
    // The position is the button's centre, so a 100 x 50 band at (200, 100) covers x 150 to 250
    // and y 75 to 125. The mouse coordinates in the tests and the corners compared in band()
    // depend on these numbers.
    SimpleButton* button()
    {
        SimpleButton* b = CreateSimpleButton("ok", "data/button.png");
        add(b);
        b->SetXY(200, 100);
        frame();
        render();
        return b;
    }
    // The band the button draws now.
    int band(SimpleButton* b)
    {
        // The state is read from the drawing, not from the button's fields. v0 is a fraction of
        // the texture's height, so multiplying by texHeight gives the starting row; row 100 / 50
        // is band 2. Adding 0.5 before the cast rounds away float error.
        frame();
        const std::vector<Quad> quads = render();
        for (const Quad& q : quads)
            if (q.x0 == 150 && q.y0 == 75 && q.x1 == 250 && q.y1 == 125)
                return static_cast<int>(q.v0 * b->GetTexture()->texHeight / 50.0f + 0.5f);
        // No quad lies exactly on the expected box; -1 keeps that case apart from band 0.
        return -1;
    }
};

TEST_F(ButtonTest, TheStripIsCutIntoBandsAndTheStateChoosesTheBand)
{
    SimpleButton* b = button();
    EXPECT_EQ(b->bounds.size.x, 100.0f);
    EXPECT_EQ(b->bounds.size.y, 50.0f);
    EXPECT_EQ(b->getCenter().x, 50.0f);
    EXPECT_EQ(b->getCenter().y, 25.0f);
    EXPECT_EQ(b->GetTexture()->GetFrames(), 4);
    EXPECT_EQ(band(b), 0);
    // The mouse stays at this point for the rest of the test, so the later bands come from the
    // button's state alone.
    moveTo(160, 80);
    EXPECT_EQ(band(b), 2);
    press();
    EXPECT_EQ(band(b), 1);
    b->SetEnabled(false);
    // Disabled wins over pressed, as the mouse button is still down here.
    EXPECT_EQ(band(b), 3);
    release();
    b->SetEnabled(true);
    b->SetSwitchMode(true);
    b->SetSwitch(true);
    EXPECT_EQ(band(b), 1);
    b->SetSwitch(false);
    press();
    // In switch mode the switch alone picks between bands 0 and 1: neither the hovering mouse nor
    // the press shows.
    EXPECT_EQ(band(b), 0);

    // Seven bands: the hover band is the fifth.
    b->SetSwitchMode(false);
    // The frame numbers are given in the order normal, pressed, hover, disabled. The highest one
    // sets the cut: 6 + 1 = 7 bands.
    b->SetTexture("data/button.png", 0, 2, 4, 6);
    EXPECT_EQ(b->GetTexture()->GetFrames(), 7);
    // Negative frame numbers still give one band.
    b->SetTexture("data/button.png", -1, -2, -3, -4);
    EXPECT_EQ(b->GetTexture()->GetFrames(), 1);
    EXPECT_EQ(b->bounds.size.y, 200.0f);
}

// The band count is the highest frame number plus one also at the end of the int range: frame
// INT_MAX makes 2^31 bands (the animation counts INT_MAX of them), each 1/2^31 of the strip.
TEST_F(ButtonTest, TheHighestFrameNumbersCutTheStripWithoutOverflow)
{
    SimpleButton* b = button();
    // "frames" is the count the animation reports and "bands" the divisor of the strip; they part
    // only in the first row, where INT_MAX + 1 does not fit an int. As floats, 2147483647 is
    // stored as 2^31 and 1073741825 as 2^30, so the expected sizes carry that rounding.
    const struct {
        int highest;
        int frames;
        float bands;
    } cases[] = {{2147483647, 2147483647, 2147483648.0f}, {2147483646, 2147483647, 2147483647.0f},
                 {1073741824, 1073741825, 1073741825.0f}};
    for (const auto& c : cases) {
        // Going through the script also checks that numbers this large survive the conversion from
        // Lua to int.
        ASSERT_TRUE(run("local b = GetApplication():GetChildByName('ok', false) b:SetTexture('data/button.png', 0, 0, 0, " +
                        std::to_string(c.highest) + ")"));
        EXPECT_EQ(b->GetTexture()->GetFrames(), c.frames) << c.highest;
        EXPECT_EQ(b->bounds.size.x, 100.0f) << c.highest;
        EXPECT_EQ(b->bounds.size.y, 200.0f / c.bands) << c.highest;
        EXPECT_EQ(b->getCenter().y, 100.0f / c.bands) << c.highest;
        EXPECT_EQ(b->disabledFrame, c.highest);
        // The normal band: the top sliver of the strip.
        frame();
        const std::vector<Quad> quads = render();
        ASSERT_EQ(quads.size(), 1u) << c.highest;
        EXPECT_EQ(quads[0].v0, 0.0f) << c.highest;
        // The sliver must not collapse to nothing: even in the third case, which has the thickest
        // bands, it is at most 1 / 2^30, about 9.3e-10, of the texture.
        EXPECT_GT(quads[0].v1, 0.0f) << c.highest;
        EXPECT_LT(quads[0].v1, 1e-6f) << c.highest;
    }
}

TEST_F(ButtonTest, AClickFiresTheActionOnlyWhenPressAndReleaseHitTheEnabledButton)
{
    SimpleButton* b = button();
    std::vector<std::string> calls;
    moveTo(160, 80);
    // Without an action the press is taken, the release is not, and the pressed band stays.
    press();
    release();
    EXPECT_EQ(band(b), 1);
    // Leaving and entering again clears the pressed state that the untaken release left behind, so
    // the next click starts afresh.
    moveTo(10, 10);
    moveTo(160, 80);

    b->setAction(guitest::recorder<wf::GUIElement>(calls).get());
    press();
    release();
    EXPECT_EQ(calls, std::vector<std::string>{"ok"});
    // Press, leave, release: nothing.
    press();
    moveTo(10, 10);
    release();
    moveTo(160, 80);
    // Disabled: the release is not taken and fires nothing.
    b->SetEnabled(false);
    press();
    release();
    // Still the one call from the full click; neither the abandoned press nor the disabled click
    // added any.
    EXPECT_EQ(calls.size(), 1u);

    // A right click on the enabled button runs the right action.
    b->SetEnabled(true);
    // The right action is a method name plus a Lua table: the call arrives as
    // target:onRight(button), and the table records the button's name for the later check.
    ASSERT_TRUE(run("target = {} function target:onRight(button) self.seen = button:GetName() end "
                    "GetApplication():GetChildByName('ok', false):SetRightAction('onRight', target)"));
    send(wf::InputEvent::RightMouseDown, 2);
    send(wf::InputEvent::RightMouseUp, 2);
    ASSERT_TRUE(run("assert(target.seen == 'ok') target = nil"));
}

TEST_F(ButtonTest, AButtonDestroyedWhilePressedFiresNothingOnRelease)
{
    // The application still holds the button under the mouse, but a destroyed button is done.
    SimpleButton* b = button();
    std::vector<std::string> calls;
    b->setAction(guitest::recorder<wf::GUIElement>(calls).get());
    ASSERT_TRUE(run("target = {} function target:onRight() self.seen = true end "
                    "GetApplication():GetChildByName('ok', false):SetRightAction('onRight', target)"));
    // Keeps the object alive past Destroy(), so the releases can still reach it.
    const ph::Pointer<SimpleButton> held(b);
    moveTo(160, 80);
    press();
    // Both mouse buttons go down before the button is destroyed, so each release below would
    // complete a click if the button still reacted.
    send(wf::InputEvent::RightMouseDown, 2);
    b->Destroy();
    release();
    send(wf::InputEvent::RightMouseUp, 2);
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(run("assert(not target.seen) target = nil"));
}

TEST_F(ButtonTest, ThePixelTestUnlessTheWholeBoxCountsAndSuspensionDoesNotMatter)
{
    SimpleButton* b = button();
    // Unlike a label, a suspended button can still be hovered.
    b->SetSuspended(true);
    moveTo(160, 80);
    EXPECT_EQ(app->hoveredElement.get(), b);
    // The box starts at x = 150, so 249 falls on picture column 99.
    moveTo(249, 80);  // the transparent column
    EXPECT_EQ(app->hoveredElement.get(), nullptr);
    b->SetHitTestBoundsOnly(true);
    moveTo(249, 81);
    EXPECT_EQ(app->hoveredElement.get(), b);
}

TEST_F(ButtonTest, OpacityAndTheCaption)
{
    SimpleButton* b = button();
    b->SetOpacity(0.5f);
    frame();
    std::vector<Quad> quads = render();
    ASSERT_EQ(quads.size(), 1u);  // the caption stays hidden
    // 255 * 0.5 = 127.5 is cut to 127.
    EXPECT_EQ(quads[0].color >> 24, 127u);
    b->SetOpacity(0.005f);
    frame();
    // Nothing is drawn at all, although 255 * 0.005 would still leave an alpha of 1: very low
    // opacities are skipped outright, not rounded to zero.
    EXPECT_TRUE(render().empty());
    b->SetOpacity(1);

    SimpleLabel* caption = b->GetCaption();
    EXPECT_EQ(caption->GetName(), "caption:ok");
    EXPECT_EQ(caption->GetText(), "caption:ok");
    EXPECT_EQ(caption->GetTextColor(), 0xFF000000u);
    EXPECT_FALSE(caption->IsVisible());
    EXPECT_EQ(caption->Parent(), b);
    caption->SetText("AB");
    b->SetX(201);
    frame();
    render();
    // The caption's coordinates are relative to the button's box, at its centre (100 / 2, 50 / 2),
    // so moving the button to 201 leaves them alone.
    EXPECT_EQ(caption->GetX(), 50.0f);
    EXPECT_EQ(caption->GetY(), 25.0f);
    caption->SetVisible(true);
    frame();
    EXPECT_GT(render().size(), 1u);
}

TEST_F(ButtonTest, TheButtonFollowsTheMouse)
{
    SimpleButton* b = button();
    moveTo(400, 300);
    b->attachToMouse();
    // Attaching moves the button at once, without a frame. It sits up and to the right of the
    // mouse with a gap of one: x = 400 + 50 + 1 = 451 and y = 300 - 25 - 1 = 274. Later moves are
    // picked up in the next frame, giving 500 + 51 = 551.
    EXPECT_EQ(b->GetX(), 451.0f);
    EXPECT_EQ(b->GetY(), 274.0f);
    moveTo(500, 400);
    frame();
    EXPECT_EQ(b->GetX(), 551.0f);
    b->detachFromMouse();
    moveTo(10, 10);
    frame();
    EXPECT_EQ(b->GetX(), 551.0f);
}

TEST_F(ButtonTest, EnteringPlaysTheOverSoundAndAClickRestartsTheActionSound)
{
    audiotest::writeConstant(game + "/data/click.wav", 44100, 8000);
    audiotest::writeConstant(game + "/data/hover.wav", 44100, 8000);
    wf::AudioTrack* click = wf::AudioManager::instance().addSound("click", "data/click.wav");
    wf::AudioTrack* hover = wf::AudioManager::instance().addSound("hover", "data/hover.wav");
    ASSERT_NE(click, nullptr);
    ASSERT_NE(hover, nullptr);
    SimpleButton* b = button();
    b->SetActionSound("click");
    b->SetMouseOverSound("hover");
    std::vector<std::string> calls;
    b->setAction(guitest::recorder<wf::GUIElement>(calls).get());

    b->SetEnabled(false);
    moveTo(160, 80);  // the over sound plays for a disabled button too
    EXPECT_TRUE(hover->isPlaying());
    b->SetEnabled(true);
    EXPECT_FALSE(click->isPlaying());
    press();
    release();
    EXPECT_TRUE(click->isPlaying());
    // At 44100 Hz, 4410 frames are 0.1 seconds, so the track must have passed 0.09.
    mix(4410);
    EXPECT_GT(click->getPosition(), 0.09f);
    press();
    release();
    EXPECT_TRUE(click->isPlaying());
    // Nothing is mixed after the second click, so a track that merely went on playing would still
    // stand near 0.1; a position near zero proves the restart.
    EXPECT_LT(click->getPosition(), 0.01f);
    EXPECT_EQ(calls.size(), 2u);

    // A name that is not loaded leaves the slot empty.
    b->SetActionSound("missing");
    EXPECT_FALSE(b->actionSound);
}

using PanelTest = WidgetFixture;

TEST_F(PanelTest, APlainPanelFillsItsBoxAndATexturedOneStretchesItsTintedTexture)
{
    // The factory takes the colour as red, green, blue, alpha, while SetBgColor takes alpha first;
    // both calls here give 0x80000000.
    ASSERT_TRUE(run("dim = CreateSimplePanelSolid('dim', 1024, 768, 0, 0, 0, 128) GetApplication():Add(dim)"));
    SimplePanel* dim = dynamic_cast<SimplePanel*>(app->GetChildByName("dim", false));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->GetBgColor(), 0x80000000u);
    ASSERT_TRUE(run("local c = dim:GetBgColor() dim:SetBgColor(128, 0, 0, 0) assert(dim:GetBgColor() == c) dim = nil"));
    frame();
    std::vector<Quad> quads = render();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x0, 0);
    EXPECT_EQ(quads[0].y0, 0);
    EXPECT_EQ(quads[0].x1, 1024);
    EXPECT_EQ(quads[0].y1, 768);
    EXPECT_EQ(quads[0].color, 0x80000000u);
    dim->SetOpacity(0.009f);
    frame();
    EXPECT_TRUE(render().empty());
    // Takes the first panel out so that the next render holds only the two textured ones.
    app->Remove(dim);

    picture("data/frame.png", 64, 32, [](int x, int) { return x < 32 ? 0xFFFFFFFFu : 0u; });
    // A size of 0 x 0 takes the texture's own size, 64 x 32.
    SimplePanel* natural = add(CreateSimplePanelTextured("natural", 0, 0, "data/frame.png"));
    EXPECT_EQ(natural->bounds.size.x, 64.0f);
    EXPECT_EQ(natural->bounds.size.y, 32.0f);
    SimplePanel* stretched = add(CreateSimplePanelTextured("stretched", 300, 100, "data/frame.png"));
    stretched->SetXY(100, 200);
    stretched->SetBgColor(255, 255, 0, 0);
    frame();
    quads = render();
    ASSERT_EQ(quads.size(), 2u);
    // Picks the stretched panel by its left edge, so the check does not depend on drawing order.
    const Quad& q = quads[0].x0 == 100 ? quads[0] : quads[1];
    EXPECT_EQ(q.x1, 400);
    EXPECT_EQ(q.y1, 300);
    EXPECT_EQ(q.color, 0xFFFF0000u);
}

TEST_F(PanelTest, APlainPanelIsHitEverywhereATexturedOneWhereItsTextureShows)
{
    SimplePanel* plain = add(CreateSimplePanelSolid("plain", 100, 100, 0, 0, 0, 255));
    plain->SetSuspended(true);
    picture("data/half.png", 64, 32, [](int x, int) { return x < 32 ? 0xFFFFFFFFu : 0u; });
    // The 64-wide texture is drawn 200 wide, but the hit test reads it unstretched from the
    // panel's top-left corner. At x = 540 the local x is 40, in the clear half, although
    // stretching would map it to texel 12, which is opaque. At x = 600 the local x is 100, past
    // the texture's 64 columns.
    SimplePanel* textured = add(CreateSimplePanelTextured("textured", 200, 32, "data/half.png"));
    textured->SetXY(500, 0);
    frame();
    render();
    moveTo(99, 99);
    // The plain panel is suspended and still hit, as the button is.
    EXPECT_EQ(app->hoveredElement.get(), plain);
    moveTo(510, 10);
    EXPECT_EQ(app->hoveredElement.get(), textured);
    moveTo(540, 10);  // a transparent texel
    EXPECT_EQ(app->hoveredElement.get(), nullptr);
    moveTo(600, 10);  // inside the box, beyond the texture's size
    EXPECT_EQ(app->hoveredElement.get(), nullptr);
}

}  // namespace
