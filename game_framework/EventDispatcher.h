#pragma once
// gf::EventDispatcher: the base of everything that sends gf::Event notifications (game
// objects, tasks, the game's GUI elements). For each event type it keeps a list of listeners,
// called in the order in which they were added until one of them stops the event.
//
// A listener may add or remove listeners of the same dispatcher, or make its owner go away,
// while a dispatch runs: the dispatch walks its own retained copy of the list, so such changes
// apply from the next dispatch on. A listener's own failure (a script error) is not caught
// here: it leaves dispatchEvent to the caller.

// Event.h first: it brings the script holder glue before any luabind header.
#include "game_framework/Event.h"
#include "framework/app/Invocation.h"
#include "platform/Pointer.h"
#include "platform/String.h"

#include <map>
#include <vector>

struct lua_State;

namespace wf {
// Script listeners (a method by name on a script object) let script errors leave invoke: the
// game framework's callers decide what a failed listener means.
template <>
struct MethodCallErrorsLeave<gf::Event*> : std::true_type {};
}  // namespace wf

namespace gf {

class EventDispatcher {
public:
    typedef wf::InvocationArg<Event*> Listener;

    EventDispatcher() = default;
    // Releases every listener. The events it dispatched no longer name it as their origin.
    virtual ~EventDispatcher();

    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Sets the event's origin to this dispatcher and calls the listeners of its type. False
    // (with a trace record) when the type has no entry, or for a null event; true otherwise,
    // also when the list is empty or a listener stopped the event.
    virtual bool dispatchEvent(Event* event);
    // Appends and retains the listener; the same listener may stand in a list several times.
    // A null listener is refused (error record).
    virtual void addEventListener(const ph::string& type, Listener* listener);
    // Removes every entry of this listener object from the type's list; the type keeps its
    // (possibly empty) entry.
    virtual void removeEventListener(const ph::string& type, Listener* listener);
    virtual void removeAllEventListeners();
    // True when the type has an entry, whatever the length of its list.
    virtual bool hasEventListener(const ph::string& type);

    std::map<ph::string, std::vector<ph::Pointer<Listener>>> listeners;

private:
    // Shared with the events this dispatcher sent; cleared when it dies. Made on the first
    // dispatch.
    ph::Pointer<wf::LifeToken> token;
};

// Registers the Lua class "EventDispatcher" (no base, no constructor).
bool bindEventDispatcher(lua_State* L);

}  // namespace gf
