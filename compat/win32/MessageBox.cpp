// Message boxes: an SDL message box where a display exists; headless, the call returns at once,
// so that nothing ever waits for a person. The caption and text go to standard error as well in
// both cases: a message shown while the program fails to start stays readable where it was
// started from.
//
// On X11 SDL shows the box from a child process of its own, a fork of the whole program, and
// waits for it. That copy carries the program's exit handlers (the audio device, the logging
// library, the windows), which must never run there: they wait for threads the copy does not
// have, or talk over the program's own display connection. So the box's child ends with _exit
// whatever ends it (the box closed, the display gone, any call of exit), it dies with the
// program (PR_SET_PDEATHSIG), and a signal that asks the program to quit (SIGTERM, SIGINT,
// which SDL turns into a quit event) first ends the box and then reaches the program's own
// handler, so that the wait for the box never outlasts such a request.
#include "compat/win32/DisplayConnection.h"
#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <pthread.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace compat::win32 {

namespace {

// What the program and the box's child share: the child's pid, and whether the program has
// been asked to stop the box (by a signal that may come before the child exists).
struct BoxLink {
    std::atomic<pid_t> child;
    std::atomic<int> stop;
};
BoxLink* boxLink = nullptr;

thread_local bool showingBox = false;  // this thread is inside SDL's message box call
bool boxChild = false;                 // this process is the child that shows a box
pid_t boxParent = 0;

// The signals by which the program is asked to quit; the bit (1 << signal) of each one that
// came while a box was up.
constexpr int quitSignals[] = {SIGTERM, SIGINT};
volatile sig_atomic_t pendingSignals = 0;

// Runs in every child forked while a box is being shown, before anything else happens there.
void inForkedChild() {
    if (!showingBox) return;
    showingBox = false;
    boxChild = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxParent) _exit(1);  // the program is gone already
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int sig : quitSignals) sigaction(sig, &fallback, nullptr);
    if (boxLink) {
        boxLink->child.store(getpid());
        if (boxLink->stop.load()) _exit(1);
    }
}

// Registered after the program's own exit handlers, so it runs before them in the box's child.
void leaveChildAtOnce(int status, void*) {
    if (boxChild) _exit(status);
}

// The program's handler of the quit signals while a box is up.
void stopBox(int sig) {
    const int savedErrno = errno;
    pendingSignals = pendingSignals | (1 << sig);
    boxLink->stop.store(1);
    const pid_t child = boxLink->child.load();
    if (child > 0) kill(child, SIGKILL);
    errno = savedErrno;
}

void prepare() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* page = mmap(nullptr, sizeof(BoxLink), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED) boxLink = new (page) BoxLink{};
        pthread_atfork(nullptr, nullptr, &inForkedChild);
        on_exit(&leaveChildAtOnce, nullptr);
    });
    watchDisplayConnection();
}

bool catches(const struct sigaction& action) {
    if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void showBox(Uint32 flags, const char* caption, const char* text, SDL_Window* parent) {
    prepare();
    boxParent = getpid();
    pendingSignals = 0;
    struct sigaction previous[std::size(quitSignals)] = {};
    bool replaced[std::size(quitSignals)] = {};
    if (boxLink) {
        boxLink->child.store(0);
        boxLink->stop.store(0);
        // A signal left at its default still ends the program at once (and the box with it);
        // one the program catches is sent on to its handler once the box has gone.
        struct sigaction stop {};
        stop.sa_handler = &stopBox;
        sigfillset(&stop.sa_mask);
        for (size_t i = 0; i < std::size(quitSignals); ++i) {
            if (sigaction(quitSignals[i], nullptr, &previous[i]) == 0 && catches(previous[i]))
                replaced[i] = sigaction(quitSignals[i], &stop, nullptr) == 0;
        }
    }
    showingBox = true;
    SDL_ShowSimpleMessageBox(flags, caption, text, parent);
    showingBox = false;
    for (size_t i = 0; i < std::size(quitSignals); ++i)
        if (replaced[i]) sigaction(quitSignals[i], &previous[i], nullptr);
    for (int sig : quitSignals)
        if (pendingSignals & (1 << sig)) raise(sig);
}

}  // namespace

bool inMessageBoxChild() { return boxChild; }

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
        compat::win32::showBox(flags, c.c_str(), t.c_str(), parent);
    }
    return IDOK;
}
