/*
 * Checks how SDL input and window events become Windows messages, key states, focus, capture and
 * cursor changes. Injected events do their work when the queue is read, so a test injects, calls
 * pump, and then picks the interesting messages out of the record with only. The fixture starts
 * each test with one created window and an empty record. Time comes from a test clock that the
 * tests move forward themselves, so double-click limits can be checked to the millisecond without
 * waiting.
 */
#include "TestWindow.h"

namespace {

using compat::win32::test::advanceClock;
using compat::win32::test::injectKey;
using compat::win32::test::injectMouseButton;
using compat::win32::test::injectMouseMotion;
using compat::win32::test::injectMouseWheel;
using compat::win32::test::injectWindowEvent;
using win32test::recorded;
using win32test::Recorded;

class MessagePumpTest : public win32test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        hwnd = create();
        ASSERT_NE(hwnd, nullptr);
        // The messages of window creation are delivered and then forgotten, so that the counts in
        // the tests cover only what they inject.
        pump();
        recorded().clear();
    }
    // Injects a press and a release at one client position, without pumping, so that several
    // clicks can be queued first.
    void clickLeft(HWND w, int x, int y) {
        injectMouseButton(w, SDL_BUTTON_LEFT, true, x, y);
        injectMouseButton(w, SDL_BUTTON_LEFT, false, x, y);
    }
    // The scan code is in bits 16 to 23 of a key message's lParam: 0x001E0001 gives 0x1E, the A
    // key.
    static int scanOf(LPARAM l) { return static_cast<int>((l >> 16) & 0xFF); }
    // The cast to DWORD keeps the low 32 bits, where the key flags are, and makes the shift
    // unsigned, so bit 31 can be read like the others.
    static bool bit(LPARAM l, int n) { return (static_cast<DWORD>(l) >> n) & 1; }
    HWND hwnd = nullptr;
};

TEST_F(MessagePumpTest, MouseMovesCarryClientPositionsAndRepeatsAreDropped) {
    injectMouseMotion(hwnd, 10, 20);
    injectMouseMotion(hwnd, 10, 20);
    injectMouseMotion(hwnd, -5, 30000);
    pump();
    auto msgs = only({WM_SETCURSOR, WM_MOUSEMOVE});
    // Three motions were injected but the second repeats the first position. The two that remain
    // give a WM_SETCURSOR and a WM_MOUSEMOVE each, in that order.
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_SETCURSOR));
    // WM_SETCURSOR carries the hit-test result in the low word and the mouse message that caused
    // it in the high word.
    EXPECT_EQ(LOWORD(msgs[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(msgs[0].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(GET_X_LPARAM(msgs[1].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(msgs[1].lParam), 20);
    EXPECT_EQ(GET_X_LPARAM(msgs[3].lParam), -5);  // signed words
    EXPECT_EQ(GET_Y_LPARAM(msgs[3].lParam), 30000);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    // GetCursorPos answers in screen coordinates, so the client position of the last motion is
    // converted before comparing.
    POINT expected{-5, 30000};
    ClientToScreen(hwnd, &expected);
    EXPECT_EQ(p.x, expected.x);
    EXPECT_EQ(p.y, expected.y);
}

// The second click of a pair: pauseMs after the first, at secondX, where the first click is at x
// 50.
struct ClickCase {
    const char* name;
    const char* className;
    DWORD pauseMs;
    int secondX;
    bool doubleClick;
};

// Googletest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class DoubleClickTest : public MessagePumpTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickTest, SecondClickBecomesDoubleClickOnlyWithinTimeAndPlace) {
    const ClickCase& c = GetParam();
    // The fixture's window already has the recording class, so a second window is made only for a
    // case with another class.
    HWND w = std::string(c.className) == "REC__WNDCLASS" ? hwnd : create(c.className);
    pump();
    recorded().clear();
    clickLeft(w, 50, 60);
    pump();
    advanceClock(c.pauseMs);
    clickLeft(w, c.secondX, 60);
    pump();
    auto msgs = only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_LBUTTONUP));
    // Only the second press may change its message; its release stays a plain WM_LBUTTONUP in both
    // outcomes.
    EXPECT_EQ(msgs[2].message, static_cast<UINT>(c.doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN));
    EXPECT_EQ(msgs[3].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GET_X_LPARAM(msgs[2].lParam), c.secondX);
    // The button flags in wParam describe the state after the event, so the press includes
    // MK_LBUTTON and the release does not.
    EXPECT_EQ(msgs[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(msgs[1].wParam & MK_LBUTTON, 0u);
}

// The time limit is inclusive: 500 ms still makes a double click, 501 ms does not. A shift of one
// pixel, from 50 to 51, is tolerated, while ten pixels are too many. The last case is quick and in
// place, yet its window class does not take double clicks.
INSTANTIATE_TEST_SUITE_P(
    Clicks, DoubleClickTest,
    ::testing::Values(ClickCase{"Quick", "REC__WNDCLASS", 200, 51, true},
                      ClickCase{"AtTheLimit", "REC__WNDCLASS", 500, 50, true},
                      ClickCase{"TooSlow", "REC__WNDCLASS", 501, 50, false},
                      ClickCase{"TooFar", "REC__WNDCLASS", 100, 60, false},
                      ClickCase{"ClassWithoutDoubleClicks", "PLAIN__WNDCLASS", 100, 50, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(MessagePumpTest, ThirdQuickClickStartsANewPair) {
    for (int i = 0; i < 3; ++i) {
        clickLeft(hwnd, 50, 60);
        advanceClock(100);
    }
    pump();
    auto downs = only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[1].message, static_cast<UINT>(WM_LBUTTONDBLCLK));
    // The second click used up the first, so the third has no partner, although it follows the
    // second by only 100 ms.
    EXPECT_EQ(downs[2].message, static_cast<UINT>(WM_LBUTTONDOWN));
}

TEST_F(MessagePumpTest, ButtonsMapToTheirMessagesAndKeyStates) {
    struct {
        Uint8 button;
        UINT down;
        int vk;
    } cases[] = {{SDL_BUTTON_LEFT, WM_LBUTTONDOWN, VK_LBUTTON},
                 {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, VK_RBUTTON},
                 {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, VK_MBUTTON}};
    for (const auto& c : cases) {
        recorded().clear();
        injectMouseButton(hwnd, c.button, true, 7, 8);
        pump();
        EXPECT_TRUE(GetKeyState(c.vk) & 0x8000) << c.vk;
        EXPECT_TRUE(GetAsyncKeyState(c.vk) & 0x8000) << c.vk;
        injectMouseButton(hwnd, c.button, false, 7, 8);
        pump();
        EXPECT_FALSE(GetKeyState(c.vk) & 0x8000) << c.vk;
        // Windows numbers each button's release one above its press, so down + 1 is the matching
        // up message.
        auto msgs = only({c.down, c.down + 1});
        ASSERT_EQ(msgs.size(), 2u) << c.vk;
        EXPECT_EQ(msgs[0].lParam, MAKELPARAM(7, 8));
        // A pause well over the double-click limit keeps the cases independent of each other.
        advanceClock(1000);
    }
}

TEST_F(MessagePumpTest, WheelGives120PerNotchAtTheScreenPosition) {
    // The wheel events carry no position, so this motion sets the place they are reported at.
    injectMouseMotion(hwnd, 30, 40);
    injectMouseWheel(hwnd, -1);
    injectMouseWheel(hwnd, 2);
    pump();
    auto msgs = only({WM_MOUSEWHEEL});
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[0].wParam), -120);
    // Two notches in one event give a single message with 240, not two with 120.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[1].wParam), 240);
    POINT screen{30, 40};
    ClientToScreen(hwnd, &screen);
    // Unlike the other mouse messages here, WM_MOUSEWHEEL carries screen coordinates, hence the
    // conversion from client position (30, 40).
    EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), screen.y);
}

TEST_F(MessagePumpTest, KeyMessagesCarryScanCodeRepeatAndTransitionBits) {
    injectKey(hwnd, SDL_SCANCODE_A, true);
    injectKey(hwnd, SDL_SCANCODE_A, true, true);
    injectKey(hwnd, SDL_SCANCODE_A, false);
    injectKey(hwnd, SDL_SCANCODE_UP, true);
    pump();
    auto msgs = only({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(scanOf(msgs[0].lParam), 0x1E);
    EXPECT_EQ(LOWORD(msgs[0].lParam), 1);  // repeat count
    // Bit 30 tells whether the key was down before the message, so it is clear on the first press
    // and set on the repeat and the release. Bit 31 is set for the release.
    EXPECT_FALSE(bit(msgs[0].lParam, 30));
    EXPECT_TRUE(bit(msgs[1].lParam, 30));  // auto-repeat: the key was down already
    EXPECT_EQ(msgs[2].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_TRUE(bit(msgs[2].lParam, 30));
    EXPECT_TRUE(bit(msgs[2].lParam, 31));
    EXPECT_EQ(msgs[3].wParam, static_cast<WPARAM>(VK_UP));
    EXPECT_TRUE(bit(msgs[3].lParam, 24));  // extended key
}

// The keys pressed beforehand, in order, then the key under test with the message and virtual key
// it must give.
struct SysKeyCase {
    const char* name;
    std::vector<SDL_Scancode> held;
    SDL_Scancode key;
    UINT expected;
    WPARAM vk;
};

void PrintTo(const SysKeyCase& c, std::ostream* os) { *os << c.name; }

class SysKeyTest : public MessagePumpTest, public ::testing::WithParamInterface<SysKeyCase> {};

TEST_P(SysKeyTest, AltTurnsKeysIntoSystemKeys) {
    const SysKeyCase& c = GetParam();
    for (SDL_Scancode s : c.held) injectKey(hwnd, s, true);
    injectKey(hwnd, c.key, true);
    pump();
    auto msgs = only({WM_KEYDOWN, WM_SYSKEYDOWN});
    // Each held key sends a down message of its own, so CtrlAltX gives three in all and the key
    // under test is the last.
    ASSERT_EQ(msgs.size(), c.held.size() + 1);
    EXPECT_EQ(msgs.back().message, c.expected);
    EXPECT_EQ(msgs.back().wParam, c.vk);
    // Bit 29 says that Alt is down. F10 is a system key even without Alt, so its case, with
    // nothing held, expects the bit clear. Ctrl together with Alt gives an ordinary WM_KEYDOWN,
    // where it is expected clear too.
    EXPECT_EQ(bit(msgs.back().lParam, 29), c.expected == WM_SYSKEYDOWN && !c.held.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SysKeyTest,
    ::testing::Values(SysKeyCase{"AltEnter", {SDL_SCANCODE_LALT}, SDL_SCANCODE_RETURN, WM_SYSKEYDOWN, VK_RETURN},
                      SysKeyCase{"AltF4", {SDL_SCANCODE_LALT}, SDL_SCANCODE_F4, WM_SYSKEYDOWN, VK_F4},
                      SysKeyCase{"AltTab", {SDL_SCANCODE_RALT}, SDL_SCANCODE_TAB, WM_SYSKEYDOWN, VK_TAB},
                      SysKeyCase{"F10", {}, SDL_SCANCODE_F10, WM_SYSKEYDOWN, VK_F10},
                      SysKeyCase{"PlainEnter", {}, SDL_SCANCODE_RETURN, WM_KEYDOWN, VK_RETURN},
                      SysKeyCase{"CtrlAltX", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, SDL_SCANCODE_X, WM_KEYDOWN, 'X'}),
    [](const ::testing::TestParamInfo<SysKeyCase>& info) { return info.param.name; });

TEST_F(MessagePumpTest, KeyStatesFollowMessagesToggleAndReportPressesSinceLastAsk) {
    EXPECT_EQ(GetAsyncKeyState('Q'), 0);
    injectKey(hwnd, SDL_SCANCODE_Q, true);
    injectKey(hwnd, SDL_SCANCODE_LSHIFT, true);
    MSG msg;
    // PM_NOREMOVE leaves the message for Q in the queue, which is what makes the two key states
    // differ at this point.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // The async state sees the key already; the reader's state waits for the message.
    EXPECT_TRUE(GetAsyncKeyState('Q') & 0x8000);
    EXPECT_FALSE(GetKeyState('Q') & 0x8000);
    pump();
    EXPECT_TRUE(GetKeyState('Q') & 0x8000);
    // The left Shift key is reported under both the general and the left-hand code, but not under
    // the right-hand one.
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetKeyState(VK_LSHIFT) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_RSHIFT) & 0x8000);
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_TRUE(state['Q'] & 0x80);
    injectKey(hwnd, SDL_SCANCODE_Q, false);
    pump();
    EXPECT_EQ(GetAsyncKeyState('Q') & 0x8000, 0);
    // The whole value is compared this time, so the low bit, which marks a press since the
    // previous call, must be gone too.
    EXPECT_EQ(GetAsyncKeyState('Q'), 0);  // the press was reported once

    // The low bit is the toggle state. It is compared with its earlier value, so the test works
    // whether Caps Lock starts on or off.
    const SHORT capsBefore = GetKeyState(VK_CAPITAL) & 1;
    injectKey(hwnd, SDL_SCANCODE_CAPSLOCK, true);
    injectKey(hwnd, SDL_SCANCODE_CAPSLOCK, false);
    pump();
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, capsBefore);

    // Codes outside 0 to 255 have no state and must read as zero.
    for (int bad : {-1, 256, 100000}) {
        EXPECT_EQ(GetKeyState(bad), 0);
        EXPECT_EQ(GetAsyncKeyState(bad), 0);
    }
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST_F(MessagePumpTest, CloseRequestDestroysWindowThenQuits) {
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
    pump();
    auto msgs = only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_QUIT});
    // The order matters: the request arrives as SC_CLOSE, that leads to WM_CLOSE, this destroys
    // the window, and WM_QUIT ends the record.
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(msgs[2].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(msgs[3].message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessagePumpTest, AltF4ClosesThroughTheDefaultProcedure) {
    injectKey(hwnd, SDL_SCANCODE_LALT, true);
    injectKey(hwnd, SDL_SCANCODE_F4, true);
    pump();
    auto msgs = only({WM_SYSCOMMAND, WM_DESTROY});
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessagePumpTest, ProcedureMayRefuseToClose) {
    // Returning true means the handler has answered the message with the value in r. With SC_CLOSE
    // answered here, the close request goes no further and the window lives on.
    win32test::handler() = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
        if (m == WM_SYSCOMMAND && w == SC_CLOSE) {
            *r = 0;
            return true;
        }
        return false;
    };
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
    pump();
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(MessagePumpTest, FocusChangesActivateOnceAndResizesReportTheClientSize) {
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);  // already active: nothing new
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST);
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST);
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    auto activate = only({WM_ACTIVATE});
    // Of the four focus events, only the loss and the later gain change anything, so each of them
    // gives one message.
    ASSERT_EQ(activate.size(), 2u);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(activate[1].wParam), WA_ACTIVE);

    // The SDL window gets its new size before the event announces it, and clearing the record in
    // between drops the earlier messages, so that exactly one WM_SIZE is left to count.
    SDL_SetWindowSize(compat::win32::sdlWindow(hwnd), 320, 200);
    recorded().clear();
    injectWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
    pump();
    auto sizes = only({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(320, 200));
}

TEST_F(MessagePumpTest, CapturedMouseSeesTheReleaseOutsideTheWindow) {
    injectMouseButton(hwnd, SDL_BUTTON_LEFT, true, 5, 5);
    pump();
    // SetCapture returns the window that held the capture before, and here there was none.
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    EXPECT_EQ(GetCapture(), hwnd);
    recorded().clear();
    injectMouseMotion(hwnd, -40, 700);
    injectMouseButton(hwnd, SDL_BUTTON_LEFT, false, -40, 700);
    pump();
    auto msgs = only({WM_MOUSEMOVE, WM_LBUTTONUP, WM_SETCURSOR});
    ASSERT_EQ(msgs.size(), 2u);  // no cursor requests while captured
    EXPECT_EQ(GET_X_LPARAM(msgs[1].lParam), -40);
    EXPECT_EQ(GET_Y_LPARAM(msgs[1].lParam), 700);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MessagePumpTest, CursorWarpIsFollowedByAMove) {
    POINT target{25, 35};
    // SetCursorPos takes screen coordinates while WM_MOUSEMOVE reports client ones, so the move
    // must come back as (25, 35).
    ClientToScreen(hwnd, &target);
    ASSERT_TRUE(SetCursorPos(target.x, target.y));
    POINT p{};
    GetCursorPos(&p);
    // The new position is already visible before any message has been pumped.
    EXPECT_EQ(p.x, target.x);
    EXPECT_EQ(p.y, target.y);
    pump();
    auto moves = only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);  // SDL's own report of the warp is not a second move
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(25, 35));
}

TEST_F(MessagePumpTest, PeekFiltersByWindowAndRangeAndQuitComesLast) {
    PostMessageA(hwnd, WM_USER + 1, 1, 2);
    PostMessageA(nullptr, WM_USER + 2, 3, 4);
    PostQuitMessage(7);
    MSG msg;
    // Equal bounds select a single message number, so the later post is taken out ahead of the
    // earlier one. It was posted to no window, which a null window filter accepts.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // The message is only looked at, so the next call must find it again.
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // WM_QUIT is handed out once; after that the queue is empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, 0x100));  // unknown flag
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagePumpTest, CursorShapeAndDisplayCounter) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // Resource number 1 names no standard cursor, so loading it from a null module fails.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    // SetCursor returns the previous shape, which shows that the arrow was in force at the start.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    // ShowCursor returns the counter after the change. It starts at 0, and the two hides are
    // matched by two shows, so it ends there again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(MessagePumpTest, ClickActivatesAnInactiveWindowAndFocusFollows) {
    HWND second = create();
    ASSERT_NE(second, nullptr);
    // The window created last takes the focus, leaving the fixture's window inactive for the
    // click.
    EXPECT_EQ(GetFocus(), second);
    recorded().clear();
    injectMouseButton(hwnd, SDL_BUTTON_LEFT, true, 1, 1);
    pump();
    EXPECT_EQ(GetFocus(), hwnd);
    auto activate = only({WM_ACTIVATE});
    ASSERT_EQ(activate.size(), 2u);  // the second window loses, the first gains
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(activate[1].wParam), WA_ACTIVE);
    // SetFocus returns the window that had the focus before, here the one just clicked.
    EXPECT_EQ(SetFocus(second), hwnd);
    EXPECT_EQ(GetFocus(), second);
}

}  // namespace
