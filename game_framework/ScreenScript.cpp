/*
 * Exposes screens to Lua in two layers: a base class that scripts cannot construct, and the class
 * "Screen" that script classes derive from. Methods a script may replace are bound as a pair, the
 * virtual hook and the default that runs when the script class defines no such method.
 * CreateScreen builds a screen from the name of a script class and leaves its creation reference
 * to the autorelease pool, so a caller that wants to keep the screen must take its own reference,
 * for instance by pushing it.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "game_framework/ScriptedScreen.h"

#include "framework/scene/SpriteElement.h"
#include "platform/AutoreleasePool.h"
#include "render/Animation.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace gf {

namespace {

// The script global of that name, called without arguments (a script class constructs an
// instance); nil gives nil, anything but a screen is a cast error.
ScriptedScreen* createScreen(lua_State* L, const ph::string& name)
{
    // The class is looked up by name at each call, so a global redefined by the script takes
    // effect for the next screen. A missing global yields nil, and calling it raises a script
    // error.
    luabind::object factory = luabind::globals(L)[name];
    luabind::object made = luabind::call_function<luabind::object>(factory);
    ScriptedScreen* screen = luabind::object_cast<ScriptedScreen*>(made);
    // The creation reference that the script's constructor gave the script goes to the pool:
    // the script has none left to give back.
    if (screen)
        ph::autorelease(wf::takeFromScript(screen));
    return screen;
}

}  // namespace

bool bindScreens(lua_State* L)
{
    using namespace luabind;
    // The order matters: luabind needs a base registered before a class that names it, so
    // "BaseScreen" precedes "Screen", and the binding of wf::Element must already have run. Enter
    // and Leave are bound without a default because they guard the entered flag; scripts supply
    // onEnter and onLeave, which those two call at most once per change of state.
    module(L)[
        class_<Screen, bases<wf::Element>>("BaseScreen"),
        class_<ScriptedScreen, bases<Screen>, wf::LuaHolder>("Screen")
            .def(constructor<const ph::string&>())
            .def("CreateObject", &Screen::CreateObject)
            .def("GetElementByName", &Screen::GetElementByName)
            .def("GetElementUnderMouse", &Screen::GetElementUnderMouse)
            .def("FindFirstElementByString", &Screen::FindFirstElementByString)
            .def("Leave", &Screen::Leave)
            .def("Enter", &Screen::Enter)
            .def("GetScreenStack", &Screen::GetScreenStack)
            .def("SetScreenStack", &Screen::SetScreenStack)
            .def("onUpdate", &ScriptedScreen::onUpdate, &ScriptedScreen::defaultOnUpdate)
            .def("onLeftMouseDown", &ScriptedScreen::onLeftMouseDown, &ScriptedScreen::defaultMouse)
            .def("onLeftMouseUp", &ScriptedScreen::onLeftMouseUp, &ScriptedScreen::defaultMouse)
            .def("onRightMouseDown", &ScriptedScreen::onRightMouseDown, &ScriptedScreen::defaultMouse)
            .def("onRightMouseUp", &ScriptedScreen::onRightMouseUp, &ScriptedScreen::defaultMouse)
            .def("onKeyDown", &ScriptedScreen::onKeyDown, &ScriptedScreen::defaultKey)
            .def("onKeyUp", &ScriptedScreen::onKeyUp, &ScriptedScreen::defaultKey)
            .def("Load", &ScriptedScreen::Load, &ScriptedScreen::defaultTrue)
            .def("Unload", &ScriptedScreen::Unload, &ScriptedScreen::defaultUnload)
            .def("onLeave", &ScriptedScreen::onLeave, &ScriptedScreen::defaultTrue)
            .def("onEnter", &ScriptedScreen::onEnter, &ScriptedScreen::defaultTrue)
            .def("FadeIn", &ScriptedScreen::FadeIn, &ScriptedScreen::defaultFadeIn)
            .def("FadeOut", &ScriptedScreen::FadeOut, &ScriptedScreen::defaultFadeOut),
        def("CreateScreen", &createScreen)
    ];
    return true;
}

}  // namespace gf
