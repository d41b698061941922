#pragma once
// How the game application calls the global script functions that the game's scripts define
// (StartApplication, ApplicationWillExit, onKeyDown), and how it writes boolean globals.
//
// The script host's message handler has shown the Lua message already when a call fails; these
// add a line naming the function, and the caller goes on as if the call had returned.

#include "platform/String.h"

struct lua_State;
class HalvexApp;

// name(app). Failures: "script call function <name> runtime error" or "... cast failed error".
void callScriptFunction(lua_State* L, const ph::string& name, HalvexApp* app);
// name(app, key). Failures: "script call function <name> cast runtime error" or "... cast
// failed error".
void callScriptKeyHandler(lua_State* L, const ph::string& name, HalvexApp* app, int key);
// The global name becomes the Lua boolean value. Nothing happens without a state.
void assignScriptGlobalBool(lua_State* L, const ph::string& name, bool value);
