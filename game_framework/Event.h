#pragma once
// gf::Event: a small reference-counted record naming what happened ("InputEvent.Mouse.LeftDown",
// a task's completion, ...), passed from a gf::EventDispatcher to its listeners. Scripts build
// events of their own and may derive classes from "Event".

#include "framework/app/LuaPointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"

#include <luabind/luabind.hpp>
#include <luabind/wrapper_base.hpp>

struct lua_State;

namespace gf {

class EventDispatcher;

class Event : public ph::RefCounter, public luabind::wrap_base {
public:
    enum EEventPhase : int {
        PhaseNone = 0,
    };

    // Count 1, the creator's reference. Writes a trace record.
    explicit Event(const ph::string& type);
    // Writes a trace record.
    ~Event() override;

    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // A stopped event reaches no further listener of the dispatch in progress.
    void Stop(bool value) { stopped = value; }
    const ph::string& GetType() const { return type; }
    bool IsStopped() const { return stopped; }
    EEventPhase GetPhase() const { return phase; }
    // The dispatcher of the latest dispatch, or null before the first one.
    EventDispatcher* GetOrigin() const { return origin; }

    ph::string type;
    // Not owning.
    EventDispatcher* origin = nullptr;
    EEventPhase phase = PhaseNone;
    bool stopped = false;
};

// Registers the Lua class "Event" (base "RefCounter", constructor Event(type)).
bool bindEvent(lua_State* L);

// Pushes an event to Lua: a script-built event as its own Lua object (so script-derived
// classes keep their fields and methods), any other event, and one whose Lua object has been
// collected, as a plain instance of "Event" that holds no reference.
void pushEvent(lua_State* L, Event* event);

}  // namespace gf

namespace luabind {

// Events made in C++ have no Lua object of their own; luabind's own conversion of a wrapped
// class would reach for one.
template <>
struct default_converter<gf::Event*> : detail::pointer_converter {
    using detail::pointer_converter::apply;
    void apply(lua_State* L, gf::Event* event) { gf::pushEvent(L, event); }
};

}  // namespace luabind
