/*
 * Builds SDL events from plain arguments and pushes them into SDL's queue, as a device or the
 * window system would. The typed helpers fill in one event, translate the window handle to SDL's
 * window ID and end in injectEvent, which starts video if needed. resetInputState empties that
 * queue first and then clears the layer's own keyboard, mouse, message and translator state.
 */
#include "compat/win32/TestHooks.h"

#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

namespace compat::win32::test {

bool injectEvent(const SDL_Event& event) {
    if (!WindowManager::instance().ensureVideo()) return false;
    SDL_Event copy = event;
    // Hand-built events carry time 0; they get the current tick, while a time set by the test is
    // kept.
    if (!copy.common.timestamp) copy.common.timestamp = SDL_GetTicks();
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error.
    return SDL_PushEvent(&copy) == 1;
}

// An unknown handle gives 0, which SDL uses for no window.
static Uint32 idOf(HWND hwnd) {
    HWND w = WindowManager::instance().find(hwnd);
    return w ? w->sdlId : 0;
}

bool injectKey(HWND hwnd, SDL_Scancode scancode, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = idOf(hwnd);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return injectEvent(e);
}

bool injectMouseMotion(HWND hwnd, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = idOf(hwnd);
    e.motion.x = x;
    e.motion.y = y;
    return injectEvent(e);
}

bool injectMouseButton(HWND hwnd, Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = idOf(hwnd);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return injectEvent(e);
}

bool injectMouseWheel(HWND hwnd, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = idOf(hwnd);
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return injectEvent(e);
}

bool injectWindowEvent(HWND hwnd, SDL_WindowEventID id, int data1, int data2) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = idOf(hwnd);
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return injectEvent(e);
}

void resetInputState() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Pumping first brings events still waiting in the window system into the queue, so the
        // flush removes them too.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    keyboardReset();
    mouseReset();
    queueReset();
    translatorReset();
}

}  // namespace compat::win32::test
