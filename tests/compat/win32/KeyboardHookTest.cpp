/*
 * Checks that low-level keyboard hooks see a key before it becomes a window message or changes the
 * key state, and that a hook can swallow it. Hook callbacks are plain functions, so they report
 * through file-level variables, which the fixture clears before each test. A test installs its
 * hooks, injects or sends keys, pumps, and then compares what the hooks saw with what the window
 * recorded.
 */
#include "TestWindow.h"

namespace {

using compat::win32::test::injectKey;
using win32test::recorded;

// Holds copies of the key records, because the pointer a hook gets in lParam is only good during
// the call.
std::vector<std::pair<WPARAM, KBDLLHOOKSTRUCT>> hookSaw;
HHOOK firstHook = nullptr;
std::vector<int> callOrder;

// Swallows Tab while a Windows key is held, as the game's full-screen hook does.
LRESULT CALLBACK swallowWinTab(int code, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    hookSaw.emplace_back(wParam, *info);
    callOrder.push_back(1);
    // Only the press is swallowed, and only while bit 0x8000 marks a Windows key as down.
    // Returning 1 without CallNextHookEx ends the chain, so older hooks miss the key too.
    if (code == HC_ACTION && wParam == WM_KEYDOWN && info->vkCode == VK_TAB &&
        ((GetAsyncKeyState(VK_LWIN) | GetAsyncKeyState(VK_RWIN)) & 0x8000))
        return 1;
    return CallNextHookEx(firstHook, code, wParam, lParam);
}

LRESULT CALLBACK passOn(int code, WPARAM wParam, LPARAM lParam) {
    callOrder.push_back(2);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class KeyboardHookTest : public win32test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        hookSaw.clear();
        callOrder.clear();
        hwnd = create();
        ASSERT_NE(hwnd, nullptr);
        pump();
        // Creating the window causes messages of its own; dropping them lets the tests count from
        // zero.
        recorded().clear();
    }
    void TearDown() override {
        // A hook left installed would still see the keys of the next test.
        if (firstHook) UnhookWindowsHookEx(firstHook);
        firstHook = nullptr;
        WindowFixture::TearDown();
    }
    HWND hwnd = nullptr;
};

TEST_F(KeyboardHookTest, HookSeesKeysFirstAndSwallowsWinTab) {
    firstHook = SetWindowsHookExA(WH_KEYBOARD_LL, swallowWinTab, GetModuleHandleA(nullptr), 0);
    ASSERT_NE(firstHook, nullptr);
    injectKey(hwnd, SDL_SCANCODE_TAB, true);
    injectKey(hwnd, SDL_SCANCODE_TAB, false);
    injectKey(hwnd, SDL_SCANCODE_LGUI, true);
    injectKey(hwnd, SDL_SCANCODE_TAB, true);
    pump();
    ASSERT_EQ(hookSaw.size(), 4u);
    EXPECT_EQ(hookSaw[0].first, static_cast<WPARAM>(WM_KEYDOWN));
    EXPECT_EQ(hookSaw[0].second.vkCode, static_cast<DWORD>(VK_TAB));
    EXPECT_EQ(hookSaw[0].second.scanCode, 0x0Fu);
    EXPECT_EQ(hookSaw[1].second.flags & LLKHF_UP, static_cast<DWORD>(LLKHF_UP));
    EXPECT_EQ(hookSaw[2].second.flags & LLKHF_EXTENDED, static_cast<DWORD>(LLKHF_EXTENDED));
    auto keys = only({WM_KEYDOWN, WM_KEYUP});
    // Of four injected events, the window gets Tab down, Tab up and the Windows key, so the last
    // sits at index 2.
    ASSERT_EQ(keys.size(), 3u);  // the Tab pressed with the Windows key never arrives
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>(VK_LWIN));
    EXPECT_FALSE(GetAsyncKeyState(VK_TAB) & 0x8000);  // a swallowed key changes no state
}

TEST_F(KeyboardHookTest, NewestHookRunsFirstAndCallNextReachesTheOthers) {
    firstHook = SetWindowsHookExA(WH_KEYBOARD_LL, swallowWinTab, nullptr, 0);
    HHOOK second = SetWindowsHookExA(WH_KEYBOARD_LL, passOn, nullptr, 0);
    ASSERT_NE(second, nullptr);
    injectKey(hwnd, SDL_SCANCODE_B, true);
    pump();
    // swallowWinTab notes 1 and passOn notes 2, so {2, 1} means the hook installed last ran first
    // and its CallNextHookEx reached the older one.
    EXPECT_EQ(callOrder, (std::vector<int>{2, 1}));
    EXPECT_EQ(only({WM_KEYDOWN}).size(), 1u);
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_FALSE(UnhookWindowsHookEx(second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
}

TEST_F(KeyboardHookTest, SendInputTakesTheSamePath) {
    firstHook = SetWindowsHookExA(WH_KEYBOARD_LL, swallowWinTab, nullptr, 0);
    INPUT inputs[3] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_LWIN;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = VK_TAB;  // swallowed by the hook, but still sent
    inputs[2].type = INPUT_MOUSE;  // not synthesized
    // The count is 2 of 3: the swallowed Tab is included, the mouse record is not.
    EXPECT_EQ(SendInput(3, inputs, sizeof(INPUT)), 2u);
    pump();
    ASSERT_EQ(hookSaw.size(), 2u);
    EXPECT_TRUE(hookSaw[0].second.flags & LLKHF_INJECTED);
    // The record left its scan code at zero, so 0x0F must have been derived from VK_TAB.
    EXPECT_EQ(hookSaw[1].second.scanCode, 0x0Fu);
    auto keys = only({WM_KEYDOWN});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_LWIN));
    EXPECT_TRUE(GetAsyncKeyState(VK_LWIN) & 0x8000);
    EXPECT_EQ(SendInput(1, inputs, 3), 0u);  // wrong record size
}

TEST_F(KeyboardHookTest, OnlyGlobalLowLevelKeyboardHooks) {
    EXPECT_EQ(SetWindowsHookExA(2 /* WH_KEYBOARD */, passOn, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
    EXPECT_EQ(SetWindowsHookExA(WH_KEYBOARD_LL, nullptr, nullptr, 0), nullptr);
    // A thread id other than 0 asks for a hook on one thread, which is refused.
    EXPECT_EQ(SetWindowsHookExA(WH_KEYBOARD_LL, passOn, nullptr, 1234), nullptr);
    EXPECT_EQ(CallNextHookEx(nullptr, HC_ACTION, 0, 0), 0);
}

}  // namespace
