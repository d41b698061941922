#pragma once
// wf::adoptArg: the ownership transfer of an object parameter from its Lua value to the callee.
//
//     .def("Push", &ScreenStack::Push, wf::adoptArg(_2))
//
// A script-built object (one held by the Lua value's ph::Pointer holder) gives up the holder's
// reference only after the call, and only when the callee kept the object (its count rose
// during the call): an object the callee refused stays with its Lua value, and the callee never
// sees an object that the transfer itself deleted. The Lua value keeps a plain pointer to the
// object afterwards, so passing the same value to an adopting call again is an ordinary call
// that leaves it valid. Values that carry no holder (factory objects, objects received from
// C++) have nothing to give up. The Lua object of a class derived in Lua is then kept alive by
// the C++ object, as luabind does for its own adopted wrappers, so its Lua methods go on
// working while the callee holds it.
//
// Without a holder reference of its own the Lua value refers to the object like any plain
// pointer: it is valid while the scene (or another owner) keeps the object.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/wrapper_base.hpp>

#include <cstdint>
#include <type_traits>

namespace wf {

namespace adopt_detail {

struct AdoptedPointerConverter : luabind::detail::pointer_converter {
    typedef AdoptedPointerConverter type;

    template <class T>
    T* apply(lua_State* L, luabind::detail::by_pointer<T>, int index)
    {
        T* object = pointer_converter::apply(L, luabind::detail::by_pointer<T>(), index);
        rep = nullptr;
        held = nullptr;
        luabind::detail::object_rep* instance = object ? luabind::detail::get_instance(L, index) : nullptr;
        if (!instance)
            return object;
        const std::pair<void*, int> holder =
            instance->get_instance(luabind::detail::registered_class<LuaHolder>::id);
        if (holder.first && holder.second >= 0) {
            const LuaHolder& pointer = *static_cast<const LuaHolder*>(holder.first);
            if (pointer) {
                rep = instance;
                held = pointer.get();
                countBefore = held->refCount();
            }
        }
        return object;
    }

    template <class T>
    void converter_postcall(lua_State*, luabind::detail::by_pointer<T>, int)
    {
        if (!rep)
            return;
        luabind::detail::object_rep* instance = rep;
        rep = nullptr;
        if (held->refCount() <= countBefore)
            return;  // the callee did not keep it: the Lua value still owns its reference
        if constexpr (std::is_polymorphic<T>::value) {
            if (auto* w = dynamic_cast<luabind::wrap_base*>(const_cast<ph::RefCounter*>(held))) {
                if (hasLuaSelf(*w)) {
                    luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(*w);
                    if (!self.m_strong_ref.is_valid()) {
                        self.get(self.state());
                        self.m_strong_ref.pop(self.state());
                    }
                }
            }
        }
        // Keeps a plain pointer in the Lua value, then drops the holder's reference.
        instance->release();
    }

    luabind::detail::object_rep* rep = nullptr;
    const ph::RefCounter* held = nullptr;
    std::int32_t countBefore = 0;
};

template <int N>
struct AdoptPolicy : luabind::conversion_policy<N> {
    static void precall(lua_State*, const luabind::index_map&) {}
    static void postcall(lua_State*, const luabind::index_map&) {}

    struct only_accepts_nonconst_pointers {};

    template <class T, class Direction>
    struct apply {
        typedef typename std::conditional<luabind::detail::is_nonconst_pointer<T>::value &&
                                              std::is_same<Direction, luabind::detail::lua_to_cpp>::value,
                                          AdoptedPointerConverter, only_accepts_nonconst_pointers>::type type;
    };
};

}  // namespace adopt_detail

template <int N>
luabind::detail::policy_cons<adopt_detail::AdoptPolicy<N>, luabind::detail::null_type>
adoptArg(LUABIND_PLACEHOLDER_ARG(N))
{
    return luabind::detail::policy_cons<adopt_detail::AdoptPolicy<N>, luabind::detail::null_type>();
}

}  // namespace wf
