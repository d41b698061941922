/*
 * Runs the run loop on the engine with a manual clock and a made-up window handle, and checks the
 * order of updates, event dispatch, drawing and stopping. A recording delegate logs each call as
 * text, and its hooks let a test queue input, throw, or ask for a stop at a chosen update. Running
 * loops sit on a shared stack, with the innermost at the back, and after each test the fixture
 * checks that it is empty. The engine state it changes is put back before the engine is released.
 */
#include "framework/app/RunLoop.h"

#include "compat/win32/TestHooks.h"
#include "engine/GE_Impl.h"
#include "framework/app/ScriptHost.h"
#include "platform/Pointer.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace hooks = compat::win32::test;

// Every read of the loop's clock lets a millisecond pass, so frames follow each other at once.
DWORD tickingClock()
{
    // The time is read before the clock moves on, so two reads in a row differ by one: 5000, then
    // 5001.
    DWORD now = timeGetTime();
    hooks::advanceClock(1);
    return now;
}

int renders = 0;
bool countRender()
{
    ++renders;
    return false;
}

// Writes every call as a line of text; tests add behaviour through the hooks.
class RecordingDelegate : public wf::RunLoopDelegate {
public:
    void handleEvent(wf::RunLoop* loop, wf::InputEvent* event) override
    {
        // Logged before the hook runs, so an event whose handler throws still shows up in the log.
        log.push_back("event " + std::to_string(event->type) + " " + std::to_string(event->key));
        if (onEvent)
            onEvent(loop, *event);
    }
    void runLoopWillRun(wf::RunLoop*) override { log.push_back("will run"); }
    void runLoopDidStop(wf::RunLoop*) override { log.push_back("did stop"); }
    void runLoopUpdate(wf::RunLoop* loop, float dt) override
    {
        // Counted before the hook is called, so the hook receives 1 for the first update.
        ++updates;
        log.push_back("update");
        lastDt = dt;
        if (onUpdate)
            onUpdate(loop, updates);
    }

    std::vector<std::string> log;
    int updates = 0;
    float lastDt = -1;
    std::function<void(wf::RunLoop*, int)> onUpdate;
    std::function<void(wf::RunLoop*, const wf::InputEvent&)> onEvent;
};

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks::useManualClock(5000);
        hooks::resetInputState();
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        // The engine loop does not start without a window, so the handle must not be null.
        engine->hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7357));
        engine->clockSource = &tickingClock;
        // Comes after the clock source is set, so that the engine's time starts from the ticking
        // clock.
        engine->System_ResetClock();
        renders = 0;
        engine->System_SetFuncState(GE_FuncState::RenderCallback, &countRender);
        loop = ph::adopt(new wf::RunLoop());
        loop->delegate = &delegate;
    }
    void TearDown() override
    {
        engine->System_SetFuncState(GE_FuncState::RenderCallback, nullptr);
        engine->System_SetFuncState(GE_FuncState::FrameCallback, nullptr);
        engine->eventQueue.clear();
        engine->hwnd = nullptr;
        // Gives back the reference from GE_Acquire. The engine pointer must not be used after
        // this, so the cleanup of its callbacks, queue and window comes first.
        engine->Interface_Release();
        hooks::useRealClock();
        EXPECT_TRUE(wf::RunLoop::stack.empty());
    }

    void queueButton(int type, int button)
    {
        engine->Input_QueueEvent(type, button, 0, 0, 10, 10);
    }

    GE_Impl* engine = nullptr;
    RecordingDelegate delegate;
    // Declared after the delegate and so destroyed before it; the loop never outlives the delegate
    // it points to unless someone else holds a reference.
    ph::Pointer<wf::RunLoop> loop;
};

TEST_F(RunLoopTest, StopDuringUpdateStillDispatchesThatFrame)
{
    // Input queued during an update is dispatched in the same frame, after the update. The
    // engine's queue goes first and the posted events follow, hence "event 7 99" after both mouse
    // events. The event type also depends on the button: a press is 1 for button 1 and 3 for
    // button 2.
    delegate.onUpdate = [&](wf::RunLoop* l, int n) {
        if (n == 1) {
            queueButton(GE_InputEventType::MouseDown, 1);
            queueButton(GE_InputEventType::MouseUp, 1);
            l->postedEvents.push_back(wf::InputEvent(wf::InputEvent::KeyDown, 0, 0, 99));
        }
        if (n == 2) {
            EXPECT_TRUE(l->isRunning());
            EXPECT_EQ(wf::RunLoop::stack.back(), l);
            // stop only makes a request. The press queued after it is still delivered, as "event 3
            // 2" ahead of "did stop".
            l->stop();
            queueButton(GE_InputEventType::MouseDown, 2);
        }
    };
    loop->run();

    const std::vector<std::string> expected = {
        "will run", "update", "event 1 1", "event 2 1", "event 7 99",
        "update", "event 3 2", "did stop",
    };
    EXPECT_EQ(delegate.log, expected);
    EXPECT_EQ(delegate.updates, 2);
    EXPECT_EQ(renders, 2);  // the frame that asked to stop is still drawn
    EXPECT_FALSE(loop->isRunning());
    EXPECT_EQ(loop->runFlags, 0u);
    EXPECT_TRUE(loop->postedEvents.empty());
    EXPECT_EQ(loop->refCount(), 1);  // the loop's own reference for the run is given back
    EXPECT_GT(delegate.lastDt, 0.0f);
}

TEST_F(RunLoopTest, WithoutDelegateEventsAreDropped)
{
    loop->delegate = nullptr;
    queueButton(GE_InputEventType::MouseDown, 1);
    loop->postedEvents.push_back(wf::InputEvent(wf::InputEvent::KeyDown, 0, 0, 1));
    EXPECT_FALSE(loop->runFrame());
    GE_InputEvent left;
    // The engine's queue was emptied although nobody could take the events; otherwise they would
    // reach a delegate that is set later.
    EXPECT_FALSE(engine->Input_PopEvent(&left));
    EXPECT_TRUE(loop->postedEvents.empty());
}

TEST_F(RunLoopTest, FailuresInTheDelegateEndOnlyTheirOwnCall)
{
    delegate.onUpdate = [&](wf::RunLoop*, int n) {
        // Queued before the throw, so the frame has events left to dispatch once the update has
        // failed.
        queueButton(GE_InputEventType::MouseDown, 1);
        queueButton(GE_InputEventType::MouseUp, 1);
        throw std::runtime_error("update broke");
    };
    // Only the press fails. The release behind it must still arrive, which shows that each event
    // is guarded on its own.
    delegate.onEvent = [&](wf::RunLoop*, const wf::InputEvent& e) {
        if (e.type == wf::InputEvent::MouseDown)
            throw std::runtime_error("handler broke");
    };
    EXPECT_FALSE(loop->runFrame());
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"update", "event 1 1", "event 2 1"}));

    // A script error that a delegate lets through leaves nothing on the Lua stack.
    wf::ScriptHost& host = wf::ScriptHost::instance();
    ASSERT_TRUE(host.doString("function broken() error('frame script broke') end"));
    // luabind leaves the error message on the Lua stack when it throws, so whoever catches the
    // exception has to remove it. The height is taken here and compared after the frame.
    const int top = lua_gettop(host.state);
    delegate.onEvent = nullptr;
    delegate.onUpdate = [&](wf::RunLoop*, int) {
        luabind::object ignored = luabind::call_function<luabind::object>(host.state, "broken");
    };
    queueButton(GE_InputEventType::MouseDown, 2);
    delegate.log.clear();
    EXPECT_FALSE(loop->runFrame());
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"update", "event 3 2"}));
    EXPECT_EQ(lua_gettop(host.state), top);
}

TEST_F(RunLoopTest, NestedLoopServesFramesUntilItStops)
{
    RecordingDelegate innerDelegate;
    ph::Pointer<wf::RunLoop> inner = ph::adopt(new wf::RunLoop());
    inner->delegate = &innerDelegate;
    innerDelegate.onUpdate = [&](wf::RunLoop* l, int n) {
        EXPECT_EQ(wf::RunLoop::stack.size(), 2u);
        if (n == 3)
            l->stop();
    };
    // The inner run does not return until its third update asks for a stop. All three inner
    // updates therefore happen inside the outer loop's first one, with both loops on the stack,
    // and the outer loop then goes on alone to its second.
    delegate.onUpdate = [&](wf::RunLoop* l, int n) {
        if (n == 1)
            inner->run();
        if (n == 2) {
            EXPECT_EQ(wf::RunLoop::stack.size(), 1u);
            l->stop();
        }
    };
    loop->run();
    EXPECT_EQ(innerDelegate.updates, 3);
    EXPECT_EQ(delegate.updates, 2);
    EXPECT_EQ(innerDelegate.log.back(), "did stop");
    EXPECT_EQ(delegate.log.back(), "did stop");
}

TEST_F(RunLoopTest, LeavesTheStackWhenTheEngineLoopEndsByItself)
{
    // Without a window the engine loop refuses to start at all.
    engine->hwnd = nullptr;
    // No frame is served, yet the delegate gets both notices, so setup and cleanup done in them
    // stay paired.
    loop->run();
    EXPECT_TRUE(wf::RunLoop::stack.empty());
    EXPECT_FALSE(loop->isRunning());
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"will run", "did stop"}));

    // A quit message ends the engine loop between two frames, without our stop request.
    engine->hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7357));
    delegate.log.clear();
    // The run above made no updates, so n starts from 1 here.
    delegate.onUpdate = [&](wf::RunLoop*, int n) {
        if (n == 2)
            engine->quitRequested = true;
        ASSERT_LT(n, 10);
    };
    loop->run();
    EXPECT_TRUE(wf::RunLoop::stack.empty());
    EXPECT_FALSE(loop->isRunning());
    // The engine loop ended without a call to stop, and the loop must still notice, leave the
    // stack and tell its delegate.
    EXPECT_EQ(delegate.log.back(), "did stop");
    EXPECT_TRUE(wf::RunLoop::frameCallback());  // nothing left to serve: the engine loop ends
}

}  // namespace
