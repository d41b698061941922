#include "framework/app/LuaPointer.h"

#include "game_framework/EventDispatcher.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindEventDispatcher(lua_State* L)
{
    using namespace luabind;
    // The member pointers call through the virtual table, so overrides of game objects and
    // tasks apply. The dispatched event stays with its Lua value: the dispatcher keeps no
    // reference after the call, so there is nothing to hand over.
    module(L)[
        class_<EventDispatcher>("EventDispatcher")
            .def("addEventListener", &EventDispatcher::addEventListener)
            .def("removeEventListener", &EventDispatcher::removeEventListener)
            .def("dispatchEvent", &EventDispatcher::dispatchEvent)
    ];
    return true;
}

}  // namespace gf
