/*
 * Fills one Lua state by running the binders in a fixed sequence. luabind resolves the bases<...>
 * of a class while registering it, so a new row belongs somewhere after the row of its base class.
 * The results of the calls are not looked at, and the sequence runs straight through to the end.
 */
#include "game/ScriptRegistration.h"

#include "framework/app/LuaPointer.h"

#include "framework/app/ApplicationScript.h"
#include "framework/app/Console.h"
#include "framework/app/Localization.h"
#include "framework/app/Timer.h"
#include "framework/scene/Animator.h"
#include "framework/scene/ParticleSystem.h"
#include "game_framework/DistortionMesh.h"
#include "game_framework/Event.h"
#include "game_framework/EventDispatcher.h"
#include "game_framework/GFApp.h"
#include "game_framework/GameObject.h"
#include "game_framework/GameScreen.h"
#include "game_framework/PhysCloth.h"
#include "game_framework/PhysTree.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "game_framework/Task.h"
#include "game_framework/WaterMesh.h"
#include "game/HalvexApp.h"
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

// The commented rows are registered by classes that the program does not have yet; they keep
// their places in the order.
void registerScriptApi(lua_State* L)
{
    // The state must have been through luabind::open before this point, because luabind's module()
    // and class_ work on the registry that open creates in it.
    wf::bindObject(L);
    wf::bindCompositeObject(L);
    wf::bindElement(L);
    wf::bindConsole(L);
    wf::bindSpriteAndAnimation(L);
    wf::bindSpriteElement(L);
    wf::bindApplication(L);
    wf::bindRenderClipper(L);
    wf::bindAnimator(L);
    wf::bindCompositionElement(L);
    wf::bindCompositionSequence(L);
    wf::bindTimer(L);
    wf::bindAudioManager(L);
    wf::bindSoundElement(L);
    wf::bindVoiceElement(L);
    // Scripts are handed widgets as wf::GUIElement pointers, for example by the right action of
    // SimpleButton, so this class has to be known to the state before such a call is made.
    wf::bindGUIElement(L);
    wf::bindCursor(L);
    wf::bindParticleSystem(L);
    wf::bindMovieElement(L);
    gf::bindDistortionMesh(L);
    gf::bindWaterMesh(L);
    // callScriptFunction and callScriptKeyHandler pass the application as a gf::GFApp pointer.
    // luabind cannot hand over a pointer to an unregistered class, so script calls with the
    // application have to wait until this row has run.
    gf::bindGFApp(L);
    // A HalvexApp is handed to scripts as a gf::GFApp, so its row stays behind the one for that
    // class.
    bindHalvexApp(L);
    wf::bindGeometry(L);
    wf::bindAnimationHelpers(L);
    gf::bindEventDispatcher(L);
    gf::bindEvent(L);
    gf::bindScreenStack(L);
    gf::bindScreens(L);
    gf::bindGameScreen(L);
    gf::bindGameObject(L);
    gf::bindTask(L);
    // bindGUIEffect(L);
    // bindPulsatingEffect(L);
    // bindHalvexGUIElement(L);
    // bindSimpleButton(L);
    // bindSimpleLabel(L);
    // bindSimplePanel(L);
    wf::bindLocalization(L);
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
}
