// Internal: the window classes and windows of the Windows layer, each window an SDL window with
// an OpenGL context. Not for use outside compat/win32.
#pragma once

#include "compat/win32/SdlBridge.h"
#include "compat/win32/windows.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

// A device context: only the one of a window, used for painting it.
struct HDC__ {
    HWND hwnd = nullptr;
    bool painted = false;  // something was drawn since BeginPaint; EndPaint presents it
};

// A brush: the stock brushes only.
struct HBRUSH__ {
    bool hollow = false;
    float r = 0, g = 0, b = 0;
};

// An icon or cursor: a standard one, or an icon read from a file.
struct HICON__ {
    bool cursor = false;
    SDL_Surface* surface = nullptr;  // icon image, null for the standard icon
    SDL_Cursor* sdlCursor = nullptr;  // cursor made on first use; null where SDL has none
    SDL_SystemCursor systemCursor = SDL_SYSTEM_CURSOR_ARROW;
};

struct HWND__ {
    std::string className;  // as registered
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    HICON icon = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG userData = 0;
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
    compat::win32::ContextKeeper* keeper = nullptr;  // holds `gl` current on another thread
    Uint32 sdlId = 0;
    bool visible = false;
    bool minimized = false;
    bool active = false;
    bool needsPaint = false;
    bool mouseInside = false;  // the pointer was last seen over the client area
    bool destroying = false;
    int lastMoveX = INT32_MIN;  // client position of the last WM_MOUSEMOVE posted
    int lastMoveY = INT32_MIN;
    int sizeW = -1, sizeH = -1;  // the last size reported with WM_SIZE
    int sizeType = -1;
    HDC__ dc;
};

namespace compat::win32 {

class WindowManager {
public:
    static WindowManager& instance();

    // SDL's video subsystem, started on first need; false when it cannot start.
    bool ensureVideo();

    ATOM registerClass(const WNDCLASSA& wc);
    BOOL unregisterClass(LPCSTR name);
    HWND create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int w,
                int h, HWND parent, HINSTANCE instance, LPVOID param);
    BOOL destroy(HWND hwnd);

    // The live window or null (unknown handles, already destroyed windows).
    HWND find(HWND hwnd) const;
    HWND findSdl(Uint32 windowId) const;
    HWND findSdlWindow(SDL_Window* window) const;
    const std::vector<HWND>& windows() const { return windows_; }
    HWND activeWindow() const;
    HWND focus() const { return focus_; }
    void setFocusWindow(HWND hwnd) { focus_ = hwnd; }

    // Frame sizes that a style adds around the client area.
    static int frameX(DWORD style);
    static int frameTop(DWORD style);
    static int frameBottom(DWORD style) { return frameX(style); }

    // Client area of a window in screen coordinates.
    RECT clientScreenRect(HWND hwnd) const;
    // Places the client area so that the outer rectangle is (x, y, w, h) for the window's style.
    void placeOuter(HWND hwnd, int x, int y, int w, int h, bool move, bool size);
    // Takes full screen when a popup window covers its whole display, leaves it otherwise.
    void updateFullscreen(HWND hwnd);

    // Reports the client size with WM_SIZE when it or the size type changed since the last report.
    void notifySize(HWND hwnd, WPARAM type);

    // Shows an icon on every window of the class of hwnd and keeps it for the class.
    ULONG_PTR setClassIcon(HWND hwnd, HICON icon);

    // Activation as Windows reports it: WM_ACTIVATE only on a change.
    void setActive(HWND hwnd, bool active);

    // The text of an A-function as SDL takes it: UTF-8, each byte that is not part of a valid
    // UTF-8 character replaced by U+FFFD.
    static std::string toUtf8(const char* text);

private:
    WindowManager() = default;
    struct ClassEntry {
        std::string name;
        std::string menuName;
        WNDCLASSA wc{};
        int windows = 0;
    };
    ClassEntry* findClass(const char* name);

    std::vector<std::unique_ptr<ClassEntry>> classes_;
    std::vector<HWND> windows_;
    HWND focus_ = nullptr;
    bool videoReady_ = false;  // our part of the set-up is done
    std::string videoError_;   // the last failure to start SDL video, logged once
    ATOM nextAtom_ = 0xC000;
};

}  // namespace compat::win32
