/*
 * Drives scroll views, progress bars and sliders inside a started application on the recording
 * device. The scrolling cases build a view through a fixture helper that leaves the current
 * content in a shared field, then read the content's rectangle back after each scroll. The slider
 * cases keep two inputs in step: the button state of the window, set by posted messages, and the
 * events routed through the application. The button goes down before the press is sent and is let
 * go only after the release, so a drag sees both agree.
 */
#include "framework/gui/ScrollView.h"

#include "GuiTestSupport.h"
#include "framework/gui/ListView.h"
#include "framework/gui/ProgressBar.h"
#include "framework/gui/Slider.h"
#include "framework/gui/TextField.h"

namespace {

using wf::ProgressBar;
using wf::ScrollView;
using wf::Slider;

class ScrollViewTest : public guitest::GuiFixture {
protected:
    // A view 100 high at (0, 50) over a content of the given height.
    ScrollView* view(float contentHeight, float step = 1)
    {
        // add() gives up the creating reference, so from here the scene owns the view and the raw
        // pointer lasts only while it stays there.
        ScrollView* v = add(new ScrollView);
        v->SetRect(0, 50, 200, 100);
        v->SetScrollStep(step);
        content = new wf::GUIControl;
        // The 7 differs from the view's x of 0, so a test can tell whether scrolling touches x.
        content->SetRect(7, 0, 200, contentHeight);
        v->SetContentView(content);
        // The view holds its own reference by now; the fixture's pointer is good only while the
        // view keeps this content.
        content->Release();
        return v;
    }
    float scrolledBy(ScrollView* v, float position)
    {
        v->ScrollTo(position);
        // The view's top is at 50, so a content whose top stands at -40 has been scrolled by 90.
        return 50 - content->GetRect().origin.y;
    }
    // The window's left button, as the tracking reads it.
    void holdLeftButton(bool down)
    {
        PostMessageA(app->window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, MAKELPARAM(1, 1));
        MSG msg;
        // Dispatching until the queue is empty makes the new button state take effect before the
        // helper returns.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        engine->Input_ResetFrame();
    }
    // Not owned; each call of view() points it at the newest content.
    wf::GUIControl* content = nullptr;
};

TEST_F(ScrollViewTest, ScrollingGoesInWholeStepsWithinTheOverflow)
{
    // 250 of content in a view of 100 overflows by 150, which is five steps of 30. 95 therefore
    // lands on 90, 1000 on 150 and -10 on 0.
    ScrollView* v = view(250, 30);
    EXPECT_EQ(content->Parent(), v);
    EXPECT_FLOAT_EQ(scrolledBy(v, 95), 90);
    EXPECT_FLOAT_EQ(scrolledBy(v, 1000), 150);
    EXPECT_FLOAT_EQ(scrolledBy(v, -10), 0);
    EXPECT_FLOAT_EQ(content->GetRect().origin.x, 7);  // x is left alone
    frame();
    EXPECT_EQ(v->overflow, ScrollView::TallerThanView);
    EXPECT_TRUE(content->isClipping());
    EXPECT_EQ(content->clippingRect().size.y, 100);

    // One content exactly as high as the view and one lower: neither overflows, so no scroll
    // position moves it.
    for (float h : {100.0f, 40.0f}) {
        ScrollView* fits = view(h, 30);
        EXPECT_FLOAT_EQ(scrolledBy(fits, 95), 0) << h;
        // Puts the content above the view's top on purpose; the next update has to bring it back
        // to 50.
        content->SetRect(0, 0, 200, h);
        frame();
        EXPECT_FALSE(content->isClipping());
        EXPECT_FLOAT_EQ(content->GetRect().origin.y, 50);  // held at the top
    }
}

TEST_F(ScrollViewTest, ReplacingTheContentRemovesTheOldOne)
{
    ScrollView* v = view(250);
    // This extra reference keeps the old content alive after the view lets go of it, so its parent
    // can still be read.
    ph::Pointer<wf::GUIControl> old(content);
    wf::GUIControl* other = add(new wf::GUIControl);
    v->SetContentView(other);
    EXPECT_EQ(old->Parent(), nullptr);
    EXPECT_EQ(other->Parent(), v);
    v->SetContentView(nullptr);
    // Still readable because a removal hands its reference to the fixture's pool, which is drained
    // in TearDown.
    EXPECT_EQ(other->Parent(), nullptr);
    EXPECT_EQ(v->GetContentView(), nullptr);
}

TEST_F(ScrollViewTest, TheContentIsUpdatedOncePerFrame)
{
    ScrollView* v = add(new ScrollView);
    v->SetRect(0, 0, 200, 40);
    auto* field = new wf::TextField;
    field->SetEditable(true);
    field->SetName("field");
    auto* list = new wf::ListView;
    list->SetLineHeight(20);
    list->AddItem("a", 1);
    list->AddItem("b", 2);
    list->AddItem("c", 3);
    list->Add(field);
    field->Release();
    v->SetContentView(list);
    list->Release();
    std::vector<std::string> fired;
    list->setAction(guitest::recorder<wf::GUIControl>(fired).get());
    // The list is both the content and a control with a key of its own. A second update in the
    // same frame would type the letter twice or fire the action twice.
    list->SetKeyEquivalent(VK_RETURN);
    frame({'A'});
    frame({VK_RETURN});
    EXPECT_EQ(field->GetText(), "a");
    EXPECT_EQ(fired.size(), 1u);
    // Three lines of 20 make 60, which overflows the view's 40 by 20, so scrolling by 15 is within
    // range.
    EXPECT_FLOAT_EQ(list->GetRect().size.y, 60);
    EXPECT_TRUE(list->isClipping());
    v->ScrollTo(15);
    EXPECT_FLOAT_EQ(list->GetRect().origin.y, -15);
}

TEST_F(ScrollViewTest, ProgressValuesClampAndTheFillKeepsItsMargins)
{
    ProgressBar* bar = add(new ProgressBar);
    for (auto [in, out] : {std::pair{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}}) {
        bar->SetValue(in);
        EXPECT_FLOAT_EQ(bar->GetProgress(), out);
    }
    bar->SetRect(10, 20, 100, 20);
    bar->SetHorizontalMargin(10);
    bar->SetVerticalMargin(4);
    // Each margin is the total of both sides: (100 - 10) * 0.5 gives a width of 45, and 20 - 4 a
    // height of 16.
    bar->SetValue(0.5f);
    bar->SetProgressTexture("missing");
    const auto v = render();
    ASSERT_GE(v.size(), 4u);
    // The untextured fill: 45 from x + 5, 16 from y + 2.
    bool found = false;
    // Vertices come in fours, and the first and third are opposite corners: (15, 22) and (60, 38).
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i].x == 15 && v[i].y == 22 && v[i + 2].x == 60 && v[i + 2].y == 38)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(ScrollViewTest, ASliderDragsItsValueAndFiresByItsMode)
{
    for (const bool continuous : {false, true}) {
        Slider* s = add(new Slider);
        s->SetName("s");
        s->SetRect(0, 0, 100, 20);
        s->SetKnobSize(20);
        s->SetContinuous(continuous);
        std::vector<std::string> fired;
        s->setAction(guitest::recorder<wf::GUIControl>(fired).get());
        holdLeftButton(true);
        moveTo(60, 10);
        send(wf::InputEvent::MouseDown, 1);
        // The knob's centre travels from 10 to 90, a way of 80, so a press at 60 gives (60 - 10) /
        // 80 = 0.625 and 90 gives 1.
        EXPECT_FLOAT_EQ(s->GetValue(), 0.625f);
        EXPECT_FLOAT_EQ(s->knobPosition().x, 60);
        moveTo(90, 10);
        EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
        // A continuous slider has fired at the press and at the move, and fires once more at the
        // release; the other kind fires at the release only.
        EXPECT_EQ(fired.size(), continuous ? 2u : 0u);
        send(wf::InputEvent::MouseUp, 1);
        holdLeftButton(false);
        EXPECT_EQ(fired.size(), continuous ? 3u : 1u);
        EXPECT_FALSE(app->isTrackingMouse());
        s->Destroy();
        moveTo(500, 500);
    }
    // Disabled: the press is consumed and starts nothing.
    Slider* s = add(new Slider);
    s->SetRect(0, 0, 100, 20);
    s->SetEnabled(false);
    // Called on the slider directly because send() does not hand back the result.
    EXPECT_TRUE(s->mouseDown(wf::InputEvent(wf::InputEvent::MouseDown, 50, 10)));
    EXPECT_FALSE(app->isTrackingMouse());
}

TEST_F(ScrollViewTest, ASliderDestroyedDuringItsDragTakesNoFurtherPart)
{
    // Destroyed by its own continuous action at the press, between two moves (a timer, say),
    // or with the panel it sits in. The application keeps it as the hovered element until the
    // drag ends.
    enum How { ByItsAction, FromOutside, WithItsPanel };
    for (const How how : {ByItsAction, FromOutside, WithItsPanel}) {
        wf::Element* panel = add(new wf::Element);
        Slider* s = add(new Slider, panel);
        s->SetName("s");
        s->SetRect(0, 0, 100, 20);
        s->SetKnobSize(20);
        s->SetContinuous(true);
        std::vector<std::string> fired;
        // Held by its concrete type, since the helper recorder() returns the base type, which has
        // no hook to set.
        auto action = ph::adopt(new guitest::Recorder<wf::GUIControl>(fired));
        if (how == ByItsAction)
            action->then = [](wf::GUIControl* c) { c->Destroy(); };
        s->setAction(action.get());
        holdLeftButton(true);
        moveTo(60, 10);
        send(wf::InputEvent::MouseDown, 1);
        if (how != ByItsAction) {
            moveTo(70, 10);
            (how == WithItsPanel ? static_cast<wf::Object*>(panel) : s)->Destroy();
        }
        const std::size_t before = fired.size();
        const float value = s->GetValue();
        moveTo(90, 10);
        send(wf::InputEvent::MouseUp, 1);
        holdLeftButton(false);
        // The press fires once; the slider destroyed later has also fired for the move to 70.
        // After that neither the count nor the value may change.
        EXPECT_EQ(before, how == ByItsAction ? 1u : 2u) << how;
        EXPECT_EQ(fired.size(), before) << how;
        EXPECT_FLOAT_EQ(s->GetValue(), value) << how;
        EXPECT_FALSE(app->isTrackingMouse());
        moveTo(500, 500);
        panel->Destroy();
    }
}

}  // namespace
