// Window titles for every reader. SDL gives the title to the window manager twice: as
// _NET_WM_NAME in UTF-8, and as WM_NAME in the program's locale encoding, which in a UTF-8
// locale is a property of the type "UTF-8" that the ICCCM does not know: readers that take
// WM_NAME as STRING (XFetchName, older window managers, the tools of a desktop session) then
// see no title at all. WM_NAME is written again here as the ICCCM has it: STRING when the title
// is Latin-1, COMPOUND_TEXT otherwise.
#include "compat/win32/Internals.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the Windows names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace compat::win32 {

void setWindowTitle(SDL_Window* window, const std::string& utf8) {
    SDL_SetWindowTitle(window, utf8.c_str());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty name{};
    // A negative result: the locale is one Xlib cannot convert in; SDL's WM_NAME stays.
    if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) < 0 || !name.value)
        return;
    XSetWMName(info.info.x11.display, info.info.x11.window, &name);
    XFree(name.value);
}

}  // namespace compat::win32
