#pragma once
// gf::Event: a small reference-counted record naming what happened ("InputEvent.Mouse.LeftDown",
// a task's completion, ...), passed from a gf::EventDispatcher to its listeners. Scripts build
// events of their own and may derive classes from "Event". Events reach scripts through the
// common conversion of counted objects (script_api/ObjectConverter.h): a script-built event as
// its own Lua object, any other as a plain "Event"; one built by a script whose Lua state
// closes while C++ still holds it loses its link to the state and dies later without it.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"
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

}  // namespace gf
