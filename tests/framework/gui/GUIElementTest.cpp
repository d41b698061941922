#include "framework/gui/GUIElement.h"

#include "GuiTestSupport.h"

namespace {

using guitest::GuiFixture;
using wf::GUIElement;
using wf::GUIState;

class GUIElementTest : public GuiFixture {
protected:
    // An element with a 100 x 50 hit rectangle at (x, y), placed in the scene and laid out.
    GUIElement* element(float x, float y, const std::string& name = "e")
    {
        GUIElement* e = add(new GUIElement);
        e->SetName(name);
        e->setBounds(ph::Rect_t<float>(0, 0, 100, 50));
        e->SetXY(x, y);
        render();
        return e;
    }
    // A handler at the end of the element's chain that tells which button events passed on.
    struct Catcher : wf::Element {
        bool mouseDown(const wf::InputEvent&) override { return note("down"); }
        bool mouseUp(const wf::InputEvent&) override { return note("up"); }
        bool rightMouseDown(const wf::InputEvent&) override { return note("rightDown"); }
        bool rightMouseUp(const wf::InputEvent&) override { return note("rightUp"); }
        bool note(const char* what)
        {
            passed.push_back(what);
            return true;
        }
        std::vector<std::string> passed;
    };
};

TEST_F(GUIElementTest, ANewElementIsEnabledOnlyAndHitsOnlyItsOrigin)
{
    GUIElement* e = add(new GUIElement);
    EXPECT_EQ(e->state, GUIState::enabled);
    render();
    EXPECT_TRUE(e->testPoint(ph::Vector<float>(0, 0)));
    EXPECT_FALSE(e->testPoint(ph::Vector<float>(0.5f, 0)));
}

TEST_F(GUIElementTest, TheScreenBoxTakesTheOwnScaleAndTheWorldMappedOrigin)
{
    wf::Element* parent = add(new wf::Element);
    parent->SetScale(2);
    GUIElement* e = add(new GUIElement, parent);
    e->SetScale(2);
    e->SetXY(10, 20);
    e->setBounds(ph::Rect_t<float>(5, 5, 30, 10));
    render();
    const ph::Rect_t<float> box = e->getScreenBounds();
    // Origin: parent x2 of (10 + 2 * 5, 20 + 2 * 5); size: the element's own scale only.
    EXPECT_FLOAT_EQ(box.origin.x, 40);
    EXPECT_FLOAT_EQ(box.origin.y, 60);
    EXPECT_FLOAT_EQ(box.size.x, 60);
    EXPECT_FLOAT_EQ(box.size.y, 20);
    // Edges included.
    EXPECT_TRUE(e->testPoint(ph::Vector<float>(100, 80)));
    EXPECT_FALSE(e->testPoint(ph::Vector<float>(100.5f, 80)));
    // New bounds count from the next transform update.
    e->setBounds(ph::Rect_t<float>(0, 0, 1, 1));
    EXPECT_TRUE(e->testPoint(ph::Vector<float>(100, 80)));
    render();
    EXPECT_FALSE(e->testPoint(ph::Vector<float>(100, 80)));
}

TEST_F(GUIElementTest, ButtonEventsSetTheStateAndPassOnOnlyWhenDisabled)
{
    for (const bool enabled : {true, false}) {
        Catcher* catcher = add(new Catcher);
        GUIElement* e = element(0, 0);
        e->nextResponder = catcher;
        e->SetEnabled(enabled);
        std::vector<std::string> actions;
        e->setActionIn(guitest::recorder<GUIElement>(actions, "in ").get());
        e->setActionOut(guitest::recorder<GUIElement>(actions, "out ").get());
        e->setAction(guitest::recorder<GUIElement>(actions, "main ").get());

        moveTo(10, 10);
        EXPECT_TRUE(e->hasState(GUIState::mouseInside));
        send(wf::InputEvent::MouseDown, 1);
        EXPECT_TRUE(e->hasState(GUIState::leftPressed));
        send(wf::InputEvent::RightMouseDown, 2);
        EXPECT_TRUE(e->hasState(GUIState::rightPressed));
        send(wf::InputEvent::RightMouseUp, 2);
        EXPECT_FALSE(e->hasState(GUIState::rightPressed));
        send(wf::InputEvent::MouseUp, 1);
        EXPECT_FALSE(e->hasState(GUIState::leftPressed));
        // Leaving with the button held clears the pressed bit.
        send(wf::InputEvent::MouseDown, 1);
        moveTo(500, 500);
        EXPECT_EQ(e->state & ~GUIState::enabled, 0u);

        // The element never fires its main action itself.
        if (enabled) {
            EXPECT_EQ(actions, (std::vector<std::string>{"in e", "out e"}));
            EXPECT_TRUE(catcher->passed.empty());
        } else {
            EXPECT_TRUE(actions.empty());
            EXPECT_EQ(catcher->passed, (std::vector<std::string>{"down", "rightDown", "rightUp", "up", "down"}));
        }
        e->Destroy();
        catcher->Destroy();
    }
}

TEST_F(GUIElementTest, TheHoverCursorShowsWhileInsideAndFollowsANameChange)
{
    ph::Pointer<wf::Cursor> arrow = app->addCursor("arrow");
    ph::Pointer<wf::Cursor> hand = app->addCursor("hand");
    ph::Pointer<wf::Cursor> grab = app->addCursor("grab");
    app->setCursor(arrow.get());
    GUIElement* e = element(0, 0);
    std::vector<std::string> actions;
    e->setActionIn(guitest::recorder<GUIElement>(actions, "in ").get());
    e->SetCursorName("hand");

    moveTo(10, 10);
    EXPECT_EQ(app->getCursor(), hand.get());
    // Renamed while shown: at once, with one more entry action.
    e->SetCursorName("grab");
    EXPECT_EQ(app->getCursor(), grab.get());
    EXPECT_EQ(actions, (std::vector<std::string>{"in e", "in e"}));
    // Leaving gives back the cursor from before the first entry.
    moveTo(500, 500);
    EXPECT_EQ(app->getCursor(), arrow.get());

    // Unknown names change nothing; a disabled element still shows its cursor.
    e->SetCursorName("none");
    moveTo(10, 10);
    EXPECT_EQ(app->getCursor(), arrow.get());
    moveTo(500, 500);
    e->SetCursorName("hand");
    e->SetEnabled(false);
    moveTo(10, 10);
    EXPECT_EQ(app->getCursor(), hand.get());
    moveTo(500, 500);
    EXPECT_EQ(app->getCursor(), arrow.get());
    // A name set while outside waits for the next entry.
    e->SetCursorName("grab");
    EXPECT_EQ(app->getCursor(), arrow.get());
    app->setCursor(nullptr);
}

}  // namespace
