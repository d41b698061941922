// Internal helpers shared by the sources of the Windows layer. Not for use outside compat/win32.
#pragma once

#include "compat/win32/windows.h"

#include <SDL.h>

#include <string>

namespace compat::win32 {

// A path as the program gives it (backslashes or slashes) in POSIX form.
std::string toPosixPath(const char* path);
// A POSIX path in the form this layer hands out: backslashes as separators.
std::string toWindowsPath(const std::string& path);
// The folder of the executable (POSIX form, no final slash).
std::string programFolder();
// The module handle of the program itself (GetModuleHandleA(NULL)).
HMODULE programModuleHandle();

// Case-insensitive comparison of ASCII text.
bool equalsNoCase(const std::string& a, const std::string& b);

// Keyboard state, kept by the message pump (Keyboard.cpp).
void keyboardInit();
// Updates the physical ("async") state for a key going down or up; returns whether it was down.
bool keyboardPhysical(BYTE vk, bool down, bool extended, BYTE scan);
// Updates the state seen by the message reader (GetKeyState) when it takes a key message.
void keyboardLogical(UINT message, WPARAM wParam, LPARAM lParam);
bool keyPhysicallyDown(int vk);
bool keyToggled(int vk);
void keyboardReset();

// Mouse state (Mouse.cpp).
void mouseButtonPhysical(BYTE vk, bool down);
void mouseSetScreenPosition(int x, int y);
POINT mouseScreenPosition();
void mouseForgetWindow(HWND hwnd);
void mouseApplyCursor();
void mouseReset();
HWND mouseCapture();
// The key-state bits (MK_*) of mouse messages.
WPARAM mouseKeyFlags();

// Message queue (MessageQueue.cpp).
void queuePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void queueDiscardWindow(HWND hwnd);
void queueReset();

// The low-level keyboard path shared by SDL key events and SendInput (KeyboardHook.cpp):
// runs the hooks, then updates the key state and posts the key message to the focus window.
void keyboardInput(BYTE vk, BYTE scan, bool extended, bool up, bool repeat, bool injected);

// Translates one SDL event into window messages (EventTranslator.cpp).
void translateEvent(const SDL_Event& event);
void translatorReset();

}  // namespace compat::win32
