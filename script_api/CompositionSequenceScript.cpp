/*
 * Opens composition sequences to scripts: playback, timing, child elements and the action run at
 * the end. Plain calls go straight to the sequence; wrappers step in where an overload must be
 * chosen, an object must not be nil, or a method name and its target must be packed into an
 * action. Refused arguments are thrown as ScriptArgumentError, whose registration comes before
 * that of the class.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/CompositionSequenceScript.h"

#include "framework/app/Invocation.h"
#include "framework/scene/CompositionSequence.h"
#include "platform/RefCounter.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// The end action calls target[methodName](target, sequence); its script errors are dropped.
// A nil target could never be called, so it is refused like any missing object.
void setEndAction(CompositionSequence& self, const ph::string& methodName, const luabind::object& target)
{
    // Validity is tested first: an object with no Lua state behind it has no type to ask for. The
    // throw comes before the assignment, so a refused call leaves the earlier end action in place.
    if (!target.is_valid() || luabind::type(target) == LUA_TNIL)
        throw ScriptArgumentError("SetEndAction", "target", "object");
    // Adopting takes over the reference that new created, and the assignment replaces whatever
    // action was set before. The template argument is spelled out so that the result points to the
    // base type rather than to the named-target class.
    self.endAction = ph::adopt<InvocationArg<CompositionSequence*>>(
        new ScriptNamedInvocationTargetArg<CompositionSequence*>(methodName, target));
}

void addElement(CompositionSequence& self, CompositionElement* element)
{
    self.AddElement(&requireObject(element, "AddElement", "element", "CompositionElement"));
}

// Through the virtual slots, so nested sequences rewind their own way.
void rewindToEnd(CompositionSequence& self, bool toEnd)
{
    self.Rewind(toEnd);
}
// Overloaded with rewindToEnd under the Lua name Rewind and chosen by the argument's type:
// Rewind(false) passes a bool, while Rewind(0) comes here as time 0.
void rewindToTime(CompositionSequence& self, float time)
{
    self.Rewind(time);
}
void rewindChildrenToEnd(CompositionSequence& self, bool toEnd)
{
    self.RewindChildren(toEnd);
}
// Selected for a number, as with Rewind: RewindChildren(2.5) passes 2.5 as the time,
// RewindChildren(true) takes the bool form.
void rewindChildrenToTime(CompositionSequence& self, float time)
{
    self.RewindChildren(time);
}

}  // namespace

CompositionSequence* CreateCompositionSequence()
{
    return ph::autorelease(new CompositionSequence);
}

// Both bases, CompositionElement and RenderClipper, need registering first.
void bindCompositionSequence(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<CompositionSequence, bases<CompositionElement, pr::RenderClipper>>("CompositionSequence")
            .def("Play", &CompositionSequence::Play)
            .def("PlayAt", &CompositionSequence::PlayAt)
            .def("Pause", &CompositionSequence::Pause)
            .def("Resume", &CompositionSequence::Resume)
            .def("IsPaused", &CompositionSequence::IsPaused)
            .def("SetZeroDuration", &CompositionSequence::SetZeroDuration)
            .def("GetDuration", &CompositionSequence::GetDuration)
            .def("SetDuration", &CompositionSequence::SetDuration)
            .property("duration", &CompositionSequence::GetDuration, &CompositionSequence::SetDuration)
            .def("GetSpeed", &CompositionSequence::GetSpeed)
            .def("SetSpeed", &CompositionSequence::SetSpeed)
            .property("speed", &CompositionSequence::GetSpeed, &CompositionSequence::SetSpeed)
            .def("IsCyclic", &CompositionSequence::IsCyclic)
            .def("SetCyclic", &CompositionSequence::SetCyclic)
            .property("cyclic", &CompositionSequence::IsCyclic, &CompositionSequence::SetCyclic)
            .def("Rewind", &rewindToEnd)
            .def("Rewind", &rewindToTime)
            .def("RewindChildren", &rewindChildrenToEnd)
            .def("RewindChildren", &rewindChildrenToTime)
            .def("DestroysOnEnd", &CompositionSequence::DestroysOnEnd)
            .def("SetDestroysOnEnd", &CompositionSequence::SetDestroysOnEnd)
            .def("GetCurrentTime", &CompositionSequence::GetCurrentTime)
            .def("ClearEndAction", &CompositionSequence::ClearEndAction)
            .def("SetEndAction", &setEndAction)
            .def("GetElementByName", &CompositionSequence::GetElementByName)
            .def("AddElement", &addElement)
            .def("RegisterParentInfo", &CompositionSequence::RegisterParentInfo)
            .def("ResolveParentInformation", &CompositionSequence::ResolveParentInformation),
        def("CreateCompositionSequence", &CreateCompositionSequence)
    ];
}

}  // namespace wf
