#pragma once
// wf::callWhenStateCloses: runs a function while a Lua state closes, before its memory goes.
//
// C++ objects can outlive the Lua state (a scene or a test fixture keeps them past it); those
// that hold Lua values give them back from here, while the state can still take them. The
// function is the finalizer of a sentinel kept in the registry under key, so lua_close runs it
// on the main thread; installing the same key again does nothing.

#include <lua.hpp>

namespace wf {

inline void callWhenStateCloses(lua_State* L, const char* key, lua_CFunction function)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    const bool installed = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (installed)
        return;
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

}  // namespace wf
