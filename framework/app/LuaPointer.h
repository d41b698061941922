#pragma once
// The glue that lets luabind keep script-built objects in a ph::Pointer holder.
//
// luabind finds both functions by argument-dependent lookup in namespace ph: get_pointer (from
// platform/Pointer.h) to reach the object, release_ownership when an adopting call takes the
// object over. Giving up ownership drops the holder's own reference; the Lua value then refers
// to the object by a plain pointer and the callee keeps it alive with its own reference.
//
// Include this header before any luabind header in a unit that registers such a class:
//
//     luabind::class_<wf::Animator, luabind::bases<wf::Object>, ph::Pointer<ph::RefCounter>>("Animator")
//         .def(luabind::constructor<>())

#include "platform/Pointer.h"

namespace ph {

template <class T>
inline void release_ownership(Pointer<T>& holder) noexcept
{
    holder.reset();
}

}  // namespace ph

// The holder type of every script-constructed object.
namespace wf {
using LuaHolder = ph::Pointer<ph::RefCounter>;
}  // namespace wf
