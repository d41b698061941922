/*
 * Carries out the Win32 window calls with SDL: WindowManager keeps the window classes and the list
 * of open windows, and the global functions look a handle up in that list before they use it.
 * Creating a window starts SDL's video if needed, makes an SDL window with an OpenGL context of
 * its own and then informs the window procedure through SendMessageA. That procedure may destroy
 * the window while it handles a message, which is why handles are looked up again after messages
 * in several places. Painting goes from BeginPaint through FillRect to EndPaint, which share a
 * flag in the window's device context.
 */
#include "compat/win32/WindowManager.h"

#include "compat/win32/DisplayConnection.h"
#include "compat/win32/Internals.h"
#include "compat/win32/SdlBridge.h"

#include <epoxy/gl.h>
#include "platform/LogRecord.h"

#include <algorithm>
#include <map>

namespace compat::win32 {

namespace {

// Frame metrics of a fixed-size captioned window, as the classic Windows theme reports them.
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;
constexpr int kCaption = 23;

// FillRect accepts these two brushes alone and recognises them by address, so GetStockObject must
// hand out these very objects and not copies.
HBRUSH__ blackBrush{false, 0.0f, 0.0f, 0.0f};
HBRUSH__ hollowBrush{true, 0.0f, 0.0f, 0.0f};
HICON__ applicationIcon{};

// WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a window with
// WS_BORDER alone has no caption.
bool hasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// SDL's drivers that show nothing to anyone.
bool withoutDisplay(const char* driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

// Unless SDL_VIDEODRIVER names a driver, SDL tries its drivers in turn and ends with those
// that need no display: the program would run unseen, with a desktop of SDL's inventing whose
// size it might even write into the player's settings. Only the drivers that reach a display
// are offered then (through SDL's hint). The result tells which case it was.
enum class DriverChoice { Asked, DisplaysOnly, NoneReachesADisplay };

DriverChoice offerDisplayDriversOnly() {
    static std::string offered;  // the list this function made the hint
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // SDL_VIDEODRIVER, or a choice made in code
    // After a failed start the hint still holds the list made here. Comparing it with that list
    // keeps a second attempt from taking it for a choice of the user's.
    if (hint && *hint && offered != hint) return DriverChoice::Asked;
    if (offered.empty()) {
        // SDL reads the hint as a comma-separated list and tries the names in order: the drivers
        // x11, wayland, offscreen and dummy give "x11,wayland".
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || withoutDisplay(name)) continue;
            if (!offered.empty()) offered += ',';
            offered += name;
        }
        if (offered.empty()) return DriverChoice::NoneReachesADisplay;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, offered.c_str());
    }
    return DriverChoice::DisplaysOnly;
}

}  // namespace

WindowManager& WindowManager::instance() {
    static WindowManager manager;
    return manager;
}

// Must succeed before anything here uses SDL's video. Once it has, further calls return at the
// first line; if SDL's video was shut down in between, it is started again, but without repeating
// the keyboard set-up.
bool WindowManager::ensureVideo() {
    if (videoReady_ && SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Windows keeps running when its last window closes; the program decides when to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window also reaches it, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const bool fresh = !SDL_WasInit(SDL_INIT_VIDEO);
    if (fresh) {
        const DriverChoice choice = offerDisplayDriversOnly();
        std::string error;
        if (choice == DriverChoice::NoneReachesADisplay)
            error = "no display: SDL has no video driver that reaches one";
        else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            error = choice == DriverChoice::Asked ? std::string(SDL_GetError())
                                                  : "no display (" + std::string(SDL_GetError()) +
                                                        "); SDL_VIDEODRIVER=offscreen runs without one";
        if (!error.empty()) {
            // Every call that needs the display asks again; the log says it once.
            if (error != videoError_) {
                PH_LOG(ph::LogError) << "Win32 layer: cannot start SDL video: " << error;
                videoError_ = error;
            }
            return false;
        }
    }
    // Forgotten on success, so that the same failure is logged again if it comes back later.
    videoError_.clear();
    watchDisplayConnection();
    // The GL driver stays loaded for the whole run: windows come and go (a display-mode switch,
    // the tests), and reloading the driver for each would cost time and drop its state.
    if ((fresh || !videoReady_) && SDL_GL_LoadLibrary(nullptr) != 0) {
        // Only a warning, because callers that merely ask for the screen size or the display modes
        // can do without OpenGL.
        PH_LOG(ph::LogWarning) << "Win32 layer: no OpenGL library: " << SDL_GetError();
    }
    if (!videoReady_) {
        // Characters come from ToAscii; SDL's text input (and an input method behind it) would
        // only hold back key events.
        SDL_StopTextInput();
        keyboardInit();
    }
    videoReady_ = true;
    return true;
}

// Names are compared ignoring case. The entries are held by unique_ptr, so the returned pointer
// stays valid while classes_ grows and ends only when unregisterClass erases the entry.
WindowManager::ClassEntry* WindowManager::findClass(const char* name) {
    if (!name) return nullptr;
    for (auto& c : classes_)
        if (equalsNoCase(c->name, name)) return c.get();
    return nullptr;
}

ATOM WindowManager::registerClass(const WNDCLASSA& wc) {
    if (!wc.lpszClassName || !*wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) ||
        !wc.lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto entry = std::make_unique<ClassEntry>();
    entry->name = wc.lpszClassName;
    entry->wc = wc;
    entry->wc.lpszClassName = nullptr;  // the caller's strings need not outlive the call
    entry->wc.lpszMenuName = nullptr;
    classes_.push_back(std::move(entry));
    return nextAtom_++;
}

BOOL WindowManager::unregisterClass(LPCSTR name) {
    ClassEntry* entry = findClass(name);
    if (!entry) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // create counts the windows of a class and destroy takes them off again. While the count is
    // above zero the entry must stay, because destroy and setClassIcon still look it up by name.
    if (entry->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    classes_.erase(std::remove_if(classes_.begin(), classes_.end(),
                                  [&](const std::unique_ptr<ClassEntry>& c) { return c.get() == entry; }),
                   classes_.end());
    return TRUE;
}

int WindowManager::frameX(DWORD style) {
    if (style & WS_CHILD && !(style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))) return 0;
    if (style & (WS_DLGFRAME | WS_THICKFRAME)) return kDialogFrame;
    if (style & WS_BORDER) return kBorder;
    return 0;
}

// A captioned window has 3 + 23 = 26 pixels above its client area, one with only WS_BORDER has 1,
// and one without a frame has 0.
int WindowManager::frameTop(DWORD style) {
    return frameX(style) + (hasCaption(style) ? kCaption : 0);
}

// The order matters: the SDL window and its context come first, then the entry in windows_, then
// WM_CREATE. The procedure may call functions that look the handle up or draw, so all of it must
// be in place before the first message.
HWND WindowManager::create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                           int y, int w, int h, HWND parent, HINSTANCE instance, LPVOID param) {
    ClassEntry* cls = findClass(className);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if (parent && !find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!ensureVideo()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    // The caller gives the outer rectangle, while SDL wants the client area. A captioned window
    // 646 wide at (100, 100) becomes an SDL window 640 wide at (103, 126).
    const int fx = frameX(style);
    const int top = frameTop(style);
    // When x is CW_USEDEFAULT, y is not looked at, and SDL chooses the position.
    int cx = (x == CW_USEDEFAULT) ? SDL_WINDOWPOS_UNDEFINED : x + fx;
    int cy = (x == CW_USEDEFAULT) ? SDL_WINDOWPOS_UNDEFINED : y + top;
    // The default is given as an outer size too, so that the lines below can take the frame off
    // again: a width of 640 + 6 = 646 comes back to 640. The caller's h is ignored in this case.
    if (w == CW_USEDEFAULT) {
        w = 640 + 2 * fx;
        h = 480 + top + fx;
    }
    // A size no larger than the frame still leaves a client area of one pixel.
    int cw = std::max(1, w - 2 * fx);
    int ch = std::max(1, h - top - frameBottom(style));

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!hasCaption(style)) flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;

    // SDL keeps these attributes globally, so what an earlier window set, including the zeros of
    // the second attempt below, would otherwise carry over. They must be set before
    // SDL_CreateWindow, which picks the pixel format by them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, getenv("XNODEPTH") ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, getenv("XNODEPTH") ? 0 : 8);

    const std::string utf8Title = toUtf8(title);
    SDL_Window* sdl = SDL_CreateWindow(utf8Title.c_str(), cx, cy, cw, ch, flags);
    if (!sdl) {
        // Some drivers offer no depth or stencil bits with the visual; the layer above asks for none.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        sdl = SDL_CreateWindow(utf8Title.c_str(), cx, cy, cw, ch, flags);
    }
    if (!sdl) {
        PH_LOG(ph::LogError) << "Win32 layer: cannot create the window: " << SDL_GetError();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    setWindowTitle(sdl, utf8Title);
    SDL_GLContext gl = SDL_GL_CreateContext(sdl);
    if (!gl) {
        PH_LOG(ph::LogError) << "Win32 layer: cannot create an OpenGL 3.3 core context: " << SDL_GetError();
        SDL_DestroyWindow(sdl);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SDL_GL_MakeCurrent(sdl, gl);

    HWND hwnd = new HWND__;
    hwnd->className = cls->name;
    hwnd->proc = cls->wc.lpfnWndProc;
    hwnd->classStyle = cls->wc.style;
    hwnd->classCursor = cls->wc.hCursor;
    hwnd->icon = cls->wc.hIcon;
    hwnd->instance = instance;
    hwnd->parent = parent;
    // The window starts unminimised even if the caller asks for WS_MINIMIZE; ShowWindow is what
    // sets that bit, together with the minimized flag.
    hwnd->style = style & ~WS_MINIMIZE;
    hwnd->exStyle = exStyle;
    hwnd->sdl = sdl;
    hwnd->gl = gl;
    hwnd->sdlId = SDL_GetWindowID(sdl);
    hwnd->visible = (style & WS_VISIBLE) != 0;
    hwnd->dc.hwnd = hwnd;
    windows_.push_back(hwnd);
    // Listed and counted before WM_CREATE, since the procedure may destroy the window in there,
    // and destroy undoes both.
    ++cls->windows;

    if (hwnd->icon && hwnd->icon->surface) SDL_SetWindowIcon(sdl, hwnd->icon->surface);
    // A popup that covers its display is the full-screen window.
    updateFullscreen(hwnd);

    // The structure lives on the stack, so the procedure may read it only while it handles
    // WM_CREATE. lpCreateParams brings it the caller's param, and a default size arrives as the
    // size worked out above.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hwndParent = parent;
    cs.cx = w;
    cs.cy = h;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // With -1 the procedure refuses the window. The error code is set after destroy, because
    // destroy and the messages it sends can change it.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        destroy(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!find(hwnd)) return nullptr;  // the procedure destroyed it

    notifySize(hwnd, SIZE_RESTORED);
    if (hwnd->visible) {
        hwnd->needsPaint = true;
        if (!(style & WS_CHILD)) setActive(hwnd, true);
    }
    // The context stays current for the caller, whatever the procedure did meanwhile.
    if (find(hwnd)) SDL_GL_MakeCurrent(sdl, gl);
    // Null if the procedure destroyed the window while it handled WM_SIZE or WM_ACTIVATE, so the
    // caller gets no dangling handle.
    return find(hwnd);
}

// The window stays in windows_ through WM_DESTROY and WM_NCDESTROY, so the procedure can still use
// its handle in both. Once it is off the list, find no longer knows the handle, and only then are
// the context, the SDL window and the record freed.
BOOL WindowManager::destroy(HWND hwnd) {
    hwnd = find(hwnd);
    if (!hwnd || hwnd->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A procedure that calls DestroyWindow again while it handles these messages gets FALSE
    // instead of a second teardown.
    hwnd->destroying = true;
    // Children go first, as on Windows.
    std::vector<HWND> children;
    // Collected first, because destroying a child erases it from windows_ and would upset a loop
    // over that list. A child that is already gone by its turn is turned away by find.
    for (HWND w : windows_)
        if (w->parent == hwnd) children.push_back(w);
    for (HWND child : children) destroy(child);

    if (hwnd->active) setActive(hwnd, false);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);

    windows_.erase(std::remove(windows_.begin(), windows_.end(), hwnd), windows_.end());
    if (focus_ == hwnd) focus_ = nullptr;
    mouseForgetWindow(hwnd);
    queueDiscardWindow(hwnd);
    if (ClassEntry* cls = findClass(hwnd->className.c_str())) --cls->windows;

    // The keeper may have the context current on its own thread, so it has to let go before the
    // context is deleted here.
    if (hwnd->keeper) hwnd->keeper->windowGone();
    hwnd->keeper = nullptr;
    // SDL reports the current context of the calling thread, so this releases it only if this
    // thread holds it.
    if (SDL_GL_GetCurrentContext() == hwnd->gl) SDL_GL_MakeCurrent(hwnd->sdl, nullptr);
    SDL_GL_DeleteContext(hwnd->gl);
    SDL_DestroyWindow(hwnd->sdl);
    delete hwnd;
    return TRUE;
}

// Compares addresses without reading through hwnd, so a handle whose window has been destroyed can
// be passed in. The other functions rely on this to learn whether a window outlived a message.
HWND WindowManager::find(HWND hwnd) const {
    if (!hwnd) return nullptr;
    for (HWND w : windows_)
        if (w == hwnd) return w;
    return nullptr;
}

HWND WindowManager::findSdl(Uint32 windowId) const {
    for (HWND w : windows_)
        if (w->sdlId == windowId) return w;
    return nullptr;
}

HWND WindowManager::findSdlWindow(SDL_Window* window) const {
    if (!window) return nullptr;
    for (HWND w : windows_)
        if (w->sdl == window) return w;
    return nullptr;
}

HWND WindowManager::activeWindow() const {
    for (HWND w : windows_)
        if (w->active) return w;
    return nullptr;
}

// The window must be a live one, as the handle is used unchecked. The result leaves out the frame,
// and right and bottom lie one past the last pixel.
RECT WindowManager::clientScreenRect(HWND hwnd) const {
    RECT r{};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(hwnd->sdl, &x, &y);
    SDL_GetWindowSize(hwnd->sdl, &w, &h);
    r.left = x;
    r.top = y;
    r.right = x + w;
    r.bottom = y + h;
    return r;
}

// Takes an outer rectangle, like create: 646 by 509 at (100, 100) with a caption gives a client
// area of 640 by 480 at (103, 126). move and size select which half is applied.
void WindowManager::placeOuter(HWND hwnd, int x, int y, int w, int h, bool move, bool size) {
    const bool fullscreen = (SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (fullscreen) {
        // A full-screen window keeps covering its display until it takes a windowed style.
        if (!hasCaption(hwnd->style)) return;
        // Full-screen mode has to be left first, so that the size and position below apply to the
        // windowed state.
        SDL_SetWindowFullscreen(hwnd->sdl, 0);
    }
    const int fx = frameX(hwnd->style);
    const int top = frameTop(hwnd->style);
    if (size) SDL_SetWindowSize(hwnd->sdl, std::max(1, w - 2 * fx), std::max(1, h - top - fx));
    if (move) SDL_SetWindowPosition(hwnd->sdl, x + fx, y + top);
    // A window without a caption may now cover its display exactly and becomes full-screen then.
    updateFullscreen(hwnd);
}

// Only an exact match with the display counts: on a 1920 by 1080 display at (0, 0), a window of
// that size and place becomes full-screen, while one 1919 wide stays as it is. Captioned and child
// windows are left alone whatever their size.
void WindowManager::updateFullscreen(HWND hwnd) {
    if (hasCaption(hwnd->style) || (hwnd->style & WS_CHILD)) return;
    int index = SDL_GetWindowDisplayIndex(hwnd->sdl);
    SDL_Rect bounds;
    if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return;
    RECT r = clientScreenRect(hwnd);
    if (r.left == bounds.x && r.top == bounds.y && r.right - r.left == bounds.w &&
        r.bottom - r.top == bounds.h)
        SDL_SetWindowFullscreen(hwnd->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Changes the class, for windows created later, and each open window of that class. A null icon is
// recorded but leaves the picture SDL already shows. The previous icon is returned and not freed.
ULONG_PTR WindowManager::setClassIcon(HWND hwnd, HICON icon) {
    ClassEntry* cls = findClass(hwnd->className.c_str());
    HICON old = cls ? cls->wc.hIcon : hwnd->icon;
    if (cls) cls->wc.hIcon = icon;
    for (HWND w : windows_) {
        if (w->className != hwnd->className) continue;
        w->icon = icon;
        if (icon && icon->surface) SDL_SetWindowIcon(w->sdl, icon->surface);
    }
    return reinterpret_cast<ULONG_PTR>(old);
}

void WindowManager::notifySize(HWND hwnd, WPARAM type) {
    hwnd = find(hwnd);
    if (!hwnd) return;
    int w = 0, h = 0;
    // A minimised window is reported as 0 by 0, as on Windows.
    if (type != SIZE_MINIMIZED) SDL_GetWindowSize(hwnd->sdl, &w, &h);
    // A call that changes nothing sends nothing. Restoring a minimised window does send WM_SIZE,
    // even at its former size, because the type and the recorded 0 by 0 differ.
    if (hwnd->sizeType == static_cast<int>(type) && hwnd->sizeW == w && hwnd->sizeH == h) return;
    // Recorded before the message goes out, so that a nested call from the procedure sees the new
    // values and does not send the same message again.
    hwnd->sizeType = static_cast<int>(type);
    hwnd->sizeW = w;
    hwnd->sizeH = h;
    // The width is in the low word and the height in the high word: 640 by 480 is 0x01E00280.
    SendMessageA(hwnd, WM_SIZE, type, MAKELPARAM(w, h));
}

// The window that loses the activation hears of it before the one that gains it, and each message
// names the other window in lParam. Activating a window also gives it the focus; deactivating it
// clears the focus only if that window held it itself.
void WindowManager::setActive(HWND hwnd, bool active) {
    hwnd = find(hwnd);
    if (!hwnd || hwnd->active == active) return;
    HWND other = nullptr;
    if (active) {
        other = activeWindow();
        if (other) {
            other->active = false;
            SendMessageA(other, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, other->minimized ? 1 : 0),
                         reinterpret_cast<LPARAM>(hwnd));
        }
        focus_ = hwnd;
    } else if (focus_ == hwnd) {
        focus_ = nullptr;
    }
    // The other window's procedure may have destroyed this one; destroy has cleared focus_ in that
    // case.
    if (!find(hwnd)) return;
    hwnd->active = active;
    SendMessageA(hwnd, WM_ACTIVATE,
                 MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, hwnd->minimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(other));
}

std::string WindowManager::toUtf8(const char* text) {
    // The program's texts (the localised ones among them) are UTF-8 already. Bytes that do not
    // form a valid UTF-8 character each become U+FFFD, since SDL takes valid UTF-8 only.
    std::string out;
    if (!text) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned c = *p;
        // extra is the number of bytes that follow the first, or -1 if c cannot start a character.
        // minimum is the smallest code that needs this length; anything below is an overlong form,
        // such as E0 80 80, which decodes to 0 and not to at least 0x800.
        int extra = 0;
        unsigned minimum = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            minimum = 0x10000;
        } else {
            extra = -1;
        }
        // The first byte gives its low bits and each following byte adds six: C3 A9 becomes 3 * 64
        // + 0x29 = 0xE9.
        unsigned code = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        int taken = 0;
        // The terminating zero is not a continuation byte, so a character cut short at the end of
        // the text stops the loop before it reads further.
        while (extra > 0 && taken < extra && (p[1 + taken] & 0xC0) == 0x80) {
            code = (code << 6) | (p[1 + taken] & 0x3F);
            ++taken;
        }
        const bool valid = extra > 0 && taken == extra && code >= minimum && code <= 0x10FFFF &&
                           !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(reinterpret_cast<const char*>(p), size_t(extra) + 1);
            p += extra + 1;
        } else {
            // Only one byte is passed over, so what follows a bad one is kept: E9 74 gives U+FFFD
            // and "t". A surrogate, ED A0 80, gives three replacements.
            out += "\xEF\xBF\xBD";
            ++p;
        }
    }
    return out;
}

SDL_Window* sdlWindow(HWND hwnd) {
    HWND w = WindowManager::instance().find(hwnd);
    return w ? w->sdl : nullptr;
}

SDL_GLContext glContext(HWND hwnd) {
    HWND w = WindowManager::instance().find(hwnd);
    return w ? w->gl : nullptr;
}

SDL_Window* sdlWindowOf(HWND hwnd) { return sdlWindow(hwnd); }

HWND windowFromSdl(SDL_Window* window) { return WindowManager::instance().findSdlWindow(window); }

// The pointer is not owned. A keeper has to be taken away with null before it ceases to exist,
// because painting and destroy call it as long as it is set.
void setContextKeeper(HWND hwnd, ContextKeeper* keeper) {
    if (HWND w = WindowManager::instance().find(hwnd)) w->keeper = keeper;
}

}  // namespace compat::win32

using compat::win32::WindowManager;

// ---------------------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
    if (!wndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WindowManager::instance().registerClass(*wndClass);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    return WindowManager::instance().unregisterClass(className);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE instance, LPVOID param) {
    return WindowManager::instance().create(exStyle, className, windowName, style, x, y, width,
                                            height, parent, instance, param);
}

BOOL DestroyWindow(HWND hwnd) { return WindowManager::instance().destroy(hwnd); }

BOOL IsWindow(HWND hwnd) { return WindowManager::instance().find(hwnd) ? TRUE : FALSE; }

// The common check of the functions below: a handle that is not in the list gives null and
// ERROR_INVALID_WINDOW_HANDLE.
static HWND liveWindow(HWND hwnd) {
    HWND w = WindowManager::instance().find(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The result tells whether the window was visible before, not whether the call succeeded: showing
// a hidden window returns FALSE.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    auto& wm = WindowManager::instance();
    HWND w = liveWindow(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    auto restoreFromMinimized = [&] {
        if (!w->minimized) return;
        SDL_RestoreWindow(w->sdl);
        w->minimized = false;
        wm.notifySize(w, SIZE_RESTORED);
    };
    auto show = [&] {
        if (!w->visible) {
            SDL_ShowWindow(w->sdl);
            w->visible = true;
            w->needsPaint = true;
        }
    };
    switch (cmdShow) {
    case SW_HIDE:
        if (w->visible) SDL_HideWindow(w->sdl);
        w->visible = false;
        wm.setActive(w, false);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        show();
        restoreFromMinimized();
        SDL_RaiseWindow(w->sdl);
        wm.setActive(w, true);
        break;
    case SW_SHOW:
        show();
        SDL_RaiseWindow(w->sdl);
        wm.setActive(w, true);
        break;
    // These two neither raise the window nor call setActive, so the window that is active now
    // stays so.
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        show();
        restoreFromMinimized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        show();
        if (!w->minimized) {
            SDL_MinimizeWindow(w->sdl);
            w->minimized = true;
            wm.notifySize(w, SIZE_MINIMIZED);
        }
        // A minimised window gives up the activation unless it is shown minimised on purpose.
        if (cmdShow != SW_SHOWMINIMIZED && wm.find(w)) wm.setActive(w, false);
        break;
    case SW_MAXIMIZE:
        show();
        SDL_MaximizeWindow(w->sdl);
        w->minimized = false;
        wm.setActive(w, true);
        break;
    default:
        // Reached before anything was changed, so an unknown command leaves the window as it was.
        SetLastError(ERROR_INVALID_SHOW_CMD);
        return FALSE;
    }
    // The messages above may have destroyed the window. If it still exists, its two style bits are
    // renewed from the flags, which are what ShowWindow goes by.
    if ((w = wm.find(w))) {
        w->style = (w->style & ~(WS_VISIBLE | WS_MINIMIZE)) | (w->visible ? WS_VISIBLE : 0) |
                   (w->minimized ? WS_MINIMIZE : 0);
    }
    return wasVisible;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    HWND w = liveWindow(hwnd);
    if (!w) return FALSE;
    compat::win32::setWindowTitle(w->sdl, WindowManager::toUtf8(text));
    return TRUE;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    HWND w = liveWindow(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    HWND w = liveWindow(hwnd);
    if (!w) return 0;
    LONG old = 0;
    switch (index) {
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        // Visibility and minimisation follow ShowWindow, not the style word.
        w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE)) |
                   (w->style & (WS_VISIBLE | WS_MINIMIZE));
        // Only the border changes here. The size for the new frame is set by a later SetWindowPos
        // with SWP_FRAMECHANGED.
        SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        // Only the word is stored; the topmost state of a window that exists is changed through
        // SetWindowPos.
        w->exStyle = static_cast<DWORD>(value);
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // The old value can itself be 0, the same as the result of a failure, so the cleared error
    // code lets the caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return old;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    HWND w = liveWindow(hwnd);
    if (!w || !rect) return FALSE;
    // The frame exists only in these numbers: it is added around SDL's client area, so a captioned
    // client at (103, 126) is reported with its corner at (100, 100), the place the caller asked
    // for.
    RECT r = WindowManager::instance().clientScreenRect(w);
    r.left -= WindowManager::frameX(w->style);
    r.right += WindowManager::frameX(w->style);
    r.top -= WindowManager::frameTop(w->style);
    r.bottom += WindowManager::frameBottom(w->style);
    *rect = r;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto& wm = WindowManager::instance();
    HWND w = liveWindow(hwnd);
    if (!w) return FALSE;
    const UINT known = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE |
                       SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOCOPYBITS |
                       SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    // An unknown flag is refused before the window is touched.
    if (flags & ~known) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    // Of the values for insertAfter, the two topmost markers change the window's level; any other
    // handle only leads to the raise below.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
        } else if (insertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
        }
        if (!(flags & SWP_NOACTIVATE) && w->visible) SDL_RaiseWindow(w->sdl);
    }
    if (flags & SWP_FRAMECHANGED)
        SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);

    // The current rectangle fills in what SWP_NOMOVE or SWP_NOSIZE excludes. It is worked out with
    // the style in force now, so after a change of style with SWP_FRAMECHANGED and SWP_NOSIZE a
    // client width of 640 gets the new frame added here and taken off in placeOuter, and stays
    // 640.
    RECT outer{};
    GetWindowRect(w, &outer);
    const bool move = !(flags & SWP_NOMOVE);
    const bool size = !(flags & SWP_NOSIZE);
    wm.placeOuter(w, move ? x : outer.left, move ? y : outer.top,
                  size ? cx : outer.right - outer.left, size ? cy : outer.bottom - outer.top, move,
                  size || (flags & SWP_FRAMECHANGED));
    if (!w->minimized) wm.notifySize(w, SIZE_RESTORED);
    // The procedure may have destroyed the window on WM_SIZE. Showing comes after placing, so that
    // a hidden window appears in its new position.
    if ((w = wm.find(w))) {
        if (flags & SWP_SHOWWINDOW) ShowWindow(w, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        else if (flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    HWND w = liveWindow(hwnd);
    if (!w || !rect) return FALSE;
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    *rect = RECT{0, 0, cw, ch};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    HWND w = liveWindow(hwnd);
    if (!w || !point) return FALSE;
    // Client coordinates start at the corner inside the frame: with the client area at (103, 126),
    // the point (10, 20) becomes (113, 146). ScreenToClient is the reverse.
    RECT r = WindowManager::instance().clientScreenRect(w);
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    HWND w = liveWindow(hwnd);
    if (!w || !point) return FALSE;
    RECT r = WindowManager::instance().clientScreenRect(w);
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

HWND SetFocus(HWND hwnd) {
    auto& wm = WindowManager::instance();
    // Read first, because activating a window below moves the focus as well.
    HWND previous = wm.focus();
    if (!hwnd) {
        wm.setFocusWindow(nullptr);
        return previous;
    }
    HWND w = liveWindow(hwnd);
    if (!w) return nullptr;
    // Focusing a window of an inactive top-level window activates that one first.
    HWND top = w;
    while (top->parent && wm.find(top->parent)) top = top->parent;
    if (!top->active) wm.setActive(top, true);
    // Has to follow setActive, which gives the focus to the top-level window. The messages sent
    // there may have destroyed w, so it is looked up again.
    if (wm.find(w)) wm.setFocusWindow(w);
    return previous;
}

HWND GetFocus() { return WindowManager::instance().focus(); }

HWND WindowFromPoint(POINT point) {
    auto& wm = WindowManager::instance();
    const POINT cursor = compat::win32::mouseScreenPosition();
    const bool atCursor = cursor.x == point.x && cursor.y == point.y;
    const auto& list = wm.windows();
    // Children before their parents, the active window before the others.
    HWND found = nullptr;
    // New windows are added at the end of the list, so going backwards meets the newest first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        HWND w = *it;
        if (!w->visible || w->minimized) continue;
        RECT r{};
        GetWindowRect(w, &r);
        // Right and bottom are outside the window, so two windows side by side never both claim
        // the pixel at their common edge.
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        // The pointer has left for a window of another program that lies above ours.
        if (atCursor && !w->mouseInside) continue;
        if (!found || w->active || w->parent == found) found = w;
        if (w->parent == nullptr && w->active) break;
    }
    return found;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // Starts the video itself, so that a program can ask for the screen size before it has a
        // window. Without a display the answer is 0.
        if (!WindowManager::instance().ensureVideo()) return 0;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_CYCAPTION:
        return compat::win32::kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return compat::win32::kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return compat::win32::kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

// A null device name means the first display. Callers list the modes by counting modeNum up from 0
// until the call returns FALSE.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNum, DEVMODEA* devMode) {
    if (!devMode || !WindowManager::instance().ensureVideo()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int display = 0;
    if (deviceName) {
        const std::string prefix = "\\\\.\\DISPLAY";
        std::string name = deviceName;
        if (name.size() <= prefix.size() || !compat::win32::equalsNoCase(name.substr(0, prefix.size()), prefix)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Windows counts displays from 1 and SDL from 0: "\\.\DISPLAY2" gives 1. A name without a
        // number after the prefix gives -1 and is refused.
        display = std::atoi(name.c_str() + prefix.size()) - 1;
        if (display < 0 || display >= SDL_GetNumVideoDisplays()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    SDL_DisplayMode mode;
    int rc;
    // The two special values are tested first: as signed numbers they are negative and would pass
    // the comparison with the number of modes.
    if (modeNum == ENUM_CURRENT_SETTINGS) rc = SDL_GetCurrentDisplayMode(display, &mode);
    else if (modeNum == ENUM_REGISTRY_SETTINGS) rc = SDL_GetDesktopDisplayMode(display, &mode);
    else if (static_cast<int>(modeNum) < SDL_GetNumDisplayModes(display))
        rc = SDL_GetDisplayMode(display, static_cast<int>(modeNum), &mode);
    else rc = -1;
    if (rc != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    devMode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    const int bytes = SDL_BYTESPERPIXEL(mode.format);
    // Formats of three or four bytes are reported as 32 bits, so a mode with 24 colour bits in
    // four bytes counts as 32; a 16-bit mode stays 16.
    devMode->dmBitsPerPel = bytes >= 3 ? 32 : static_cast<DWORD>(SDL_BITSPERPIXEL(mode.format));
    devMode->dmPelsWidth = static_cast<DWORD>(mode.w);
    devMode->dmPelsHeight = static_cast<DWORD>(mode.h);
    // SDL gives 0 for an unknown rate, and 60 is reported in its place.
    devMode->dmDisplayFrequency = static_cast<DWORD>(mode.refresh_rate > 0 ? mode.refresh_rate : 60);
    devMode->dmDisplayFlags = 0;
    return TRUE;
}

// The rectangle is not used: the whole window is marked, and BeginPaint hands out the whole client
// area to match. A null handle marks each window in the list.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    auto& wm = WindowManager::instance();
    if (!hwnd) {
        for (HWND w : wm.windows()) w->needsPaint = true;
        return TRUE;
    }
    HWND w = liveWindow(hwnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    HWND w = liveWindow(hwnd);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = &w->dc;
    GetClientRect(w, &paint->rcPaint);
    // Cleared at the start of painting, so an InvalidateRect made while the program paints asks
    // for another round and is not lost.
    w->needsPaint = false;
    w->dc.painted = false;
    // With a keeper the context belongs to the keeper's thread and must not be made current here.
    if (!w->keeper) SDL_GL_MakeCurrent(w->sdl, w->gl);
    return &w->dc;
}

namespace {

// Clears `r` of the current window framebuffer (`height` rows) to the brush's colour, leaving
// the state of the graphics layer as it was.
void clearWindowRect(const RECT& r, const HBRUSH__& fill, int height) {
    // The window's context must be current. The state changed below is saved first, because the
    // graphics layer shares this context and would otherwise go on with a different framebuffer,
    // scissor, mask or clear colour.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissor[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    GLfloat clearColor[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // glClear obeys the scissor box and the colour mask, so the box confines it to the rectangle
    // and the mask must let all channels through.
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom: in a window of 480 rows, a rectangle from 10 to 110
    // starts at 480 - 110 = 370 and is 100 high.
    glScissor(r.left, height - r.bottom, r.right - r.left, r.bottom - r.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(fill.r, fill.g, fill.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissorOn) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto& wm = WindowManager::instance();
    HWND w = nullptr;
    // A device context is part of its window's record, so comparing addresses finds the window and
    // rejects a context that is no longer valid.
    for (HWND candidate : wm.windows())
        if (&candidate->dc == dc) w = candidate;
    if (!w || !rect || !brush || (brush != &compat::win32::blackBrush && brush != &compat::win32::hollowBrush)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A hollow brush or an empty rectangle counts as success but leaves painted unset, so EndPaint
    // does not present on its account.
    if (brush->hollow || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    int cw = 0, ch = 0;
    SDL_GL_GetDrawableSize(w->sdl, &cw, &ch);
    const RECT r = *rect;
    const HBRUSH__ fill = *brush;
    auto paint = [r, fill, ch] { clearWindowRect(r, fill, ch); };
    // The drawing has to run where the context is current: on the keeper's thread if there is one,
    // otherwise here.
    if (w->keeper) {
        w->keeper->runWithContext(paint);
    } else {
        if (SDL_GL_GetCurrentContext() != w->gl) SDL_GL_MakeCurrent(w->sdl, w->gl);
        paint();
    }
    w->dc.painted = true;
    return 1;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
    HWND w = liveWindow(hwnd);
    if (!w) return FALSE;
    // Presenting without having drawn would replace the picture in the window with a back buffer
    // of undefined contents, so a round that painted nothing swaps nothing.
    if (w->dc.painted) {
        SDL_Window* sdl = w->sdl;
        if (w->keeper)
            w->keeper->runWithContext([sdl] { SDL_GL_SwapWindow(sdl); });
        else
            SDL_GL_SwapWindow(sdl);
    }
    w->dc.painted = false;
    return TRUE;
}

HGDIOBJ GetStockObject(int object) {
    switch (object) {
    case BLACK_BRUSH:
        return &compat::win32::blackBrush;
    case NULL_BRUSH:
        return &compat::win32::hollowBrush;
    default:
        return nullptr;
    }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    HWND w = liveWindow(hwnd);
    if (!w) return 0;
    // The large and the small icon are treated as one: either index replaces the same class icon.
    if (index != GCLP_HICON && index != GCLP_HICONSM) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return WindowManager::instance().setClassIcon(w, reinterpret_cast<HICON>(value));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!instance && name == IDI_APPLICATION) return &compat::win32::applicationIcon;
    if (!name) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Icons are bitmap files beside the program: resource number 101 becomes "icon101.bmp", and
    // the name "app" becomes "app.bmp".
    const std::string file = IS_INTRESOURCE(name)
                                 ? "icon" + std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name))) + ".bmp"
                                 : std::string(name) + ".bmp";
    // Resources live as long as the program, as a module's resources do.
    struct IconDeleter {
        void operator()(HICON__* icon) const {
            SDL_FreeSurface(icon->surface);
            delete icon;
        }
    };
    // Each file is loaded once, and later calls return the same handle. The map owns the icons, so
    // callers must not free them.
    static std::map<std::string, std::unique_ptr<HICON__, IconDeleter>> icons;
    auto it = icons.find(file);
    if (it != icons.end()) return it->second.get();
    SDL_Surface* surface = SDL_LoadBMP((compat::win32::programFolder() + "/" + file).c_str());
    if (!surface) {
        // A failed load is not remembered, so the next call tries the file again.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto* icon = new HICON__;
    icon->surface = surface;
    icons[file].reset(icon);
    return icon;
}
