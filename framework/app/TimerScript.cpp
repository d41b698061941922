#include "framework/app/LuaPointer.h"

#include "framework/app/Timer.h"
#include "platform/AutoreleasePool.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace wf {

namespace {

bool isName(const luabind::object& value)
{
    return luabind::type(value) == LUA_TSTRING;
}

ph::string nameOf(const luabind::object& value)
{
    return luabind::object_cast<ph::string>(value);
}

// The timer takes its own reference to the invocation; the creation reference is given up
// here, and the new timer goes to the current pool.
template <class I>
Timer* makeTimer(I* invocation, float time)
{
    ph::Pointer<I> call = ph::adopt(invocation);
    return ph::autorelease(new Timer(call.get(), time));
}

// The callback is a global function name or a Lua function.
Timer* createTimer(float time, const luabind::object& callback)
{
    if (isName(callback))
        return makeTimer<Invocation>(new ScriptNamedInvocation(nameOf(callback)), time);
    return makeTimer<Invocation>(new ScriptInvocation(callback), time);
}

// A method name or a function, called with target as the first argument.
Timer* createTimerWithTarget(float time, const luabind::object& callback, const luabind::object& target)
{
    if (isName(callback))
        return makeTimer<Invocation>(new ScriptNamedInvocationTarget(nameOf(callback), target), time);
    return makeTimer<Invocation>(new ScriptInvocationTarget(callback, target), time);
}

Timer* createEchoTimer(float time, const luabind::object& callback)
{
    if (isName(callback))
        return makeTimer<InvocationArg<Timer*>>(new ScriptNamedInvocationArg<Timer*>(nameOf(callback)), time);
    return makeTimer<InvocationArg<Timer*>>(new ScriptInvocationArg<Timer*>(callback), time);
}

Timer* createEchoTimerWithTarget(float time, const luabind::object& callback, const luabind::object& target)
{
    if (isName(callback))
        return makeTimer<InvocationArg<Timer*>>(
            new ScriptNamedInvocationTargetArg<Timer*>(nameOf(callback), target), time);
    return makeTimer<InvocationArg<Timer*>>(new ScriptInvocationTargetArg<Timer*>(callback, target), time);
}

}  // namespace

bool bindTimer(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<Timer, bases<Object>>("Timer")
            .def("SetTimeToFire", &Timer::SetTimeToFire)
            .def("GetTimeToFire", &Timer::GetTimeToFire)
            .property("timeToFire", &Timer::GetTimeToFire, &Timer::SetTimeToFire)
            .property("cyclic", &Timer::isCyclic, &Timer::setCyclic),
        def("CreateTimer", &createTimer),
        def("CreateTimer", &createTimerWithTarget),
        def("CreateEchoTimer", &createEchoTimer),
        def("CreateEchoTimer", &createEchoTimerWithTarget)
    ];
    return true;
}

}  // namespace wf
