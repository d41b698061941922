#include "script_api/ObjectConverter.h"

#include <lua.hpp>
#include <luabind/get_main_thread.hpp>
#include <luabind/weak_ref.hpp>

#include <cstring>

namespace wf {

namespace {

// luabind's weak reference has no test for being set; its one member is the pointer to its
// shared state, null until a script constructs the object.
bool isSet(const luabind::weak_ref& ref)
{
    static_assert(sizeof(luabind::weak_ref) == sizeof(void*), "luabind::weak_ref holds one pointer");
    void* impl = nullptr;
    std::memcpy(&impl, static_cast<const void*>(&ref), sizeof impl);
    return impl != nullptr;
}

}  // namespace

bool hasLuaSelf(const luabind::wrap_base& w)
{
    return isSet(luabind::detail::wrap_access::ref(w));
}

bool pushLuaSelf(lua_State* L, const luabind::wrap_base& w)
{
    const luabind::weak_ref& self = luabind::detail::wrap_access::ref(w);
    if (!isSet(self) || self.state() != luabind::get_main_thread(L))
        return false;
    self.get(L);
    if (!lua_isnil(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace wf
