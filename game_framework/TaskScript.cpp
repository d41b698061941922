/*
 * Exposes tasks to Lua as a class that scripts can create and derive from, then ties their script
 * actions to the closing of the state. Calls to the three overridable methods pass through the C++
 * virtuals, which look up the script's version by name and otherwise land in the static defaults.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/AdoptPolicy.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/Task.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindTask(lua_State* L)
{
    using namespace luabind;
    // SetOnCompleteAction is overloaded, so its address is ambiguous until a cast to one of these
    // types picks the version.
    typedef void (Task::*ByName)(const ph::string&);
    typedef void (Task::*ByMethod)(const ph::string&, const luabind::object&);
    // The defaults must stay the static functions: registering a virtual as its own default would
    // make Evaluate call itself endlessly for a script class that does not override it.
    module(L)[
        class_<Task, bases<EventDispatcher, ph::RefCounter>, wf::LuaHolder>("Task")
            .def(constructor<const ph::string&>())
            .def("GetName", &Task::GetName)
            .def("SetName", &Task::SetName)
            .def("SetComplete", &Task::SetComplete)
            .def("IsComplete", &Task::IsComplete)
            .property("complete", &Task::IsComplete, &Task::SetComplete)
            .def("IsSubtasksComplete", &Task::IsSubtasksComplete)
            .def("IsTotalComplete", &Task::IsTotalComplete)
            .def("GetParentTask", &Task::GetParentTask)
            // Nil arrives as null, which AddSubtask takes as nothing to add.
            .def("AddSubtask", &Task::AddSubtask, wf::adoptArg(_2))
            .def("GetSubtasksNumber", &Task::GetSubtasksNumber)
            .def("GetSubtaskByIndex", &Task::GetSubtaskByIndex)
            .def("GetSubtaskByName", &Task::GetSubtaskByName)
            .def("SetOnCompleteAction", static_cast<ByName>(&Task::SetOnCompleteAction))
            .def("SetOnCompleteAction", static_cast<ByMethod>(&Task::SetOnCompleteAction))
            .def("Evaluate", &Task::Evaluate, &Task::defaultEvaluate)
            .def("OnSubtaskChanges", &Task::OnSubtaskChanges, &Task::defaultOnSubtaskChanges)
            .def("OnComplete", &Task::OnComplete, &Task::defaultOnComplete)
    ];
    Task::dropLinksWhenClosed(L);
    return true;
}

}  // namespace gf
