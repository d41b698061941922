// Internal helpers shared by the sources of the Windows layer. Not for use outside compat/win32.
#pragma once

#include "compat/win32/windows.h"

#include <SDL.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace compat::win32 {

// A path as the program gives it (backslashes or slashes, any ASCII case) as the POSIX path of
// the existing entry, or of the entry to create in an existing folder.
std::string toPosixPath(const char* path);
// A POSIX path in the form this layer hands out: backslashes as separators.
std::string toWindowsPath(const std::string& path);
// The folder of the executable (POSIX form, no final slash).
std::string programFolder();
// The module handle of the program itself (GetModuleHandleA(NULL)).
HMODULE programModuleHandle();

// To call after creating or deleting files, so that later look-ups see the change.
void pathsChanged();

// Writes `data` into a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a crash or a full disk leaves the old file whole. An existing file keeps its
// permission bits; a new one gets `newFileMode`.
bool replaceFile(const std::string& path, const std::string& data, mode_t newFileMode);

// Case-insensitive comparison of ASCII text.
bool equalsNoCase(const std::string& a, const std::string& b);

// The SDL window of a live window handle, or null.
SDL_Window* sdlWindowOf(HWND hwnd);

// Gives the window its title (UTF-8), readable by every reader of window names (WindowTitle.cpp).
void setWindowTitle(SDL_Window* window, const std::string& utf8);

// No display to show anything on, or the tests' switch: nothing may wait for a person.
bool headless();
// This process is the child that shows a message box (MessageBox.cpp): it ends with _exit.
bool inMessageBoxChild();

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

// Programs started without a shell (Process.cpp): the argument vector goes to the program as it
// is. Returns the process id, or -1 with errno set.
pid_t spawnProgram(const std::string& path, const std::vector<std::string>& args, bool searchPath,
                   const char* workingDirectory, char* const* environment);
// Waits for the process to end, at most timeoutMs (negative: without limit); EINTR is retried.
// 1 with the wait status once it has ended, 0 when the time ran out, -1 on error.
int waitForProcess(pid_t pid, int timeoutMs, int* status);
// Collects the process's exit in the background, so that it leaves no zombie.
void reapInBackground(pid_t pid);
// A command line split into arguments as Windows programs split theirs.
std::vector<std::string> splitCommandLine(const std::string& line);
// The executable named so in one of the PATH folders.
bool findOnPath(const std::string& name, std::string* path);

}  // namespace compat::win32
