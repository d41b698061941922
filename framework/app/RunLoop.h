#pragma once
// wf::RunLoop turns the engine's frame loop into calls on a delegate: once per frame the frame
// time, then every input event of the frame (the engine's queue in arrival order, then the
// loop's own posted events). The application is the delegate of the program's one loop.
//
// Loops nest: run() pushes the loop on a process-wide stack and the engine's frame callback
// always serves the loop at its back. A stop request (stop()) takes effect at the next frame
// callback, which leaves the stack and ends the engine loop; the frame in which the request
// was made still dispatches its events and renders.
//
// A failure that escapes the delegate (a script error, a standard exception) is shown on the
// console and logged, and the frame goes on with the next event.

#include "framework/app/InputEvent.h"
#include "platform/RefCounter.h"

#include <cstdint>
#include <deque>

namespace wf {

class RunLoop;

class RunLoopDelegate {
public:
    virtual ~RunLoopDelegate() = default;
    virtual void handleEvent(RunLoop* loop, InputEvent* event) {}
    virtual void runLoopWillRun(RunLoop* loop) {}
    virtual void runLoopDidStop(RunLoop* loop) {}
    virtual void runLoopUpdate(RunLoop* loop, float dt) {}
};

class RunLoop : public ph::RefCounter {
public:
    enum : std::uint32_t {
        Running = 0x1,
        StopRequested = 0x2,
    };

    RunLoop() = default;
    ~RunLoop() override;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs the engine loop until a stop request ends it (or the engine loop ends by itself,
    // for instance on a quit message); the loop has left the stack when this returns.
    void run();
    // Asks the loop to stop at the next frame callback.
    void stop() { runFlags |= StopRequested; }
    bool isRunning() const { return (runFlags & Running) != 0; }

    // The engine's frame callback: runFrame of the loop at the back of the stack (true, which
    // ends the engine loop, when no loop is running).
    static bool frameCallback();
    // One frame; true ends the engine loop.
    bool runFrame();

    std::uint32_t runFlags = 0;
    // Drained every frame after the engine's events.
    std::deque<InputEvent> postedEvents;
    // Not owned.
    RunLoopDelegate* delegate = nullptr;

    // The running loops, innermost at the back.
    static std::deque<RunLoop*> stack;

private:
    // Takes this loop off the stack and clears its flags; false when it was not on it.
    bool leaveStack();
};

}  // namespace wf
