#pragma once
// gf::Event: a small reference-counted record naming what happened ("InputEvent.Mouse.LeftDown",
// a task's completion, ...), passed from a gf::EventDispatcher to its listeners. Scripts build
// events of their own and may derive classes from "Event". Events reach scripts through the
// common conversion of counted objects (script_api/ObjectConverter.h): a script-built event as
// its own Lua object, any other as a plain "Event"; one built by a script whose Lua state
// closes while C++ still holds it loses its link to the state and dies later without it.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"
#include "framework/scene/WeakPointer.h"
#include "platform/Pointer.h"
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
    // The dispatcher of the latest dispatch; null before the first one and once that
    // dispatcher is gone (an event may be kept longer than the object that sent it).
    EventDispatcher* GetOrigin() const { return originToken && originToken->alive ? origin : nullptr; }

    ph::string type;
    EEventPhase phase = PhaseNone;
    bool stopped = false;

private:
    friend class EventDispatcher;

    // Not owning; read only through GetOrigin, which asks the dispatcher's token first.
    EventDispatcher* origin = nullptr;
    ph::Pointer<wf::LifeToken> originToken;
};

// Registers the Lua class "Event" (base "RefCounter", constructor Event(type)).
bool bindEvent(lua_State* L);

}  // namespace gf
