// The bridge from Windows window handles to the SDL window and OpenGL context behind them,
// for the graphics layer, which draws into the window and presents with SDL_GL_SwapWindow.
#pragma once

#include "compat/win32/windows.h"

#include <SDL.h>

namespace compat::win32 {

// The SDL window of a window handle; null for an unknown window.
SDL_Window* sdlWindow(HWND hwnd);

// The window's OpenGL 3.3 core context (made current on the creating thread by CreateWindowExA);
// null for an unknown window.
SDL_GLContext glContext(HWND hwnd);

// The window handle of an SDL window made by CreateWindowExA; null for any other.
HWND windowFromSdl(SDL_Window* window);

}  // namespace compat::win32
