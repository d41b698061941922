#pragma once
// wf::ScriptHost: the program's one Lua state and the three ways the program runs script code
// (a chunk given as text, a script file, a global function called by name).
//
// Script errors never stop the program: they are shown on the in-game console and written to
// the log at error level, and the caller goes on. The state is Lua 5.2 with luabind; the Lua 5.1
// functions that content still calls (setfenv, getfenv, math.mod, string.gfind, table.getn,
// gcinfo) are provided on top of it.
//
// luabind's protected calls use errorHandler as their message handler, so a failing call made
// through luabind reports the Lua message itself; the luabind::error that follows leaves the
// error value on top of the stack of error::state(), and whoever catches it pops that value.

#include "framework/app/ScriptMemory.h"
#include "platform/String.h"

#include <luabind/error.hpp>
#include <luabind/detail/call_function.hpp>
#include <luabind/object.hpp>

#include <utility>

struct lua_State;

namespace wf {

class ScriptHost {
public:
    // The one host; the first call opens the state. A teardown at process exit closes it when
    // it is still open.
    static ScriptHost& instance();

    // Opens a fresh state when none is open (instance() does this on its first call).
    void open();
    // lua_close; state becomes null. Called by the application's destructor.
    void close();

    bool doString(const ph::string& code);
    // path is relative to the file-system base directory; the chunk is named "@" + that path.
    bool doFile(const ph::string& path);

    // Calls the global function name with the given arguments, dropping its results. Errors
    // (including a missing function) are reported and the call returns normally.
    template <class... Args>
    void callFunction(const ph::string& name, const Args&... args);

    // Shows the console, then writes an error record with the message.
    static void reportError(const ph::string& message);
    // reportError(prefix + "\n" + the error text on top of the stack).
    void reportLuaError(const ph::string& prefix);

    // The message handler of luabind's protected calls: reports the error text and leaves the
    // error value as it is.
    static int errorHandler(lua_State* L);
    // A string as it is, a number as its text, anything else "".
    static ph::string topErrorText(lua_State* L);

    // The console sets this so that reported errors become visible; by default nothing happens.
    static void setShowConsoleHook(void (*hook)());

    // The Lua main thread of the open state, or null.
    lua_State* state = nullptr;

private:
    ScriptHost() = default;
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    void installCompatibility();

    // The state's blocks; outlives the state.
    ScriptMemory memory;

    static void (*showConsoleHook)();
};

// Pops the error value that a luabind::error left behind (it lies on the state the exception
// names).
void popLuaError(const luabind::error& e);

template <class... Args>
void ScriptHost::callFunction(const ph::string& name, const Args&... args)
{
    if (!state) {
        reportError("script call function " + name + " runtime error");
        return;
    }
    try {
        // Asked for a luabind::object result and converted at once: luabind's void call proxy
        // makes the call in a destructor that may not throw.
        luabind::object ignored = luabind::call_function<luabind::object>(state, name.c_str(), args...);
        (void)ignored;
    } catch (const luabind::error& e) {
        popLuaError(e);
        reportError("script call function " + name + " runtime error");
    } catch (const luabind::cast_failed&) {
        reportError("script call function " + name + " cast failed error");
    }
}

}  // namespace wf
