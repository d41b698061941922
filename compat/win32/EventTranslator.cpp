// SDL events to window messages, with Windows' encoding of wParam and lParam.
#include "compat/win32/Internals.h"
#include "compat/win32/KeyMap.h"
#include "compat/win32/WindowManager.h"

#include <cstdlib>
#include <cstring>

namespace compat::win32 {

namespace {

// The memory between two button presses: translateButton compares each new press with it and
// either reports a double click or stores the press as a new first half.
class EventTranslator {
public:
    // The click that may become the first half of a double click.
    HWND clickWindow = nullptr;
    Uint8 clickButton = 0;
    DWORD clickTime = 0;
    POINT clickPoint{0, 0};

    // Time and position may stay stale, because a null clickWindow never equals the live target of
    // a later press.
    void forgetClick() { clickWindow = nullptr; clickButton = 0; }
};

EventTranslator& translator() {
    static EventTranslator t;
    return t;
}

// Climbs only through parents the window manager still knows, so a handle to a destroyed parent is
// not followed.
HWND topLevel(HWND w) {
    auto& wm = WindowManager::instance();
    while (w && w->parent && wm.find(w->parent)) w = w->parent;
    return w;
}

// The window that a pointer event belongs to (the capture window while there is one) and the
// pointer in that window's client coordinates; also keeps the screen position of the cursor.
HWND pointerTarget(Uint32 windowId, int x, int y, POINT* client) {
    auto& wm = WindowManager::instance();
    HWND over = wm.findSdl(windowId);
    HWND capture = mouseCapture();
    HWND target = capture ? capture : over;
    if (!target) return nullptr;
    POINT screen{x, y};
    // SDL gives the position relative to the window under the pointer. With that window's client
    // area at (100, 50), an event at (10, 20) is (110, 70) on the screen; for a capture window at
    // (200, 50) it becomes (-90, 20). If no window is found, x and y are taken as screen
    // coordinates.
    if (over) {
        RECT r = wm.clientScreenRect(over);
        screen.x += r.left;
        screen.y += r.top;
    }
    mouseSetScreenPosition(screen.x, screen.y);
    RECT t = wm.clientScreenRect(target);
    *client = POINT{screen.x - t.left, screen.y - t.top};
    return target;
}

// The message is sent, not queued, so the window procedure runs now and may destroy the target.
// Callers must look the handle up again before they use it.
void setCursorFor(HWND target, UINT mouseMessage) {
    if (mouseCapture()) return;  // Windows asks for no cursor while the mouse is captured
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, mouseMessage));
}

void translateMotion(const SDL_MouseMotionEvent& e) {
    POINT p;
    HWND target = pointerTarget(e.windowID, e.x, e.y, &p);
    if (!target) return;
    // With the mouse captured by another window the pointer is not over the target, so the flag is
    // left alone.
    if (WindowManager::instance().findSdl(e.windowID) == target) target->mouseInside = true;
    // Windows reports no move when the pointer did not move.
    if (p.x == target->lastMoveX && p.y == target->lastMoveY) return;
    setCursorFor(target, WM_MOUSEMOVE);
    if (!(target = WindowManager::instance().find(target))) return;
    // Stored in client coordinates, so a window that moved under a still pointer can get a move
    // message.
    target->lastMoveX = p.x;
    target->lastMoveY = p.y;
    queuePost(target, WM_MOUSEMOVE, mouseKeyFlags(), MAKELPARAM(p.x, p.y));
}

void translateButton(const SDL_MouseButtonEvent& e) {
    auto& wm = WindowManager::instance();
    BYTE vk;
    UINT downMsg;
    switch (e.button) {
    case SDL_BUTTON_LEFT: vk = VK_LBUTTON; downMsg = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; downMsg = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; downMsg = WM_MBUTTONDOWN; break;
    default: return;
    }
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    POINT p;
    HWND target = pointerTarget(e.windowID, e.x, e.y, &p);
    if (!target) return;
    // The button state changes before mouseKeyFlags is asked for the message's flags further down.
    mouseButtonPhysical(vk, down);
    // Windows numbers the messages of a button in a row: down, up, double click. For the left
    // button these are 0x201, 0x202 and 0x203, hence the +1 here and the +2 below.
    UINT message = down ? downMsg : downMsg + 1;
    if (down) {
        // A click into an inactive window activates it.
        HWND top = topLevel(target);
        if (!top->active && !mouseCapture()) wm.setActive(top, true);
        // The window may be gone after the activation, so the handle is checked before its members
        // are read.
        if (!(target = wm.find(target))) return;
        auto& t = translator();
        const POINT screen = mouseScreenPosition();
        // The unsigned difference taken below survives a wrap of the timer: a first click at
        // 0xFFFFFFFB and a second at 5 are 10 ms apart.
        const DWORD now = timeGetTime();
        // The metrics give the full size of the area around the first click, so half goes to each
        // side: a width of 4 allows 2 pixels left or right.
        const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if ((target->classStyle & CS_DBLCLKS) && t.clickWindow == target && t.clickButton == e.button &&
            now - t.clickTime <= GetDoubleClickTime() && std::abs(screen.x - t.clickPoint.x) <= dx &&
            std::abs(screen.y - t.clickPoint.y) <= dy) {
            message = downMsg + 2;
            t.forgetClick();  // a third click starts a new pair
        } else {
            // A press that completes no pair, be it too late, too far off or with another button,
            // becomes the first half of the next one.
            t.clickWindow = target;
            t.clickButton = e.button;
            t.clickTime = now;
            t.clickPoint = screen;
        }
    }
    setCursorFor(target, message);
    if (!(target = wm.find(target))) return;
    queuePost(target, message, mouseKeyFlags(), MAKELPARAM(p.x, p.y));
}

void translateWheel(const SDL_MouseWheelEvent& e) {
    auto& wm = WindowManager::instance();
    int notches = e.y;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0) return;
    // The wheel goes to the focus window, even when the pointer is over another one.
    HWND target = wm.focus();
    if (!target) target = wm.findSdl(e.windowID);
    if (!target) return;
    int delta = notches * WHEEL_DELTA;
    // The delta travels as a signed 16-bit value. Without the limit, 300 notches of 120 would give
    // 36000, which wraps to -29536 and scrolls the other way.
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    // Wheel messages carry screen coordinates, unlike the move and button messages above.
    const POINT screen = mouseScreenPosition();
    queuePost(target, WM_MOUSEWHEEL, MAKEWPARAM(mouseKeyFlags(), static_cast<WORD>(static_cast<short>(delta))),
              MAKELPARAM(screen.x, screen.y));
}

void translateWindow(const SDL_WindowEvent& e) {
    auto& wm = WindowManager::instance();
    HWND w = wm.findSdl(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        w->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A minimized window has already been told SIZE_MINIMIZED; size changes are passed on
        // again once it is restored.
        if (!w->minimized)
            wm.notifySize(w, (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The guard keeps a repeated event from notifying twice, and the flag and WS_MINIMIZE
        // always change together here.
        if (!w->minimized) {
            w->minimized = true;
            w->style |= WS_MINIMIZE;
            wm.notifySize(w, SIZE_MINIMIZED);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        // Only the way out of the minimized state is handled here. For other windows the
        // size-changed case reads the maximized flag itself.
        if (w->minimized) {
            w->minimized = false;
            w->style &= ~WS_MINIMIZE;
            wm.notifySize(w, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The lock keys may have changed while another program had the keyboard.
        if (SDL_GetCurrentVideoDriver() && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0 &&
            std::strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0)
            keyboardInit();
        wm.setActive(w, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        wm.setActive(w, false);
        break;
    case SDL_WINDOWEVENT_ENTER:
        w->mouseInside = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        w->mouseInside = false;
        break;
    // Nothing is destroyed here: the request is queued as a system command for the window to
    // handle.
    case SDL_WINDOWEVENT_CLOSE: {
        const POINT p = mouseScreenPosition();
        queuePost(w, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(p.x, p.y));
        break;
    }
    default:
        break;
    }
}

}  // namespace

void translateEvent(const SDL_Event& event) {
    auto& wm = WindowManager::instance();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode key = keyFromScancode(event.key.keysym.scancode, keyToggled(VK_NUMLOCK));
        // Keys without a virtual-key code are dropped.
        if (!key.vk) return;
        keyboardInput(key.vk, key.scan, key.extended, event.type == SDL_KEYUP, event.key.repeat != 0, false);
        break;
    }
    case SDL_MOUSEMOTION:
        translateMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        translateWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        translateWindow(event.window);
        break;
    case SDL_QUIT: {
        // The session asks the program to end (a signal, logout): close the main window.
        HWND w = wm.activeWindow();
        // With no active window, the first one without a parent gets the request; if there is
        // none, the event is dropped.
        if (!w) {
            for (HWND candidate : wm.windows())
                if (!candidate->parent) { w = candidate; break; }
        }
        if (w) queuePost(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    default:
        break;
    }
}

// After this, a press made before the reset cannot pair with a later one.
void translatorReset() { translator().forgetClick(); }

}  // namespace compat::win32
