#include "framework/app/LuaPointer.h"

#include "script_api/ScriptArguments.h"

#include <lua.hpp>
#include <luabind/detail/call.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/make_function.hpp>

#include <cstring>
#include <string>

namespace wf {

namespace {

void pushMessage(lua_State* L, const ScriptArgumentError& e)
{
    lua_pushstring(L, e.what());
}

// The name of the luabind function that is running (its registered name; empty for property
// accessors), or failing that the name its caller used for it.
std::string runningFunctionName(lua_State* L, bool& calledAsMethod)
{
    calledAsMethod = false;
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar))
        return std::string();
    lua_getinfo(L, "nf", &ar);
    std::string name;
    if (luabind::detail::is_luabind_function(L, -1) && lua_getupvalue(L, -1, 1)) {
        auto* impl = static_cast<luabind::detail::function_object**>(lua_touserdata(L, -1));
        if (impl && *impl)
            name = (*impl)->name;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    calledAsMethod = ar.namewhat && std::strcmp(ar.namewhat, "method") == 0;
    if (name.empty() && ar.name)
        name = ar.name;
    if (name.empty()) {
        // A property accessor runs under the class's index metamethod, whose second argument
        // is the property's name.
        lua_Debug caller;
        if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "S", &caller) && std::strcmp(caller.what, "C") == 0) {
            if (lua_getlocal(L, &caller, 2)) {
                if (lua_type(L, -1) == LUA_TSTRING)
                    name = lua_tostring(L, -1);
                lua_pop(L, 1);
            }
        }
        calledAsMethod = true;
    }
    return name;
}

void pushDeadObjectMessage(lua_State* L, const DeadObjectError& e)
{
    bool calledAsMethod = false;
    std::string method = runningFunctionName(L, calledAsMethod);
    if (method.empty())
        method = "?";
    // The Lua value that was used, among the function's arguments: its class name.
    std::string className;
    int index = 0;
    for (int i = 1, top = lua_gettop(L); i <= top; ++i) {
        luabind::detail::object_rep* rep = luabind::detail::get_instance(L, i);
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
    registered = true;
    luabind::register_exception_handler<ScriptArgumentError>(&pushMessage);
    luabind::register_exception_handler<DeadObjectError>(&pushDeadObjectMessage);
}

}  // namespace wf
