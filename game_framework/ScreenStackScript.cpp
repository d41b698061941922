#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"

#include "framework/app/Application.h"
#include "script_api/AdoptPolicy.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindScreenStack(lua_State* L)
{
    using namespace luabind;
    // Push and PushPause adopt their screen: a script-built screen is then kept by the stack
    // (and the scene), and the script's own value refers to it by a plain pointer.
    module(L)[
        class_<ScreenStack, bases<ph::RefCounter>>("ScreenStack")
            .def("Top", &ScreenStack::Top)
            .def("Pop", &ScreenStack::Pop)
            .def("Push", &ScreenStack::Push, wf::adoptArg(_2))
            .def("PushPause", &ScreenStack::PushPause, wf::adoptArg(_2))
            .def("Clear", &ScreenStack::Clear)
            .def("GetRoot", &ScreenStack::GetRoot)
            .def("stopAllScreens", &ScreenStack::stopAllScreens)
    ];
    return true;
}

}  // namespace gf
