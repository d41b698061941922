#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/ScriptCalls.h"

#include "framework/app/ScriptHost.h"
#include "game/HalvexApp.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace {

template <class... Args>
void callReporting(lua_State* L, const ph::string& name, const char* runtimeText, const Args&... args)
{
    if (!L)
        return;
    try {
        // Asked for an object result and dropped at once: luabind's void call proxy makes the
        // call in a destructor, where an exception may not leave.
        luabind::object ignored = luabind::call_function<luabind::object>(L, name.c_str(), args...);
        (void)ignored;
    } catch (const luabind::error& e) {
        wf::popLuaError(e);
        wf::ScriptHost::reportError("script call function " + name + runtimeText);
    } catch (const luabind::cast_failed&) {
        wf::ScriptHost::reportError("script call function " + name + " cast failed error");
    }
}

}  // namespace

void callScriptFunction(lua_State* L, const ph::string& name, HalvexApp* app)
{
    // Handed over as the framework class: the script sees the most-derived registered class.
    callReporting(L, name, " runtime error", static_cast<gf::GFApp*>(app));
}

void callScriptKeyHandler(lua_State* L, const ph::string& name, HalvexApp* app, int key)
{
    callReporting(L, name, " cast runtime error", static_cast<gf::GFApp*>(app), key);
}

void assignScriptGlobalBool(lua_State* L, const ph::string& name, bool value)
{
    if (L)
        luabind::globals(L)[name] = value;
}
