#pragma once
// The action setters that GUI elements and controls share ("SetAction", "SetActionIn",
// "SetActionOut"): with a function name the action calls that global function with the
// widget; with a method name and a Lua object it calls object[name](object, widget). nil for
// the name clears the action. With nil for the object the action is stored and does nothing
// when it fires (there is no object to call). A name that is not a string is a script error
// naming the setter, the argument and the type received.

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

inline ph::string requireName(const luabind::object& name, const char* function, const char* argument)
{
    if (luabind::type(name) != LUA_TSTRING)
        throw ScriptArgumentError(function, argument, "string", name);
    return luabind::object_cast<ph::string>(name);
}

template <class T>
void setNamedAction(ph::Pointer<InvocationArg<T*>>& slot, const char* function, const luabind::object& functionName)
{
    if (isNil(functionName)) {
        slot = nullptr;
        return;
    }
    const ph::string name = requireName(functionName, function, "functionName");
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
    const ph::string name = requireName(methodName, function, "methodName");
    // A nil target is kept as it is: the invocation calls nothing while it has no object.
    slot = ph::adopt<InvocationArg<T*>>(new ScriptNamedInvocationTargetArg<T*>(name, target));
}

// The same setters bound as methods of a widget class W (its fields action, actionIn and
// actionOut), with Enable and Disable.
template <class W>
void setAction(W& self, const luabind::object& name)
{
    setNamedAction(self.action, "SetAction", name);
}
template <class W>
void setActionWithTarget(W& self, const luabind::object& name, const luabind::object& target)
{
    setMethodAction(self.action, "SetAction", name, target);
}
template <class W>
void setActionIn(W& self, const luabind::object& name)
{
    setNamedAction(self.actionIn, "SetActionIn", name);
}
template <class W>
void setActionInWithTarget(W& self, const luabind::object& name, const luabind::object& target)
{
    setMethodAction(self.actionIn, "SetActionIn", name, target);
}
template <class W>
void setActionOut(W& self, const luabind::object& name)
{
    setNamedAction(self.actionOut, "SetActionOut", name);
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
