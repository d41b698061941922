#include "compat/crash/BugTrap.h"
#include "compat/crash/TestHooks.h"

#include <minizip/zip.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

extern char** environ;

// While an error is handled, the crashed code may have broken the heap or may hold the
// allocator's lock, and another thread may hold the locks of the C library: everything up to
// the archives runs on what was set aside before (static buffers, the crash record file, the
// program's path) and calls only what is safe inside a signal handler. The archives are then
// built by a fresh copy of this program, whose heap is sound: it gets the crash record as an
// open file and the switch below, builds the archives before anything else of the program runs,
// and ends.

// The functions that leave a step or end the handling are not instrumented by the address
// sanitizer: its bookkeeping for calls that do not return allocates when it runs on an
// alternate signal stack. For the same reason a step is left by the compiler's own long jump,
// not siglongjmp.
#define CRASH_HANDLING __attribute__((no_sanitize("address")))

namespace {

// ---- settings, made before any error --------------------------------------------------------

char appName[256] = "";
char appVersion[128] = "";
BT_ErrHandler preErrHandler = nullptr;
std::intptr_t preErrParam = 0;
int activityType = BTA_SHOWUI;
unsigned reporterFlags = 0;
bool failSnapshot = false;

// ---- set aside at installation ----------------------------------------------------------------

// The stack the signal handlers run on; the installing thread's own stack may be what overflowed.
alignas(16) char alternateStack[1 << 19];
// Seconds east of UTC: the C library's time-zone code takes a lock.
long utcOffset = 0;
char programPath[4096] = "";
// The crash record: a memory file that the archive builder reads.
int recordFile = -1;

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A step of the handling that has not ended after this long (a lock that the crashed code held,
// for instance) is cut short.
unsigned watchdogSeconds = 10;
// How long the crashed process waits for the archive builder.
const long builderSeconds = 30;

// The switch (followed by the record's file descriptor) that makes this program build the
// archives of a crash record and end.
const char* const builderSwitch = "--crash-reporter-build-archives";

// ---- the error being handled ------------------------------------------------------------------

// The thread that handles the error; 0 while there is none.
std::atomic<pid_t> handlingThread{0};
int firstSignal = 0;
std::time_t crashTime = 0;

char report[1 << 18];
std::size_t reportLength = 0;
// Kept free after the memory map for the backtrace, which comes last.
const std::size_t backtraceRoom = 32 << 10;

void* frames[64];
volatile int frameCount = 0;
volatile int describedFrames = 0;

// The step under way: its name, where to resume when it is cut short (with the signal mask and
// the top of the stack there), and what cut it.
const char* volatile stepName = "";
void* stepExit[5];
sigset_t stepMask;
char* volatile stepFrame = nullptr;
volatile std::sig_atomic_t inStep = 0;
volatile std::sig_atomic_t stepInterruption = 0;

// The crash record: a header, the requests in the order they were made, then the report.
struct RecordHeader {
    char magic[8];
    std::int64_t time;
    std::uint32_t requests;
    std::uint64_t reportOffset;
    std::uint64_t reportLength;
};
struct RequestHeader {
    std::uint32_t kind;
    std::uint32_t pathLength;
    std::uint32_t nameLength;
    std::uint64_t dataLength;  // the entry's bytes, or the name of the file that holds them
};
enum RequestKind : std::uint32_t {
    SaveReport = 1,
    AddData = 2,
    AddFile = 3,
};
const char recordMagic[8] = {'B', 'T', 'R', 'E', 'C', 'O', 'R', 'D'};
std::uint64_t recordEnd = sizeof(RecordHeader);
std::uint32_t requestCount = 0;

// ---- report text, without the C library's formatting ---------------------------------------

void appendBytes(const char* text, std::size_t size)
{
    size = std::min(size, sizeof report - 1 - reportLength);
    std::memcpy(report + reportLength, text, size);
    reportLength += size;
    report[reportLength] = '\0';
}

void appendText(const char* text)
{
    if (text)
        appendBytes(text, std::strlen(text));
}

void appendNumber(long long value, int width = 0)
{
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 || n < width);
    if (value < 0)
        digits[n++] = '-';
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    appendBytes(text, static_cast<std::size_t>(n));
}

void appendHex(std::uintptr_t value)
{
    char digits[2 + 2 * sizeof value];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value > 0);
    char text[sizeof digits + 2] = {'0', 'x'};
    for (int i = 0; i < n; ++i)
        text[2 + i] = digits[n - 1 - i];
    appendBytes(text, static_cast<std::size_t>(n + 2));
}

void appendLine()
{
    if (reportLength > 0 && report[reportLength - 1] != '\n')
        appendText("\n");
}

// "YYYY-MM-DD hh:mm:ss" in local time, by the offset taken at installation.
void appendLocalTime(std::time_t when)
{
    long long t = static_cast<long long>(when) + utcOffset;
    long long days = t / 86400;
    long long seconds = t % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Days since 1970-01-01 to the civil date, in 400-year eras starting on 0000-03-01.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    appendNumber(year, 4);
    appendText("-");
    appendNumber(month, 2);
    appendText("-");
    appendNumber(day, 2);
    appendText(" ");
    appendNumber(seconds / 3600, 2);
    appendText(":");
    appendNumber(seconds / 60 % 60, 2);
    appendText(":");
    appendNumber(seconds % 60, 2);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGALRM: return "SIGALRM";
    default: return "signal";
    }
}

void appendSignal(int sig)
{
    appendText("signal ");
    appendNumber(sig);
    appendText(" ");
    appendText(signalName(sig));
}

void noteUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        utcOffset = local.tm_gmtoff;
}

void beginReport(std::time_t when)
{
    reportLength = 0;
    report[0] = '\0';
    appendText("Crash report\nApplication: ");
    appendText(appName);
    appendText("\nVersion: ");
    appendText(appVersion[0] ? appVersion : "(none)");
    appendText("\nTime: ");
    appendLocalTime(when);
    appendText("\nProcess: ");
    appendNumber(getpid());
    appendText(" ");
    char exe[sizeof programPath];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    appendBytes(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    appendText("\n");
}

void describeSignal(int sig, const siginfo_t* info)
{
    appendText("Error: ");
    appendSignal(sig);
    appendText(" (");
    const char* description = sigdescr_np(sig);
    appendText(description ? description : "unknown");
    appendText("), code ");
    const int code = info ? info->si_code : 0;
    appendNumber(code);
    if (info && code <= 0) {
        // Sent by a process (kill, sigqueue, raise, abort): it has no fault address.
        appendText(", sent by process ");
        appendNumber(info->si_pid);
        appendText(" (uid ");
        appendNumber(info->si_uid);
        appendText(")\n");
    } else {
        appendText(", address ");
        appendHex(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr));
        appendText("\n");
    }
}

// Outside a signal handler (the terminate handler): the heap is expected to be sound here.
void describeException()
{
    std::type_info* type = abi::__cxa_current_exception_type();
    const std::exception_ptr current = std::current_exception();
    if (!type || !current) {
        appendText("Error: terminate called without an active exception\n");
        return;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    appendText("Error: uncaught exception of type ");
    appendText(status == 0 && demangled ? demangled : type->name());
    std::free(demangled);
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        appendText(": ");
        appendText(e.what());
    } catch (...) {
    }
    appendText("\n");
}

void appendMemoryMap()
{
    appendText("\nMemory map:\n");
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const std::size_t limit = sizeof report - 1 - backtraceRoom;
    while (reportLength < limit) {
        const ssize_t got = read(fd, report + reportLength, limit - reportLength);
        if (got <= 0)
            break;
        reportLength += static_cast<std::size_t>(got);
    }
    report[reportLength] = '\0';
    close(fd);
    appendLine();
}

_Unwind_Reason_Code keepFrame(_Unwind_Context* context, void*)
{
    if (frameCount >= static_cast<int>(sizeof frames / sizeof frames[0]))
        return _URC_END_OF_STACK;
    frames[frameCount] = reinterpret_cast<void*>(_Unwind_GetIP(context));
    frameCount = frameCount + 1;
    return _URC_NO_REASON;
}

// Frame by frame, so that what was found before a fault in the unwinder is kept.
void gatherFrames()
{
    frameCount = 0;
    _Unwind_Backtrace(&keepFrame, nullptr);
}

void describeFrame(int i, bool lookUp)
{
    appendText("#");
    appendNumber(i);
    appendText(" ");
    appendHex(reinterpret_cast<std::uintptr_t>(frames[i]));
    Dl_info info{};
    if (lookUp && dladdr(frames[i], &info) && info.dli_fname) {
        appendText(" ");
        appendText(info.dli_fname);
        if (info.dli_sname) {
            appendText("(");
            appendText(info.dli_sname);
            appendText(")");
        }
        const char* base = static_cast<const char*>(info.dli_fbase);
        appendText(" +");
        appendHex(base ? static_cast<std::uintptr_t>(static_cast<const char*>(frames[i]) - base) : 0);
    }
    appendText("\n");
}

void describeFrames()
{
    for (describedFrames = 0; describedFrames < frameCount; describedFrames = describedFrames + 1)
        describeFrame(describedFrames, true);
}

void callPreErrHandler()
{
    if (preErrHandler)
        preErrHandler(preErrParam);
}

void noteInterruption()
{
    appendLine();
    appendText("[the ");
    appendText(stepName);
    if (stepInterruption == SIGALRM) {
        appendText(" did not end within ");
        appendNumber(watchdogSeconds);
        appendText(" seconds]\n");
    } else {
        appendText(" was cut short by ");
        appendSignal(stepInterruption);
        appendText("]\n");
    }
}

// Runs one step of the handling. A fault inside it, or the watchdog, ends that step only, and
// the report says so.
CRASH_HANDLING void runStep(const char* what, void (*step)())
{
    char top = 0;
    stepFrame = &top;
    stepName = what;
    stepInterruption = 0;
    pthread_sigmask(SIG_SETMASK, nullptr, &stepMask);
    if (__builtin_setjmp(stepExit) == 0) {
        inStep = 1;
        alarm(watchdogSeconds);
        step();
        inStep = 0;
        alarm(0);
        return;
    }
    alarm(0);
    noteInterruption();
}

// Leaves the step under way, when there is one.
CRASH_HANDLING void leaveStep(int cause)
{
    if (!inStep)
        return;
    inStep = 0;
    stepInterruption = cause;
    pthread_sigmask(SIG_SETMASK, &stepMask, nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The frames left behind may have poisoned their part of the stack: the alternate stack, when
    // this runs on it, else the thread's stack up to the step.
    char here = 0;
    char* const low = &here;
    char* const alternateTop = alternateStack + sizeof alternateStack;
    if (low >= alternateStack && low < alternateTop) {
        char* const high = stepFrame > low && stepFrame <= alternateTop ? stepFrame : alternateTop;
        __asan_unpoison_memory_region(low, static_cast<std::size_t>(high - low));
    } else if (stepFrame > low && stepFrame - low < (std::ptrdiff_t{64} << 20)) {
        __asan_unpoison_memory_region(low, static_cast<std::size_t>(stepFrame - low));
    }
#endif
    __builtin_longjmp(stepExit, 1);
}

// The default action of sig, now.
[[noreturn]] CRASH_HANDLING void endWith(int sig)
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// Another thread handles an error and ends the process.
[[noreturn]] CRASH_HANDLING void awaitTheEnd()
{
    for (;;)
        pause();
}

CRASH_HANDLING void onWatchdog(int)
{
    const pid_t handler = handlingThread.load();
    if (handler == 0)
        return;
    if (gettid() != handler) {
        tgkill(getpid(), handler, SIGALRM);
        return;
    }
    leaveStep(SIGALRM);
}

// Claims the handling for this thread. False when this thread handles an error already.
CRASH_HANDLING bool claimHandling(int sig)
{
    const pid_t self = gettid();
    pid_t expected = 0;
    if (!handlingThread.compare_exchange_strong(expected, self)) {
        if (expected != self)
            awaitTheEnd();
        return false;
    }
    firstSignal = sig;
    crashTime = std::time(nullptr);
    // A fault inside a step and the watchdog both end the step: neither may be blocked.
    sigset_t set;
    sigemptyset(&set);
    for (int fatal : fatalSignals)
        sigaddset(&set, fatal);
    sigaddset(&set, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    struct sigaction watchdog{};
    watchdog.sa_handler = &onWatchdog;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);
    return true;
}

bool handlingHere()
{
    const pid_t handler = handlingThread.load();
    return handler != 0 && handler == gettid();
}

// ---- the crash record -------------------------------------------------------------------------

bool writeRecord(const void* data, std::size_t size, std::uint64_t offset)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(recordFile, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool appendRecord(const void* data, std::size_t size)
{
    if (!writeRecord(data, size, recordEnd))
        return false;
    recordEnd += size;
    return true;
}

bool openRecord()
{
    if (recordFile < 0)
        recordFile = memfd_create("crash record", MFD_CLOEXEC);
    return recordFile >= 0;
}

bool noteRequest(RequestKind kind, const char* path, const char* name, const void* data, std::size_t size)
{
    if (!openRecord())
        return false;
    const RequestHeader header{kind, static_cast<std::uint32_t>(std::strlen(path)),
                               static_cast<std::uint32_t>(std::strlen(name)), size};
    const std::uint64_t start = recordEnd;
    if (!appendRecord(&header, sizeof header) || !appendRecord(path, header.pathLength) ||
        !appendRecord(name, header.nameLength) || !appendRecord(data, size)) {
        recordEnd = start;
        return false;
    }
    ++requestCount;
    return true;
}

// Starts a copy of this program on the record and waits for it, a bounded time.
CRASH_HANDLING void buildArchivesElsewhere()
{
    char descriptor[16];
    int n = 0;
    for (int value = recordFile; n == 0 || value > 0; value /= 10)
        descriptor[n++] = static_cast<char>('0' + value % 10);
    std::reverse(descriptor, descriptor + n);
    descriptor[n] = '\0';
    char* argv[] = {programPath, const_cast<char*>(builderSwitch), descriptor, nullptr};

    // Not fork(): its handlers take the allocator's locks.
    const pid_t child = _Fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        fcntl(recordFile, F_SETFD, 0);
        execve("/proc/self/exe", argv, environ);
        if (programPath[0])
            execve(programPath, argv, environ);
        _exit(127);
    }
    if (child < 0)
        return;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= builderSeconds) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return;
        }
        const timespec tick{0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
}

void writeArchives()
{
    if (requestCount == 0 || recordFile < 0)
        return;
    RecordHeader header{};
    std::memcpy(header.magic, recordMagic, sizeof header.magic);
    header.time = crashTime;
    header.requests = requestCount;
    header.reportOffset = recordEnd;
    header.reportLength = reportLength;
    if (!appendRecord(report, reportLength) || !writeRecord(&header, sizeof header, 0))
        return;
    buildArchivesElsewhere();
}

// The steps after the report's head, then the end.
[[noreturn]] CRASH_HANDLING void finishHandling()
{
    if (reporterFlags & BTF_DETAILEDMODE)
        runStep("memory map", &appendMemoryMap);
    runStep("pre-error handler", &callPreErrHandler);
    if (reporterFlags & BTF_DETAILEDMODE) {
        appendText("\nBacktrace:\n");
        runStep("unwinding", &gatherFrames);
        describedFrames = 0;
        runStep("symbol lookup", &describeFrames);
        for (int i = describedFrames; i < frameCount; ++i)
            describeFrame(i, false);
    }
    if (activityType != BTA_SAVEREPORT) {
        for (std::size_t written = 0; written < reportLength;) {
            const ssize_t n = write(STDERR_FILENO, report + written, reportLength - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
    }
    writeArchives();
    endWith(firstSignal);
}

CRASH_HANDLING void onFatalSignal(int sig, siginfo_t* info, void*)
{
    if (!claimHandling(sig)) {
        // A fault or a signal inside the handling on this thread.
        leaveStep(sig);
        endWith(firstSignal);
    }
    beginReport(crashTime);
    if (reporterFlags & BTF_DESCRIBEERROR)
        describeSignal(sig, info);
    finishHandling();
}

// ---- archives, where the heap is sound --------------------------------------------------------

zip_fileinfo entryInfo(const std::tm& when)
{
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(when.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(when.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(when.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(when.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(when.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(when.tm_year);
    return info;
}

bool writeEntry(zipFile zip, const char* name, const void* data, std::size_t size, const std::tm& when)
{
    const zip_fileinfo info = entryInfo(when);
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) !=
        ZIP_OK)
        return false;
    bool ok = size == 0 || zipWriteInFileInZip(zip, data, static_cast<unsigned>(size)) == ZIP_OK;
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    return ok;
}

bool writeReportArchive(const char* path, const char* text, std::size_t size, const std::tm& when)
{
    zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = writeEntry(zip, "report.txt", text, size, when);
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok;
}

bool addEntry(const char* path, const char* name, const void* data, std::size_t size, const std::tm& when)
{
    zipFile zip = zipOpen(path, APPEND_STATUS_ADDINZIP);
    if (!zip)
        zip = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = writeEntry(zip, name, data, size, when);
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok;
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    if (in)
        all << in.rdbuf();
    return all.str();
}

std::tm localTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

// In the copy of the program started for a crash: the archives that the record asks for.
bool buildArchives(int fd)
{
    struct stat info{};
    if (fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(sizeof(RecordHeader)))
        return false;
    std::string record(static_cast<std::size_t>(info.st_size), '\0');
    for (std::size_t got = 0; got < record.size();) {
        const ssize_t n = pread(fd, &record[got], record.size() - got, static_cast<off_t>(got));
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    RecordHeader header{};
    std::memcpy(&header, record.data(), sizeof header);
    if (std::memcmp(header.magic, recordMagic, sizeof header.magic) != 0 || header.reportOffset > record.size() ||
        header.reportLength > record.size() - header.reportOffset)
        return false;
    const std::tm when = localTime(static_cast<std::time_t>(header.time));
    const char* reportText = record.data() + header.reportOffset;

    bool ok = true;
    std::size_t at = sizeof header;
    for (std::uint32_t i = 0; i < header.requests; ++i) {
        RequestHeader request{};
        if (record.size() - at < sizeof request)
            return false;
        std::memcpy(&request, record.data() + at, sizeof request);
        at += sizeof request;
        const std::uint64_t length = std::uint64_t{request.pathLength} + request.nameLength + request.dataLength;
        if (length > record.size() - at)
            return false;
        const std::string path = record.substr(at, request.pathLength);
        const std::string name = record.substr(at + request.pathLength, request.nameLength);
        const char* data = record.data() + at + request.pathLength + request.nameLength;
        at += static_cast<std::size_t>(length);
        switch (request.kind) {
        case SaveReport:
            ok = writeReportArchive(path.c_str(), reportText, header.reportLength, when) && ok;
            break;
        case AddData:
            ok = addEntry(path.c_str(), name.c_str(), data, static_cast<std::size_t>(request.dataLength), when) && ok;
            break;
        case AddFile: {
            const std::string bytes = readWholeFile(std::string(data, static_cast<std::size_t>(request.dataLength)));
            ok = addEntry(path.c_str(), name.c_str(), bytes.data(), bytes.size(), when) && ok;
            break;
        }
        default:
            ok = false;
        }
    }
    return ok;
}

// Before the program's own start-up: a copy started to build archives does only that.
__attribute__((constructor(101))) void buildArchivesWhenAsked(int argc, char** argv, char**)
{
    if (argc != 3 || !argv || std::strcmp(argv[1], builderSwitch) != 0)
        return;
    _exit(buildArchives(std::atoi(argv[2])) ? 0 : 1);
}

// Keeps a copy, so the caller's string need not outlive the call. Null becomes an empty string and
// a long name is cut to capacity - 1 characters.
void copyName(char* to, std::size_t capacity, const char* from)
{
    std::snprintf(to, capacity, "%s", from ? from : "");
}

bool usable(const char* text)
{
    return text && *text;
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
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    noteUtcOffset();
    const ssize_t n = readlink("/proc/self/exe", programPath, sizeof programPath - 1);
    programPath[n > 0 ? n : 0] = '\0';
    openRecord();

    // The unwinder and the symbol lookup set themselves up on first use: now, not in a crash.
    gatherFrames();
    frameCount = 0;
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&BT_InstallSehFilter), &info);

    struct sigaction action{};
    action.sa_sigaction = &onFatalSignal;
    // SA_NODEFER: a fault inside the handling reaches the handler again, which ends that step.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals)
        sigaction(sig, &action, nullptr);
}

CRASH_HANDLING void BT_CallCppFilter()
{
    if (!claimHandling(SIGABRT)) {
        // Terminate inside the handling (an exception thrown out of the pre-error handler).
        leaveStep(SIGABRT);
        endWith(firstSignal);
    }
    beginReport(crashTime);
    if (reporterFlags & BTF_DESCRIBEERROR)
        runStep("exception description", &describeException);
    finishHandling();
}

bool BT_SaveSnapshot(const char* path)
{
    if (!usable(path))
        return false;
    if (failSnapshot) {
        failSnapshot = false;
        return false;
    }
    if (handlingThread.load() != 0)
        return handlingHere() && noteRequest(SaveReport, path, "", nullptr, 0);
    noteUtcOffset();
    const std::time_t now = std::time(nullptr);
    beginReport(now);
    appendText("Error: none (a snapshot on request)\n");
    return writeReportArchive(path, report, reportLength, localTime(now));
}

bool BT_AddSnapshotData(const char* path, const char* name, const void* data, std::size_t size)
{
    if (!usable(path) || !usable(name) || (!data && size > 0))
        return false;
    if (handlingThread.load() != 0)
        return handlingHere() && noteRequest(AddData, path, name, data, size);
    return addEntry(path, name, data, size, localTime(std::time(nullptr)));
}

bool BT_AddSnapshotFile(const char* path, const char* name, const char* file)
{
    if (!usable(path) || !usable(name))
        return false;
    if (!file)
        file = "";
    if (handlingThread.load() != 0)
        return handlingHere() && noteRequest(AddFile, path, name, file, std::strlen(file));
    const std::string bytes = *file ? readWholeFile(file) : std::string();
    return addEntry(path, name, bytes.data(), bytes.size(), localTime(std::time(nullptr)));
}

const char* BT_GetReportText()
{
    return handlingThread.load() != 0 ? report : "";
}

namespace compat::crash::test {

void failNextSnapshot()
{
    failSnapshot = true;
}

void setWatchdogSeconds(unsigned seconds)
{
    watchdogSeconds = seconds;
}

}  // namespace compat::crash::test
