#pragma once
// Checks of script arguments that the binding's type matching cannot make: luabind passes nil
// for an object parameter as a null pointer, and most operations need a real object; a
// parameter that takes any Lua value checks its type itself.

#include "platform/String.h"

#include <lua.hpp>
#include <luabind/object.hpp>

#include <stdexcept>

namespace wf {

// Lua's name for the type of value ("nil", "boolean", "table", ...); "no value" when there is
// none.
inline const char* scriptTypeName(const luabind::object& value)
{
    if (!value.is_valid() || !value.interpreter())
        return "no value";
    return lua_typename(value.interpreter(), luabind::type(value));
}

// The error a script sees when an argument is missing or of the wrong kind:
//   bad argument 'value' to 'SetAttribute' (number or string expected, got boolean)
// luabind turns the exception into a Lua error with this message.
class ScriptArgumentError : public std::invalid_argument {
public:
    // Any other misuse of an argument, with its whole message.
    explicit ScriptArgumentError(const ph::string& message) : std::invalid_argument(message) {}
    // nil received where the call needs a value (a null object pointer is a nil argument).
    ScriptArgumentError(const char* function, const char* argument, const char* expected)
        : ScriptArgumentError(function, argument, expected, "nil") {}
    // received: the value that came, or Lua's name for its type.
    ScriptArgumentError(const char* function, const char* argument, const char* expected,
                        const luabind::object& received)
        : ScriptArgumentError(function, argument, expected, scriptTypeName(received)) {}
    ScriptArgumentError(const char* function, const char* argument, const char* expected, const char* receivedType)
        : std::invalid_argument(ph::string("bad argument '") + argument + "' to '" + function + "' (" +
                                expected + " expected, got " + receivedType + ")") {}
};

// Makes luabind report a ScriptArgumentError with its own message (without the decoration it
// gives standard exceptions), and a call on an object that has died (wf::DeadObjectError) as
// "<class>:<method>: object no longer exists". Each registration that raises them calls this;
// it acts once.
void registerScriptArgumentErrors();

// The object, or a script error naming the argument when it is missing.
template <class T>
T& requireObject(T* object, const char* function, const char* argument, const char* expected)
{
    if (!object)
        throw ScriptArgumentError(function, argument, expected);
    return *object;
}

}  // namespace wf
