/*
 * Exercises a list view through the application: how its rows set its height, how a mouse release
 * becomes a selection, how clipping limits that, and what it draws. The shared helper builds a
 * three-row list and runs one frame, so the height is laid out before a click is sent. Clicks
 * travel through the application's routing and the tests then read the selection back. Drawing is
 * judged from the recorded vertices, taken four to a quad.
 */
#include "framework/gui/ListView.h"

#include "GuiTestSupport.h"

namespace {

using wf::ListView;

class ListViewTest : public guitest::GuiFixture {
protected:
    // Three rows of 20 at (0, 100), 200 wide.
    ListView* list()
    {
        ListView* l = add(new ListView);
        l->SetName("list");
        l->SetRect(0, 100, 200, 0);
        l->SetLineHeight(20);
        // The value is computed before the row goes in, so the rows get 0, 10 and 20.
        for (const char* row : {"one", "two", "three"})
            l->AddItem(row, static_cast<int>(l->itemCount()) * 10);
        frame();
        render();
        return l;
    }
};

TEST_F(ListViewTest, RowsLayOutTheHeightAndTheFontGivesTheRowHeight)
{
    ListView* l = add(new ListView);
    // A row with an empty name is refused, and a list without rows is laid out 1 high, not 0.
    l->AddItem("", 1);
    frame();
    EXPECT_EQ(l->itemCount(), 0u);
    EXPECT_FLOAT_EQ(l->GetRect().size.y, 1);
    l->SetAttribute("Font name", ph::string("SystemFont"));
    EXPECT_FLOAT_EQ(l->GetLineHeight(), 20);
    l->SetAttribute("Font size", 2.0f);
    EXPECT_FLOAT_EQ(l->GetLineHeight(), 40);
    // Names may repeat: selecting by name takes the first match, while selecting by value can
    // reach the second.
    l->AddItem("a", 1);
    l->AddItem("a", 2);
    frame();
    EXPECT_FLOAT_EQ(l->GetRect().size.y, 80);
    l->SelectItem("a");
    EXPECT_EQ(l->GetSelectedPos(), 0);
    l->SelectItem(2);
    EXPECT_EQ(l->GetSelectedPos(), 1);
    // An unknown name and positions outside the rows leave the selection as it was.
    l->SelectItem("missing");
    l->SetSelectedPos(5);
    l->SetSelectedPos(-1);
    EXPECT_EQ(l->GetSelectedPos(), 1);
    l->RemoveAllItems();
    EXPECT_EQ(l->GetSelectedPos(), -1);
    EXPECT_EQ(l->GetSelectedItem(), "");
}

TEST_F(ListViewTest, AReleaseSelectsTheRowUnderTheMouseBeforeTheActionRuns)
{
    ListView* l = list();
    std::vector<std::string> seen;
    auto action = ph::adopt(new guitest::Recorder<wf::GUIControl>(seen));
    // Runs after the recorder has stored the control's name, so one firing adds two entries: the
    // name, then the item selected at that moment.
    action->then = [&](wf::GUIControl*) { seen.push_back(l->GetSelectedItem()); };
    l->setAction(action.get());
    struct Case {
        float y;
        int selected;
    };
    // The bottom edge (160) is no row: the selection stays.
    const Case cases[] = {{145, 2}, {100, 0}, {119.5f, 0}, {120, 1}, {160, 1}, {99, 1}};
    // The row is the offset from the top divided by 20: 145 gives 45 / 20, row 2.
    for (const Case& c : cases) {
        click(50, c.y);
        EXPECT_EQ(l->GetSelectedPos(), c.selected) << c.y;
    }
    EXPECT_EQ(seen[0], "list");
    EXPECT_EQ(seen[1], "three");
    // A disabled list still selects, but fires nothing.
    seen.clear();
    l->SetEnabled(false);
    click(50, 105);
    EXPECT_EQ(l->GetSelectedPos(), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ListViewTest, ClippingLimitsWhereAReleaseSelects)
{
    ListView* l = list();
    l->SetClippingRect(0, 100, 200, 30);  // the upper half
    click(50, 145);
    EXPECT_EQ(l->GetSelectedPos(), -1);
    // 125 lies inside the clip, which spans 100 to 130, and falls in row 1; 145 would be row 2 but
    // is outside it.
    click(50, 125);
    EXPECT_EQ(l->GetSelectedPos(), 1);
    // Clipped away completely: the empty intersection is no area, not the point (0, 0).
    l->SetClippingRect(500, 500, 10, 10);
    app->mouseX = app->mouseY = 0;
    l->mouseUp(wf::InputEvent(wf::InputEvent::MouseUp, 0, 0));
    click(50, 105);
    EXPECT_EQ(l->GetSelectedPos(), 1);
}

TEST_F(ListViewTest, DrawingFillsTheSelectedRowAndKeepsTheFontsColourAndScale)
{
    ListView* l = list();
    l->SetAttribute("Font name", ph::string("SystemFont"));
    l->SetLineHeight(20);
    l->SetSelectedPos(1);
    l->SetOpacity(0.5f);
    systemFont->setColor(0x80102030u);
    systemFont->scale = 1.5f;
    const auto v = render();
    bool bar = false;
    // Vertex i is the quad's top-left corner and i + 2 the opposite one; row 1 spans 120 to 140.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i].color == 0x32646464u && v[i].x == 0 && v[i].y == 120 && v[i + 2].x == 200 && v[i + 2].y == 140)
            bar = true;
    EXPECT_TRUE(bar);
    // Row text: white at the list's opacity.
    EXPECT_EQ(v.back().color, 0x7FFFFFFFu);
    EXPECT_EQ(systemFont->getColor(), 0x80102030u);
    EXPECT_FLOAT_EQ(systemFont->scale, 1.5f);
    systemFont->setColor(0xFFFFFFFFu);
    systemFont->scale = 1;
}

TEST_F(ListViewTest, WithoutAFontNameOnlyTheSelectionIsDrawn)
{
    ListView* l = list();
    l->SetSelectedPos(0);
    EXPECT_EQ(render().size(), 4u);  // the bar
    EXPECT_EQ(pr::resourceCache->fonts.count(""), 0u);
}

}  // namespace
