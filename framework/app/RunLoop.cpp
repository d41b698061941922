#include "framework/app/RunLoop.h"

#include "engine/GE.h"
#include "engine/GE_Impl.h"
#include "engine/GE_InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "platform/Pointer.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <exception>

namespace wf {

std::deque<RunLoop*> RunLoop::stack;

namespace {

// One engine reference for the length of a scope.
class EngineReference {
public:
    EngineReference() : engine(GE_Acquire()) {}
    ~EngineReference()
    {
        if (engine)
            engine->Interface_Release();
    }
    EngineReference(const EngineReference&) = delete;
    EngineReference& operator=(const EngineReference&) = delete;

    GE_Impl* engine;
};

// Runs one delegate call of the frame. A failure (usually a script error that the delegate
// let through) is reported and ends only that call: the frame goes on with the next event.
template <class F>
void guarded(const char* what, F&& call)
{
    try {
        call();
    } catch (const luabind::error& e) {
        popLuaError(e);
        ScriptHost::reportError(ph::string("Run loop: script error in ") + what);
    } catch (const luabind::cast_failed& e) {
        ScriptHost::reportError(ph::string("Run loop: script cast failed in ") + what + ": " + e.what());
    } catch (const std::exception& e) {
        ScriptHost::reportError(ph::string("Run loop: ") + what + " failed: " + e.what());
    }
}

}  // namespace

RunLoop::~RunLoop()
{
    // A loop is retained while it runs, so it is never destroyed on the stack; this only
    // guards against a caller that released the last reference from inside a frame.
    leaveStack();
}

bool RunLoop::leaveStack()
{
    runFlags &= ~(Running | StopRequested);
    auto found = std::find(stack.rbegin(), stack.rend(), this);
    if (found == stack.rend())
        return false;
    stack.erase(std::next(found).base());
    return true;
}

void RunLoop::run()
{
    if (delegate)
        delegate->runLoopWillRun(this);

    ph::Pointer<RunLoop> keep = ph::retain(this);
    stack.push_back(this);
    runFlags |= Running;
    {
        EngineReference ref;
        if (ref.engine) {
            ref.engine->System_SetFuncState(GE_FuncState::FrameCallback, &RunLoop::frameCallback);
            ref.engine->System_Start();
        }
    }
    // The engine loop can also end without our stop request (a quit message ends every
    // nested loop, or the engine could not start): the loop must not stay on the stack, or
    // the frame callback would serve a loop that is no longer running.
    if (leaveStack() && delegate)
        delegate->runLoopDidStop(this);
}

bool RunLoop::frameCallback()
{
    if (stack.empty())
        return true;
    return stack.back()->runFrame();
}

bool RunLoop::runFrame()
{
    if (runFlags & StopRequested) {
        leaveStack();
        if (delegate)
            delegate->runLoopDidStop(this);
        return true;
    }

    ph::Pointer<RunLoop> keep = ph::retain(this);
    EngineReference ref;
    if (!ref.engine)
        return false;

    const float dt = ref.engine->Timer_GetFrameDelta();
    if (delegate)
        guarded("the frame update", [&] { delegate->runLoopUpdate(this, dt); });

    GE_InputEvent engineEvent;
    while (ref.engine->Input_PopEvent(&engineEvent)) {
        if (!delegate)
            continue;
        InputEvent event = InputEvent::fromEngineEvent(engineEvent);
        guarded("an input event", [&] { delegate->handleEvent(this, &event); });
    }

    while (!postedEvents.empty()) {
        if (delegate) {
            InputEvent event = postedEvents.front();
            guarded("an input event", [&] { delegate->handleEvent(this, &event); });
        }
        // The handler may have drained the queue itself.
        if (!postedEvents.empty())
            postedEvents.pop_front();
    }
    return false;
}

}  // namespace wf
