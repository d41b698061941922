/*
 * Drives windows through the Win32 calls and compares the outcome with SDL, OpenGL and the
 * messages that reached the recording window procedure. The fixture registers the window classes,
 * sets a manual clock and empties the record before each test. Creating a window already sends
 * messages, so tests that count them clear the record just before the step they examine. Messages
 * sent directly are recorded during the call itself, while posted ones, the quit message among
 * them, wait for pump. Handles kept in the windows list are destroyed during teardown if they are
 * still alive.
 */
#include "TestWindow.h"

#include <epoxy/gl.h>

namespace {


using win32test::recorded;

class WindowTest : public win32test::WindowFixture {};

TEST_F(WindowTest, CreatesWindowWithCurrentCoreContextAndSendsCreateFirst) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    SDL_GLContext gl = compat::win32::glContext(w);
    ASSERT_NE(compat::win32::sdlWindow(w), nullptr);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(compat::win32::windowFromSdl(compat::win32::sdlWindow(w)), w);
    // The new context must already be current when CreateWindowExA returns, because the caller
    // goes straight on to OpenGL calls, as this test does below.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), gl);
    // The version is given as ten times the major number plus the minor one, so 33 means OpenGL
    // 3.3.
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    ASSERT_FALSE(recorded().empty());
    // No message has been pumped so far: WM_CREATE was sent from inside CreateWindowExA, ahead of
    // all others.
    EXPECT_EQ(recorded().front().message, static_cast<UINT>(WM_CREATE));
    // A visible window is activated at once.
    auto activate = only({WM_ACTIVATE});
    ASSERT_EQ(activate.size(), 1u);
    // The low word of wParam holds the activation state and the high word the minimised flag, so
    // the two are read separately.
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_ACTIVE);
}

TEST_F(WindowTest, TitlesAreUtf8AndBrokenBytesBecomeReplacementCharacters) {
    // The window is made with a UTF-8 title and retitled, as the application does with its
    // localised name; a byte outside UTF-8 cannot reach SDL as it is.
    HWND w = CreateWindowExA(0, "REC__WNDCLASS", "Spiel f\xC3\xBCr Gr\xC3\xB6\xC3\x9F" "en", kWindowedStyle, 100,
                             126, 646, 509, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    // This window was not made by the fixture's create, so it has to be listed by hand for
    // teardown to destroy it.
    windows.push_back(w);
    // The literal is split before "en" because a hex escape takes in all hex digits that follow,
    // and the letter e is one.
    EXPECT_STREQ(SDL_GetWindowTitle(compat::win32::sdlWindow(w)), "Spiel f\xC3\xBCr Gr\xC3\xB6\xC3\x9F" "en");
    // Bytes that do not form valid UTF-8 are replaced one by one with EF BF BD, so the number of
    // marks equals the number of bad bytes: two for the overlong form, three for the surrogate. In
    // the second case E9 announces a longer character, but the exclamation mark cannot continue
    // it, so one byte is replaced and the mark is kept.
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x8E\xAE", "\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x8E\xAE"},  // CJK, a 4-byte character
        {"caf\xE9!", "caf\xEF\xBF\xBD!"},                // a Windows-1252 byte
        {"\xC3", "\xEF\xBF\xBD"},                        // cut short at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
        {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // a surrogate
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetWindowTextA(w, c.given));
        EXPECT_STREQ(SDL_GetWindowTitle(compat::win32::sdlWindow(w)), c.shown) << c.given;
    }
}

TEST_F(WindowTest, GeometryFollowsTheStyleFrame) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    RECT client{}, outer{};
    ASSERT_TRUE(GetClientRect(w, &client));
    // The window is made 646 by 509 outside. With a frame of 3 on each side and a caption of 23,
    // 646 - 6 leaves 640 and 509 - 6 - 23 leaves 480.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    ASSERT_TRUE(GetWindowRect(w, &outer));
    EXPECT_EQ(outer.right - outer.left, 640 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(outer.bottom - outer.top, 480 + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION));
    POINT p{10, 20};
    ASSERT_TRUE(ClientToScreen(w, &p));
    // The check starts from the rectangle the window really has, not from the position asked for.
    // At (100, 126) the point (10, 20) becomes 100 + 3 + 10 = 113 and 126 + 3 + 23 + 20 = 172.
    EXPECT_EQ(p.x, outer.left + GetSystemMetrics(SM_CXDLGFRAME) + 10);
    EXPECT_EQ(p.y, outer.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 20);
    ASSERT_TRUE(ScreenToClient(w, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    // The switch to the full-screen style and back, as the engine does it.
    recorded().clear();
    // The style is changed first, and SetWindowPos with SWP_FRAMECHANGED then applies the size
    // under the new frame. A plain popup has no frame, so the whole 800 by 600 is client area.
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 0, 0, 800, 600, SWP_FRAMECHANGED | SWP_SHOWWINDOW));
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)) & WS_EX_TOPMOST);
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    auto sizes = only({WM_SIZE});
    // The style change and the placement together may report one new size. A second WM_SIZE would
    // make the application handle the same change twice.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // The width is in the low word and the height in the high word: 600 * 65536 + 800 = 39322400.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(800, 600));

    // With the caption back, the same outer numbers as at creation must give the same client size
    // again, so switching back and forth does not make the window grow or shrink.
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(kWindowedStyle));
    ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, 100, 126, 646, 509, SWP_FRAMECHANGED));
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)) & WS_EX_TOPMOST);
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(WindowTest, MinimiseAndRestoreReportSizeAndActivation) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    recorded().clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_TRUE(ShowWindow(w, SW_SHOWMINNOACTIVE));  // it was visible
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_MINIMIZE);
    ShowWindow(w, SW_RESTORE);
    auto msgs = only({WM_SIZE, WM_ACTIVATE});
    // The order matters as much as the number: size then activation on the way down, and the same
    // on the way back.
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(msgs[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(msgs[1].wParam), WA_INACTIVE);
    EXPECT_EQ(HIWORD(msgs[1].wParam), 1);  // minimised
    EXPECT_EQ(msgs[2].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(msgs[3].message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(msgs[3].wParam), WA_ACTIVE);
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_MINIMIZE);
    // The window is visible, so a false result here means that the unknown command was refused.
    EXPECT_FALSE(ShowWindow(w, 42));
}

TEST_F(WindowTest, DestroySendsDestroyAndForgetsTheHandle) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    recorded().clear();
    ASSERT_TRUE(DestroyWindow(w));
    auto msgs = only({WM_ACTIVATE, WM_DESTROY, WM_NCDESTROY});
    ASSERT_EQ(msgs.size(), 3u);
    // Second place out of three means that one message comes before WM_DESTROY and one after it,
    // so the window is still told of its end in the usual order.
    EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(compat::win32::sdlWindow(w), nullptr);
    EXPECT_EQ(compat::win32::glContext(w), nullptr);
    // The recording procedure answers WM_DESTROY by posting a quit message. That message belongs
    // to no window, so pump records it itself.
    pump();
    EXPECT_EQ(recorded().back().message, static_cast<UINT>(WM_QUIT));
}

TEST_F(WindowTest, CallsOnUnknownWindowsFail) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    // The handle keeps its old value after this, which is what makes it a good test of calls on a
    // window that is gone.
    ASSERT_TRUE(DestroyWindow(w));
    RECT r{};
    POINT p{};
    PAINTSTRUCT ps{};
    MSG msg{};
    // The calls run in the order written while the array is being filled, and the results are
    // checked afterwards. Functions that return a handle are compared with null to fit the same
    // table.
    struct Case {
        const char* name;
        BOOL result;
    } cases[] = {
        {"DestroyWindow", DestroyWindow(w)},
        {"ShowWindow", ShowWindow(w, SW_SHOW)},
        {"SetWindowTextA", SetWindowTextA(w, "x")},
        {"SetWindowPos", SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOZORDER)},
        {"GetWindowRect", GetWindowRect(w, &r)},
        {"GetClientRect", GetClientRect(w, &r)},
        {"ClientToScreen", ClientToScreen(w, &p)},
        {"InvalidateRect", InvalidateRect(w, nullptr, FALSE)},
        {"BeginPaint", BeginPaint(w, &ps) != nullptr},
        {"SetFocus", SetFocus(w) != nullptr},
        {"SetCapture", SetCapture(w) != nullptr},
        {"PeekMessageA", PeekMessageA(&msg, w, 0, 0, PM_REMOVE)},
        {"PostMessageA", PostMessageA(w, WM_USER, 0, 0)},
        {"OpenClipboard", OpenClipboard(w)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.result) << c.name;
    EXPECT_EQ(compat::win32::sdlWindow(nullptr), nullptr);
    // The class is looked up by name, and an unknown one ends creation with its own error code.
    EXPECT_EQ(CreateWindowExA(0, "NO_SUCH_CLASS", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    EXPECT_EQ(GetWindowLongA(nullptr, GWL_STYLE), 0);
}

TEST_F(WindowTest, ClassRegistrationRules) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = win32test::recordingProc;
    wc.lpszClassName = "rec__wndclass";  // names ignore case
    // The fixture has registered the same name in capitals, so this must collide with it.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    ASSERT_NE(create(), nullptr);
    // A class stays registered while a window of it exists, which is why teardown destroys the
    // windows before it removes the classes.
    EXPECT_FALSE(UnregisterClassA("REC__WNDCLASS", nullptr));  // a window still uses it
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
}

TEST_F(WindowTest, PaintsTheClientAreaBlackAndKeepsTheGraphicsState) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    // Handles the paint messages left from creation first, so that none of them is still waiting
    // when the red background is drawn.
    pump();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.rcPaint.right, 640);
    // The rectangle covers the left half at full height. OpenGL counts rows from the bottom, but
    // with the full height covered row 10 is inside either way, and only the column decides: 10 is
    // inside, 600 is not.
    RECT left{0, 0, 320, 480};
    ASSERT_NE(FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    unsigned char pixel[2][4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel[0]);
    glReadPixels(600, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel[1]);
    EXPECT_EQ(pixel[0][0], 0);  // painted black
    EXPECT_EQ(pixel[1][0], 255);  // outside the rectangle: untouched
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Filling goes through the same OpenGL context the application draws with, so the clear colour
    // and the scissor test must be put back. The red set above has to survive a fill in black.
    EXPECT_FLOAT_EQ(clear[0], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(EndPaint(w, &ps));
    // Without a device context nothing can be painted, and 0 reports that.
    EXPECT_EQ(FillRect(nullptr, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(GetStockObject(12345), nullptr);
}

TEST_F(WindowTest, PaintRequestsLastUntilTheAreaIsValidated) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    pump();
    recorded().clear();
    ASSERT_TRUE(InvalidateRect(w, nullptr, FALSE));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    // PM_REMOVE does not take a paint message away for good: it is made anew as long as part of
    // the window is invalid. A loop that neither paints nor passes it to the default procedure
    // would get it for ever.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // not yet validated
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);  // the default procedure validates
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Exposure by the desktop asks for a repaint as well.
    compat::win32::test::injectWindowEvent(w, SDL_WINDOWEVENT_EXPOSED);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);
}

TEST_F(WindowTest, DesktopMetricsComeFromSdl) {
    // SDL reports a display mode only while its video part is running, so a window is made before
    // the question is asked.
    ASSERT_NE(create(), nullptr);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), mode.w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), mode.h);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    // An unknown metric gives 0, which cannot be told from a real value of 0.
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &dm));
    EXPECT_EQ(dm.dmPelsWidth, static_cast<DWORD>(mode.w));
    EXPECT_EQ(dm.dmPelsHeight, static_cast<DWORD>(mode.h));
    EXPECT_EQ(dm.dmBitsPerPel, 32u);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm));
    // A mode number past the end of the list returns false, and that is how a caller counting
    // upwards knows when to stop.
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 100000, &dm));
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY99", ENUM_CURRENT_SETTINGS, &dm));
}

TEST_F(WindowTest, WindowFromPointFindsVisibleWindowsOnly) {
    HWND w = create();
    ASSERT_NE(w, nullptr);
    POINT inside{103 + 5, 152 + 5};
    RECT outer{};
    GetWindowRect(w, &outer);
    // The point is taken from the window's real rectangle. Going 40 down passes the frame and
    // caption, 3 + 23 = 26, and lands 14 pixels inside the client area.
    inside = POINT{outer.left + 10, outer.top + 40};
    EXPECT_EQ(WindowFromPoint(inside), w);
    EXPECT_EQ(WindowFromPoint(POINT{outer.right + 50, outer.bottom + 50}), nullptr);
    // The handle stays valid when the window is minimised, but it no longer covers any point of
    // the screen.
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_EQ(WindowFromPoint(inside), nullptr);
}

TEST_F(WindowTest, ChildWindowsGoWithTheirParent) {
    HWND parent = create();
    ASSERT_NE(parent, nullptr);
    HWND child = CreateWindowExA(0, "PLAIN__WNDCLASS", "child", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // The child is listed too, in case destroying the parent does not take it along. Teardown
    // skips handles that are already gone.
    windows.push_back(child);
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

}  // namespace

namespace {

class IconTest : public win32test::WindowFixture {};

TEST_F(IconTest, NumberedIconsAreBitmapsBesideTheProgram) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder = exe;
    for (char& c : folder)
        if (c == '\\') c = '/';
    // Drops the program's own name and keeps its folder: "/opt/t/tests" gives "/opt/t".
    folder = folder.substr(0, folder.rfind('/'));
    // The resource number is part of the file name, so asking for 4242 must lead to icon4242.bmp.
    const std::string file = folder + "/icon4242.bmp";
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(SDL_SaveBMP(image, file.c_str()), 0);
    SDL_FreeSurface(image);
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242));
    // The file is removed before the first check, so a failure leaves nothing behind. The second
    // load then has no file to read and must return the icon kept from the first.
    std::remove(file.c_str());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242)), icon);  // a resource is loaded once
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4243)), nullptr);
    // With no module given, the icon is one of the system's own and needs no file.
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);

    HWND w = create();
    ASSERT_NE(w, nullptr);
    // The call returns the value it replaces. The class was registered without an icon, so the
    // first answer is 0 and the second is the icon set by the first call.
    EXPECT_EQ(SetClassLongPtrA(w, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)), 0u);
    EXPECT_EQ(SetClassLongPtrA(w, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)), reinterpret_cast<ULONG_PTR>(icon));
    EXPECT_EQ(SetClassLongPtrA(w, 12345, 0), 0u);
    SendMessageA(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

namespace {

class FullScreenTest : public win32test::WindowFixture {};

TEST_F(FullScreenTest, PopupCoveringTheDisplayTakesFullScreenUntilItGetsACaption) {
    // The popup must cover the display exactly, so its size is read at run time and the fixture's
    // create, with its fixed place and size, is not used.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND hwnd = CreateWindowExA(0, "REC__WNDCLASS", "Full", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    windows.push_back(hwnd);
    // This SDL flag is made of two bits, and the test is true if either is set. The opposite check
    // further down therefore requires both to be clear.
    EXPECT_TRUE(SDL_GetWindowFlags(compat::win32::sdlWindow(hwnd)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Placement requests of a full-screen popup leave it covering the display.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 640, 480, SWP_FRAMECHANGED);
    EXPECT_TRUE(SDL_GetWindowFlags(compat::win32::sdlWindow(hwnd)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The caption style is set before the window is placed. While it was still a plain popup, the
    // request for 640 by 480 above was not allowed to take it out of full screen.
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(kWindowedStyle));
    SetWindowPos(hwnd, HWND_NOTOPMOST, 100, 126, 646, 509, SWP_FRAMECHANGED);
    EXPECT_FALSE(SDL_GetWindowFlags(compat::win32::sdlWindow(hwnd)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The size asked for applies in full once the window has its frame: 646 - 6 = 640 and 509 - 6
    // - 23 = 480.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

}  // namespace
