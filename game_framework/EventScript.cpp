/*
 * Publishes events to Lua, where each piece of state can be read both through a getter method and
 * as a property. Scripts can construct events and stop them, while type, origin and phase are
 * read-only to them.
 */
#include "framework/app/LuaPointer.h"

#include "game_framework/Event.h"
#include "game_framework/EventDispatcher.h"

#include <luabind/luabind.hpp>

namespace gf {

namespace {

// Hands the phase over as a plain number, since the enum itself is not registered with Lua here.
int eventPhase(const Event& event)
{
    return static_cast<int>(event.GetPhase());
}

}  // namespace

bool bindEvent(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<Event, bases<ph::RefCounter>, wf::LuaHolder>("Event")
            .def(constructor<const ph::string&>())
            .def("Stop", &Event::Stop)
            .def("GetOrigin", &Event::GetOrigin)
            .def("GetPhase", &eventPhase)
            .def("GetType", &Event::GetType)
            .def("IsStopped", &Event::IsStopped)
            .property("type", &Event::GetType)
            .property("origin", &Event::GetOrigin)
            .property("phase", &eventPhase)
            .property("stopped", &Event::IsStopped)
    ];
    return true;
}

}  // namespace gf
