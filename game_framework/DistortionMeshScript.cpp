/*
 * Exposes the distortion mesh to Lua and translates its size errors into script errors. Binding
 * installs the translation first, so a refused constructor call reaches the script with the mesh's
 * own message.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/DistortionMesh.h"

#include "render/Animation.h"
#include "script_api/ScriptArguments.h"

#include <lua.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/luabind.hpp>

namespace gf {

namespace {

void pushMeshSizeError(lua_State* L, const MeshSizeError& e)
{
    lua_pushstring(L, e.what());
}

}  // namespace

void registerMeshSizeErrors()
{
    // One flag for the whole process, so binding a second Lua state does not add the handler
    // again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    luabind::register_exception_handler<MeshSizeError>(&pushMeshSizeError);
}

bool bindDistortionMesh(lua_State* L)
{
    using namespace luabind;
    registerMeshSizeErrors();
    // The two overloads share one Lua name, so the casts pick each by signature; a script selects
    // between them by passing four arguments or five.
    typedef void (DistortionMesh::*Relative)(int, int, float, float);
    typedef void (DistortionMesh::*WithMode)(int, int, float, float, int);
    module(L)[
        class_<DistortionMesh, bases<wf::SpriteElement>, wf::LuaHolder>("DistortionMesh")
            .def(constructor<pr::Animation*, int, int>())
            .def("setDisplacement", static_cast<Relative>(&DistortionMesh::setDisplacement))
            .def("setDisplacement", static_cast<WithMode>(&DistortionMesh::setDisplacement))
    ];
    return true;
}

}  // namespace gf
