// The thread's message queue: posted messages, the quit flag and paint requests, fed by SDL
// events, and the default window procedure.
#include "compat/win32/MessageQueue.h"

#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

#include <algorithm>

namespace compat::win32 {

// Hands out messages in a fixed order: posted messages, then whatever new SDL events produce, then
// the quit flag, then paint requests. PeekMessageA takes a message, and DispatchMessageA looks its
// window up again and calls the window's procedure; SendMessageA calls the procedure directly and
// skips the queue. Procedures pass what they don't handle to DefWindowProcA, which can send
// further messages. Quit and paint are flags rather than queued entries, so neither can overtake a
// matching posted message.
MessageQueue& MessageQueue::instance() {
    static MessageQueue queue;
    return queue;
}

// Time and cursor position are those of posting, not of reading. hwnd may be null for a message to
// the thread, which DispatchMessageA ignores.
void MessageQueue::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.pt = mouseScreenPosition();
    posted_.push_back(msg);
}

// A second call before the quit is read replaces the exit code; still one WM_QUIT results.
void MessageQueue::postQuit(int exitCode) {
    quitPending_ = true;
    exitCode_ = exitCode;
}

void MessageQueue::discardWindow(HWND hwnd) {
    posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                                 [&](const MSG& m) { return m.hwnd == hwnd; }),
                  posted_.end());
}

void MessageQueue::reset() {
    posted_.clear();
    quitPending_ = false;
    exitCode_ = 0;
}

// A null hwnd accepts everything, -1 accepts just messages without a window, and any other value
// must match exactly. The range includes both ends, and 0 to 0 means no range.
static bool matches(const MSG& m, HWND hwnd, UINT minMsg, UINT maxMsg) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (hwnd && m.hwnd != hwnd) {
        return false;
    }
    if (minMsg == 0 && maxMsg == 0) return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

// Takes the oldest match; messages that don't match stay in place and keep their order.
bool MessageQueue::takePosted(LPMSG out, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove) {
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (!matches(*it, hwnd, minMsg, maxMsg)) continue;
        *out = *it;
        if (remove) {
            posted_.erase(it);
            // Tied to removal, so GetKeyState reflects the messages the program has read and a
            // peek without PM_REMOVE changes nothing.
            keyboardLogical(out->message, out->wParam, out->lParam);
        }
        return true;
    }
    return false;
}

BOOL MessageQueue::peek(LPMSG out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT flags) {
    if (!out || (flags & ~(PM_REMOVE | PM_NOYIELD))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& wm = WindowManager::instance();
    // The special value -1 is a filter, not a window, so it skips the lookup.
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !wm.find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool remove = (flags & PM_REMOVE) != 0;
    if (takePosted(out, hwnd, minMsg, maxMsg, remove)) return TRUE;

    // Input arrives one SDL event at a time, so that the messages keep the order of the events
    // even where some of them are sent straight to a window procedure.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event event;
        // An event may yield no message, or one the filter rejects, so polling goes on until
        // something matches or SDL has no more events. Rejected messages remain queued for a later
        // call.
        while (SDL_PollEvent(&event)) {
            translateEvent(event);
            if (takePosted(out, hwnd, minMsg, maxMsg, remove)) return TRUE;
        }
    }

    MSG quit{};
    quit.message = WM_QUIT;
    // A filter for one particular window does not see WM_QUIT. The window test is done here, so
    // matches gets null and checks the range alone.
    if (quitPending_ && (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1)) &&
        matches(quit, nullptr, minMsg, maxMsg)) {
        quit.wParam = static_cast<WPARAM>(exitCode_);
        quit.time = timeGetTime();
        quit.pt = mouseScreenPosition();
        *out = quit;
        // Without PM_REMOVE the flag stays set and the next call reports the quit again.
        if (remove) quitPending_ = false;
        return TRUE;
    }

    // Paint requests come last, while a window's area stays invalid.
    MSG paint{};
    paint.message = WM_PAINT;
    for (HWND w : wm.windows()) {
        // PM_REMOVE doesn't clear needsPaint: the same window gets WM_PAINT again on the next call
        // until the message is handled, for instance by DefWindowProcA. Hidden and minimized
        // windows keep their request until they are shown.
        if (!w->needsPaint || !w->visible || w->minimized) continue;
        paint.hwnd = w;
        if (!matches(paint, hwnd, minMsg, maxMsg)) continue;
        paint.time = timeGetTime();
        paint.pt = mouseScreenPosition();
        *out = paint;
        return TRUE;
    }
    return FALSE;
}

}  // namespace compat::win32

using compat::win32::MessageQueue;
using compat::win32::WindowManager;

namespace compat::win32 {
void queuePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueue::instance().post(hwnd, message, wParam, lParam);
}
void queueDiscardWindow(HWND hwnd) { MessageQueue::instance().discardWindow(hwnd); }
void queueReset() { MessageQueue::instance().reset(); }
}  // namespace compat::win32

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    return MessageQueue::instance().peek(msg, hwnd, filterMin, filterMax, removeMsg);
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    // The window may have been destroyed between the reading and the dispatching of the message.
    HWND w = WindowManager::instance().find(msg->hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w->proc ? w->proc(w, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND w = WindowManager::instance().find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w->proc ? w->proc(w, message, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !WindowManager::instance().find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MessageQueue::instance().post(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) { MessageQueue::instance().postQuit(exitCode); }

UINT GetDoubleClickTime() { return 500; }

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND w = WindowManager::instance().find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        // Destroying is the default answer to WM_CLOSE; a procedure that wants to keep its window
        // must not pass the message on.
        DestroyWindow(w);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are reserved for the system and must be masked off: 0xF063 still
        // counts as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(w, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(w, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(w, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(w, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    // Bit 29 tells Alt+F4 from a system key message without Alt, such as plain F10. The close goes
    // through WM_SYSCOMMAND and then WM_CLOSE, so the window's procedure can intercept either
    // step.
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close.
        if (wParam == VK_F4 && (lParam & (1L << 29))) SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_PAINT:
        w->needsPaint = false;
        return 0;
    case WM_SETICON: {
        // The previous icon is returned, not freed; a null lParam clears the stored one without
        // touching SDL's icon.
        HICON old = w->icon;
        w->icon = reinterpret_cast<HICON>(lParam);
        if (w->icon && w->icon->surface) SDL_SetWindowIcon(w->sdl, w->icon->surface);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETCURSOR:
        // TRUE tells the sender that the cursor has been set.
        if (LOWORD(lParam) == HTCLIENT && w->classCursor) {
            SetCursor(w->classCursor);
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}
