/*
 * Feeds mouse, key and system messages straight into the window procedure and checks the effect:
 * events in the engine's queue, the engine's active flag or the returned result. The fixture
 * creates a new application for each test and borrows that application's engine. Tests send
 * messages and then drain the queue, so an expectation covers what arrived since the last drain. A
 * few tests at the end look at the shell pointer, the message log and the title instead.
 */
#include "framework/app/ApplicationWin32.h"

#include "LogCapture.h"
#include "compat/win32/TestHooks.h"
#include "engine/GE_Impl.h"
#include "framework/app/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace hooks = compat::win32::test;

class ClosingApp : public wf::Application {
public:
    bool shouldClose() override { return allowClose; }
    bool allowClose = true;
};

// The window procedure fed directly, with the application's engine and no real window.
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks::resetInputState();
        app = new ClosingApp();
        engine = app->engine;
        ASSERT_NE(engine, nullptr);
        engine->eventQueue.clear();
        // The position is static and outlives the application, so one left by an earlier test
        // could make a first move to that point look like a repeat.
        wf::ApplicationWin32::lastMovePosition = {0, 0};
    }
    void TearDown() override
    {
        engine->eventQueue.clear();
        app->Release();
        hooks::resetInputState();
    }
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return wf::ApplicationWin32::windowProc(nullptr, message, wParam, lParam);
    }
    // Copies the queue and empties it, so a second call returns only events queued after the
    // first.
    std::vector<GE_InputEvent> events()
    {
        std::vector<GE_InputEvent> all(engine->eventQueue.begin(), engine->eventQueue.end());
        engine->eventQueue.clear();
        return all;
    }

    ClosingApp* app = nullptr;
    GE_Impl* engine = nullptr;
};

TEST_F(WindowProcTest, RepeatedMovesToOnePositionQueueOneEvent)
{
    EXPECT_EQ(send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40)), 0);
    // Same point as before, so nothing is queued; the next move differs by one pixel in x and
    // gives the second event.
    send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    send(WM_MOUSEMOVE, 0, MAKELPARAM(31, 40));
    const std::vector<GE_InputEvent> all = events();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].type, GE_InputEventType::MouseMove);
    EXPECT_EQ(all[0].x, 30.0f);
    EXPECT_EQ(all[1].x, 31.0f);
}

TEST_F(WindowProcTest, ADoubleClickIsAButtonDownWithTheRepeatFlag)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Windows sends the double-click message in place of the second button-down, so down, up,
    // double-click, up must still give matched down and up events.
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    send(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(5, 5));
    const std::vector<GE_InputEvent> all = events();
    ASSERT_EQ(all.size(), 5u);
    const int types[] = {GE_InputEventType::MouseDown, GE_InputEventType::MouseUp, GE_InputEventType::MouseDown,
                         GE_InputEventType::MouseUp, GE_InputEventType::MouseDown};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i].type, types[i]) << i;
    EXPECT_EQ(all[0].flags & GE_InputFlag::Repeat, 0);
    EXPECT_NE(all[2].flags & GE_InputFlag::Repeat, 0);
    EXPECT_EQ(all[2].key, VK_LBUTTON);
    EXPECT_EQ(all[4].key, VK_RBUTTON);
}

TEST_F(WindowProcTest, WindowsKeysAndAltTabNeverReachTheGame)
{
    EXPECT_EQ(send(WM_KEYDOWN, VK_LWIN, 0), 0);
    send(WM_KEYDOWN, VK_RWIN, 0);
    EXPECT_EQ(send(WM_SYSKEYDOWN, VK_TAB, 0), 0);
    EXPECT_TRUE(events().empty());

    send(WM_SYSKEYDOWN, 'X', 0x002D0001);  // Alt+X arrives as a key-down
    send(WM_SYSKEYUP, 'X', 0);
    send(WM_KEYDOWN, 'A', 0x401E0001);  // bit 30: an auto-repeat
    const std::vector<GE_InputEvent> all = events();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].type, GE_InputEventType::KeyDown);
    EXPECT_EQ(all[0].key, 'X');
    EXPECT_EQ(all[1].type, GE_InputEventType::KeyUp);
    EXPECT_NE(all[2].flags & GE_InputFlag::Repeat, 0);
    EXPECT_EQ(send(WM_GETDLGCODE, 0, 0), 5);
}

TEST_F(WindowProcTest, WheelNotchesAreWholeSteps)
{
    // The signed delta sits in the high word and one notch is 120: -240 / 120 gives -2, while 100
    // / 120 truncates to 0 and still queues an event.
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(1, 1));
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 100), MAKELPARAM(1, 1));  // less than a notch
    const std::vector<GE_InputEvent> all = events();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].wheel, -2);
    EXPECT_EQ(all[1].wheel, 0);
}

TEST_F(WindowProcTest, CloseAsksTheApplication)
{
    // No loop runs here, so the flag is set by hand; a refused close must leave it set and an
    // allowed one clears it.
    engine->active = true;
    app->allowClose = false;
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(engine->active);
    app->allowClose = true;
    send(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(engine->active);
}

TEST_F(WindowProcTest, WithoutAnEngineMessagesGoToTheDefaultProcedure)
{
    GE_Impl* kept = app->engine;
    app->engine = nullptr;  // as while the application gives its engine back
    send(WM_KEYDOWN, 'A', 0);
    send(WM_DESTROY, 0, 0);  // posts no quit message then
    // Put back before TearDown, so that the application is released with its engine in place.
    app->engine = kept;
    EXPECT_TRUE(events().empty());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(WindowProcTest, TheShellIsProcessWideAndTheHookIsInstalled)
{
    EXPECT_EQ(wf::ApplicationWin32::shell(), static_cast<wf::ApplicationWin32*>(app));
    EXPECT_NE(app->keyboardHook, nullptr);
    EXPECT_NE(app->instance, nullptr);
}

TEST_F(WindowProcTest, SystemMessagesAreLoggedAndNeverBlockWithoutADisplay)
{
    wftest::LogCapture log;
    const int before = ph::logVerbosity;
    ph::logVerbosity = ph::LogInfo;
    wf::displaySystemMessage("Caption", "Text");
    // Restored before the assertions, because a failing ASSERT leaves the function at once and
    // would carry the changed verbosity into later tests.
    ph::logVerbosity = before;
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back(), "Displaying system message Caption : Text");
}

TEST_F(WindowProcTest, TheTitleIsNameAndVersion)
{
    app->version = "1.2";
    app->setName("Quest");
    EXPECT_EQ(app->title(), "Quest 1.2");
}

}  // namespace
