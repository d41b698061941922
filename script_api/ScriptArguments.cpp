#include "script_api/ScriptArguments.h"

#include <lua.hpp>
#include <luabind/exception_handler.hpp>

namespace wf {

namespace {

void pushMessage(lua_State* L, const ScriptArgumentError& e)
{
    lua_pushstring(L, e.what());
}

}  // namespace

void registerScriptArgumentErrors()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    luabind::register_exception_handler<ScriptArgumentError>(&pushMessage);
}

}  // namespace wf
