#pragma once
// The luabind function that a script is calling, seen from inside the call: its registered
// name and how the script called it, for the messages of script errors about its arguments.
// Header-only: the argument converters that every binding unit sees use it.

#include <lua.hpp>
#include <luabind/detail/call.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>

#include <cstring>
#include <string>

namespace wf {

struct RunningFunction {
    // The registered name, else the name its caller used for it; for a property accessor the
    // property's name; empty when none is known.
    std::string name;
    // Called as obj:name(...) or as a property accessor: argument 1 is the object itself.
    bool calledAsMethod = false;
    // A property accessor (reading or writing a property of a class).
    bool property = false;
    // A class's constructor run by calling the class: argument 1 is the new instance, which
    // the script did not pass; name is the class's name.
    bool constructing = false;

    static RunningFunction of(lua_State* L)
    {
        RunningFunction running;
        lua_Debug ar;
        if (!lua_getstack(L, 0, &ar))
            return running;
        lua_getinfo(L, "nf", &ar);
        if (luabind::detail::is_luabind_function(L, -1) && lua_getupvalue(L, -1, 1)) {
            auto* impl = static_cast<luabind::detail::function_object**>(lua_touserdata(L, -1));
            if (impl && *impl)
                running.name = (*impl)->name;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        running.calledAsMethod = ar.namewhat && std::strcmp(ar.namewhat, "method") == 0;
        if (running.name == "__init") {
            // Called by the class's call metamethod (C), not by a script's Base.__init(self).
            lua_Debug caller;
            if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "S", &caller) && std::strcmp(caller.what, "C") == 0) {
                if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, 1)) {
                    if (instance->crep() && instance->crep()->name()) {
                        running.name = instance->crep()->name();
                        running.constructing = true;
                    }
                }
            }
        }
        if (running.name.empty() && ar.name)
            running.name = ar.name;
        if (running.name.empty()) {
            // A property accessor runs under the class's index metamethod, whose second
            // argument is the property's name.
            lua_Debug caller;
            if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "S", &caller) && std::strcmp(caller.what, "C") == 0) {
                if (lua_getlocal(L, &caller, 2)) {
                    if (lua_type(L, -1) == LUA_TSTRING) {
                        running.name = lua_tostring(L, -1);
                        running.property = true;
                    }
                    lua_pop(L, 1);
                }
            }
            running.calledAsMethod = true;
        }
        return running;
    }
};

}  // namespace wf
