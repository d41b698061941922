#include "game_framework/Event.h"

#include "platform/LogRecord.h"

#include <lua.hpp>
#include <luabind/get_main_thread.hpp>

#include <cstdint>
#include <cstring>

namespace gf {

namespace {

std::uintptr_t address(const Event* event)
{
    return reinterpret_cast<std::uintptr_t>(event);
}

}  // namespace

Event::Event(const ph::string& type) : type(type)
{
    PH_LOG(ph::LogTrace) << "+++++ Event[" << "0x" << std::hex << address(this) << std::dec
                         << "] created type: " << this->type;
}

Event::~Event()
{
    PH_LOG(ph::LogTrace) << "----- Event[" << "0x" << std::hex << address(this) << std::dec
                         << "] deleted type: " << type;
}

void pushEvent(lua_State* L, Event* event)
{
    if (!event) {
        lua_pushnil(L);
        return;
    }
    // The back reference is set only when a script constructed the event; luabind's weak
    // reference offers no test for that, so look at its one member directly.
    const luabind::weak_ref& self = luabind::detail::wrap_access::ref(*event);
    static_assert(sizeof(luabind::weak_ref) == sizeof(void*), "luabind::weak_ref holds one pointer");
    void* impl = nullptr;
    std::memcpy(&impl, static_cast<const void*>(&self), sizeof impl);
    if (impl && self.state() == luabind::get_main_thread(L)) {
        self.get(L);
        if (!lua_isnil(L, -1))
            return;
        lua_pop(L, 1);
    }
    luabind::detail::make_instance(L, event);
}

}  // namespace gf
