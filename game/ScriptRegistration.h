#pragma once
// The whole script API on one Lua state.

struct lua_State;

// Registers every class and function the scripts use, in an order that registers each Lua base
// class before the classes derived from it.
void registerScriptApi(lua_State* L);
