/*
 * Lets Lua scripts build a WaterMesh from an animation, a grid size and three wave values, and
 * change those values later. The setters only store, so a change shows when the vertices are next
 * placed.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/WaterMesh.h"

#include "render/Animation.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindWaterMesh(lua_State* L)
{
    using namespace luabind;
    registerMeshSizeErrors();
    // getTime and placeVertices are not registered here.
    module(L)[
        class_<WaterMesh, bases<DistortionMesh>, wf::LuaHolder>("WaterMesh")
            .def(constructor<pr::Animation*, int, int, float, float, float>())
            .def("setAmplitude", &WaterMesh::setAmplitude)
            .def("getAmplitude", &WaterMesh::getAmplitude)
            .def("setWaveLength", &WaterMesh::setWaveLength)
            .def("getWaveLength", &WaterMesh::getWaveLength)
            .def("setFrequency", &WaterMesh::setFrequency)
            .def("getFrequency", &WaterMesh::getFrequency)
    ];
    return true;
}

}  // namespace gf
