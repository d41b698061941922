/*
 * Drives a GUI control through simulated mouse input, key frames and direct handler calls, and
 * checks what it sets off. Sound probes, action recorders and an attribute hook write into one
 * shared journal, so a single comparison proves both which effects happened and their order. The
 * fixture supplies a named control and attaches actions and sounds on request. Tests that reuse
 * the journal for several cases clear it between them, as a leftover entry would fail the next
 * comparison.
 */
#include "framework/gui/GUIControl.h"

#include "GuiTestSupport.h"
#include "framework/gui/ScrollView.h"
#include "framework/media/AudioTrack.h"

#include <functional>

namespace {

using wf::GUIControl;
using wf::GUIState;

// Lives at namespace scope and so outlasts each fixture object; SetUp empties it for the next
// test.
std::vector<std::string> journal;

// A sound that writes its stops and plays into the journal.
class SoundProbe : public wf::AudioTrack {
public:
    // The base is initialised before the member, so it reads the parameter before the move empties
    // it.
    explicit SoundProbe(std::string label) : wf::AudioTrack(label), label(std::move(label)) {}
    void play() override { journal.push_back(label + " play"); }
    // Reports silence even after play(), so the stops expected in the journal show that the
    // control calls stop() without a playing sound.
    bool isPlaying() override { return false; }
    void pause() override {}
    void stop() override { journal.push_back(label + " stop"); }
    void update(float, float) override {}
    float getPosition() override { return 0; }
    std::string label;
};

class GUIControlTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Comes after the base set-up, so that entries made during it are dropped too.
        journal.clear();
    }
    GUIControl* control(float x = 0, float y = 0)
    {
        GUIControl* c = add(new GUIControl);
        c->SetName("c");
        c->SetRect(x, y, 100, 50);
        return c;
    }
    // The local pointer ends with this function; the recorder then lives on through the reference
    // the control holds. Its entries join the prefix and the control's name, giving "action c".
    void withAction(GUIControl* c)
    {
        auto r = ph::adopt(new guitest::Recorder<GUIControl>(journal, "action "));
        c->setAction(r.get());
    }
    void withSounds(GUIControl* c)
    {
        c->actionSound = ph::adopt<wf::AudioTrack>(new SoundProbe("actionSound"));
        c->overSound = ph::adopt<wf::AudioTrack>(new SoundProbe("overSound"));
    }
};

TEST_F(GUIControlTest, AClickReleaseFiresTheActionAndTheSoundsInOrder)
{
    struct Case {
        bool enabled, action, sounds, pressedHere;
        std::vector<std::string> expected;
    };
    // The second row shows that the action sound depends on an action being set: with sounds but
    // no action, only the over sound is heard. The last row gives nothing at all, because a
    // release counts only where the press began.
    const Case cases[] = {
        {true, true, true, true, {"actionSound stop", "actionSound play", "action c", "overSound stop", "overSound play"}},
        {true, false, true, true, {"overSound stop", "overSound play"}},
        {true, true, false, true, {"action c"}},
        {false, true, true, true, {}},
        {true, true, true, false, {}},  // pressed elsewhere, released here
    };
    for (const Case& k : cases) {
        GUIControl* c = control(0, 0);
        c->SetEnabled(k.enabled);
        if (k.action)
            withAction(c);
        if (k.sounds)
            withSounds(c);
        if (k.pressedHere) {
            click(10, 10);
        } else {
            // (500, 500) lies outside the 100 x 50 control, so the press misses it and only the
            // release lands on it.
            moveTo(500, 500);
            send(wf::InputEvent::MouseDown, 1);
            moveTo(10, 10);
            send(wf::InputEvent::MouseUp, 1);
        }
        EXPECT_EQ(journal, k.expected) << k.enabled << k.action << k.sounds << k.pressedHere;
        EXPECT_FALSE(c->hasState(GUIState::leftPressed));
        journal.clear();
        // Moves the mouse off before the control is destroyed, so that the next case does not
        // begin with the old control still hovered.
        moveTo(500, 500);
        c->Destroy();
    }
}

// Calls the handlers directly, so the results are the control's own answers and not the
// application's routing.
TEST_F(GUIControlTest, EveryButtonEventIsConsumedEnabledOrNot)
{
    GUIControl* c = control();
    c->SetEnabled(false);
    const wf::InputEvent e(wf::InputEvent::MouseDown, 10, 10);
    EXPECT_TRUE(c->mouseDown(e));
    EXPECT_TRUE(c->mouseUp(e));
    EXPECT_TRUE(c->rightMouseDown(e));
    EXPECT_TRUE(c->rightMouseUp(e));
    EXPECT_FALSE(c->mouseExited(e));
}

TEST_F(GUIControlTest, TheKeyEquivalentFiresOncePerFrameOfItsKeyDown)
{
    GUIControl* c = control();
    withAction(c);
    withSounds(c);
    // Both 0 and -1 mean no key. The action and sounds are already attached, so an empty journal
    // can't be due to their absence.
    for (int off : {0, -1}) {
        c->SetKeyEquivalent(off);
        frame({VK_RETURN});
    }
    EXPECT_TRUE(journal.empty());
    c->SetKeyEquivalent(VK_RETURN);
    // The key is in the frame twice but gives one set of three entries; unlike a click, it plays
    // no over sound.
    frame({VK_RETURN, VK_RETURN});
    EXPECT_EQ(journal, (std::vector<std::string>{"actionSound stop", "actionSound play", "action c"}));
    frame();
    EXPECT_EQ(journal.size(), 3u);
    c->SetEnabled(false);
    frame({VK_RETURN});
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(GUIControlTest, ADestroyedControlHeldByTheMouseFiresNothingOnRelease)
{
    // The application keeps the control under the mouse until the next hover update, so a
    // control destroyed between press and release (itself, or the panel it sits in) still
    // receives the release.
    const std::pair<const char*, std::function<GUIControl*()>> kinds[] = {
        {"control", [] { return new GUIControl; }},
        {"scroll view", [] { return new wf::ScrollView; }},
    };
    for (const auto& [kind, make] : kinds) {
        for (const bool withPanel : {false, true}) {
            wf::Element* panel = add(new wf::Element);
            GUIControl* c = add(make(), panel);
            c->SetName("c");
            c->SetRect(0, 0, 100, 50);
            withAction(c);
            withSounds(c);
            moveTo(10, 10);
            // Without this check the test could pass for the wrong reason: a control that isn't
            // hovered would not get the release and would also leave the journal empty.
            ASSERT_EQ(app->getHoveredElement(), c) << kind;
            send(wf::InputEvent::MouseDown, 1);
            (withPanel ? static_cast<wf::Object*>(panel) : c)->Destroy();
            send(wf::InputEvent::MouseUp, 1);
            EXPECT_TRUE(journal.empty()) << kind << " " << withPanel;
            journal.clear();
            moveTo(500, 500);
            panel->Destroy();
        }
    }
}

TEST_F(GUIControlTest, AKeyEquivalentFiresNothingOnceItsPanelClosedInTheSamePass)
{
    wf::Element* panel = add(new wf::Element);
    // Both controls answer the same key and both would close the panel. The first one added fires
    // and destroys it, so "other" must stay silent although its key is in the same frame.
    for (const char* name : {"closer", "other"}) {
        GUIControl* c = add(new GUIControl, panel);
        c->SetName(name);
        c->SetKeyEquivalent(VK_RETURN);
        auto r = ph::adopt(new guitest::Recorder<GUIControl>(journal, "action "));
        r->then = [panel](GUIControl*) { panel->Destroy(); };
        c->setAction(r.get());
    }
    frame({VK_RETURN});
    EXPECT_EQ(journal, (std::vector<std::string>{"action closer"}));
}

TEST_F(GUIControlTest, HoverActionsCursorAndTheUnscaledHitBox)
{
    ph::Pointer<wf::Cursor> arrow = app->addCursor("arrow");
    ph::Pointer<wf::Cursor> hand = app->addCursor("hand");
    app->setCursor(arrow.get());
    GUIControl* c = control();
    c->SetXY(20, 20);  // the rectangle's origin follows, and is mapped once more
    c->SetScale(2);
    c->SetCursorName("hand");
    auto in = ph::adopt(new guitest::Recorder<GUIControl>(journal, "in "));
    auto out = ph::adopt(new guitest::Recorder<GUIControl>(journal, "out "));
    c->setActionIn(in.get());
    c->setActionOut(out.get());
    render();
    // Origin (20, 20) + 2 x (20, 20); size 100 x 50 unscaled.
    EXPECT_TRUE(c->testPoint(ph::Vector<float>(60, 60)));
    // The right and bottom edges count as inside: 60 + 100 = 160 and 60 + 50 = 110, while x = 161
    // is out.
    EXPECT_TRUE(c->testPoint(ph::Vector<float>(160, 110)));
    EXPECT_FALSE(c->testPoint(ph::Vector<float>(161, 110)));

    moveTo(100, 100);
    EXPECT_EQ(app->getCursor(), hand.get());
    // Pressing and then leaving without a release must clear the hover and pressed bits, leaving
    // exactly the enabled state, and the journal holds only the in and out actions.
    send(wf::InputEvent::MouseDown, 1);
    moveTo(500, 500);
    EXPECT_EQ(app->getCursor(), arrow.get());
    EXPECT_EQ(c->state, GUIState::enabled);
    EXPECT_EQ(journal, (std::vector<std::string>{"in c", "out c"}));
    app->setCursor(nullptr);
}

TEST_F(GUIControlTest, AttributesNotifyOnEverySet)
{
    struct Counting : GUIControl {
        void attributeChanged(const ph::string& name) override { journal.push_back(name); }
    };
    Counting* c = add(new Counting);
    c->SetAttribute("Font size", 2.0f);
    // Repeats the same value on purpose: the hook runs again, so listeners can't take a call to
    // mean that the value changed.
    c->SetAttribute("Font size", 2.0f);
    c->SetAttribute("Font name", ph::string("SystemFont"));
    EXPECT_EQ(journal, (std::vector<std::string>{"Font size", "Font size", "Font name"}));
    EXPECT_FLOAT_EQ(c->floatAttribute("Font size", 1), 2);
    // This attribute was never set, so the fallback argument 10 comes back; "Font size" above
    // returns its stored 2 and not the fallback 1.
    EXPECT_FLOAT_EQ(c->floatAttribute("Text alignment", 10), 10);
    EXPECT_EQ(c->stringAttribute("Font name"), "SystemFont");
    c->SetActionSound("not loaded");
    EXPECT_EQ(c->getActionSound(), nullptr);
}

}  // namespace
