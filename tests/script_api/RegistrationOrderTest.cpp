#include "script_api/AnimationHelpersScript.h"
#include "script_api/ButtonScript.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/CompositionElementScript.h"
#include "script_api/CompositionSequenceScript.h"
#include "script_api/CursorScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GUIControlScript.h"
#include "script_api/GUIElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ListViewScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/ProgressBarScript.h"
#include "script_api/RenderClipperScript.h"
#include "script_api/ScrollViewScript.h"
#include "script_api/SliderScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/SpriteElementScript.h"
#include "script_api/SplitStringScript.h"
#include "script_api/TextFieldScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "framework/scene/Animator.h"

namespace {

using RegistrationOrderTest = scripttest::ScriptFixture;

// The registrations of this folder in the order the program entry runs them, with the
// animator's in its place: every base is known before the classes that derive from it, and a
// script can use them all together.
TEST_F(RegistrationOrderTest, TheProgramsOrderGivesAWorkingScene)
{
    wf::bindObject(L);
    wf::bindCompositeObject(L);
    wf::bindElement(L);
    wf::bindSpriteAndAnimation(L);
    wf::bindSpriteElement(L);
    wf::bindRenderClipper(L);
    wf::bindAnimator(L);
    wf::bindCompositionElement(L);
    wf::bindCompositionSequence(L);
    wf::bindGUIElement(L);
    wf::bindCursor(L);
    wf::bindGeometry(L);
    wf::bindAnimationHelpers(L);
    wf::bindGUIControl(L);
    wf::bindScrollView(L);
    wf::bindProgressBar(L);
    wf::bindSlider(L);
    wf::bindTextField(L);
    wf::bindListView(L);
    wf::bindButton(L);
    registerSplitString(L);
    EXPECT_TRUE(run(R"(
        local scene = SpriteElement()
        local child = CreateSprite()
        child.name = split_string('first second')[2]
        scene:Add(child)
        child:SetAnimation(Animation('missing'))
        local a = moveElementTo(child, 1, 10, 20)
        assert(a:Parent():GetName() == 'second')
        assert(scene:GetChildByName('second', true):GetAnimation():GetFrames() == 1)
        assert(getElementWorldPosition(child).x == 0)
        assert(TableToDWORD({r = 0, g = 0, b = 0}) == 0xFF000000)
        local sequence = CreateCompositionSequence()
        sequence:AddElement(CreateCompositionElement('missing'))
        sequence:SetClippingRect(0, 0, 10, 10)
        scene:Add(sequence)
        local field = CreateTextField()
        field:SetAttribute('Font size', 2)
        field:SetClippingRect(0, 0, 10, 10)
        field.text = 'typed'
        scene:Add(field)
        local list = CreateListView()
        list:AddItem('row', 1)
        local view = CreateScrollView()
        view:SetContentView(list)
        scene:Add(view)
        local slider = CreateSlider()
        slider.value = 2
        assert(slider:GetProgress() == 1)
        scene:Add(slider)
        local button = wfButton('ok', '')
        button:SetTitle('OK')
        assert(button:GetCaption():GetText() == 'OK')
        scene:Add(button)
        button:Release()
        assert(CreateCursorByTextureName('hand', 'missing'):GetAnimation() ~= nil)
        scene:Release()
    )"));
}

}  // namespace
