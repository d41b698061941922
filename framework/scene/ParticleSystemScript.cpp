/*
 * Exposes the particle element and its factory function to Lua through luabind, so that a script
 * can create, place and fire a system.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "framework/scene/ParticleSystem.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// A copy: the rectangle lives in the element, which the script may let go of.
ph::Rect_t<float> emitterRectOf(const ParticleSystem& system)
{
    return system.GetEmiterRect();
}

}  // namespace

void bindParticleSystem(lua_State* L)
{
    using namespace luabind;
    // SetEmiterRect is overloaded, so taking its address needs a cast to one exact signature;
    // luabind then chooses between the two registrations by the arguments of the Lua call.
    typedef void (ParticleSystem::*RectSetter)(const ph::Rect_t<float>&, bool);
    typedef void (ParticleSystem::*NumbersSetter)(float, float, float, float, bool);
    module(L)[
        class_<ParticleSystem, bases<Element>>("ParticleSystem")
            .def("MoveTo", &ParticleSystem::MoveTo)
            .def("Fire", &ParticleSystem::Fire)
            .def("GetParticleSprite", &ParticleSystem::GetParticleSprite)
            .def("SetEmiterRect", static_cast<NumbersSetter>(&ParticleSystem::SetEmiterRect))
            .def("SetEmiterRect", static_cast<RectSetter>(&ParticleSystem::SetEmiterRect))
            .def("GetEmiterRect", &emitterRectOf),
        def("CreateParticleSystem", &CreateParticleSystem)
    ];
}

}  // namespace wf
