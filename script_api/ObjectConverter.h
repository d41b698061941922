#pragma once
// How reference-counted objects reach Lua when C++ hands them to a script.
//
// An object arrives as the most derived class registered along its real class chain: its own
// class when that is registered, otherwise the nearest registered base (an application class
// of the game that has no Lua class of its own is still a "GFApp"). Its Lua value holds a
// wf::ObjectHolder (framework/app/LuaPointer.h): no reference, only the object's weak link, so
// a call made after the object died is a script error rather than a read of freed memory.
//
// luabind pushes an object whose class derives from luabind::wrap_base as the Lua object that
// built it (its back reference). An object made in C++ has no such Lua object, and one whose
// Lua object has been collected has only a dead reference: luabind would read an empty
// reference or push nil. Here such objects become plain instances as above. Script-built
// objects still arrive as their own Lua object, so classes derived in Lua keep their fields
// and methods.
//
// The build includes this header ahead of every unit that can reach luabind (the dep::luabind
// target in cmake/Dependencies.cmake), so no unit converts counted objects with luabind's own
// converters and all units agree on one definition. It is header-only, so units outside the
// script API use it without linking it. Also here: handToScript and takeFromScript, for code
// that gives a script a reference of its own or takes one from it.

#include "framework/app/LuaPointer.h"
#include "platform/RefCounter.h"

#include <lua.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/get_main_thread.hpp>
#include <luabind/weak_ref.hpp>
#include <luabind/wrapper_base.hpp>

#include <cxxabi.h>

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace wf {

namespace push_detail {

// Where an object's registered class was found: the class and the object as that class.
struct RegisteredClass {
    luabind::detail::class_rep* cls = nullptr;
    luabind::detail::class_id id = luabind::detail::unknown_class;
    void* object = nullptr;
};

inline luabind::detail::class_id registeredId(const luabind::detail::class_id_map& ids, const std::type_info& type)
{
    return ids.get(luabind::type_id(type));
}

// Breadth first over the public bases of type (its object at address object), in declaration
// order: the first registered class met is the most derived one along the real class chain.
// The search goes no further than the declared class: an object declared as a class that has
// no Lua class stays unconvertible, as luabind has it ("Trying to use unregistered class"),
// rather than arriving as some distant base.
inline RegisteredClass findRegisteredBase(const luabind::detail::class_id_map& ids,
                                          const luabind::detail::class_map& classes, const std::type_info& type,
                                          void* object, const std::type_info& declared)
{
    struct Entry {
        const std::type_info* type;
        void* object;
    };
    Entry queue[32];
    std::size_t head = 0, tail = 0;
    queue[tail++] = Entry{&type, object};
    while (head < tail) {
        const Entry entry = queue[head++];
        const luabind::detail::class_id id = registeredId(ids, *entry.type);
        if (id != luabind::detail::unknown_class) {
            if (luabind::detail::class_rep* cls = classes.get(id))
                return RegisteredClass{cls, id, entry.object};
        }
        if (*entry.type == declared)
            continue;
        if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(entry.type)) {
            if (tail < sizeof queue / sizeof queue[0])
                queue[tail++] = Entry{single->__base_type, entry.object};
        } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(entry.type)) {
            for (unsigned i = 0; i < multiple->__base_count && tail < sizeof queue / sizeof queue[0]; ++i) {
                const abi::__base_class_type_info& base = multiple->__base_info[i];
                if (!base.__is_public_p())
                    continue;
                std::ptrdiff_t offset = base.__offset();
                if (base.__is_virtual_p()) {
                    // The offset of a virtual base is stored in the derived part's vtable.
                    const char* vtable = *static_cast<const char* const*>(entry.object);
                    offset = *reinterpret_cast<const std::ptrdiff_t*>(vtable + offset);
                }
                queue[tail++] = Entry{base.__base_type, static_cast<char*>(entry.object) + offset};
            }
        }
    }
    return RegisteredClass();
}

// Pushes a new Lua value for object (not null), seen as the most derived registered class.
template <class T>
void pushInstance(lua_State* L, T* object)
{
    using Plain = typename std::remove_const<T>::type;
    Plain* p = const_cast<Plain*>(object);

    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::classid_map_tag);
    auto& ids = *static_cast<luabind::detail::class_id_map*>(lua_touserdata(L, -1));
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
    const auto& classes = *static_cast<const luabind::detail::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 2);

    const std::type_info& dynamicType = typeid(*p);
    void* complete = dynamic_cast<void*>(p);
    // luabind keys its cast cache by the real class, registered or not.
    const luabind::detail::class_id dynamicId = ids.get_local(luabind::type_id(dynamicType));

    RegisteredClass found;
    if (luabind::detail::class_rep* cls = classes.get(dynamicId)) {
        found = RegisteredClass{cls, dynamicId, complete};
    } else {
        found = findRegisteredBase(ids, classes, dynamicType, complete, typeid(Plain));
        if (!found.cls) {
            // Not even the declared class is registered.
            if (luabind::detail::class_rep* cls = classes.get(luabind::detail::registered_class<Plain>::id))
                found = RegisteredClass{cls, luabind::detail::registered_class<Plain>::id, p};
            else
                throw std::runtime_error("Trying to use unregistered class");
        }
    }

    luabind::detail::object_rep* instance = luabind::detail::push_new_instance(L, found.cls);
    void* storage = instance->allocate(sizeof(ObjectHolder));
    auto* holder = new (storage) ObjectHolder(static_cast<const ph::RefCounter*>(p), found.object, found.id, dynamicId,
                                              complete, std::is_const<T>::value);
    instance->set_instance(holder);
}

}  // namespace push_detail

// Pushes object to Lua: nil for null, a script-built object as its own Lua object, any other as
// a new value of its most derived registered class that refers to it weakly. A const object
// arrives as a const value (only const members apply).
template <class T>
void pushObject(lua_State* L, T* object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if (const auto* w = dynamic_cast<const luabind::wrap_base*>(object)) {
        if (pushLuaSelf(L, *w))
            return;
    }
    push_detail::pushInstance(L, object);
}

// For a function that returns a new object to a script without autoreleasing it: the caller's
// reference now belongs to the script, which ends it with Release or Autorelease.
template <class T>
T* handToScript(T* object)
{
    if (object)
        object->weakLink()->scriptReferences += 1;
    return object;
}

// For C++ code that takes over the creation reference of an object a script built (it
// autoreleases or keeps it for the script): the script can no longer give that one back.
template <class T>
T* takeFromScript(T* object)
{
    if (object && object->weakLink()->scriptReferences > 0)
        object->weakLink()->scriptReferences -= 1;
    return object;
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

template <class T>
struct default_converter<T const*, typename std::enable_if<std::is_base_of<ph::RefCounter, T>::value>::type>
    : detail::const_pointer_converter {
    using detail::const_pointer_converter::apply;
    void apply(lua_State* L, T const* object) { wf::pushObject(L, object); }
};

// luabind asks for the converter of the pointer type itself made const (T* const) where it
// pushes a value it was given by const reference (a table or global assigned through
// luabind::object, an argument of call_function): those values need the same holder.
template <class T>
struct default_converter<
    T* const, typename std::enable_if<std::is_base_of<ph::RefCounter, T>::value && !std::is_const<T>::value>::type>
    : default_converter<T*> {};

template <class T>
struct default_converter<T const* const, typename std::enable_if<std::is_base_of<ph::RefCounter, T>::value>::type>
    : default_converter<T const*> {};

template <class T>
struct default_converter<
    T&, typename std::enable_if<std::is_base_of<ph::RefCounter, T>::value && !std::is_const<T>::value>::type>
    : detail::ref_converter {
    using detail::ref_converter::apply;
    void apply(lua_State* L, T& object) { wf::pushObject(L, &object); }
};

template <class T>
struct default_converter<T const&, typename std::enable_if<std::is_base_of<ph::RefCounter, T>::value>::type>
    : detail::const_ref_converter {
    using detail::const_ref_converter::apply;
    void apply(lua_State* L, T const& object) { wf::pushObject(L, &object); }
};

}  // namespace luabind
