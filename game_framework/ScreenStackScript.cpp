#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"

#include "framework/app/Application.h"
#include "script_api/AdoptPolicy.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace gf {

namespace {

// A push needs a screen: nil is a script error naming the argument, as for every other object
// argument.
void push(ScreenStack& stack, Screen* screen)
{
    stack.Push(&wf::requireObject(screen, "Push", "screen", "Screen"));
}

void pushPause(ScreenStack& stack, Screen* screen, bool pauseTop)
{
    stack.PushPause(&wf::requireObject(screen, "PushPause", "screen", "Screen"), pauseTop);
}

}  // namespace

bool bindScreenStack(lua_State* L)
{
    wf::registerScriptArgumentErrors();
    using namespace luabind;
    // Push and PushPause adopt their screen: a script-built screen is then kept by the stack
    // (and the scene), and the script's own value refers to it by a plain pointer.
    module(L)[
        class_<ScreenStack, bases<ph::RefCounter>>("ScreenStack")
            .def("Top", &ScreenStack::Top)
            .def("Pop", &ScreenStack::Pop)
            .def("Push", &push, wf::adoptArg(_2))
            .def("PushPause", &pushPause, wf::adoptArg(_2))
            .def("Clear", &ScreenStack::Clear)
            .def("GetRoot", &ScreenStack::GetRoot)
            .def("stopAllScreens", &ScreenStack::stopAllScreens)
    ];
    return true;
}

}  // namespace gf
