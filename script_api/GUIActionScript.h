#pragma once
// The action setters that GUI elements and controls share ("SetAction", "SetActionIn",
// "SetActionOut"): with a function name the action calls that global function with the
// widget; with a method name and a Lua object it calls object[name](object, widget). nil for
// the name clears the action; nil for the object is refused with a script error naming it.

#include "framework/app/LuaPointer.h"

#include "framework/app/Invocation.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "script_api/ScriptArguments.h"

#include <luabind/object.hpp>

namespace wf::gui_script {

inline bool isNil(const luabind::object& value)
{
    return !value.is_valid() || luabind::type(value) == LUA_TNIL;
}

template <class T>
void setNamedAction(ph::Pointer<InvocationArg<T*>>& slot, const luabind::object& functionName)
{
    if (isNil(functionName)) {
        slot = nullptr;
        return;
    }
    const ph::string name = luabind::object_cast<ph::string>(functionName);
    slot = ph::adopt<InvocationArg<T*>>(new ScriptNamedInvocationArg<T*>(name));
}

template <class T>
void setMethodAction(ph::Pointer<InvocationArg<T*>>& slot, const char* function, const luabind::object& methodName,
                     const luabind::object& target)
{
    if (isNil(methodName)) {
        slot = nullptr;
        return;
    }
    if (isNil(target))
        throw ScriptArgumentError(function, "target", "object");
    const ph::string name = luabind::object_cast<ph::string>(methodName);
    slot = ph::adopt<InvocationArg<T*>>(new ScriptNamedInvocationTargetArg<T*>(name, target));
}

// The same setters bound as methods of a widget class W (its fields action, actionIn and
// actionOut), with Enable and Disable.
template <class W>
void setAction(W& self, const luabind::object& name)
{
    setNamedAction(self.action, name);
}
template <class W>
void setActionWithTarget(W& self, const luabind::object& name, const luabind::object& target)
{
    setMethodAction(self.action, "SetAction", name, target);
}
template <class W>
void setActionIn(W& self, const luabind::object& name)
{
    setNamedAction(self.actionIn, name);
}
template <class W>
void setActionInWithTarget(W& self, const luabind::object& name, const luabind::object& target)
{
    setMethodAction(self.actionIn, "SetActionIn", name, target);
}
template <class W>
void setActionOut(W& self, const luabind::object& name)
{
    setNamedAction(self.actionOut, name);
}
template <class W>
void setActionOutWithTarget(W& self, const luabind::object& name, const luabind::object& target)
{
    setMethodAction(self.actionOut, "SetActionOut", name, target);
}
template <class W>
void enable(W& self)
{
    self.SetEnabled(true);
}
template <class W>
void disable(W& self)
{
    self.SetEnabled(false);
}

}  // namespace wf::gui_script
