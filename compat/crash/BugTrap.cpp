/*
 * Builds a text report in a static buffer when a fatal signal or an uncaught exception ends the
 * program, and packs that report into a zip on request. onFatalSignal and BT_CallCppFilter take
 * the same path: set handling, arm the alarm, fill the report, run the registered handler, then
 * end by the signal. While handling is set, BT_SaveSnapshot stores the report already built
 * instead of starting a new one. The settings are plain globals read at the time of the error, so
 * the BT_Set calls belong before it.
 */
#include "compat/crash/BugTrap.h"
#include "compat/crash/TestHooks.h"

#include <minizip/zip.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace {

// Everything the handlers use is set up before a crash: a fault may come from a broken heap.
char appName[256] = "";
char appVersion[128] = "";
BT_ErrHandler preErrHandler = nullptr;
std::intptr_t preErrParam = 0;
int activityType = BTA_SHOWUI;
unsigned reporterFlags = 0;

// Set at the first fatal error and never cleared: it marks a second error and tells
// BT_SaveSnapshot and BT_GetReportText that the report describes a real one.
volatile std::sig_atomic_t handling = 0;
bool failSnapshot = false;

char report[1 << 17];
// Counts the text without its terminating zero and stays at or below sizeof report - 1.
std::size_t reportLength = 0;

// The stack the signal handlers run on; the game's own stack may be what overflowed.
alignas(16) char alternateStack[1 << 19];

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A save that hangs (on a lock the crashed code held, for instance) ends by this alarm.
const unsigned watchdogSeconds = 10;

void append(const char* format, ...) __attribute__((format(printf, 1, 2)));
void append(const char* format, ...)
{
    if (reportLength >= sizeof report - 1)
        return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(report + reportLength, sizeof report - reportLength, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it wrote, so the step is capped: with room
    // for 10 more characters, a 25-character line adds 10.
    if (n > 0)
        reportLength += std::min(static_cast<std::size_t>(n), sizeof report - 1 - reportLength);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void beginReport()
{
    reportLength = 0;
    report[0] = '\0';
    append("Crash report\n");
    append("Application: %s\n", appName);
    append("Version: %s\n", appVersion[0] ? appVersion : "(none)");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    append("Time: %s\n", when);
    char exe[512];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink writes no terminator and returns -1 on failure, which gives an empty path here.
    exe[n > 0 ? n : 0] = '\0';
    append("Process: %ld %s\n", static_cast<long>(getpid()), exe);
}

void appendDetails()
{
    if (!(reporterFlags & BTF_DETAILEDMODE))
        return;
    append("\nBacktrace:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) && info.dli_fname) {
            const char* base = info.dli_fbase ? static_cast<const char*>(info.dli_fbase) : nullptr;
            const unsigned long offset =
                base ? static_cast<unsigned long>(static_cast<const char*>(frames[i]) - base) : 0;
            // The offset counts from the module's load base even when a symbol is named: a frame
            // at 0x7f0000001234 in a module loaded at 0x7f0000000000 prints +0x1234.
            if (info.dli_sname)
                append("#%d %p %s(%s) +0x%lx\n", i, frames[i], info.dli_fname, info.dli_sname, offset);
            else
                append("#%d %p %s +0x%lx\n", i, frames[i], info.dli_fname, offset);
        } else {
            append("#%d %p\n", i, frames[i]);
        }
    }
    append("\nMemory map:\n");
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // The kernel hands the map out in pieces, so read until it returns 0. The pieces go
        // straight into the free part of the report, and a long map is cut where the buffer ends.
        while (reportLength < sizeof report - 1) {
            const ssize_t got = read(fd, report + reportLength, sizeof report - 1 - reportLength);
            if (got <= 0)
                break;
            reportLength += static_cast<std::size_t>(got);
        }
        report[reportLength] = '\0';
        close(fd);
    }
}

// The pre-error handler, then the reporter's own processing.
void process()
{
    if (preErrHandler)
        preErrHandler(preErrParam);
    // write bypasses stdio, whose locks the crashed code may hold.
    if (activityType != BTA_SAVEREPORT) {
        const ssize_t ignored = write(STDERR_FILENO, report, reportLength);
        (void)ignored;
    }
}

void startWatchdog()
{
    // The default action of SIGALRM ends the process; a handler or an ignore setting left by the
    // program would defeat the watchdog.
    std::signal(SIGALRM, SIG_DFL);
    alarm(watchdogSeconds);
}

// The default action of sig, now.
[[noreturn]] void endWith(int sig)
{
    // Inside the handler of sig the signal is blocked, so raise only leaves it pending and the
    // unblocking below delivers it. The _exit is a fallback that mimics the shell's code, 134 for
    // SIGABRT (6).
    std::signal(sig, SIG_DFL);
    raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + sig);
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    if (handling)
        endWith(sig);
    // Set before any other work, so that a fault in the steps below ends the program instead of
    // starting a second report.
    handling = 1;
    startWatchdog();
    beginReport();
    if (reporterFlags & BTF_DESCRIBEERROR)
        append("Error: signal %d %s (%s), code %d, address %p\n", sig, signalName(sig), strsignal(sig),
               info ? info->si_code : 0, info ? info->si_addr : nullptr);
    appendDetails();
    process();
    endWith(sig);
}

void describeException()
{
    std::type_info* type = abi::__cxa_current_exception_type();
    const std::exception_ptr current = std::current_exception();
    if (!type || !current) {
        append("Error: terminate called without an active exception\n");
        return;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const char* typeName = status == 0 && demangled ? demangled : type->name();
    // Rethrowing is the way to reach the object behind the exception_ptr. A std::exception gives
    // its message; anything else, such as a thrown int, gives only its type name.
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        append("Error: uncaught exception of type %s: %s\n", typeName, e.what());
    } catch (...) {
        append("Error: uncaught exception of type %s\n", typeName);
    }
    std::free(demangled);
}

bool writeEntry(zipFile zip, const char* name, const void* data, std::size_t size)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // tm_year counts from 1900 while minizip takes the full year: 124 becomes 2024. The month is
    // 0-based in both.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) !=
        ZIP_OK)
        return false;
    bool ok = size == 0 || zipWriteInFileInZip(zip, data, static_cast<unsigned>(size)) == ZIP_OK;
    // The close comes first in the condition so that the entry is closed even after a failed
    // write; ok then keeps the earlier failure.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    return ok;
}

// Keeps a copy, so the caller's string need not outlive the call. Null becomes an empty string and
// a long name is cut to capacity - 1 characters.
void copyName(char* to, std::size_t capacity, const char* from)
{
    std::snprintf(to, capacity, "%s", from ? from : "");
}

}  // namespace

void BT_SetAppName(const char* name) { copyName(appName, sizeof appName, name); }
void BT_SetAppVersion(const char* version) { copyName(appVersion, sizeof appVersion, version); }

void BT_SetPreErrHandler(BT_ErrHandler handler, std::intptr_t param)
{
    preErrHandler = handler;
    preErrParam = param;
}

void BT_SetActivityType(int type) { activityType = type; }
// Replaces the whole set of bits; options that should hold together go into one call.
void BT_SetFlags(unsigned flags) { reporterFlags = flags; }

void BT_InstallSehFilter()
{
    // sigaltstack applies to the calling thread, so call this on the thread whose stack overflow
    // should be caught.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    // The first backtrace loads the unwinder: do that now, not in the middle of a crash.
    void* frames[4];
    backtrace(frames, 4);

    struct sigaction action{};
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // No further signals are blocked during the handler, so a different fatal signal enters
    // onFatalSignal again and meets the handling check.
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals)
        sigaction(sig, &action, nullptr);
}

void BT_CallCppFilter()
{
    if (handling)
        endWith(SIGABRT);
    handling = 1;
    startWatchdog();
    beginReport();
    if (reporterFlags & BTF_DESCRIBEERROR)
        describeException();
    appendDetails();
    process();
    // endWith restores the default action before raising, so this SIGABRT does not pass through
    // onFatalSignal.
    endWith(SIGABRT);
}

bool BT_SaveSnapshot(const char* path)
{
    if (!path || !*path)
        return false;
    // The test switch works once, and a call with an empty path does not use it up.
    if (failSnapshot) {
        failSnapshot = false;
        return false;
    }
    if (!handling) {
        beginReport();
        append("Error: none (a snapshot on request)\n");
    }
    zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = writeEntry(zip, "report.txt", report, reportLength);
    // zipClose writes the archive's directory and releases the handle, so it runs even when the
    // entry failed.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok;
}

const char* BT_GetReportText()
{
    return handling ? report : "";
}

namespace compat::crash::test {

void failNextSnapshot()
{
    failSnapshot = true;
}

}  // namespace compat::crash::test
