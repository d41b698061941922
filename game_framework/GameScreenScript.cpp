/*
 * Publishes GameScreen to Lua as a class derived from ScriptedScreen, so that scripts can create,
 * look up and remove game objects and handle mouse events. Plain methods are bound directly, while
 * each mouse callback is bound as a pair: the member that C++ calls and a default implementation.
 * The object callbacks share one default and the two mouse-down callbacks share another.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/AdoptPolicy.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/GameScreen.h"

#include "game_framework/GameObject.h"
#include "game_framework/Task.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindGameScreen(lua_State* L)
{
    using namespace luabind;
    // Names the one signature wanted for the mouse-down callbacks. The casts below use it to
    // select that member function, since a bare member name is ambiguous when it is overloaded.
    typedef bool (GameScreen::*PressAt)(const ph::Vector<float>&);
    // luabind needs ScriptedScreen registered before this runs. RemoveObject and DestroyObject are
    // two script names for the same method. In SetTask, _2 is the first argument after the object
    // itself, so the adopt policy applies to the task.
    module(L)[
        class_<GameScreen, bases<ScriptedScreen>, wf::LuaHolder>("GameScreen")
            .def(constructor<const ph::string&>())
            .def("CreateObject", &GameScreen::CreateObject)
            .def("RemoveObject", &GameScreen::RemoveObject)
            .def("DestroyObject", &GameScreen::RemoveObject)
            .def("GetGameObjectByName", &GameScreen::GetGameObjectByName)
            .def("GetRandomObject", &GameScreen::GetRandomObject)
            .def("GetRandomObjects", &GameScreen::GetRandomObjects)
            .def("GetRandomObjectsIndices", &GameScreen::GetRandomObjectsIndices)
            .def("GetObjectAtIndex", &GameScreen::GetObjectAtIndex)
            .def("GetTask", &GameScreen::GetTask)
            .def("SetTask", &GameScreen::SetTask, wf::adoptArg(_2))
            .def("SetObjectsRoot", &GameScreen::SetObjectsRoot)
            .def("GetAllObjects", &GameScreen::GetAllObjects)
            .def("onGameObjectLeftDown", &GameScreen::onGameObjectLeftDown, &GameScreen::defaultObjectCallback)
            .def("onGameObjectLeftUp", &GameScreen::onGameObjectLeftUp, &GameScreen::defaultObjectCallback)
            .def("onGameObjectClick", &GameScreen::onGameObjectClick, &GameScreen::defaultObjectCallback)
            .def("onGameObjectRightDown", &GameScreen::onGameObjectRightDown, &GameScreen::defaultObjectCallback)
            .def("onGameObjectRightUp", &GameScreen::onGameObjectRightUp, &GameScreen::defaultObjectCallback)
            .def("onLeftMouseDown", static_cast<PressAt>(&GameScreen::onLeftMouseDown), &GameScreen::defaultPress)
            .def("onRightMouseDown", static_cast<PressAt>(&GameScreen::onRightMouseDown), &GameScreen::defaultPress)
            .def("onGameObjectMouseIn", &GameScreen::onGameObjectMouseIn, &GameScreen::defaultObjectCallback)
            .def("onGameObjectMouseOut", &GameScreen::onGameObjectMouseOut, &GameScreen::defaultObjectCallback)
    ];
    return true;
}

}  // namespace gf
