// Programs started with posix_spawn and an argument vector, never through a shell, and the
// handles that wait for them.
#include "compat/win32/Internals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

// Starts child processes and lets callers wait for them through Windows-style handles.
// CreateProcessA splits the command line, settles which program to run, calls spawnProgram and
// returns two handles that share one ProcessState. WaitForSingleObject and GetExitCodeProcess look
// a handle up in the global list, collect the exit status through waitForProcess and record it in
// that shared state, so a later query needn't wait on the pid again. CloseHandle drops a handle;
// when the last one goes before the end was recorded, reapInBackground collects the child instead.
extern char** environ;

namespace compat::win32 {

// Returns the child's pid, or -1 with errno set. A null environment hands the child this process's
// own, and a null or empty workingDirectory leaves it in the current directory.
pid_t spawnProgram(const std::string& path, const std::vector<std::string>& args, bool searchPath,
                   const char* workingDirectory, char* const* environment) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (workingDirectory && *workingDirectory) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory);
    pid_t pid = -1;
    char* const* env = environment ? environment : environ;
    const int rc = searchPath ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), env)
                              : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error code rather than setting errno, so it is copied there for
        // CreateProcessA to translate.
        errno = rc;
        return -1;
    }
    return pid;
}

// Returns 1 once the child has ended and its status is collected, 0 when the time runs out and -1
// on an error. A negative timeout blocks. A return of 1 uses the child up: another wait for the
// same pid would fail or meet an unrelated child.
int waitForProcess(pid_t pid, int timeoutMs, int* status) {
    if (timeoutMs < 0) {
        for (;;) {
            const pid_t r = ::waitpid(pid, status, 0);
            if (r == pid) return 1;
            if (r < 0 && errno != EINTR) return -1;
        }
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // waitpid takes no timeout, so this polls about every millisecond. The child is checked before
    // the clock, so with a timeout of 0 one that has already ended is still reported, and nothing
    // sleeps.
    for (;;) {
        const pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid) return 1;
        if (r < 0 && errno != EINTR) return -1;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // A negative nanosecond difference works out: from 1.9 s to 2.1 s gives 1000 - 800 = 200
        // ms.
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (elapsed >= timeoutMs) return 0;
        timespec pause{0, 1000000L};
        nanosleep(&pause, nullptr);
    }
}

// An ended child stays a zombie until somebody waits for it, so a detached thread blocks on it and
// discards the status.
void reapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        waitForProcess(pid, -1, &status);
    }).detach();
}

bool findOnPath(const std::string& name, std::string* path) {
    const char* env = std::getenv("PATH");
    std::string list = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // start may equal the size: that is the empty entry after a trailing colon, or an empty PATH,
    // and it still gets its turn as the current directory.
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            *path = candidate;
            return true;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

// The command line split as Windows programs split it: blanks separate arguments outside
// quotes; 2n backslashes before a quote give n backslashes and the quote opens or closes a
// quoted part, 2n+1 give n backslashes and a literal quote; other backslashes are literal; a
// doubled quote inside a quoted part is a literal quote. The program name (the first argument)
// takes no backslash rules: it runs to the closing quote or the first blank.
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(line[i])) ++i;
    if (i >= n) return args;
    std::string first;
    if (line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"') first += line[i++];
        if (i < n) ++i;
    } else {
        while (i < n && !blank(line[i])) first += line[i++];
    }
    args.push_back(first);
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < n && line[i] == '\\') ++count, ++i;
                if (i < n && line[i] == '"') {
                    // With three backslashes before the quote, 3 / 2 = 1 is added, and the odd one
                    // makes the quote literal and skips it. With two, one is added and the quote
                    // stays unread, so the next turn of the loop treats it as opening or closing.
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Both quotes are consumed and the part stays open, so "a""b" gives a"b.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && blank(c)) break;
            arg += c;
            ++i;
        }
        // An empty arg is added too, so "" on the command line passes an empty argument.
        args.push_back(arg);
    }
    return args;
}

namespace {

// Shared by the handles of one child. status counts only once ended is true; handles is the number
// still open, 2 after CreateProcessA.
struct ProcessState {
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
    int handles = 0;
};

// A HANDLE is the address of one of these. The process and thread handles are separate objects, so
// each can be closed on its own.
struct KernelHandle {
    std::shared_ptr<ProcessState> process;
};

std::mutex handleMutex;
std::vector<KernelHandle*>& handles() {
    static std::vector<KernelHandle*> h;
    return h;
}

// Compares addresses without following h, so a pointer that isn't in the list gives null instead
// of being read through.
KernelHandle* findHandle(HANDLE h) {
    std::lock_guard<std::mutex> lock(handleMutex);
    for (KernelHandle* k : handles())
        if (k == h) return k;
    return nullptr;
}

HANDLE newHandle(const std::shared_ptr<ProcessState>& process) {
    auto* k = new KernelHandle{process};
    ++process->handles;
    std::lock_guard<std::mutex> lock(handleMutex);
    handles().push_back(k);
    return k;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

}  // namespace compat::win32

using namespace compat::win32;

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation) {
    if (!startupInfo || !processInformation || (creationFlags & ~NORMAL_PRIORITY_CLASS) ||
        (!applicationName && !commandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args = commandLine ? splitCommandLine(commandLine) : std::vector<std::string>();
    std::string program;
    bool searchPath = false;
    if (applicationName) {
        program = toPosixPath(applicationName);
        // Programs built for this system carry no ".exe".
        if (!fileExists(program) && program.size() > 4 && strcasecmp(program.c_str() + program.size() - 4, ".exe") == 0) {
            // For a missing "tool.exe" the name is converted again without its last four
            // characters. If "tool" doesn't exist either, program keeps the ".exe" and the check
            // further down reports the file as not found.
            const std::string bare = toPosixPath(std::string(applicationName, std::strlen(applicationName) - 4).c_str());
            if (fileExists(bare)) program = bare;
        }
        if (args.empty()) args.push_back(applicationName);
    } else {
        if (args.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::string& name = args.front();
        // A bare name is left to posix_spawnp to find on PATH. It skips the file check below, so a
        // missing program shows up as ENOENT from the spawn.
        if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos) {
            program = name;
            searchPath = true;
        } else {
            program = toPosixPath(name.c_str());
        }
    }
    if (!searchPath && !fileExists(program)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // An environment block: "NAME=value" strings one after the other, ended by an empty one.
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    if (environment) {
        for (const char* p = static_cast<const char*>(environment); *p; p += std::strlen(p) + 1) envStrings.push_back(p);
        // Pointers are taken only after envStrings is complete, because growing the vector can
        // move the strings.
        for (std::string& s : envStrings) envp.push_back(&s[0]);
        envp.push_back(nullptr);
    }
    const std::string cwd = currentDirectory ? toPosixPath(currentDirectory) : std::string();
    const pid_t pid = spawnProgram(program, args, searchPath, cwd.empty() ? nullptr : cwd.c_str(),
                                   environment ? envp.data() : nullptr);
    if (pid < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_BAD_FORMAT);
        return FALSE;
    }
    auto state = std::make_shared<ProcessState>();
    state->pid = pid;
    processInformation->hProcess = newHandle(state);
    processInformation->hThread = newHandle(state);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    KernelHandle* k = findHandle(handle);
    if (!k) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    ProcessState& p = *k->process;
    if (p.ended) return WAIT_OBJECT_0;
    // Large finite waits are capped at 0x7FFFFFFF; a plain cast could turn them negative, which
    // waitForProcess takes as no limit.
    const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF));
    const int r = waitForProcess(p.pid, timeout, &p.status);
    if (r == 0) return WAIT_TIMEOUT;
    if (r < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    p.ended = true;
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    KernelHandle* k = findHandle(process);
    if (!k || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ProcessState& p = *k->process;
    // A timeout of 0 makes this a check that doesn't block. It also collects the status, so ended
    // must be set with it.
    if (!p.ended && waitForProcess(p.pid, 0, &p.status) == 1) p.ended = true;
    if (!p.ended) *exitCode = STILL_ACTIVE;
    else if (WIFEXITED(p.status)) *exitCode = static_cast<DWORD>(WEXITSTATUS(p.status));
    else *exitCode = 0xC000013Au;  // ended by a signal: "terminated" as Windows reports it
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    KernelHandle* k = nullptr;
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        auto& list = handles();
        auto it = std::find(list.begin(), list.end(), handle);
        if (it != list.end()) {
            k = *it;
            list.erase(it);
        }
    }
    if (!k) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Keeps the state alive past the delete, since k may hold the last reference to it.
    std::shared_ptr<ProcessState> p = k->process;
    delete k;
    if (--p->handles == 0 && !p->ended) reapInBackground(p->pid);
    return TRUE;
}
