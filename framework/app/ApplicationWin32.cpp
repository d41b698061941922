/*
 * Gives the application its window and connects it to the engine: init registers the window class,
 * works out the windowed and full-screen geometry, creates the window and then has the engine
 * create its Direct3D device. After that, Windows drives the code through two static callbacks,
 * the window procedure and a low-level keyboard hook. Neither is given an object, so both find the
 * shell through one file-level pointer and the engine through the shell, and fall back to default
 * handling when either is missing. Requests for desktop services are passed straight on to
 * DesktopServices.
 */
#include "framework/app/ApplicationWin32.h"

#include "engine/GE_Impl.h"
#include "framework/app/DesktopServices.h"
#include "platform/LogRecord.h"
#include "render/DX8Renderer.h"

#include <cstdio>

namespace wf {

namespace {

// Set by the constructor and cleared by the destructor. The static callbacks have no other way to
// the object, so they must allow for null.
ApplicationWin32* theShell = nullptr;

const char* const windowClassName = "GE__WNDCLASS";

// The windowed style has no sizing border and no maximise box, so the player cannot drag the
// window to another size.
constexpr DWORD windowedStyleBits = 0x90CA0000u;    // popup, visible, caption, system menu, minimise box
constexpr DWORD fullscreenStyleBits = 0x90000000u;  // popup, visible
constexpr DWORD childStyleBits = 0x50000000u;       // child, visible

void paintBlack(HWND hwnd)
{
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it Windows would keep sending WM_PAINT.
    // Drawing is clipped to the part that needs repainting, so a call with nothing to repaint
    // draws nothing. The stock brush belongs to Windows and is not deleted.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
}

bool windowsKeyDown()
{
    // The top bit, 0x8000, tells that the key is held at this moment; the lower bits do not.
    return (GetAsyncKeyState(VK_LWIN) & 0x8000) != 0 || (GetAsyncKeyState(VK_RWIN) & 0x8000) != 0;
}

int windowsMajorVersion()
{
    OSVERSIONINFOA info = {};
    // GetVersionExA fails unless the size is filled in first. A failure gives 0, which the
    // keyboard hook treats as a Windows too old for its Windows+Tab handling.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return 0;
    return static_cast<int>(info.dwMajorVersion);
}

}  // namespace

POINT ApplicationWin32::lastMovePosition = {0, 0};

ApplicationWin32::ApplicationWin32()
{
    instance = GetModuleHandleA(nullptr);
    // Thread id 0 makes the hook see the keys of the whole desktop. Windows calls it on the thread
    // that installed it, so that thread has to pump messages, and slow work in the hook delays
    // typing everywhere.
    keyboardHook = SetWindowsHookExA(WH_KEYBOARD_LL, &ApplicationWin32::keyboardHookProc, instance, 0);
    theShell = this;
    startupErrorMark = ph::errorRecordCount();
}

ApplicationWin32::~ApplicationWin32()
{
    // The pointer goes first, so a message or key that comes during destruction finds no shell.
    // The comparison leaves the pointer alone if another shell has replaced this one.
    if (theShell == this)
        theShell = nullptr;
    if (keyboardHook) {
        UnhookWindowsHookEx(keyboardHook);
        keyboardHook = nullptr;
    }
}

ApplicationWin32* ApplicationWin32::shell()
{
    return theShell;
}

// ---- window set-up ---------------------------------------------------------------------------

void ApplicationWin32::noteStartupFailure(const ph::string& step)
{
    ph::string reason = step;
    // An unchanged count means that no layer has recorded an error since the start-up began, so
    // the last text would belong to something older and is left out. With a new record "E", the
    // step "Can't create window" becomes "Can't create window (E)".
    if (ph::errorRecordCount() != startupErrorMark) {
        // Read before the PH_LOG below, which writes an error record of its own and would then be
        // the latest one.
        const ph::string detail = ph::lastErrorText();
        if (!detail.empty())
            reason += " (" + detail + ")";
    }
    startupFailure = reason;
    PH_LOG(ph::LogError) << "Start-up failed: " << reason;
}

bool ApplicationWin32::init()
{
    GE_Impl* ge = engine;
    if (!ge) {
        PH_LOG(ph::LogInfo) << "Can't create window";
        noteStartupFailure("Can't create window");
        return false;
    }

    PH_LOG(ph::LogInfo) << "Application: " << name << " " << version;
    PH_LOG(ph::LogInfo) << "System starting";
    {
        SYSTEMTIME time;
        GetLocalTime(&time);
        // snprintf cuts a line that does not fit instead of running past the buffer.
        char line[96];
        std::snprintf(line, sizeof line, "Date: %02d.%02d.%d, %02d:%02d:%02d", time.wDay, time.wMonth, time.wYear,
                      time.wHour, time.wMinute, time.wSecond);
        PH_LOG(ph::LogInfo) << line;
        // Zeroed first, so a failed version query logs 0.0.0 and start-up goes on.
        OSVERSIONINFOA os = {};
        os.dwOSVersionInfoSize = sizeof os;
        GetVersionExA(&os);
        std::snprintf(line, sizeof line, "OS: Windows %ld.%ld.%ld", static_cast<long>(os.dwMajorVersion),
                      static_cast<long>(os.dwMinorVersion), static_cast<long>(os.dwBuildNumber));
        PH_LOG(ph::LogInfo) << line;
        MEMORYSTATUS memory = {};
        memory.dwLength = sizeof memory;
        GlobalMemoryStatus(&memory);
        // The byte counts are divided down to kilobytes: 536870912 bytes are logged as 524288K.
        std::snprintf(line, sizeof line, "Memory: %ldK total, %ldK free", static_cast<long>(memory.dwTotalPhys / 1024),
                      static_cast<long>(memory.dwAvailPhys / 1024));
        PH_LOG(ph::LogInfo) << line;
    }

    WNDCLASSA wc = {};
    // CS_DBLCLKS is what makes Windows send the double-click messages that windowProc handles.
    wc.style = CS_DBLCLKS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &ApplicationWin32::windowProc;
    wc.hInstance = instance;
    const char* icon = ge->System_GetStringState(GE_StringState::IconResource);
    // The stock icon belongs to Windows and not to this module, hence the null instance in the
    // fallback.
    wc.hIcon = icon ? LoadIconA(instance, icon) : LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = windowClassName;
    // Registering the same class twice in one process fails, which is why the failure paths after
    // this one see to it that the class is unregistered.
    if (!RegisterClassA(&wc)) {
        PH_LOG(ph::LogInfo) << "Can't register window class";
        noteStartupFailure("Can't register window class");
        return false;
    }

    const int screenW = ge->System_GetIntState(GE_IntState::ScreenWidth);
    const int screenH = ge->System_GetIntState(GE_IntState::ScreenHeight);
    // The engine's screen size is the client area, so frame and caption are added around it and
    // the result is centred. For 800x600 with a 3 pixel frame and a 19 pixel caption the window is
    // 806x625; on a 1024x768 desktop its corner lies at (109, 71).
    const int outerW = screenW + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int outerH = screenH + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    ge->windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2;
    ge->windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2;
    ge->windowedRect.right = ge->windowedRect.left + outerW;
    ge->windowedRect.bottom = ge->windowedRect.top + outerH;
    // Both geometries are stored in the engine whatever the starting mode, since the player can
    // switch modes while the program runs.
    ge->windowedStyle = windowedStyleBits;
    ge->fullscreenRect = {0, 0, systemScreenWidth, systemScreenHeight};
    ge->fullscreenStyle = fullscreenStyleBits;
    HWND parent = ge->System_GetHwndState(GE_HwndState::ParentWindow);
    if (parent) {
        // A child window has no frame, so its size is the plain screen size, and its position
        // counts from the parent's client area. Forcing windowed makes the creation below choose
        // this rectangle and style.
        ge->windowedRect = {0, 0, screenW, screenH};
        ge->windowedStyle = childStyleBits;
        ge->windowed = true;
    }

    const ph::string windowTitle = title();
    if (ge->windowed) {
        // Windows calls windowProc while CreateWindowExA is still running, before window and
        // ge->hwnd are set. Code in the procedure must therefore use its hwnd argument.
        const RECT& r = ge->windowedRect;
        window = CreateWindowExA(0, windowClassName, windowTitle.c_str(), ge->windowedStyle, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
    } else {
        window = CreateWindowExA(0, windowClassName, windowTitle.c_str(), ge->fullscreenStyle, 0, 0, systemScreenWidth,
                                 systemScreenHeight, parent, nullptr, instance, nullptr);
    }
    if (!window) {
        PH_LOG(ph::LogInfo) << "Can't create window";
        noteStartupFailure("Can't create window");
        // A later start-up in the same process registers the class again.
        UnregisterClassA(windowClassName, instance);
        return false;
    }

    paintBlack(window);
    ShowWindow(window, SW_SHOW);
    ge->hwnd = window;

    // Asks Windows for a timer resolution of one millisecond, so that sleeps and timeGetTime do
    // not move in the coarser default steps.
    timeBeginPeriod(1);
    ge->Random_SetSeed(0);
    ge->kernelLibrary = LoadLibraryA("kernel32.dll");
    if (ge->kernelLibrary)
        ge->getPowerStatus = GetProcAddress(ge->kernelLibrary, "GetSystemPowerStatus");
    ge->System_PollPowerStatus();
    ge->Input_Prepare();

    if (!ge->Gfx_CreateDevice()) {
        // The engine keeps its own text of what went wrong; its log is never written.
        const char* engineText = ge->System_GetErrorText();
        noteStartupFailure(engineText && *engineText ? engineText : "Can't create the Direct3D device");
        // Finishing destroys the window and unregisters the class.
        ge->System_Finish();
        // The handle is dead by now; left in place, updateTitle and getWindowHandle would go on
        // using it.
        window = nullptr;
        return false;
    }

    paintBlack(window);
    ge->System_ResetClock();
    return true;
}

void ApplicationWin32::updateTitle()
{
    if (window)
        SetWindowTextA(window, title().c_str());
}

bool ApplicationWin32::createRenderer()
{
    // Releasing the earlier renderer first allows repeated calls. The device pointer is read just
    // once, here, so a renderer created before init has made the device is given null.
    releaseRenderer();
    IDirect3DDevice8* device = engine ? engine->device : nullptr;
    renderer = new pr::DX8Renderer(device);
    return true;
}

// ---- window procedure ------------------------------------------------------------------------

LRESULT CALLBACK ApplicationWin32::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ApplicationWin32* self = theShell;
    GE_Impl* ge = self ? self->engine : nullptr;
    // Without a shell or an engine each message gets the default treatment, and even WM_DESTROY
    // then posts no quit message.
    if (!ge)
        return DefWindowProcA(hwnd, message, wParam, lParam);

    // Mouse coordinates are signed 16-bit values and can be negative, for example on a monitor
    // left of the main one. An lParam of 0x0005FFFE gives x = -2 and y = 5; without the cast x
    // would be 65534.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    // Bits 16 to 23 of a key message hold the scan code: 0x001E0001 gives 0x1E.
    const int scanCode = static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0xFF);

    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // Minimising sends WM_SIZE with a size of zero and another wParam, so it never reaches
        // Gfx_Resize.
        if (ge->direct3d && wParam == SIZE_RESTORED)
            ge->Gfx_Resize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ACTIVATE: {
        // The high word is nonzero for a minimised window; being activated in that state does not
        // count as gaining focus.
        const bool activating = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0;
        if (ge->direct3d && ge->active != activating)
            ge->System_OnFocusChange(activating);
        // Back to full screen one second after a Windows+Tab excursion, unless the player
        // leaves the window again within that second.
        if (!ge->restoreFullscreenPending || !ge->windowed) {
            ge->modeSwitchDeadline = -1.0f;
        } else {
            // A deadline of -1 means that no switch is due. Activation at 12.0 seconds sets it to
            // 13.0; losing focus at 12.4 finds it still positive, so the window is minimised and
            // the switch cancelled.
            if (activating) {
                ge->modeSwitchDeadline = ge->Timer_GetElapsed() + 1.0f;
            } else {
                if (ge->modeSwitchDeadline > 0.0f)
                    ShowWindow(hwnd, SW_MINIMIZE);
                ge->modeSwitchDeadline = -1.0f;
            }
        }
        return 0;
    }
    case WM_PAINT:
        if (ge->direct3d && ge->device) {
            // A window uncovered between frames is redrawn at once through the engine's render
            // callback. The break then leads to DefWindowProcA, which marks the window as painted
            // and so ends the repaint requests.
            if (ge->renderCallback && ge->windowed)
                ge->renderCallback();
        } else {
            paintBlack(hwnd);
        }
        break;
    case WM_SETCURSOR:
        // The system cursor is hidden over the client area only, so it still shows on the caption
        // and the frame.
        if (ge->active && LOWORD(lParam) == HTCLIENT && ge->hideSystemCursor)
            SetCursor(nullptr);
        else
            SetCursor(ge->cursorHandle);
        return 0;
    case WM_GETDLGCODE:
        // Tells a dialog that hosts the window to leave the arrow keys and all other keys to it
        // instead of using them to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        // Bit 30 of lParam is set when the key was already down, which marks the automatic repeats
        // of a held key.
        if (wParam != VK_LWIN && wParam != VK_RWIN)
            ge->Input_QueueEvent(GE_InputEventType::KeyDown, static_cast<int>(wParam), scanCode,
                                 (static_cast<DWORD>(lParam) & 0x40000000u) ? GE_InputFlag::Repeat : 0);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        ge->Input_QueueEvent(GE_InputEventType::KeyUp, static_cast<int>(wParam), scanCode, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4)
            break;  // Alt+F4 closes through WM_SYSCOMMAND
        if (wParam == VK_RETURN)
            return ge->System_ToggleWindowed() ? 1 : 0;
        // Alt+Tab is the system's own key, so its Tab is kept out of the engine's input queue.
        if (wParam == VK_TAB)
            return 0;
        ge->Input_QueueEvent(GE_InputEventType::KeyDown, static_cast<int>(wParam), scanCode,
                             (static_cast<DWORD>(lParam) & 0x40000000u) ? GE_InputFlag::Repeat : 0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off: 0xF063 still
        // compares equal to SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // Returning 0 swallows the request and the window stays open. Otherwise DefWindowProcA
            // goes on to close and destroy the window, and WM_DESTROY posts the quit message.
            if (!self->shouldClose())
                return 0;
            ge->active = false;
        }
        break;
    case WM_MOUSEMOVE:
        // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for instance after
        // windows change beneath it; those are no real input.
        if (x == lastMovePosition.x && y == lastMovePosition.y)
            return 0;
        ge->Input_QueueEvent(GE_InputEventType::MouseMove, 0, 0, 0, x, y);
        lastMovePosition.x = x;
        lastMovePosition.y = y;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A click does not by itself give a child window the keyboard focus, so it is taken here.
        SetFocus(hwnd);
        ge->Input_QueueEvent(GE_InputEventType::MouseDown,
                             message == WM_LBUTTONDOWN ? VK_LBUTTON : message == WM_RBUTTONDOWN ? VK_RBUTTON : VK_MBUTTON,
                             0, 0, x, y);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ge->Input_QueueEvent(GE_InputEventType::MouseUp,
                             message == WM_LBUTTONUP ? VK_LBUTTON : message == WM_RBUTTONUP ? VK_RBUTTON : VK_MBUTTON, 0,
                             0, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // A double-click message replaces the second button-down message. Queuing it as a
        // MouseDown keeps fast clicking from losing every second press; the Repeat flag tells the
        // two apart.
        ge->Input_QueueEvent(GE_InputEventType::MouseDown,
                             message == WM_LBUTTONDBLCLK ? VK_LBUTTON
                             : message == WM_RBUTTONDBLCLK ? VK_RBUTTON
                                                           : VK_MBUTTON,
                             0, GE_InputFlag::Repeat, x, y);
        return 0;
    case WM_MOUSEWHEEL:
        // The high word is signed and WHEEL_DELTA, 120, is one notch: -240 is queued as -2.
        ge->Input_QueueEvent(GE_InputEventType::MouseWheel, static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA, 0, 0, x,
                             y);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- keyboard hook ---------------------------------------------------------------------------

LRESULT CALLBACK ApplicationWin32::keyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    ApplicationWin32* self = theShell;
    GE_Impl* ge = self ? self->engine : nullptr;
    HHOOK hook = self ? self->keyboardHook : nullptr;
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);

    // The hook sees keys meant for any program, so the test picks out one case: the engine active
    // in full screen, Tab pressed with a Windows key held, on Windows 6 or later. There
    // Windows+Tab opens a task switcher, which needs the full-screen mode out of the way.
    const bool leaveFullScreen = ge && ge->active && code == HC_ACTION && wParam == WM_KEYDOWN && key &&
                                 key->vkCode == VK_TAB && windowsKeyDown() && windowsMajorVersion() > 5 &&
                                 !ge->windowed;
    // All other keys go to the next hook; swallowing them here would take them from every program.
    if (!leaveFullScreen)
        return CallNextHookEx(hook, code, wParam, lParam);

    // The flag is set only when both the switch and the replay worked; it lets WM_ACTIVATE
    // schedule the way back to full screen.
    if (ge->System_ToggleWindowed() && replayWindowsTab())
        ge->restoreFullscreenPending = true;
    // A nonzero result swallows the player's Tab, which came before the mode had changed. The
    // replayed Tab passes through this hook as well, but the engine is windowed by then and the
    // key goes on to Windows.
    return 1;
}

bool ApplicationWin32::replayWindowsTab()
{
    // Asked again because the mode switch takes time, in which the player may have let go of the
    // key.
    const SHORT left = GetAsyncKeyState(VK_LWIN);
    const SHORT right = GetAsyncKeyState(VK_RWIN);
    ApplicationWin32* self = theShell;
    GE_Impl* ge = self ? self->engine : nullptr;
    if (left == 0 && right == 0) {
        if (ge)
            ge->System_ToggleWindowed();
        return false;
    }
    // The zeroed flags make both entries key presses; the releases are left to the player's real
    // keys. The order matters, as Windows has to see its key down before Tab.
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = left != 0 ? VK_LWIN : VK_RWIN;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = VK_TAB;
    SendInput(2, inputs, sizeof(INPUT));
    return true;
}

// ---- desktop services ------------------------------------------------------------------------

void ApplicationWin32::createUserDataFolder(const ph::string& vendorFolder, const ph::string& appFolder)
{
    DesktopServices::createUserDataFolder(vendorFolder, appFolder, name, userDataPath);
}

void ApplicationWin32::openURL(const ph::string& url)
{
    DesktopServices::openURL(url);
}

void ApplicationWin32::setAsScreensaver(bool on)
{
    DesktopServices::setAsScreensaver(on);
}

void ApplicationWin32::setWallpaper(const ph::string& file)
{
    DesktopServices::setWallpaper(file);
}

void ApplicationWin32::runProcess(const ph::string& exe, const ph::string& commandLine)
{
    // Without an engine both the engine and the window argument are null.
    DesktopServices::runProcess(exe, commandLine, engine,
                                engine ? engine->System_GetHwndState(GE_HwndState::MainWindow) : nullptr);
}

bool ApplicationWin32::saveToDesktop(const ph::string& file, bool failIfExists)
{
    return DesktopServices::saveToDesktop(file, failIfExists);
}

bool ApplicationWin32::saveToDocuments(const ph::string& file, bool failIfExists)
{
    return DesktopServices::saveToDocuments(file, failIfExists);
}

ph::string ApplicationWin32::getSavePathToDocuments(const ph::string& file)
{
    return DesktopServices::getSavePathToDocuments(file);
}

ph::string ApplicationWin32::getContentSavePath()
{
    return DesktopServices::getContentSavePath();
}

// ---- messages --------------------------------------------------------------------------------

void displaySystemMessage(const ph::string& caption, const ph::string& text)
{
    // Logged before the box opens, because MessageBoxA does not return until the player closes it.
    // It runs a message loop of its own meanwhile, so windowProc can still be called.
    PH_LOG(ph::LogInfo) << "Displaying system message " << caption << " : " << text;
    ApplicationWin32* shell = ApplicationWin32::shell();
    HWND owner = shell && shell->engine ? shell->engine->System_GetHwndState(GE_HwndState::MainWindow) : nullptr;
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_ICONWARNING);
}

}  // namespace wf
