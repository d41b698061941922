#pragma once
// Script registration of split_string(text [, separators [, quotes [, trimUnterminated]]]):
// the tokens of ph::tokenize as a new Lua array. Defaults: separators "\t ", quotes "\"'",
// trimUnterminated true.

struct lua_State;

void registerSplitString(lua_State* L);
