#pragma once
// HalvexGUIElement: the common base of the game's own widgets (label, image button, panel). A
// GUI element that is also an event dispatcher, so that GUI effects can listen to a widget for
// named event types, with a suspended flag that takes the widget out of hit testing. It draws
// nothing itself, and only its subclasses are made.

#include "framework/app/LuaPointer.h"
#include "framework/gui/GUIElement.h"
#include "game_framework/EventDispatcher.h"
#include "platform/String.h"

struct lua_State;

class GUIEffect;

class HalvexGUIElement : public wf::GUIElement, public gf::EventDispatcher {
public:
    HalvexGUIElement() = default;
    // The dispatcher part (and its listeners) goes first, then the element.
    ~HalvexGUIElement() override = default;

    // False while suspended; otherwise the screen box, all four edges included.
    bool testPoint(ph::Vector<float> point) const override;

    // Adds the effect as a listener for the event type (retained, after the earlier listeners
    // of that type; the same effect may stand there twice). Null adds nothing.
    void SetEffect(const ph::string& type, GUIEffect* effect);
    void SetSuspended(bool on) { suspended = on; }
    bool IsSuspended() const { return suspended; }

    // Dispatches "NodeEvent.Detach" to this widget's own listeners; when none is registered for
    // it, the widget is marked dead and removed from its parent. A listener that handles the
    // event keeps the widget where it is.
    virtual void requestDetach();

    bool suspended = false;
};

// Registers the Lua class "HalvexGUIElement" (bases "GUIElement" and "EventDispatcher", no
// constructor). Always true.
bool bindHalvexGUIElement(lua_State* L);
