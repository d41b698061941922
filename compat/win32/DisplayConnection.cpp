#include "compat/win32/DisplayConnection.h"

#include "compat/win32/Internals.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would clash with the Windows names above.
#include <X11/Xlib.h>

namespace compat::win32 {

namespace {

std::atomic<bool> ending{false};

// Xlib's handler of a broken connection; it must not return.
int onConnectionBroken(Display* display) {
    // A message box's own process has nothing to tidy up: it ends here, whatever state the
    // program it was copied from was in.
    if (inMessageBoxChild()) _exit(displayLostExitStatus);
    // Two threads (the message pump, the one that presents frames) can meet the broken
    // connection at once; the first ends the process and the other waits for that.
    if (ending.exchange(true)) {
        for (;;) pause();
    }
    const char* name = display ? XDisplayString(display) : nullptr;
    const std::string where = name && *name ? name : "(unnamed)";
    PH_LOG(ph::LogError) << "Win32 layer: the connection to the display " << where << " is lost";
    // The log's place as the per-user folder names it (the path cache is not for other threads).
    std::string log = ph::logFilePath;
    std::replace(log.begin(), log.end(), '\\', '/');
    std::fprintf(stderr, "The connection to the display %s is lost; the program ends.\nThe log is in %s\n",
                 where.c_str(), log.c_str());
    std::fflush(nullptr);
    // No exit handlers: they would tear down windows and devices of a display that is gone,
    // while another thread may still be inside Xlib. The log is written line by line already.
    _exit(displayLostExitStatus);
}

}  // namespace

void watchDisplayConnection() {
    static std::once_flag once;
    std::call_once(once, [] { XSetIOErrorHandler(&onConnectionBroken); });
}

}  // namespace compat::win32
