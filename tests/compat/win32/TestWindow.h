// A window whose procedure records every message, for the tests of the message pump.
#pragma once

#include "compat/win32/SdlBridge.h"
#include "compat/win32/TestHooks.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace win32test {

struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Recorded>& recorded() {
    static std::vector<Recorded> r;
    return r;
}

// Lets a test answer a message itself; returns true when it did.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& handler() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> h;
    return h;
}

inline LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    recorded().push_back(Recorded{message, wParam, lParam});
    LRESULT result = 0;
    if (handler() && handler()(hwnd, message, wParam, lParam, &result)) return result;
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowFixture : public ::testing::Test {
public:
protected:
    static constexpr DWORD kWindowedStyle = 0x90CA0000u;  // popup, visible, caption, system menu, minimise box

    void SetUp() override {
        compat::win32::test::resetInputState();
        compat::win32::test::useManualClock(100000);
        recorded().clear();
        handler() = nullptr;
        registerClass("REC__WNDCLASS", CS_DBLCLKS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW);
        registerClass("PLAIN__WNDCLASS", CS_OWNDC);
    }

    void TearDown() override {
        handler() = nullptr;
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
        UnregisterClassA("REC__WNDCLASS", GetModuleHandleA(nullptr));
        UnregisterClassA("PLAIN__WNDCLASS", GetModuleHandleA(nullptr));
        pump();
        compat::win32::test::resetInputState();
        compat::win32::test::useRealClock();
    }

    static void registerClass(const char* name, UINT style) {
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = recordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }

    // A captioned window whose client area is 640 x 480 at (103, 152) on the screen.
    HWND create(const char* className = "REC__WNDCLASS", DWORD style = kWindowedStyle) {
        HWND w = CreateWindowExA(0, className, "Test", style, 100, 126, 646, 509, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (w) windows.push_back(w);
        return w;
    }

    // Takes and dispatches every waiting message; returns how many there were.
    static int pump() {
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++n;
            if (msg.message == WM_QUIT) {
                recorded().push_back(Recorded{WM_QUIT, msg.wParam, 0});
                continue;
            }
            DispatchMessageA(&msg);
        }
        return n;
    }

    // The recorded messages of the given kinds, in order.
    static std::vector<Recorded> only(std::initializer_list<UINT> kinds) {
        std::vector<Recorded> out;
        for (const Recorded& r : recorded())
            for (UINT k : kinds)
                if (r.message == k) out.push_back(r);
        return out;
    }

    std::vector<HWND> windows;
};

}  // namespace win32test
