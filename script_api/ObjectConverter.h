#pragma once
// How reference-counted objects reach Lua when C++ hands them to a script.
//
// luabind pushes an object whose class derives from luabind::wrap_base as the Lua object that
// built it (its back reference). An object made in C++ has no such Lua object, and one whose
// Lua object has been collected has only a dead reference: luabind would read an empty
// reference or push nil. Here such objects become plain instances of their most-derived
// registered class, which carry no reference (a script keeps them alive only through the scene
// or its own AddRef/Release). Script-built objects still arrive as their own Lua object, so
// classes derived in Lua keep their fields and methods.
//
// Include this header in every unit that converts pointers to reference-counted objects for
// Lua, before any call that does so; framework/app/LuaPointer.h comes first. It is header-only,
// so units outside the script API can include it without linking it.

#include "framework/app/LuaPointer.h"
#include "platform/RefCounter.h"

#include <lua.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/get_main_thread.hpp>
#include <luabind/weak_ref.hpp>
#include <luabind/wrapper_base.hpp>

#include <cstring>
#include <type_traits>

namespace wf {

// True when w was built by a script (its back reference is set, alive or not).
inline bool hasLuaSelf(const luabind::wrap_base& w)
{
    // luabind's weak reference has no test for being set; its one member is the pointer to its
    // shared state, null until a script constructs the object.
    const luabind::weak_ref& self = luabind::detail::wrap_access::ref(w);
    static_assert(sizeof(luabind::weak_ref) == sizeof(void*), "luabind::weak_ref holds one pointer");
    void* impl = nullptr;
    std::memcpy(&impl, static_cast<const void*>(&self), sizeof impl);
    return impl != nullptr;
}

// Pushes the Lua object that constructed w when it is still alive and belongs to L's state;
// false (nothing pushed) otherwise.
inline bool pushLuaSelf(lua_State* L, const luabind::wrap_base& w)
{
    const luabind::weak_ref& self = luabind::detail::wrap_access::ref(w);
    if (!hasLuaSelf(w) || self.state() != luabind::get_main_thread(L))
        return false;
    self.get(L);
    if (!lua_isnil(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

template <class T>
void pushObject(lua_State* L, T* object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_polymorphic<T>::value) {
        if (const auto* w = dynamic_cast<const luabind::wrap_base*>(object)) {
            if (pushLuaSelf(L, *w))
                return;
        }
    }
    luabind::detail::make_instance(L, object);
}

}  // namespace wf

namespace luabind {

template <class T>
struct default_converter<
    T*, typename std::enable_if<std::is_base_of<ph::RefCounter, T>::value && !std::is_const<T>::value>::type>
    : detail::pointer_converter {
    using detail::pointer_converter::apply;
    void apply(lua_State* L, T* object) { wf::pushObject(L, object); }
};

}  // namespace luabind
