#pragma once
// The callback objects of the framework: every control action, timer, end action, event
// listener, task action and notification observer holds one of these.
//
// Two roots: wf::Invocation (no argument) and wf::InvocationArg<A> (one argument). Native
// implementations call a member function of a framework object; script implementations call a
// Lua function, a Lua function with a fixed first argument, a global function by name, or a
// method by name on a Lua object.
//
// Lua values are kept on the main Lua thread, so a callback made from inside a coroutine stays
// valid after the coroutine is gone. Every invoke holds a reference to its invocation for the
// length of the call, so a callback that clears or replaces the invocation that is running it
// is safe.
//
// Errors: the script host's message handler reports every Lua error first. After that the
// argument-less variants and the Lua-value variants drop the binding library's exception; the
// by-name variants add the line "script call function <name> runtime error" (or "... cast
// failed error"). For the argument types whose callers handle script errors themselves
// (NamedCallErrorsLeave / MethodCallErrorsLeave below) the by-name variants with an argument
// catch nothing: the luabind::error leaves invoke with the error value still on top of the
// stack of error::state(), and the catcher pops it (wf::popLuaError).

#include "framework/app/ScriptHost.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"
#include "platform/Vector.h"

#include <luabind/object.hpp>

#include <type_traits>

namespace wf {

class Invocation : public ph::RefCounter {
public:
    // The object a native invocation acts on (as a pointer of its target type), else null.
    virtual void* getTarget() const { return nullptr; }
    virtual void invoke() {}
};

template <class A>
class InvocationArg : public ph::RefCounter {
public:
    virtual void* getTarget() const { return nullptr; }
    virtual void invoke(A arg) = 0;
};

// For the argument types whose callers handle script errors themselves, the by-name variants
// with an argument let the binding library's exception leave invoke. NamedCallErrorsLeave is
// about ScriptNamedInvocationArg<A> (a global function by name), MethodCallErrorsLeave about
// ScriptNamedInvocationTargetArg<A> (a method by name); the owners of such callbacks specialize
// them next to their argument types.
template <class A>
struct NamedCallErrorsLeave : std::false_type {};
template <class A>
struct MethodCallErrorsLeave : std::false_type {};
// Mouse-tracking handlers: the tracking code decides what a script error means.
template <>
struct MethodCallErrorsLeave<ph::Vector<float>> : std::true_type {};

namespace invocation_detail {

// The same Lua value referenced from the main thread of its state.
luabind::object anchorOnMainThread(const luabind::object& value);
// Set, and neither nil nor false.
bool isSet(const luabind::object& value);
// A Lua function (target, name, ...) that calls target[name](target, ...).
luabind::object methodCaller(lua_State* L);
bool scriptStateOpen();

// Runs a call into Lua, dropping luabind's exceptions (the message handler has reported the
// Lua error already) and the error value they leave.
template <class F>
void callDroppingErrors(F&& call)
{
    try {
        call();
    } catch (const luabind::error& e) {
        popLuaError(e);
    } catch (const luabind::cast_failed&) {
    }
}

template <class... Args>
void callValue(const luabind::object& function, const Args&... args)
{
    callDroppingErrors([&] {
        luabind::object ignored = luabind::call_function<luabind::object>(function, args...);
        (void)ignored;
    });
}

}  // namespace invocation_detail

// ---- Script variants without argument ------------------------------------------------------

class ScriptInvocation : public Invocation {
public:
    explicit ScriptInvocation(const luabind::object& function)
        : function(invocation_detail::anchorOnMainThread(function)) {}

    void invoke() override
    {
        ph::Pointer<Invocation> keep(this);
        if (invocation_detail::scriptStateOpen() && invocation_detail::isSet(function))
            invocation_detail::callValue(function);
    }

    luabind::object function;
};

class ScriptInvocationTarget : public Invocation {
public:
    ScriptInvocationTarget(const luabind::object& function, const luabind::object& target)
        : function(invocation_detail::anchorOnMainThread(function)),
          target(invocation_detail::anchorOnMainThread(target)) {}

    void invoke() override
    {
        ph::Pointer<Invocation> keep(this);
        if (invocation_detail::scriptStateOpen() && invocation_detail::isSet(function) &&
            invocation_detail::isSet(target))
            invocation_detail::callValue(function, target);
    }

    luabind::object function;
    luabind::object target;
};

class ScriptNamedInvocation : public Invocation {
public:
    explicit ScriptNamedInvocation(const ph::string& functionName) : functionName(functionName) {}

    void invoke() override
    {
        ph::Pointer<Invocation> keep(this);
        ScriptHost::instance().callFunction(functionName);
    }

    ph::string functionName;
};

class ScriptNamedInvocationTarget : public Invocation {
public:
    ScriptNamedInvocationTarget(const ph::string& methodName, const luabind::object& target)
        : methodName(methodName), target(invocation_detail::anchorOnMainThread(target)) {}

    void invoke() override
    {
        ph::Pointer<Invocation> keep(this);
        if (invocation_detail::scriptStateOpen() && invocation_detail::isSet(target))
            invocation_detail::callValue(invocation_detail::methodCaller(target.interpreter()), target,
                                         methodName);
    }

    ph::string methodName;
    luabind::object target;
};

// ---- Script variants with one argument ------------------------------------------------------

template <class A>
class ScriptInvocationArg : public InvocationArg<A> {
public:
    explicit ScriptInvocationArg(const luabind::object& function)
        : function(invocation_detail::anchorOnMainThread(function)) {}

    // No test of the function: a nil function is a script error, reported as such.
    void invoke(A arg) override
    {
        ph::Pointer<InvocationArg<A>> keep(this);
        if (!invocation_detail::scriptStateOpen())
            return;
        if (!function.is_valid()) {
            ScriptHost::reportError("attempt to call a nil value");
            return;
        }
        invocation_detail::callValue(function, arg);
    }

    luabind::object function;
};

template <class A>
class ScriptInvocationTargetArg : public InvocationArg<A> {
public:
    ScriptInvocationTargetArg(const luabind::object& function, const luabind::object& target)
        : function(invocation_detail::anchorOnMainThread(function)),
          target(invocation_detail::anchorOnMainThread(target)) {}

    void invoke(A arg) override
    {
        ph::Pointer<InvocationArg<A>> keep(this);
        if (invocation_detail::scriptStateOpen() && invocation_detail::isSet(function) &&
            invocation_detail::isSet(target))
            invocation_detail::callValue(function, target, arg);
    }

    luabind::object function;
    luabind::object target;
};

template <class A>
class ScriptNamedInvocationArg : public InvocationArg<A> {
public:
    explicit ScriptNamedInvocationArg(const ph::string& functionName) : functionName(functionName) {}

    void invoke(A arg) override
    {
        ph::Pointer<InvocationArg<A>> keep(this);
        if (!NamedCallErrorsLeave<A>::value) {
            ScriptHost::instance().callFunction(functionName, arg);
            return;
        }
        lua_State* L = ScriptHost::instance().state;
        if (!L)
            return;
        luabind::object ignored = luabind::call_function<luabind::object>(L, functionName.c_str(), arg);
        (void)ignored;
    }

    ph::string functionName;
};

template <class A>
class ScriptNamedInvocationTargetArg : public InvocationArg<A> {
public:
    ScriptNamedInvocationTargetArg(const ph::string& methodName, const luabind::object& target)
        : methodName(methodName), target(invocation_detail::anchorOnMainThread(target)) {}

    void invoke(A arg) override
    {
        ph::Pointer<InvocationArg<A>> keep(this);
        if (!invocation_detail::scriptStateOpen() || !invocation_detail::isSet(target))
            return;
        const luabind::object caller = invocation_detail::methodCaller(target.interpreter());
        if (!MethodCallErrorsLeave<A>::value) {
            invocation_detail::callValue(caller, target, methodName, arg);
            return;
        }
        luabind::object ignored = luabind::call_function<luabind::object>(caller, target, methodName, arg);
        (void)ignored;
    }

    ph::string methodName;
    luabind::object target;
};

// ---- Native variants ------------------------------------------------------------------------

// Calls target->member(arg). The target is not owned: it must outlive the invocation, or its
// holder drops the invocation first.
template <class T, class A>
class InvocationImplArg : public InvocationArg<A> {
public:
    typedef void (T::*Member)(A);

    InvocationImplArg(T* target, Member member) : target(target), member(member) {}

    // A new invocation handed to the current autorelease pool: retain it to keep it.
    static InvocationImplArg* create(T* target, Member member)
    {
        return ph::autorelease(new InvocationImplArg(target, member));
    }

    void* getTarget() const override { return target; }

    void invoke(A arg) override
    {
        ph::Pointer<InvocationArg<A>> keep(this);
        if (target && member)
            (target->*member)(arg);
    }

    T* target;
    Member member;
};

template <class T>
class InvocationImplVoid : public Invocation {
public:
    typedef void (T::*Member)();

    InvocationImplVoid(T* target, Member member) : target(target), member(member) {}

    static InvocationImplVoid* create(T* target, Member member)
    {
        return ph::autorelease(new InvocationImplVoid(target, member));
    }

    void* getTarget() const override { return target; }

    void invoke() override
    {
        ph::Pointer<Invocation> keep(this);
        if (target && member)
            (target->*member)();
    }

    T* target;
    Member member;
};

}  // namespace wf
