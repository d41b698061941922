/*
 * Turns two C++ exception types thrown in bound functions into Lua error messages.
 * registerScriptArgumentErrors gives luabind one handler for each type, and luabind calls the
 * matching one to push a single string as the error value. The dead-object handler reads the
 * call's frame and arguments from the Lua stack, so it has to run before that frame is unwound.
 */
#include "framework/app/LuaPointer.h"

#include "script_api/ScriptArguments.h"

#include "script_api/RunningFunction.h"

#include <lua.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/exception_handler.hpp>

#include <cstring>
#include <string>

namespace wf {

namespace {

void pushMessage(lua_State* L, const ScriptArgumentError& e)
{
    lua_pushstring(L, e.what());
}

void pushDeadObjectMessage(lua_State* L, const DeadObjectError& e)
{
    const RunningFunction running = RunningFunction::of(L);
    const bool calledAsMethod = running.calledAsMethod;
    std::string method = running.name;
    if (method.empty())
        method = "?";
    // The Lua value that was used, among the function's arguments: its class name.
    std::string className;
    int index = 0;
    for (int i = 1, top = lua_gettop(L); i <= top; ++i) {
        luabind::detail::object_rep* rep = luabind::detail::get_instance(L, i);
        // The first argument with the exception's holder wins, so a dead object passed twice is
        // reported at its lower position.
        if (rep && rep->get_instance(holder_detail::deadProbeId()).first == e.holder) {
            className = rep->crep()->name();
            index = i;
            break;
        }
    }
    std::string message;
    // A metamethod (__tostring, __eq, ...) is a method of its first operand.
    if (index == 1 && (calledAsMethod || method.rfind("__", 0) == 0))
        message = className + ":" + method + ": object no longer exists";
    else if (index > 0)
        message = method + ": argument " + std::to_string(index) + " (" + className + "): object no longer exists";
    else
        message = method + ": object no longer exists";
    lua_pushstring(L, message.c_str());
}

}  // namespace

void registerScriptArgumentErrors()
{
    static bool registered = false;
    if (registered)
        return;
    // luabind's handler chain is global, not kept by Lua state, so one flag serves the whole
    // process.
    registered = true;
    luabind::register_exception_handler<ScriptArgumentError>(&pushMessage);
    luabind::register_exception_handler<DeadObjectError>(&pushDeadObjectMessage);
}

}  // namespace wf
