/*
 * Registers PhysCloth with Lua, exposing its constructor and the two wind calls; grabbing and
 * stepping are not bound. Both sets of argument errors are registered first, ahead of the class
 * whose constructor checks its arguments.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/PhysCloth.h"

#include "render/Animation.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindPhysCloth(lua_State* L)
{
    using namespace luabind;
    registerMeshSizeErrors();
    wf::registerScriptArgumentErrors();
    module(L)[
        class_<PhysCloth, bases<wf::Element>, wf::LuaHolder>("PhysCloth")
            .def(constructor<pr::Animation*, int, int, float, float, float, float, float, bool>())
            .def("applyWind", &PhysCloth::applyWind)
            .def("cancelWind", &PhysCloth::cancelWind)
    ];
    return true;
}

}  // namespace gf
