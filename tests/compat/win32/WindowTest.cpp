#include "compat/win32/SdlBridge.h"
#include "compat/win32/TestHooks.h"
#include "compat/win32/windows.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<MSG> seen;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        compat::win32::test::resetInputState();
        seen.clear();
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = recordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.lpszClassName = "TEST__WNDCLASS";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        UnregisterClassA("TEST__WNDCLASS", GetModuleHandleA(nullptr));
    }
    HWND create(DWORD style = 0x90CA0000u, int w = 640 + 6, int h = 480 + 29) {
        hwnd = CreateWindowExA(0, "TEST__WNDCLASS", "Test window", style, 10, 20, w, h, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        return hwnd;
    }
    HWND hwnd = nullptr;
};

TEST_F(WindowTest, CreatesWindowWithCurrentCoreContext) {
    ASSERT_NE(create(), nullptr);
    SDL_Window* sdl = compat::win32::sdlWindow(hwnd);
    SDL_GLContext gl = compat::win32::glContext(hwnd);
    ASSERT_NE(sdl, nullptr);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), gl);
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().message, static_cast<UINT>(WM_CREATE));
}

TEST_F(WindowTest, DestroySendsDestroyAndForgetsHandle) {
    ASSERT_NE(create(), nullptr);
    seen.clear();
    ASSERT_TRUE(DestroyWindow(hwnd));
    bool destroyed = false;
    for (const MSG& m : seen) destroyed |= m.message == WM_DESTROY;
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(compat::win32::sdlWindow(hwnd), nullptr);
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    hwnd = nullptr;
}

TEST_F(WindowTest, UnknownClassFails) {
    HWND w = CreateWindowExA(0, "NO_SUCH_CLASS", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

}  // namespace
