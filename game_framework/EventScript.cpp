#include "framework/app/LuaPointer.h"

#include "game_framework/Event.h"
#include "game_framework/EventDispatcher.h"
#include "script_api/ObjectConverter.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace gf {

namespace {

// Hands the phase over as a plain number, since the enum itself is not registered with Lua here.
int eventPhase(const Event& event)
{
    return static_cast<int>(event.GetPhase());
}

// The dispatcher of the latest dispatch, or nil once it is gone. A counted dispatcher (a game
// object, a task, a game widget) arrives as its own class through its weak link, like every
// other counted object, so a value kept past the dispatcher's end raises "object no longer
// exists" instead of reaching freed memory.
luabind::object eventOrigin(lua_State* L, const Event& event)
{
    EventDispatcher* origin = event.GetOrigin();
    if (!origin)
        return luabind::object();
    if (auto* counted = dynamic_cast<ph::RefCounter*>(origin)) {
        wf::pushObject(L, counted);
        luabind::object result(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return result;
    }
    return luabind::object(L, origin);
}

}  // namespace

bool bindEvent(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<Event, bases<ph::RefCounter>, wf::LuaHolder>("Event")
            .def(constructor<const ph::string&>())
            .def("Stop", &Event::Stop)
            .def("GetOrigin", &eventOrigin)
            .def("GetPhase", &eventPhase)
            .def("GetType", &Event::GetType)
            .def("IsStopped", &Event::IsStopped)
            .property("type", &Event::GetType)
            .property("origin", &eventOrigin)
            .property("phase", &eventPhase)
            .property("stopped", &Event::IsStopped)
    ];
    return true;
}

}  // namespace gf
