// Seams for tests of this layer and of the code above it.
#pragma once

#include "compat/win32/windows.h"

#include <SDL.h>

namespace compat::win32::test {

// A settable clock behind timeGetTime and Sleep: while it is in use, timeGetTime returns its
// value and Sleep advances it instead of sleeping.
void useManualClock(DWORD startMs);
void setClock(DWORD ms);
void advanceClock(DWORD ms);
void useRealClock();
bool manualClockInUse();

// SDL events pushed into SDL's queue, so they travel the same road as the player's input:
// PeekMessageA turns them into window messages. Positions are client pixels of the window.
bool injectEvent(const SDL_Event& event);
bool injectKey(HWND hwnd, SDL_Scancode scancode, bool down, bool repeat = false);
bool injectMouseMotion(HWND hwnd, int x, int y);
bool injectMouseButton(HWND hwnd, Uint8 button, bool down, int x, int y);
bool injectMouseWheel(HWND hwnd, int notches);
bool injectWindowEvent(HWND hwnd, SDL_WindowEventID id, int data1 = 0, int data2 = 0);

// Forgets every key and button state, the capture, the double-click memory and the posted
// messages, so that one test does not see the input of the previous one.
void resetInputState();

}  // namespace compat::win32::test
