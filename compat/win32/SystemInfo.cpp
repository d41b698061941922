// Errors, module names, time, version and memory, and the path helpers of the layer.
#include "compat/win32/Internals.h"

#include "platform/PathResolver.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

struct HINSTANCE__ {
    int unused;
};

namespace {
// Each thread has its own value, as on Windows, so a failure on one thread does not change the
// code that another is about to read.
thread_local DWORD lastError = 0;

// Only the address matters: it is the handle that stands for the program itself.
HINSTANCE__ programModule{0};

// readlink writes no terminating zero, so the string is built from the returned length. A failure
// gives an empty string, which GetModuleFileNameA reports as an error and programFolder turns into
// ".".
std::string executablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}
}  // namespace

namespace compat::win32 {

std::string toPosixPath(const char* path) {
    if (!path || !*path) return std::string();
    return ph::resolvePath(path);
}

void pathsChanged() { ph::invalidatePathCache(); }

// Writes a temporary file and renames it over the target, so that a reader meets either the old
// contents or the new and a failure leaves the old file in place. The temporary file lies in the
// same folder because rename works only within one file system.
bool replaceFile(const std::string& path, const std::string& data, mode_t newFileMode) {
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, newFileMode);
    if (fd < 0) return false;
    // The callers turn errno into their error code: it stays the one of the step that failed,
    // whatever the clean-up does to it.
    int error = 0;
    size_t done = 0;
    // write may take part of the data or be interrupted by a signal; the loop goes on from done. A
    // result of 0 sets no errno, so ENOSPC is given for it.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    struct stat st {};
    // An existing file keeps its permission bits; newFileMode, reduced by the umask, counts only
    // for a new one.
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    // Flushed before the rename, since a crash could otherwise leave the final name on a file
    // whose data never reached the disk.
    if (!error && ::fsync(fd) != 0) error = errno;
    ::close(fd);
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        std::remove(temp.c_str());
        errno = error;
        return false;
    }
    pathsChanged();
    return true;
}

std::string toWindowsPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

// "/opt/halvex/bin/halvex" gives "/opt/halvex/bin". A program in the root folder gives an empty
// string, so adding "/" and a file name still forms a correct path.
std::string programFolder() {
    std::string exe = executablePath();
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

HMODULE programModuleHandle() { return &programModule; }

}  // namespace compat::win32

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) return &programModule;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// The size includes the terminating zero: with a size of 10, a path of 9 characters fits and
// returns 9, while one of 10 is cut to 9 and returns 10.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module && module != &programModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string path = compat::win32::toWindowsPath(executablePath());
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        fileName[0] = 0;
        return 0;
    }
    if (path.size() >= size) {
        // Cut and terminated, as Windows does, with the whole buffer reported.
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    // tm_sec can be 60 in a leap second, while SYSTEMTIME ends at 59.
    time->wSecond = static_cast<WORD>(std::min(local.tm_sec, 59));
    time->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The kernel release ("6.1.0-13-amd64") as major.minor.build.
    utsname u{};
    // The zeros remain where uname fails or the release has fewer numbers: "6.8-rc1" gives 6, 8
    // and 0.
    unsigned major = 0, minor = 0, build = 0;
    if (uname(&u) == 0) std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (!status) return;
    struct sysinfo si {};
    const DWORD length = sizeof(MEMORYSTATUS);
    *status = MEMORYSTATUS{};
    // Set before sysinfo is asked, so a failure leaves a valid length and zeros elsewhere.
    status->dwLength = length;
    if (sysinfo(&si) != 0) return;
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    const uint64_t total = static_cast<uint64_t>(si.totalram) * unit;
    const uint64_t avail = (static_cast<uint64_t>(si.freeram) + si.bufferram) * unit;
    status->dwTotalPhys = static_cast<SIZE_T>(total);
    status->dwAvailPhys = static_cast<SIZE_T>(avail);
    // With 8 GiB in all and 2 GiB available, the load is 100 - 25 = 75 percent; the test avoids a
    // division by zero.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - avail * 100 / total) : 0;
    status->dwTotalPageFile = static_cast<SIZE_T>(total + static_cast<uint64_t>(si.totalswap) * unit);
    status->dwAvailPageFile = static_cast<SIZE_T>(avail + static_cast<uint64_t>(si.freeswap) * unit);
    status->dwTotalVirtual = static_cast<SIZE_T>(0x7FFE0000u);
    status->dwAvailVirtual = static_cast<SIZE_T>(0x7FFE0000u);
}
