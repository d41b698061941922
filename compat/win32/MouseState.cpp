// The mouse: capture, the cursor position in screen coordinates, and the cursor shape with its
// display counter.
#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

#include <cstring>

namespace compat::win32 {

namespace {

// Tracks the pointer position, the capturing window and the current cursor in one shared object,
// and carries changes over to SDL. SetCursor and ShowCursor change the shape or the counter and
// then call mouseApplyCursor, which brings SDL into line. Button state is not kept here: it goes
// into the physical key table, from which mouseKeyFlags builds the MK_ flags. SetCursorPos moves
// the pointer and also produces the messages that a real move would bring.
HICON__ arrowCursor{true, nullptr, nullptr, SDL_SYSTEM_CURSOR_ARROW};

class MouseState {
public:
    POINT cursor{0, 0};
    HWND capture = nullptr;
    HCURSOR current = &arrowCursor;
    // The cursor shows while this is 0 or more. Two hides bring it to -2, and it takes two shows
    // to get the cursor back.
    int displayCount = 0;
};

MouseState& mouse() {
    static MouseState m;
    return m;
}

// False while SDL video is not running, whatever the name.
bool videoDriverIs(const char* name) {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::strcmp(driver, name) == 0;
}

}  // namespace

void mouseButtonPhysical(BYTE vk, bool down) { keyboardPhysical(vk, down, false, 0); }

void mouseSetScreenPosition(int x, int y) { mouse().cursor = POINT{x, y}; }

POINT mouseScreenPosition() { return mouse().cursor; }

// Ends the capture if this window holds it, so that capture doesn't keep a handle to a window that
// is gone.
void mouseForgetWindow(HWND hwnd) {
    if (mouse().capture == hwnd) {
        mouse().capture = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
    }
}

void mouseApplyCursor() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    auto& m = mouse();
    // A null cursor hides the pointer even when the counter would show it.
    const bool visible = m.current && m.displayCount >= 0;
    if (m.current && m.current->cursor) {
        // The SDL cursor is made on first use and kept in the cursor object, so later calls reuse
        // it.
        if (!m.current->sdlCursor) m.current->sdlCursor = SDL_CreateSystemCursor(m.current->systemCursor);
        if (m.current->sdlCursor && SDL_GetCursor() != m.current->sdlCursor) SDL_SetCursor(m.current->sdlCursor);
    }
    if ((SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) != visible) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Resets the stored values alone; SDL's cursor follows at the next mouseApplyCursor.
void mouseReset() {
    auto& m = mouse();
    m.cursor = POINT{0, 0};
    m.capture = nullptr;
    m.current = &arrowCursor;
    m.displayCount = 0;
}

HWND mouseCapture() { return mouse().capture; }

// Reads the physical state, so the flags describe the buttons now, even if their messages are
// still queued.
WPARAM mouseKeyFlags() {
    WPARAM keys = 0;
    if (keyPhysicallyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (keyPhysicallyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (keyPhysicallyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (keyPhysicallyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (keyPhysicallyDown(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

}  // namespace compat::win32

using compat::win32::mouse;
using compat::win32::WindowManager;

HWND SetCapture(HWND hwnd) {
    HWND w = WindowManager::instance().find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = mouse().capture;
    mouse().capture = w;
    // Lets the button release outside the window reach it; drivers without the feature ignore it.
    SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

BOOL ReleaseCapture() {
    if (mouse().capture) {
        mouse().capture = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
    }
    return TRUE;
}

HWND GetCapture() { return mouse().capture; }

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // X11 knows where the pointer is also when it is over other programs.
    if (compat::win32::videoDriverIs("x11")) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        // Storing the fresh position also updates what mouseScreenPosition stamps on later
        // messages.
        mouse().cursor = POINT{x, y};
    }
    *point = mouse().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    auto& wm = WindowManager::instance();
    mouse().cursor = POINT{x, y};
    // A window with the capture gets the move wherever the pointer lands.
    HWND target = mouse().capture;
    if (!target) {
        for (HWND w : wm.windows()) {
            if (!w->visible || w->minimized) continue;
            RECT r = wm.clientScreenRect(w);
            // Right and bottom edges lie outside the window: a client area from 100 to 300
            // includes 299 but not 300.
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                // Where windows overlap, the active one wins; otherwise the first in the list is
                // kept.
                if (!target || w->active) target = w;
            }
        }
    }
    if (!target) {
        if (compat::win32::videoDriverIs("x11")) SDL_WarpMouseGlobal(x, y);
        return TRUE;
    }
    RECT r = wm.clientScreenRect(target);
    // These can be negative under capture: x 95 with left 100 gives -5, which MAKELPARAM stores as
    // 0xFFFB.
    const int cx = x - r.left, cy = y - r.top;
    SDL_WarpMouseInWindow(target->sdl, cx, cy);
    // The warp reaches the window as a move, as on Windows, also where SDL reports none.
    target->mouseInside = true;
    if (!mouse().capture) SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The procedure just called may have destroyed the window, so it is looked up again before
    // use.
    if ((target = wm.find(target))) {
        const WPARAM keys = compat::win32::mouseKeyFlags();
        target->lastMoveX = cx;
        target->lastMoveY = cy;
        compat::win32::queuePost(target, WM_MOUSEMOVE, keys, MAKELPARAM(cx, cy));
    }
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!instance && name == IDC_ARROW) return &compat::win32::arrowCursor;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = mouse().current;
    // Null is accepted and hides the pointer. The cursor is stored by pointer, so it must outlive
    // its use here.
    mouse().current = cursor;
    compat::win32::mouseApplyCursor();
    return previous;
}

int ShowCursor(BOOL show) {
    mouse().displayCount += show ? 1 : -1;
    compat::win32::mouseApplyCursor();
    return mouse().displayCount;
}
