// Message boxes: an SDL message box where a display exists; headless, the call returns at once,
// so that nothing ever waits for a person. The caption and text go to standard error as well in
// both cases: a message shown while the program fails to start stays readable where it was
// started from.
//
// A box is shown by a fresh copy of the program, started for it alone (posix_spawn, which
// neither copies the program's locks nor runs its fork handlers). A fork of the running program
// would carry the locks its other threads held at that moment (the allocator's among them, in
// some builds) and could hang before the box ever appears, and it would carry the program's
// exit handlers and display connection. The copy shows the box before the program's own start
// (a constructor), and it and the process SDL forks from it for the box end with _exit whatever
// ends them (the box closed, the display gone, any call of exit) and die with the process that
// started them (PR_SET_PDEATHSIG). While the program waits for the box, a signal that asks it
// to quit (SIGTERM, SIGINT, which SDL turns into a quit event) first ends the box and then
// reaches the program's own handler, so that the wait never outlasts such a request.
#include "compat/win32/DisplayConnection.h"
#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

#include "platform/LogRecord.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace compat::win32 {

namespace {

// The copy of the program that shows a box: <program> --show-message-box <flags> <pid of the
// program> <caption> <text>.
const char* const boxSwitch = "--show-message-box";

bool boxChild = false;  // this process shows a box (the copy, or the process SDL forks from it)
pid_t boxStarter = 0;   // the process this one must not outlive

// The signals by which the program is asked to quit; the bit (1 << signal) of each one that
// came while a box was up.
constexpr int quitSignals[] = {SIGTERM, SIGINT};
volatile sig_atomic_t pendingSignals = 0;
volatile pid_t boxProcess = 0;

// Dies with the process that started it; gone already, it ends at once.
void tieTo(pid_t starter) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != starter) _exit(1);
}

// In the process SDL forks from the copy to show the box.
void inBoxFork() {
    tieTo(boxStarter);
    boxStarter = getpid();
}

// Registered first in the copy, so it runs before every other exit handler there.
void leaveAtOnce(int status, void*) { _exit(status); }

// The copy of the program that shows the box: before any of the program's own objects are made
// (so an exit there has none to tear down), and before its start-up, which it never reaches.
__attribute__((constructor(101))) void showBoxWhenAsked(int argc, char** argv, char**) {
    if (argc != 6 || !argv || std::strcmp(argv[1], boxSwitch) != 0) return;
    boxChild = true;
    tieTo(static_cast<pid_t>(std::atol(argv[3])));
    boxStarter = getpid();
    on_exit(&leaveAtOnce, nullptr);
    pthread_atfork(nullptr, nullptr, &inBoxFork);
    watchDisplayConnection();
    SDL_ShowSimpleMessageBox(static_cast<Uint32>(std::strtoul(argv[2], nullptr, 10)), argv[4], argv[5], nullptr);
    _exit(0);
}

// The program's handler of the quit signals while a box is up.
void stopBox(int sig) {
    const int savedErrno = errno;
    pendingSignals = pendingSignals | (1 << sig);
    if (boxProcess > 0) kill(boxProcess, SIGKILL);
    errno = savedErrno;
}

bool catches(const struct sigaction& action) {
    if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void showBox(Uint32 flags, const char* caption, const char* text) {
    pendingSignals = 0;
    // A signal left at its default still ends the program at once (and the box with it); one
    // the program catches is sent on to its handler once the box has gone.
    struct sigaction previous[std::size(quitSignals)] = {};
    bool replaced[std::size(quitSignals)] = {};
    struct sigaction stop {};
    stop.sa_handler = &stopBox;
    sigfillset(&stop.sa_mask);
    for (size_t i = 0; i < std::size(quitSignals); ++i) {
        if (sigaction(quitSignals[i], nullptr, &previous[i]) == 0 && catches(previous[i]))
            replaced[i] = sigaction(quitSignals[i], &stop, nullptr) == 0;
    }

    const std::string flagText = std::to_string(flags);
    const std::string self = std::to_string(getpid());
    char* const argv[] = {const_cast<char*>("halvex"), const_cast<char*>(boxSwitch), const_cast<char*>(flagText.c_str()),
                          const_cast<char*>(self.c_str()), const_cast<char*>(caption), const_cast<char*>(text),
                          nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ);
    if (error != 0) {
        PH_LOG(ph::LogError) << "Win32 layer: cannot show a message box: " << std::strerror(error);
    } else {
        boxProcess = pid;
        if (pendingSignals) kill(pid, SIGKILL);  // the request came before the box's process
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        boxProcess = 0;
    }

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
        const std::string c = compat::win32::WindowManager::toUtf8(shownCaption);
        const std::string t = compat::win32::WindowManager::toUtf8(shownText);
        compat::win32::showBox(flags, c.c_str(), t.c_str());
    }
    return IDOK;
}
