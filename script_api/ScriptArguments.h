#pragma once
// Checks of script arguments that the binding's type matching cannot make: luabind passes nil
// for an object parameter as a null pointer, and most operations need a real object.

#include "platform/String.h"

#include <stdexcept>

namespace wf {

// The error a script sees when it passes nil for an object that the call needs. luabind turns
// the exception into a Lua error with this message.
class ScriptArgumentError : public std::invalid_argument {
public:
    // Any other misuse of an argument, with its whole message.
    explicit ScriptArgumentError(const ph::string& message) : std::invalid_argument(message) {}
    ScriptArgumentError(const char* function, const char* argument, const char* expected)
        : std::invalid_argument(ph::string("bad argument '") + argument + "' to '" + function + "' (" +
                                expected + " expected, got nil)") {}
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
