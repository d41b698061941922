// Message boxes: an SDL message box where a display exists; headless, the call returns at once,
// so that nothing ever waits for a person. The caption and text go to standard error as well in
// both cases: a message shown while the program fails to start stays readable where it was
// started from.
#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace compat::win32 {

bool headless() {
    const char* flag = std::getenv("HALVEX_HEADLESS");
    if (flag && *flag && std::string(flag) != "0") return true;
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

}  // namespace compat::win32

int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type) {
    // Only the single OK button is offered; the icon and behaviour bits are accepted.
    const UINT known = 0xF0u | MB_SETFOREGROUND | MB_TOPMOST;
    if (type & ~known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* shownCaption = caption ? caption : "Error";
    const char* shownText = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    if (!compat::win32::headless()) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        switch (type & 0xF0u) {
        case MB_ICONHAND: flags = SDL_MESSAGEBOX_ERROR; break;
        case MB_ICONEXCLAMATION: flags = SDL_MESSAGEBOX_WARNING; break;
        default: break;
        }
        SDL_Window* parent = compat::win32::sdlWindowOf(hwnd);
        const std::string c = compat::win32::WindowManager::toUtf8(shownCaption);
        const std::string t = compat::win32::WindowManager::toUtf8(shownText);
        SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), parent);
    }
    return IDOK;
}
