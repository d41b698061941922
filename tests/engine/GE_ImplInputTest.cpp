/*
 * Feeds window messages straight into System_HandleMessage, with no window or message loop, and
 * checks the two ways the engine reports input: a queue of events and the per-frame record of
 * keys, last key and wheel movement. drain() empties only the queue, so a test can take the events
 * first and still query the record; Input_ResetFrame clears both. The later tests cover system
 * keys and window activation, which change the engine's mode settings.
 */
#include "engine/GE_Impl.h"

#include "EngineTestSupport.h"
#include "compat/win32/TestHooks.h"

#include <vector>

namespace {

using enginetest::EngineRef;

// Packs a position as mouse messages do, x in the low word and y in the high word. The WORD casts
// keep a negative x from spilling into y: -5 becomes 0xFFFB in its own half.
LPARAM point(int x, int y)
{
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(y)) << 16) | static_cast<WORD>(x));
}

// Lays out a key message's lParam: repeat count 1 in the low word, the scan code from bit 16, and
// bit 30 set when the key was already down. Scan code 0x1E as a repeat gives 0x401E0001.
LPARAM keyParam(int scanCode, bool repeat)
{
    return static_cast<LPARAM>((static_cast<DWORD>(scanCode) << 16) | (repeat ? 0x40000000u : 0u) | 1u);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key and button state in the compatibility layer is shared by the whole process, so a
        // previous test could leak into this one. The 800 by 600 screen fixes the clamping limits
        // at 799 and 599.
        compat::win32::test::resetInputState();
        engine->hideSystemCursor = false;
        engine->screenWidth = 800;
        engine->screenHeight = 600;
    }
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return engine->System_HandleMessage(nullptr, message, wParam, lParam);
    }
    std::vector<GE_InputEvent> drain()
    {
        std::vector<GE_InputEvent> events;
        GE_InputEvent event;
        while (engine->Input_PopEvent(&event))
            events.push_back(event);
        return events;
    }

    EngineRef engine;
};

TEST_F(InputTest, KeysQueueEventsAndMarkTheKeyTable)
{
    // Queues an event of its own, so the key events start at index 1.
    send(WM_MOUSEMOVE, 0, point(40, 50));
    send(WM_KEYDOWN, 'A', keyParam(0x1E, false));
    send(WM_KEYDOWN, 'A', keyParam(0x1E, true));
    send(WM_KEYUP, 'A', keyParam(0x1E, false));
    auto events = drain();
    ASSERT_EQ(events.size(), 4u);
    const GE_InputEvent& down = events[1];
    EXPECT_EQ(down.type, GE_InputEventType::KeyDown);
    EXPECT_EQ(down.key, 'A');
    EXPECT_EQ(down.chr, 'a');
    EXPECT_EQ(down.flags & GE_InputFlag::Repeat, 0);
    EXPECT_EQ(down.x, 40.0f);  // keys carry the mouse position
    EXPECT_EQ(down.y, 50.0f);
    EXPECT_EQ(events[2].flags & GE_InputFlag::Repeat, GE_InputFlag::Repeat);
    EXPECT_EQ(events[3].type, GE_InputEventType::KeyUp);
    EXPECT_EQ(events[3].chr, 'a');
    // Pressed and released within one frame: both bits.
    EXPECT_TRUE(engine->Input_WasKeyPressed('A'));
    EXPECT_TRUE(engine->Input_WasKeyReleased('A'));
    EXPECT_EQ(engine->Input_GetLastKey(), 'A');
    EXPECT_EQ(engine->Input_GetLastChar(), 'a');
}

// An auto-repeat still reaches the queue, but only the first key-down of a press may mark the key
// as pressed in this frame.
TEST_F(InputTest, RepeatedKeyDownDoesNotCountAsAPress)
{
    send(WM_KEYDOWN, 'B', keyParam(0x30, true));
    EXPECT_FALSE(engine->Input_WasKeyPressed('B'));
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(InputTest, WindowsKeysAreIgnored)
{
    send(WM_KEYDOWN, VK_LWIN, keyParam(0x5B, false));
    send(WM_KEYDOWN, VK_RWIN, keyParam(0x5C, false));
    EXPECT_TRUE(drain().empty());
}

TEST_F(InputTest, PositionsAreClampedAndARealMinusOneIsAPosition)
{
    struct Case {
        int x, y;
        float ex, ey;
    };
    // The largest valid position is one less than the screen size, so 900 becomes 799. Draining in
    // each round leaves exactly one event to check.
    for (const Case& c : {Case{-5, -7, 0, 0}, Case{-1, -1, 0, 0}, Case{900, 700, 799, 599}, Case{12, 34, 12, 34}}) {
        send(WM_MOUSEMOVE, 0, point(c.x, c.y));
        auto events = drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, GE_InputEventType::MouseMove);
        EXPECT_EQ(events[0].x, c.ex) << c.x;
        EXPECT_EQ(events[0].y, c.ey) << c.y;
        // Starts from values that no clamped position can have, which shows that both outputs were
        // written.
        float x = -100, y = -100;
        engine->Input_GetMouseXY(&x, &y);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
}

TEST_F(InputTest, ButtonsCaptureAndReleaseAtTheLastKnownPosition)
{
    send(WM_MOUSEMOVE, 0, point(100, 200));
    send(WM_LBUTTONDOWN, 0, point(100, 200));
    EXPECT_TRUE(engine->mouseCaptured);
    // The release is sent from elsewhere on purpose: the event must report the last position
    // learnt from a move or a press, and the capture must end.
    send(WM_LBUTTONUP, 0, point(300, 300));
    EXPECT_FALSE(engine->mouseCaptured);
    // A double click arrives in place of a second button-down, so it counts as a press marked with
    // the Repeat flag. Buttons use the codes 1, 2 and 4 for left, right and middle.
    send(WM_RBUTTONDBLCLK, 0, point(100, 200));
    send(WM_MBUTTONDOWN, 0, point(100, 200));
    auto events = drain();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].type, GE_InputEventType::MouseDown);
    EXPECT_EQ(events[1].key, 1);
    EXPECT_EQ(events[2].type, GE_InputEventType::MouseUp);
    EXPECT_EQ(events[2].x, 100.0f);  // not the message's 300, 300
    EXPECT_EQ(events[2].y, 200.0f);
    EXPECT_EQ(events[3].key, 2);
    EXPECT_EQ(events[3].flags & GE_InputFlag::Repeat, GE_InputFlag::Repeat);
    EXPECT_EQ(events[4].key, 4);
    EXPECT_TRUE(engine->Input_WasKeyPressed(1));
    EXPECT_TRUE(engine->Input_WasKeyReleased(1));
    EXPECT_EQ(engine->Input_GetLastKey(), 4);
}

TEST_F(InputTest, WheelNotchesAddUp)
{
    send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-240)) << 16, point(10, 10));
    send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(120)) << 16, point(10, 10));
    // One notch is 120 units, and division drops the rest: -240 gives -2, 120 gives 1 and -100
    // gives 0. The last still queues an event, and the frame's sum is -2 + 1 + 0 = -1.
    send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-100)) << 16, point(10, 10));  // under a notch
    auto events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, GE_InputEventType::MouseWheel);
    EXPECT_EQ(events[0].wheel, -2);
    EXPECT_EQ(events[0].key, 0);
    EXPECT_EQ(events[1].wheel, 1);
    EXPECT_EQ(events[2].wheel, 0);
    EXPECT_EQ(engine->Input_GetWheelDelta(), -1);
}

TEST_F(InputTest, FrameEndDropsWhatWasNotTaken)
{
    send(WM_KEYDOWN, 'C', keyParam(0x2E, false));
    send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(120)) << 16, point(10, 10));
    engine->Input_ResetFrame();
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(engine->Input_WasKeyPressed('C'));
    EXPECT_EQ(engine->Input_GetWheelDelta(), 0);
    EXPECT_EQ(engine->Input_GetLastKey(), 0);
    // A pop from an empty queue must return false and leave the caller's event as it was, hence
    // the marker value.
    GE_InputEvent untouched = {};
    untouched.key = 77;
    EXPECT_FALSE(engine->Input_PopEvent(&untouched));
    EXPECT_EQ(untouched.key, 77);
}

TEST_F(InputTest, KeyCodesOutsideTheTableAnswerFalse)
{
    // 256 is the first code past the end of the key table. Queueing such a code must not touch the
    // table, yet the event itself is kept, so four codes give four events.
    for (int key : {-1, 256, 1000, -100000}) {
        EXPECT_FALSE(engine->Input_WasKeyPressed(key));
        EXPECT_FALSE(engine->Input_WasKeyReleased(key));
        EXPECT_FALSE(engine->Input_IsKeyHeld(key));
        EXPECT_STREQ(engine->Input_GetKeyLabel(key), "?");
        engine->Input_QueueEvent(GE_InputEventType::KeyDown, key, 0, 0);
    }
    EXPECT_EQ(drain().size(), 4u);
}

TEST_F(InputTest, KeyLabels)
{
    struct Label {
        int key;
        const char* name;
    };
    // The last two codes, 3 and 255, are inside the table but have no label, so they get the same
    // question mark as codes outside it.
    for (const Label& l : {Label{1, "Left Mouse Button"}, Label{13, "Enter"}, Label{32, "Space"}, Label{48, "0"},
                           Label{90, "Z"}, Label{96, "NumPad 0"}, Label{105, "NumPad 9"}, Label{112, "F1"},
                           Label{123, "F12"}, Label{145, "Scroll Lock"}, Label{186, "Semicolon"}, Label{192, "Grave"},
                           Label{222, "Apostrophe"}, Label{3, "?"}, Label{255, "?"}})
        EXPECT_STREQ(engine->Input_GetKeyLabel(l.key), l.name) << l.key;
}

TEST_F(InputTest, SystemKeysSwitchModesAndAskBeforeClosing)
{
    // Static so that the callback, a lambda without captures, can read it. It refuses to close,
    // and both Alt+F4 and the system menu's close command then have to return 0.
    static bool allowClose = false;
    engine->System_SetFuncState(GE_FuncState::CloseRequestCallback, [] { return allowClose; });
    allowClose = false;
    EXPECT_EQ(send(WM_SYSKEYDOWN, VK_F4, keyParam(0x3E, false)), 0);
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_CLOSE, 0), 0);

    // Alt+Enter turns the full-screen default into windowed mode and reports 1. Like Alt+F4 it
    // queues nothing, so the 'X' sent next is the only event.
    EXPECT_EQ(send(WM_SYSKEYDOWN, VK_RETURN, keyParam(0x1C, false)), 1);
    EXPECT_TRUE(engine->windowed);

    send(WM_SYSKEYDOWN, 'X', keyParam(0x2D, false));
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GE_InputEventType::KeyDown);
    EXPECT_EQ(events[0].key, 'X');
}

TEST_F(InputTest, ActivationArmsTheReturnToFullScreen)
{
    engine->elapsed = 5.0f;
    engine->windowed = true;
    // With a return to full screen pending, activation sets the deadline one second ahead: 5 + 1 =
    // 6. Losing activation puts it back to -1, which means no deadline.
    engine->restoreFullscreenPending = true;
    send(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FLOAT_EQ(engine->modeSwitchDeadline, 6.0f);
    send(WM_ACTIVATE, WA_INACTIVE, 0);  // minimises the window and disarms
    EXPECT_EQ(engine->modeSwitchDeadline, -1.0f);

    engine->restoreFullscreenPending = false;
    // An old deadline with nothing pending must be cleared by activation, not kept.
    engine->modeSwitchDeadline = 3.0f;
    send(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(engine->modeSwitchDeadline, -1.0f);
    // A minimised window is not active.
    engine->restoreFullscreenPending = true;
    // The high word is the minimised flag. Had the message counted as an activation, the deadline
    // would become 6 again.
    send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
    EXPECT_EQ(engine->modeSwitchDeadline, -1.0f);
}

}  // namespace
