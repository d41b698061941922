#pragma once
// How a Lua value refers to a reference-counted object, and the holder that script-built
// objects live in.
//
// Every Lua value of a counted object keeps the object's weak link (platform/RefCounter.h) and
// checks it each time luabind fetches the object: once the object has died, a call on the value
// (or passing it to a call) raises the script error "object no longer exists" instead of
// reaching freed memory. The value itself still keeps nothing alive, except the holder
// reference of a script-built object until an adopting call takes it over.
//
// The build includes this header (through script_api/ObjectConverter.h) ahead of every unit
// that can reach luabind, so each unit sees its specialisation of luabind's holder for
// wf::LuaHolder. A class that scripts construct names it as its holder:
//
//     luabind::class_<wf::Animator, luabind::bases<wf::Object>, wf::LuaHolder>("Animator")
//         .def(luabind::constructor<>())

#include "framework/app/LuaStateClose.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"

#include <lua.hpp>
#include <luabind/detail/inheritance.hpp>
#include <boost/mpl/bool.hpp>
#include <luabind/detail/instance_holder.hpp>
#include <luabind/get_main_thread.hpp>
#include <luabind/weak_ref.hpp>
#include <luabind/wrapper_base.hpp>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace ph {

template <class T>
inline void release_ownership(Pointer<T>& holder) noexcept
{
    holder.reset();
}

}  // namespace ph

namespace wf {

// The holder type of every script-constructed object: the holder's own reference to it.
class LuaHolder : public ph::Pointer<ph::RefCounter> {
public:
    LuaHolder() noexcept = default;
    explicit LuaHolder(ph::RefCounter* object) noexcept : ph::Pointer<ph::RefCounter>(object) {}
};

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

// Thrown where luabind fetches an object that has died; the script API's handler turns it into
// the script error naming the class and the method (registerScriptArgumentErrors).
class DeadObjectError : public std::runtime_error {
public:
    explicit DeadObjectError(const void* holder) : std::runtime_error("object no longer exists"), holder(holder) {}
    // The instance holder of the Lua value that was used.
    const void* holder;
};

namespace holder_detail {

// Asked of an instance holder, answers with the holder itself when it is a dead object's: how
// the error handler finds the Lua value that was used.
struct DeadProbe {};

inline luabind::detail::class_id deadProbeId()
{
    return luabind::detail::registered_class<DeadProbe>::id;
}

// Script-built objects of classes derived in Lua link back to their Lua object. Closing the
// state drops those links while it can still take them back, so that such an object, when C++
// keeps it past the state (a scene, a test fixture), dies later without touching the state.
struct ScriptLink {
    ph::WeakLink* link;
    luabind::wrap_base* object;
};

inline std::vector<ScriptLink>& scriptLinks()
{
    // Never destroyed: objects may die during the program's exit.
    static auto* links = new std::vector<ScriptLink>();
    return *links;
}

inline int dropScriptLinks(lua_State* L)
{
    // lua_close runs finalizers on the main thread.
    std::vector<ScriptLink>& links = scriptLinks();
    std::vector<ScriptLink> kept;
    for (const ScriptLink& entry : links) {
        bool keep = false;
        if (entry.link->alive() && hasLuaSelf(*entry.object)) {
            luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(*entry.object);
            if (self.state() == L)
                self = luabind::wrapped_self_t();
            else
                keep = true;  // another state's
        }
        if (keep)
            kept.push_back(entry);
        else
            entry.link->release();
    }
    links.swap(kept);
    return 0;
}

inline void dropScriptLinkWhenClosed(const ph::RefCounter* counted, luabind::wrap_base* object)
{
    if (!hasLuaSelf(*object))
        return;
    lua_State* L = luabind::detail::wrap_access::ref(*object).state();
    callWhenStateCloses(L, "wf.scriptLinks.closeSentinel", &dropScriptLinks);
    std::vector<ScriptLink>& links = scriptLinks();
    // Entries of objects that died meanwhile go now and then, so the list stays as long as the
    // number of live script-built objects.
    if (links.size() >= 64 && (links.size() & (links.size() - 1)) == 0) {
        std::vector<ScriptLink> kept;
        for (const ScriptLink& entry : links) {
            if (entry.link->alive())
                kept.push_back(entry);
            else
                entry.link->release();
        }
        links.swap(kept);
    }
    ph::WeakLink* link = counted->weakLink();
    link->retain();
    links.push_back(ScriptLink{link, object});
}

}  // namespace holder_detail

// What a Lua value of a counted object holds: the object's weak link, the pointer luabind
// casts from, and for a script-built object the holder's own reference until an adopting call
// takes it (release).
//
// luabind keeps a holder of up to 32 bytes inside the Lua value itself, and any larger one in a
// block of its own. A script calling methods on thousands of objects per frame would wait for
// that block on every call, so the holder keeps only what each call needs (the link and the
// last cast) and leaves the rest in a block of its own that only the first cast to a class
// and the holder's end read.
class ObjectHolder : public luabind::detail::instance_holder {
public:
    // object is the counted object; naked is the same object as the registered class staticId
    // (the class luabind casts from); dynamicId and dynamicPtr key luabind's cast cache.
    ObjectHolder(const ph::RefCounter* object, void* naked, luabind::detail::class_id staticId,
                 luabind::detail::class_id dynamicId, void* dynamicPtr, bool isConst, LuaHolder strong = LuaHolder())
        : instance_holder(isConst),
          link(object->weakLink()),
          details(new Details{naked, staticId, dynamicId, dynamicPtr, std::move(strong)})
    {
        link->retain();
    }

    ~ObjectHolder() override
    {
        // The holder's reference may be the last; the link outlives the object.
        delete details;
        link->release();
    }

    std::pair<void*, int> get(luabind::detail::cast_graph const& casts, luabind::detail::class_id target) const override
    {
        const ph::RefCounter* object = link->object();
        if (!object) {
            if (target == holder_detail::deadProbeId())
                return std::pair<void*, int>(const_cast<ObjectHolder*>(this), 0);
            throw DeadObjectError(this);
        }
        if (target == luabind::detail::registered_class<LuaHolder>::id)
            return std::pair<void*, int>(&details->strong, 0);
        // A script calls the methods of one class on an object over and over: the last cast
        // that found its class is kept (the classes an object has never change), as its place
        // relative to the counted object.
        if (target == castTarget && castTarget != noCast)
            return std::pair<void*, int>(const_cast<char*>(reinterpret_cast<const char*>(object)) + castOffset, castDistance);
        const std::pair<void*, int> result =
            casts.cast(details->naked, details->staticId, target, details->dynamicId, details->dynamicPtr);
        if (result.first) {
            const std::ptrdiff_t offset = static_cast<const char*>(result.first) - reinterpret_cast<const char*>(object);
            // Anything that does not fit the small fields is simply not kept.
            if (target < noCast && result.second >= 0 && result.second <= 255 && offset >= INT32_MIN &&
                offset <= INT32_MAX) {
                castTarget = static_cast<std::uint16_t>(target);
                castDistance = static_cast<std::uint8_t>(result.second);
                castOffset = static_cast<std::int32_t>(offset);
            }
        }
        return result;
    }

    // The adopting call took the object over: from now on the value only refers to it.
    void release() override { details->strong.reset(); }

    bool alive() const { return link->alive(); }

private:
    struct Details {
        void* naked;
        luabind::detail::class_id staticId;
        luabind::detail::class_id dynamicId;
        void* dynamicPtr;
        LuaHolder strong;
    };

    static constexpr std::uint16_t noCast = 0xFFFF;

    // The small fields first: they fill the space the base class leaves after its flag.
    mutable std::uint8_t castDistance = 0;
    mutable std::uint16_t castTarget = noCast;
    mutable std::int32_t castOffset = 0;
    ph::WeakLink* link;
    Details* details;
};

// luabind's in-value buffer (object_rep's instance buffer) holds 32 bytes.
static_assert(sizeof(ObjectHolder) <= 32, "the holder fits inside the Lua value");

}  // namespace wf

namespace luabind {
namespace detail {

// The holder luabind builds for a script-constructed object: the creation reference belongs to
// the script (its Release or Autorelease gives it back), the holder takes its own.
template <class T>
class pointer_holder<wf::LuaHolder, T> : public wf::ObjectHolder {
public:
    pointer_holder(wf::LuaHolder p, class_id dynamicId, void* dynamicPtr)
        : wf::ObjectHolder(static_cast<const T*>(dynamicPtr), static_cast<void*>(static_cast<T*>(dynamicPtr)), registered_class<T>::id,
                           dynamicId, dynamicPtr, false, std::move(p))
    {
        const ph::RefCounter* object = static_cast<T*>(dynamicPtr);
        object->weakLink()->scriptReferences += 1;
        if constexpr (std::is_base_of<wrap_base, T>::value)
            wf::holder_detail::dropScriptLinkWhenClosed(object, static_cast<T*>(dynamicPtr));
    }
};

}  // namespace detail
}  // namespace luabind
