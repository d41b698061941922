// The bridge from Windows window handles to the SDL window and OpenGL context behind them,
// for the graphics layer, which draws into the window and presents with SDL_GL_SwapWindow.
#pragma once

#include "compat/win32/windows.h"

#include <SDL.h>

#include <functional>

namespace compat::win32 {

// The SDL window of a window handle; null for an unknown window.
SDL_Window* sdlWindow(HWND hwnd);

// The window's OpenGL 3.3 core context (made current on the creating thread by CreateWindowExA);
// null for an unknown window.
SDL_GLContext glContext(HWND hwnd);

// The window handle of an SDL window made by CreateWindowExA; null for any other.
HWND windowFromSdl(SDL_Window* window);

// A graphics layer that keeps a window's OpenGL context current on a thread of its own. The
// window layer, which otherwise uses the context on its own thread (painting, presenting a
// painted window), hands that work to the keeper instead.
class ContextKeeper {
public:
    // Runs `fn` with the context current, on the keeper's thread, and waits for it.
    virtual void runWithContext(const std::function<void()>& fn) = 0;
    // The window and its context are about to be destroyed: stop using the context and let go
    // of it before returning.
    virtual void windowGone() = 0;

protected:
    ~ContextKeeper() = default;
};

// Registers the keeper of a window's context; null takes it away. Unknown windows are ignored.
void setContextKeeper(HWND hwnd, ContextKeeper* keeper);

}  // namespace compat::win32
