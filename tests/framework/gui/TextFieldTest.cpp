/*
 * Exercises the text field's typing, editing, notifications, action and drawing. Keys are queued
 * in the engine and picked up by the next update, except in one test that sends them through the
 * window to check the characters the engine derives. Text changes are observed through the
 * notification center by a counter registered for each test. Drawing is checked from the recorded
 * quads, and because the system font is shared, tests that alter it put its values back at the
 * end.
 */
#include "framework/gui/TextField.h"

#include "GuiTestSupport.h"
#include "framework/app/NotificationCenter.h"

namespace {

using wf::TextField;

// Counts the "TextChanged" notifications of one field.
class ChangeCounter : public wf::NotificationObserver {
public:
    void invoke(wf::Notification* n) override
    {
        ++count;
        lastSender = n->sender;
    }
    int count = 0;
    // Kept only to be compared with the field's address; it is not dereferenced.
    void* lastSender = nullptr;
};

class TextFieldTest : public guitest::GuiFixture {
protected:
    // The base fixture comes first because it starts the application. No sender is named when the
    // counter is registered, so it also hears fields that are created later.
    void SetUp() override
    {
        GuiFixture::SetUp();
        counter = ph::adopt(new ChangeCounter);
        wf::NotificationCenter::instance()->addObserver(wf::textChangedName, nullptr, counter.get());
    }
    // The notification center is dealt with first, while the application still exists; the base
    // teardown deletes it.
    void TearDown() override
    {
        wf::NotificationCenter::instance()->removeObserver(nullptr);
        GuiFixture::TearDown();
    }

    TextField* field(const std::string& text = "", bool editable = true)
    {
        TextField* f = add(new TextField(text));
        f->SetName("field");
        f->SetEditable(editable);
        return f;
    }
    // The top-left corners of the glyph quads drawn by one frame, as "x,y".
    std::vector<std::string> glyphCorners()
    {
        std::vector<std::string> out;
        const auto v = render();
        // Takes the first of each four vertices and cuts its position to whole numbers. A quad of
        // any kind counts, so the caret adds an entry as well.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4)
            out.push_back(std::to_string(static_cast<int>(v[i].x)) + "," + std::to_string(static_cast<int>(v[i].y)));
        return out;
    }

    ph::Pointer<ChangeCounter> counter;
};

TEST_F(TextFieldTest, TypingTakesLettersDigitsAndAllowedSeparators)
{
    struct Case {
        int vk;
        bool separators;
        const char* expected;
    };
    const Case cases[] = {
        {'A', true, "a"},
        {'7', true, "7"},
        {VK_SPACE, true, " "},
        {VK_OEM_PERIOD, true, "."},
        {VK_OEM_MINUS, true, "-"},
        {VK_SPACE, false, ""},
        {VK_OEM_PERIOD, false, ""},
        {'B', false, "b"},
        {VK_OEM_1, true, ""},  // ';' is no separator
        {VK_ESCAPE, true, ""},
        {VK_TAB, true, ""},
    };
    // One field serves all the cases, so it is emptied before each key and the result comes from
    // that key alone.
    TextField* f = field();
    for (const Case& c : cases) {
        f->SetText("");
        f->SetAcceptsSeparatorCharacters(c.separators);
        frame({c.vk});
        EXPECT_EQ(f->GetText(), c.expected) << "vk " << c.vk;
    }
    // Only the frame's last key press counts; a non-editable field takes nothing.
    f->SetText("");
    frame({'A', 'B', 'C'});
    EXPECT_EQ(f->GetText(), "c");
    f->SetEditable(false);
    frame({'A'});
    EXPECT_EQ(f->GetText(), "c");
}

TEST_F(TextFieldTest, MaxLengthBackspaceAndNotifications)
{
    TextField* f = field("abc");
    EXPECT_EQ(counter->count, 0);  // the initial text posts nothing
    // The field is already full at three characters, so the next key is dropped, and a dropped key
    // posts no notification.
    f->SetMaxLength(3);
    frame({'D'});
    EXPECT_EQ(f->GetText(), "abc");
    EXPECT_EQ(counter->count, 0);
    frame({VK_BACK});
    EXPECT_EQ(f->GetText(), "ab");
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(counter->lastSender, f);
    // Lowering the limit does not shorten the text already there.
    f->SetMaxLength(1);
    EXPECT_EQ(f->GetText(), "ab");
    // Setting the text it already has posts nothing.
    f->SetText("ab");
    EXPECT_EQ(counter->count, 1);
    // Two of the three backspaces remove a character, which takes the count from 1 to 3. The last
    // finds the field empty and posts nothing.
    frame({VK_BACK});
    frame({VK_BACK});
    frame({VK_BACK});
    EXPECT_EQ(f->GetText(), "");
    EXPECT_EQ(counter->count, 3);
}

TEST_F(TextFieldTest, EnterFiresTheActionOfAnEnabledFieldOnly)
{
    TextField* f = field("x");
    std::vector<std::string> fired;
    f->setAction(guitest::recorder<wf::GUIControl>(fired).get());
    // Enter fires the action and adds no character to the text.
    frame({VK_RETURN});
    EXPECT_EQ(fired, (std::vector<std::string>{"field"}));
    EXPECT_EQ(f->GetText(), "x");
    // Disabling stops the action only; whether the field takes characters depends on its being
    // editable.
    f->SetEnabled(false);
    frame({VK_RETURN});
    frame({'A'});  // a disabled field still types
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(f->GetText(), "xa");
}

TEST_F(TextFieldTest, TwoEditableFieldsBothTakeTheCharacter)
{
    TextField* a = field();
    TextField* b = field();
    // There is no focus: both fields read the same frame's key, and neither uses it up for the
    // other.
    frame({'A'});
    EXPECT_EQ(a->GetText(), "a");
    EXPECT_EQ(b->GetText(), "a");
}

TEST_F(TextFieldTest, TheWindowsKeysGiveBackspaceEnterEscapeAndRepeats)
{
    // Through the window: the SDL key events become key messages, the engine's window
    // procedure queues them with the character of the key.
    HWND window = app->window;
    ASSERT_NE(window, nullptr);
    struct Case {
        SDL_Scancode key;
        bool repeat;
        int chr;
    };
    const Case cases[] = {
        {SDL_SCANCODE_BACKSPACE, false, 8}, {SDL_SCANCODE_RETURN, false, 13},
        {SDL_SCANCODE_ESCAPE, false, 27},   {SDL_SCANCODE_A, false, 'a'},
        {SDL_SCANCODE_A, true, 'a'},        {SDL_SCANCODE_BACKSPACE, true, 8},
    };
    for (const Case& c : cases) {
        // Clears the character of the previous case. Without this, the repeated A could pass on
        // the value left by the first A.
        engine->Input_ResetFrame();
        ASSERT_TRUE(compat::win32::test::injectKey(window, c.key, true, c.repeat));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        EXPECT_EQ(engine->Input_GetLastChar(), c.chr) << SDL_GetScancodeName(c.key) << " repeat " << c.repeat;
        // A key is released only after its repeat case, so it is still down when the repeat
        // arrives. Backspace, pressed in the first case, is therefore held until the last.
        if (!c.repeat)
            continue;
        ASSERT_TRUE(compat::win32::test::injectKey(window, c.key, false));
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    engine->Input_ResetFrame();
}

TEST_F(TextFieldTest, TextIsDrawnLiterallyWithTheCaretWhenEditable)
{
    TextField* f = field("", false);
    f->SetRect(100, 100, 0, 0);
    EXPECT_TRUE(glyphCorners().empty());  // empty and not editable: nothing
    f->SetEditable(true);
    EXPECT_EQ(glyphCorners().size(), 1u);  // the caret
    f->SetEditable(false);
    // Looks like a printf format, but has to come out as its two characters; the caret then makes
    // three quads.
    f->SetText("%d");
    EXPECT_EQ(glyphCorners().size(), 2u);
    f->SetEditable(true);
    EXPECT_EQ(glyphCorners().size(), 3u);
}

TEST_F(TextFieldTest, AZeroRectangleCentresTheLinesOnItsOrigin)
{
    TextField* f = field("AB\nC", false);
    // Rectangle origin and position add up, so the text is centred on (200, 200). AB is 20 wide
    // and starts at 190; C is 10 wide and starts at 195.
    f->SetXY(100, 100);  // the rectangle's origin follows the position; mapped once more
    f->SetFontSpacing(1);
    // Two lines of 20: the block starts 20 above the origin; each line centred on x.
    EXPECT_EQ(glyphCorners(), (std::vector<std::string>{"190,180", "200,180", "195,200"}));
}

TEST_F(TextFieldTest, TheSharedFontIsUnchangedByDrawingAndMeasuring)
{
    // None of these values matches what the field is given below, so a setting left behind by the
    // field would show.
    systemFont->scale = 1.5f;
    systemFont->rotation = 0.25f;
    systemFont->tracking = 2;
    systemFont->spacing = 1.25f;
    systemFont->setColor(0x80112233u);
    TextField* f = field("AB AB AB", false);
    f->SetRect(0, 0, 30, 40);
    f->SetAttribute("Font size", 2.0f);
    f->SetFontAngle(1);
    f->SetFontTracking(5);
    f->SetFontSpacing(3);
    f->SetColorDef(0xFF00FF00u);
    EXPECT_FALSE(glyphCorners().empty());
    // Measuring applies the field's font settings too, so it has to put the shared ones back just
    // as drawing does.
    EXPECT_GT(f->GetRealStringHeight(), 0.0f);
    EXPECT_FLOAT_EQ(systemFont->scale, 1.5f);
    EXPECT_FLOAT_EQ(systemFont->rotation, 0.25f);
    EXPECT_FLOAT_EQ(systemFont->tracking, 2);
    EXPECT_FLOAT_EQ(systemFont->spacing, 1.25f);
    EXPECT_EQ(systemFont->getColor(), 0x80112233u);
    // The glyphs carry a colour of their own, so restoring only the font's would not be enough.
    EXPECT_EQ(systemFont->glyphs[systemFont->charTable['A']]->GetColor(), 0x80112233u);
    systemFont->scale = 1;
    systemFont->rotation = 0;
    systemFont->tracking = 0;
    systemFont->spacing = 1;
    systemFont->setColor(0xFFFFFFFFu);
}

TEST_F(TextFieldTest, TheColourFollowsHoverSetColoursAndOpacity)
{
    TextField* f = field("A", false);
    f->SetRect(0, 0, 0, 0);
    f->SetOpacity(0.5f);
    // The colour of the first vertex drawn, or 0 when the frame draws nothing.
    auto colour = [&] {
        const auto v = render();
        return v.empty() ? 0u : static_cast<unsigned>(v[0].color);
    };
    // Half of 255, cut to a whole number, is 0x7F.
    EXPECT_EQ(colour(), 0x7FFFFFFFu);  // the font's white, faded
    f->SetColorAccept(0xC0FF0000u);
    EXPECT_EQ(colour(), 0x7FFFFFFFu);  // not hovered
    f->SetColorDef(0x4000FF00u);
    EXPECT_EQ(colour(), 0x4000FF00u);  // as given, without the opacity
    // Sets the hover bit directly, without a mouse move. The accept colour then wins over the
    // default one and is also used as given.
    f->state |= wf::GUIState::mouseInside;
    EXPECT_EQ(colour(), 0xC0FF0000u);
}

TEST_F(TextFieldTest, GetRealStringHeightMeasuresAtTheFontSize)
{
    TextField* f = field("AB AB", false);
    // Wide enough for one line at both sizes: five glyphs of 10 take 50, or 100 at size 2. The
    // rectangle's height of 10 does not limit the result.
    f->SetRect(0, 0, 1000, 10);
    EXPECT_FLOAT_EQ(f->GetRealStringHeight(), 20);  // one line of 20
    f->SetAttribute("Font size", 2.0f);
    EXPECT_FLOAT_EQ(f->GetRealStringHeight(), 40);
    EXPECT_FLOAT_EQ(systemFont->scale, 1);
}

}  // namespace
