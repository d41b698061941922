/*
 * Runs Lua scripts against full sets of registered classes to show that the order of registration
 * works. The first test calls the binding functions one by one, and the other two go through
 * registerScriptApi, so a change of order in that function does not reach the first test by
 * itself. The alias adds nothing to the shared fixture, which gives each test a fresh Lua state
 * and an empty autorelease pool. An error or a failed assert inside a script comes back from run
 * as a failure with the logged text.
 */
#include "script_api/AnimationHelpersScript.h"
#include "script_api/AudioScript.h"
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
#include "script_api/MovieElementScript.h"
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
#include "game_framework/DistortionMesh.h"
#include "game_framework/PhysCloth.h"
#include "game_framework/PhysTree.h"
#include "game_framework/WaterMesh.h"
#include "game/ScriptRegistration.h"

namespace {

using RegistrationOrderTest = scripttest::ScriptFixture;

// The registrations of this folder in the order the program entry runs them, with the
// animator's in its place: every base is known before the classes that derive from it, and a
// script can use them all together.
TEST_F(RegistrationOrderTest, TheProgramsOrderGivesAWorkingScene)
{
    // luabind looks up a class's bases when the class is registered, so moving a derived class
    // above its base breaks the registration, even if no script uses the class.
    wf::bindObject(L);
    wf::bindCompositeObject(L);
    wf::bindElement(L);
    wf::bindSpriteAndAnimation(L);
    wf::bindSpriteElement(L);
    wf::bindRenderClipper(L);
    wf::bindAnimator(L);
    wf::bindCompositionElement(L);
    wf::bindCompositionSequence(L);
    wf::bindAudioManager(L);
    wf::bindSoundElement(L);
    wf::bindVoiceElement(L);
    wf::bindGUIElement(L);
    wf::bindCursor(L);
    wf::bindMovieElement(L);
    gf::bindDistortionMesh(L);
    gf::bindWaterMesh(L);
    wf::bindGeometry(L);
    wf::bindAnimationHelpers(L);
    wf::bindGUIControl(L);
    wf::bindScrollView(L);
    wf::bindProgressBar(L);
    wf::bindSlider(L);
    wf::bindTextField(L);
    wf::bindListView(L);
    wf::bindButton(L);
    gf::bindPhysCloth(L);
    gf::bindPhysTree(L);
    registerSplitString(L);
    // One script joins the classes so that a gap in any link shows. The second word of 'first
    // second' becomes the child's name, and the later lookups by 'second' depend on it. A colour
    // table without alpha counts as opaque, giving 0xFF000000, and a slider value of 2 ends at
    // progress 1. The movie is still used after its Release, which relies on the scene having
    // taken it with Add before. The scene is released last, after everything has been added to it.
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
        local movie = CreateMovie()
        scene:Add(movie)
        movie:Release()
        movie:PlayMovie('missing.ogv', '')
        assert(not movie:IsPlaying() and movie:GetHitTestBoundsOnly())
        local sound = CreateSound('missing')
        sound:AttachTo(scene)
        sound:Release()
        assert(scene:GetChildByName('second', false) and GetAudioManager().soundVolume == 1)
        local voice = VoiceElement('missing')
        assert(not voice:IsPlaying() and LoadAmbient('a', 'missing.wav') == false)
        voice:Release()
        local water = WaterMesh(Animation('missing'), 2, 2, 4, 1, 2):Autorelease()
        water:setDisplacement(0, 0, 1, 1)
        scene:Add(water)
        scene:Add(PhysCloth(Animation('missing'), 2, 2, 1, 0, 4, 0.5, 1, true):Autorelease())
        scene:Add(createPhysTree(Point(0, 10), Point(0, 0)))
        scene:Release()
    )"));
}

// The game layer's classes in the program's own order: each is registered after its bases.
TEST_F(RegistrationOrderTest, TheGameLayersClassesFollowTheirBasesInTheProgramsOrder)
{
    // This one call replaces the single bindings, so the script below sees the order that
    // registerScriptApi itself uses.
    registerScriptApi(L);
    // No application object exists in this test, hence getHalvex gives nil although its class is
    // registered. The string vector counts from 0, unlike a Lua table. A profile name that climbs
    // out with '..' yields nil and raises no error.
    EXPECT_TRUE(run(R"(
        assert(HalvexApp ~= nil and getHalvex() == nil)
        local names = vector_string()
        names:push_back('slot')
        assert(names:get(0) == 'slot')
        assert(IInputStream ~= nil and OutputStream ~= nil)
        assert(CreateProfileDeserializer('../outside') == nil)
    )"));
}

}  // namespace

namespace {

// The scene classes of the game framework after their bases: a game screen with an object
// carrying a particle element, a task tree, and the names to leave out of a random pick.
TEST_F(RegistrationOrderTest, TheGameWorldsClassesFollowTheirBases)
{
    registerScriptApi(L);
    // A Lua class derived from a bound one has to call the base's __init in its own, or luabind
    // has no C++ object behind it. The lamp is the scene's one object: an empty exclusion list
    // must pick it, and with 'lamp' excluded a request for 3 objects returns 0. Both tasks are
    // released once the scene holds the goal and the goal holds the step, so the later calls fetch
    // them through the scene. Completing the single subtask completes the goal.
    EXPECT_TRUE(run(R"(
        class 'Scene' (GameScreen)
        function Scene:__init() GameScreen.__init(self, 'scene') end
        local scene = Scene()
        local lamp = scene:CreateObject('lamp', CreateAnimation('none', 0, 0, 8, 8, 1, 0), 10, 10, 0, 0, 1, 1)
        local glow = lamp:AddParticleSystem('none.psi', 'none', true)
        assert(glow:GetEmiterRect().width == 4)
        assert(lamp:GetParticleSystemByIndex(0) == glow)
        local excluded = vector_string()
        excluded:push_back('lamp')
        assert(scene:GetRandomObject(vector_string()) == lamp)
        assert(#scene:GetRandomObjects(3, excluded) == 0)
        local goal, step = Task('goal'), Task('step')
        goal:AddSubtask(step)
        scene:SetTask(goal)
        goal:Release()
        step:Release()
        scene:GetTask():GetSubtaskByIndex(0):SetComplete(true)
        assert(scene:GetTask().complete)
        scene:Release()
    )"));
}

}  // namespace
