/*
 * Adds the suspended flag, effect listeners and a detach request to a GUI element. An effect
 * registered through SetEffect is an ordinary event listener, so one that listens for
 * "NodeEvent.Detach" takes over the removal that requestDetach would otherwise do at once.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/HalvexGUIElement.h"

#include "framework/scene/CompositeObject.h"
#include "game/GUIEffect.h"
#include "game_framework/Event.h"
#include "platform/Pointer.h"

#include <luabind/luabind.hpp>

bool HalvexGUIElement::testPoint(ph::Vector<float> point) const
{
    if (suspended)
        return false;
    return screenBounds.containsPoint(point);
}

void HalvexGUIElement::SetEffect(const ph::string& type, GUIEffect* effect)
{
    if (effect)
        addEventListener(type, effect);
}

void HalvexGUIElement::requestDetach()
{
    // The event belongs to the current autorelease pool, so no return path has to release it.
    gf::Event* event = ph::autorelease(new gf::Event("NodeEvent.Detach"));
    // A listener or the parent's Remove may drop the last outside reference; this one keeps the
    // widget valid until the function returns.
    ph::Pointer<HalvexGUIElement> keep(this);
    if (dispatchEvent(event))
        return;
    dead = true;
    if (wf::CompositeObject* owner = Parent())
        owner->Remove(this);
}

bool bindHalvexGUIElement(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<HalvexGUIElement, bases<wf::GUIElement, gf::EventDispatcher>>("HalvexGUIElement")
            .def("SetEffect", &HalvexGUIElement::SetEffect)
            .def("SetSuspended", &HalvexGUIElement::SetSuspended)
            .def("IsSuspended", &HalvexGUIElement::IsSuspended)
            .property("suspended", &HalvexGUIElement::IsSuspended, &HalvexGUIElement::SetSuspended)
    ];
    return true;
}
