#include "framework/app/Invocation.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstring>

namespace wf {
namespace invocation_detail {

namespace {

// Registry key of the method-call helper of a state.
char methodCallerKey;

// Looks the method up and calls it inside the protected call, so a target that cannot be
// indexed, or lacks the method, is an ordinary script error instead of a jump through C++.
const char* const methodCallerChunk = R"lua(
return function(target, name, ...)
  local method = target[name]
  if method == nil then
    error("attempt to call method '" .. tostring(name) .. "' (a nil value)", 0)
  end
  return method(target, ...)
end
)lua";

lua_State* mainThreadOf(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main ? main : L;
}

}  // namespace

luabind::object anchorOnMainThread(const luabind::object& value)
{
    lua_State* L = value.interpreter();
    if (!L)
        return value;
    lua_State* main = mainThreadOf(L);
    if (main == L)
        return value;
    value.push(L);
    lua_xmove(L, main, 1);
    luabind::object anchored(luabind::from_stack(main, -1));
    lua_pop(main, 1);
    return anchored;
}

bool isSet(const luabind::object& value)
{
    if (!value.is_valid())
        return false;
    const int type = luabind::type(value);
    if (type == LUA_TNIL)
        return false;
    if (type == LUA_TBOOLEAN)
        return luabind::object_cast<bool>(value);
    return true;
}

luabind::object methodCaller(lua_State* L)
{
    lua_State* main = mainThreadOf(L);
    lua_rawgetp(main, LUA_REGISTRYINDEX, &methodCallerKey);
    if (lua_isnil(main, -1)) {
        lua_pop(main, 1);
        if (luaL_loadbuffer(main, methodCallerChunk, std::strlen(methodCallerChunk), "=method call") != 0 ||
            lua_pcall(main, 0, 1, 0) != 0) {
            // Cannot happen with the fixed chunk above; leave nothing behind.
            lua_pop(main, 1);
            lua_pushnil(main);
        } else {
            lua_pushvalue(main, -1);
            lua_rawsetp(main, LUA_REGISTRYINDEX, &methodCallerKey);
        }
    }
    luabind::object caller(luabind::from_stack(main, -1));
    lua_pop(main, 1);
    return caller;
}

bool scriptStateOpen()
{
    return ScriptHost::instance().state != nullptr;
}

}  // namespace invocation_detail
}  // namespace wf
