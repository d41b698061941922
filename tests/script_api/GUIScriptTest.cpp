/*
 * Exercises the Lua bindings of the GUI classes from both sides: a test runs Lua chunks with
 * `run`, fetches the objects behind their globals with `global`, and compares the C++ state with
 * what the script set. The fixture binds the classes and publishes two C++ objects, `root` as the
 * scene and `widget` as a plain element. Script errors are read with `errorOf`, and reports that
 * do not stop a script are read from the log. Much of the checking is about lifetime: a factory's
 * object lives with the autorelease pool unless a parent or a C++ pointer takes it, so the pool
 * scopes and the clearing of globals are part of the tests.
 */
#include "script_api/ButtonScript.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/CursorScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/GUIControlScript.h"
#include "script_api/GUIElementScript.h"
#include "script_api/ListViewScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/ProgressBarScript.h"
#include "script_api/RenderClipperScript.h"
#include "script_api/ScrollViewScript.h"
#include "script_api/SliderScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/TextFieldScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "framework/app/Cursor.h"
#include "framework/gui/Button.h"
#include "framework/gui/GUIElement.h"
#include "framework/gui/ListView.h"
#include "framework/gui/Slider.h"
#include "framework/gui/TextField.h"
#include "framework/scene/WeakPointer.h"

#include <algorithm>

namespace {

using wf::GUIControl;
using wf::GUIElement;
using wf::TextField;

// Owns `root` and `element` through C++ pointers. The globals `root` and `widget` only refer to
// them, so a script that drops such a global ends nothing.
class GUIScriptTest : public scripttest::ScriptFixture {
protected:
    // Bases are bound before the classes built on them, because luabind links a class to its bases
    // when it registers it. A new binding belongs after those of its bases.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindRenderClipper(L);
        wf::bindGeometry(L);
        wf::bindGUIElement(L);
        wf::bindCursor(L);
        wf::bindGUIControl(L);
        wf::bindScrollView(L);
        wf::bindProgressBar(L);
        wf::bindSlider(L);
        wf::bindTextField(L);
        wf::bindListView(L);
        wf::bindButton(L);
        luabind::globals(L)["root"] = static_cast<wf::Element*>(root.get());
        // The name is what handlers read with `GetName`, so the action test expects 'screen
        // widget' from it.
        element->SetName("widget");
        root->Add(element.get());
        luabind::globals(L)["widget"] = element.get();
    }
    void TearDown() override
    {
        // The actions hold Lua values: they go before the state closes.
        element->action = element->actionIn = element->actionOut = nullptr;
        // `root` is a member and outlives this method. Controls that scripts added to it can hold
        // actions with Lua values too, so they are let go while the state is still open.
        root->removeAllChildren();
        ScriptFixture::TearDown();
    }
    // Matches a part of a message, so text the log puts around it does not matter. It sees what
    // was logged since the last `log.clear()`.
    bool logged(const std::string& text)
    {
        const auto m = log.messages();
        return std::any_of(m.begin(), m.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }

    // `adopt` takes over the creation reference instead of adding one, so these pointers are the
    // sole owners at first.
    ph::Pointer<wf::Element> root = ph::adopt(new wf::Element);
    ph::Pointer<GUIElement> element = ph::adopt(new GUIElement);
};

// Covers both forms of an action: a global function's name, called with the control, and a method
// name with a target table, called with the target as `self` and the control after it.
TEST_F(GUIScriptTest, ActionsCallAGlobalByNameOrAMethodOfATarget)
{
    ASSERT_TRUE(run(R"(
        clicks = {}
        function clicked(w) clicks[#clicks + 1] = 'global ' .. w:GetName() end
        screen = { name = 'screen' }
        function screen:onClick(w) clicks[#clicks + 1] = self.name .. ' ' .. w:GetName() end
        field = CreateTextField()
        field.name = 'field'
        root:Add(field)
        field:SetAction('clicked')
        widget:SetActionIn('onClick', screen)
    )"));
    TextField* field = global<TextField*>("field");
    field->fireAction();
    // Invoked directly, without mouse input. `self.name` gives 'screen' and the argument's name
    // gives 'widget', hence 'screen widget' in `clicks[2]`.
    element->actionIn->invoke(element.get());
    EXPECT_TRUE(run("assert(clicks[1] == 'global field' and clicks[2] == 'screen widget')"));

    // A missing global gets the caller's report; a missing method only the script host's.
    log.clear();
    // Naming a function or method that does not exist is no script error here; the reports checked
    // below are read after the actions have been fired.
    ASSERT_TRUE(run("field:SetAction('nowhere') widget:SetActionIn('nothing', screen)"));
    field->fireAction();
    element->actionIn->invoke(element.get());
    EXPECT_TRUE(logged("script call function nowhere runtime error"));
    EXPECT_FALSE(logged("script call function nothing"));

    // nil clears; with a nil target the action is stored and calls nothing.
    ASSERT_TRUE(run("field:SetAction(nil) widget:SetActionIn(nil)"));
    EXPECT_EQ(field->GetAction(), nullptr);
    EXPECT_EQ(element->actionIn, nullptr);
    ASSERT_TRUE(run("field:SetActionOut('onClick', nil) widget:SetAction('onClick', nil)"));
    EXPECT_NE(element->action, nullptr);
    // Leaves an action set on `widget`, so `TearDown` has a live one to drop.
    ASSERT_TRUE(run("widget:SetAction('clicked') assert(widget:GetAction() ~= nil) field = nil screen = nil"));
}

// `state` holds several flags in one word. The two mouse flags are set from C++ first, so a setter
// that wrote the whole word instead of its own bit would lose them.
TEST_F(GUIScriptTest, TheEnabledPropertyTouchesOnlyItsBit)
{
    element->state |= wf::GUIState::mouseInside | wf::GUIState::leftPressed;
    // Each switch is made one way and read the other: property then method, method then property.
    // The last change is `Disable`, which the exact comparison below relies on.
    ASSERT_TRUE(run(R"(
        widget.enabled = false
        assert(not widget:IsEnabled())
        widget:Enable()
        assert(widget.enabled)
        widget:Disable()
        widget:SetBounds(1, 2, 3, 4)
        local b = widget:GetBounds()
        assert(b.origin.x == 1 and b.size.y == 4)
        widget:SetCursorName('hand')
    )"));
    // Equality, not a mask test: both mouse flags survived and the enabled bit is clear.
    EXPECT_EQ(element->state, wf::GUIState::mouseInside | wf::GUIState::leftPressed);
    EXPECT_EQ(element->cursorName, "hand");
}

TEST_F(GUIScriptTest, CursorsComeFromTheFactoryWithAnImage)
{
    // An empty name or texture name gives nil, while the texture name 'missing' still gives a
    // cursor with a one-frame animation.
    ASSERT_TRUE(run(R"(
        assert(CreateCursorByTextureName('', 'x') == nil)
        assert(CreateCursorByTextureName('hand', '') == nil)
        hand = CreateCursorByTextureName('hand', 'missing')
        assert(hand.name == 'hand' and hand:GetName() == 'hand')
        assert(hand.angle == 0)
        hand.angle = 1.5
        assert(hand:GetAngle() == 1.5)
        assert(hand:GetAnimation():GetFrames() == 1)
    )"));
    wf::Cursor* hand = global<wf::Cursor*>("hand");
    EXPECT_EQ(hand->refCount(), 1);  // the pool's
    EXPECT_EQ(hand->GetAnimation()->refCount(), 1);
    // The property can be read but not assigned; `angle` above allows both.
    EXPECT_NE(errorOf("hand.name = 'other'"), "");
    EXPECT_TRUE(run("hand = nil"));
}

TEST_F(GUIScriptTest, ControlAttributesTakeTheTypeOfTheirValue)
{
    wf::WeakPointer<wf::Object> loose;
    {
        // The inner pool ends with this block and takes its reference to `loose` with it. `f`
        // survives because `root` holds it.
        ph::AutoreleasePool step;
        ASSERT_TRUE(run(R"(
            f = CreateTextField()
            root:Add(f)
            f:SetAttribute('Font size', 2)
            f:SetAttribute('Font name', 'SystemFont')
            f:SetRect(1, 2, 3, 4)
            assert(f:GetRect().size.x == 3)
            f.tag = 7
            f.keyEquivalent = 13
            assert(f:GetTag() == 7 and f:GetKeyEquivalent() == 13)
            f.text = 'abc'
            f.editable = true
            f.maxLength = 5
            f.acceptsSeparatorCharacters = false
            f:SetColorAccept(0xFF102030)
            f:SetColorDef(0x80000000)
            f:SetFontTracking(1) f:SetFontSpacing(2) f:SetFontAngle(0.5)
            f:SetClippingRect(0, 0, 5, 5)
            f:SetActionSound('none') f:SetOverSound('none')
            assert(f:GetText() == 'abc' and f.editable and f.maxLength == 5)
            assert(not f:GetAcceptsSeparatorCharacters())
            loose = CreateTextField()
        )"));
        // Taken while the pool still keeps the control alive. A weak pointer adds no reference, so
        // it can show the end of the object.
        loose = global<wf::Object*>("loose");
    }
    EXPECT_FALSE(loose.get());
    TextField* f = global<TextField*>("f");
    EXPECT_FLOAT_EQ(f->floatAttributes.at("Font size"), 2);
    EXPECT_EQ(f->stringAttributes.at("Font name"), "SystemFont");
    // A string goes to the string map alone and leaves no entry among the numbers.
    EXPECT_EQ(f->floatAttributes.count("Font name"), 0u);
    // Both colours are above 2147483647, the largest signed 32-bit value, so they show that the
    // top bit survives the way from a Lua number.
    EXPECT_EQ(f->colorAccept, 0xFF102030u);
    EXPECT_EQ(f->colorDef, 0x80000000u);
    EXPECT_TRUE(f->isClipping());
    // A boolean fits neither map, and the error names the offending argument.
    EXPECT_NE(errorOf("f:SetAttribute('Font size', true)").find("'value'"), std::string::npos);
    EXPECT_TRUE(run("f = nil loose = nil"));
}

TEST_F(GUIScriptTest, ControlsReachTheirOverloadsAndProperties)
{
    // `SelectItem` takes either the number given to `AddItem` or the text: 20 selects 'two', and
    // 'one' selects position 0. `SetKnobTexture` likewise takes a name or an animation. There is
    // no inner pool here, so factory objects without a parent stay alive for the later chunks.
    ASSERT_TRUE(run(R"(
        list = CreateListView()
        list:AddItem('one', 10)
        list:AddItem('two', 20)
        list:SelectItem(20)
        assert(list:GetSelectedItem() == 'two')
        list:SelectItem('one')
        assert(list.selectedPos == 0)
        list:SetSelectionAnimation(Animation('missing'))
        assert(list:GetSelectionAnimation() ~= nil)
        list:SetSelectionColor(0xFF00FF00)
        list:SetLineHeight(12)
        view = CreateScrollView()
        view.scrollStep = 5
        view.contentView = list
        assert(view:GetContentView() == list and list:Parent() == view)
        root:Add(view)
        slider = CreateSlider()
        slider:SetKnobTexture('missing')
        slider:SetKnobTexture(Animation('missing'))
        assert(slider:GetKnobTexture() ~= nil)
        slider.knobSize = 4 slider.continuous = true slider.horizontal = false
        slider:SetBackgroundTexture('missing')
        slider.verticalMargin = 2 slider.horizontalMargin = 3
        slider:SetProgressTexture('missing')
        root:Add(slider)
        button = wfButton('ok', '')
        button.title = 'OK'
        assert(button:GetCaptionMouseOver():GetText() == 'OK' and button:GetHint():GetText() == '')
        button:SetTexture(Animation('missing'))
        button:SetMode(1)
        assert(button:GetTexture() ~= nil)
        made = CreateButton('made', '')
    )"));
    wf::Button* button = global<wf::Button*>("button");
    EXPECT_EQ(button->refCount(), 2);  // the creation reference and the Lua holder's
    EXPECT_EQ(global<wf::Slider*>("slider")->knobSize, 4);
    EXPECT_EQ(global<wf::ListView*>("list")->selectionColor, 0xFF00FF00u);
    EXPECT_EQ(global<wf::Button*>("made")->GetName(), "made");
    // nil for a button's animation is refused by name; nil takes the slider's knob away and
    // puts the list's filled bar back; nil empties a scroll view.
    EXPECT_NE(errorOf("button:SetTexture(nil)").find("'animation'"), std::string::npos);
    // The refused call left the earlier animation in place.
    EXPECT_NE(global<wf::Button*>("button")->GetTexture(), nullptr);
    ASSERT_TRUE(run(R"(
        slider:SetKnobTexture(nil)
        list:SetSelectionAnimation(nil)
        assert(slider:GetKnobTexture() == nil and list:GetSelectionAnimation() == nil)
    )"));
    // The list loses its parent here but can still be asked for it, since the pool's reference
    // keeps it alive.
    ASSERT_TRUE(run("view:SetContentView(nil) assert(view.contentView == nil and list:Parent() == nil)"));
    // `wfButton` constructs, so the script owns the creation reference. Without `Release` the
    // button would outlive its Lua value.
    EXPECT_TRUE(run("button:Release() button = nil made = nil list = nil view = nil slider = nil"));
}

TEST_F(GUIScriptTest, AScrollViewRefusesItselfAndItsAncestorsAsContentAndChangesNothing)
{
    // Weak, so that these pointers do not keep alive the branch whose end is checked after the
    // block.
    wf::WeakPointer<wf::Object> outer, view;
    {
        ph::AutoreleasePool step;
        // Builds root > outer > view > list, then tries view in itself, outer in its own
        // descendant view, and outer in itself. Each call returns normally, and the whole chain is
        // compared after each one.
        ASSERT_TRUE(run(R"(
            outer = CreateScrollView()
            view = CreateScrollView()
            list = CreateListView()
            view:SetContentView(list)
            outer:SetContentView(view)
            root:Add(outer)
            local function unchanged()
                return view:GetContentView() == list and list:Parent() == view and
                       outer:GetContentView() == view and view:Parent() == outer and outer:Parent() == root
            end
            for _, call in ipairs({ function() view:SetContentView(view) end,
                                    function() view.contentView = outer end,
                                    function() outer:SetContentView(outer) end }) do
                call()
                assert(unchanged())
            end
        )"));
        const auto m = log.messages();
        // Three refused calls, three messages: each refusal is reported exactly once.
        EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const std::string& s) { return s.find("cannot show") != std::string::npos; }), 3);
        outer = global<wf::Object*>("outer");
        view = global<wf::Object*>("view");
        // Takes the branch off the scene. The pool's references still hold its objects until the
        // block ends, so the checks come after it.
        ASSERT_TRUE(run("root:Remove(outer) outer = nil view = nil list = nil"));
    }
    // Nothing holds the branch in a cycle: it goes with its last owner.
    EXPECT_FALSE(outer.get());
    EXPECT_FALSE(view.get());
}

TEST_F(GUIScriptTest, ASliderDestroyedDuringItsDragIgnoresTheRestOfIt)
{
    // Destroyed by its own continuous action at the press, or from outside (a timer) between
    // two moves of a drag that fires only at its end.
    for (const bool byItsAction : {true, false}) {
        // The application's hovered element keeps the slider alive for the whole drag.
        ph::Pointer<wf::Slider> held;
        {
            // A pool for each pass, so that the factory's reference is gone before the next slider
            // is made.
            ph::AutoreleasePool step;
            luabind::globals(L)["byItsAction"] = byItsAction;
            ASSERT_TRUE(run(R"(
                fired = 0
                function dragged(s)
                    fired = fired + 1
                    if byItsAction then s:Destroy() end
                end
                slider = CreateSlider()
                slider:SetRect(0, 0, 100, 20)
                slider.continuous = byItsAction
                slider:SetAction('dragged')
                root:Add(slider)
            )"));
            // Adds a C++ reference, without which `Destroy` could leave the later drag calls with
            // no object to reach.
            held = global<wf::Slider*>("slider");
            held->dragMoved(ph::Vector<float>(50, 10));  // the press
            if (!byItsAction) {
                held->dragMoved(ph::Vector<float>(70, 10));
                ASSERT_TRUE(run("slider:Destroy()"));
            }
            // Read after the destruction and compared after the rest of the drag, so the test
            // needs no assumption about which value a position gives.
            const float value = held->GetValue();
            held->dragMoved(ph::Vector<float>(90, 10));
            held->dragEnded(ph::Vector<float>(90, 10));
            // In the first pass the press at 50 fires once, and the move to 90 and the end add
            // nothing. In the second pass neither the press nor the move to 70 fires, and the end,
            // which would have, comes after `Destroy`.
            EXPECT_EQ(global<int>("fired"), byItsAction ? 1 : 0) << byItsAction;
            EXPECT_FLOAT_EQ(held->GetValue(), value) << byItsAction;
            EXPECT_EQ(held->Parent(), nullptr);
            ASSERT_TRUE(run("slider = nil"));
        }
    }
}

TEST_F(GUIScriptTest, CallsAlternatingBetweenBasesAtDifferentPlacesReachTheirOwnParts)
{
    // A control is an element and a clipper, two parts at different places in the object: each
    // call must reach its own part, whichever class the value was cast to the call before.
    ph::Pointer<GUIControl> control = ph::adopt(new GUIControl);
    ph::Pointer<GUIControl> other = ph::adopt(new GUIControl);
    luabind::globals(L)["control"] = control.get();
    luabind::globals(L)["other"] = other.get();
    // Switches between the element part (`SetX`, `SetY`) and the clipper part (`SetClippingRect`)
    // on two objects in turn. The last round, i = 3, leaves control at 30, 60 with the clip 3, 6,
    // 9, 12, and other at x -3 with the clip 3, 3, 3, 3.
    ASSERT_TRUE(run(R"lua(
        for i = 1, 3 do
            control:SetX(i * 10)
            control:SetClippingRect(i, 2 * i, 3 * i, 4 * i)
            other:SetClippingRect(i, i, i, i)
            control:SetY(i * 20)
            other:SetX(-i)
        end
        seenX, seenY = control:GetX(), control:GetY()
    )lua"));
    EXPECT_EQ(global<float>("seenX"), 30.0f);
    EXPECT_EQ(global<float>("seenY"), 60.0f);
    // Read again from C++: a setter and getter that reached the same wrong place would agree with
    // each other in Lua, but not here.
    EXPECT_EQ(control->GetX(), 30.0f);
    EXPECT_EQ(control->GetY(), 60.0f);
    ASSERT_TRUE(control->isClipping());
    EXPECT_EQ(control->clippingRect(), ph::Rect_t<int>(3, 6, 9, 12));
    EXPECT_EQ(other->GetX(), -3.0f);
    EXPECT_EQ(other->clippingRect(), ph::Rect_t<int>(3, 3, 3, 3));

    // Once the object is gone its value says so, for the class it was cast to last and any other.
    other = nullptr;
    // The message names the object's own class, `GUIControl`, for a method of either part.
    EXPECT_EQ(errorOf("other:SetX(1)"), "GUIControl:SetX: object no longer exists");
    EXPECT_EQ(errorOf("other:SetClippingRect(1, 2, 3, 4)"), "GUIControl:SetClippingRect: object no longer exists");
    // The live object is unaffected by the failed calls on the dead one.
    EXPECT_TRUE(run("assert(control:GetX() == 30)"));
    control = nullptr;
    collectGarbage();
}

}  // namespace
