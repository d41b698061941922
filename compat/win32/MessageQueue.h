// Internal: the thread's message queue. Not for use outside compat/win32.
#pragma once

#include "compat/win32/windows.h"

#include <deque>

namespace compat::win32 {

// Holds what the program has yet to read: a queue of posted messages and a separate quit flag,
// both served through peek.
class MessageQueue {
public:
    static MessageQueue& instance();

    void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void postQuit(int exitCode);
    void discardWindow(HWND hwnd);
    void reset();
    BOOL peek(LPMSG out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT flags);

private:
    MessageQueue() = default;
    bool takePosted(LPMSG out, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove);

    std::deque<MSG> posted_;
    // Kept out of posted_ so that discardWindow cannot drop it.
    bool quitPending_ = false;
    int exitCode_ = 0;
};

}  // namespace compat::win32
