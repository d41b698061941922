// Crash snapshots in a child process that really crashes: the archive in the program folder
// holds the reporter's text report and this run's log as "log.txt", and the program still ends
// with the crash's own signal, also when the stack cannot be unwound, when the allocator is
// locked by the crashed code, and when the signal came from another process.
//
// Each test runs itself again in a fresh copy of this program, which takes the test's crash
// path (it sees HALVEX_CRASH_CASE) and is killed when it has not ended after a generous time.

#include "GameProcess.h"

#include "compat/crash/TestHooks.h"
#include "game/CrashReporter.h"
#include "platform/LogRecord.h"
#include "tests/compat/crash/ZipEntries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

namespace fs = std::filesystem;
using gametest::readFile;
using gametest::writeFile;

// Generous: a crash and its snapshot take well under a second.
const double childTimeoutSeconds = 120;

// The entries of a zip archive by name; empty when it does not open.
std::map<std::string, std::string> unzipAll(const fs::path& path)
{
    const auto entries = crashtest::unzipAll(path.string());
    return std::map<std::string, std::string>(entries.begin(), entries.end());
}

std::string selfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The case the copy of this program runs, or -1 in the test itself.
int childCase()
{
    const char* value = std::getenv("HALVEX_CRASH_CASE");
    return value ? std::atoi(value) : -1;
}

class CrashSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* inherited = std::getenv("HALVEX_CRASH_TEST_FOLDER")) {
            path = inherited;
        } else {
            temp = std::make_unique<gametest::TempDir>();
            path = temp->path;
        }
    }

    // Runs this test again in a fresh copy of the program, which takes the crash path of case
    // caseNumber; whileRunning gets its process id. The exit status (128 + the signal), or -1
    // when it had to be killed.
    int crashInChild(int caseNumber = 0, const std::function<void(pid_t)>& whileRunning = {})
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const std::string n = std::to_string(caseNumber);
        gametest::Child child = gametest::start(selfPath(), {filter}, path,
                                                {"HALVEX_CRASH_CASE=" + n, "HALVEX_CRASH_TEST_FOLDER=" + path.string()},
                                                path / ("child" + n));
        if (whileRunning)
            whileRunning(child.pid);
        const int code = gametest::wait(child, childTimeoutSeconds);
        childErr = readFile(child.err);
        fs::remove(child.out);
        fs::remove(child.err);
        return code;
    }

    // In the child: the log in the folder with a line in it, then the reporter.
    void prepareChild()
    {
        ph::stopLogging();
        ph::logFilePath = (path / "Log.log").string();
        PH_LOG(ph::LogError) << "the last line before the crash";
        installCrashReporter(folder(), "Tarnwick");
    }
    std::string folder() const { return path.string() + "/"; }

    std::unique_ptr<gametest::TempDir> temp;
    fs::path path;
    std::string childErr;
};

// Through a pointer the optimizer cannot see through: a write near address 0, as a write to a
// member of a null object is.
void writeThroughNull()
{
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void throwUncaught() noexcept
{
    // Thrown from a function that may not throw: nothing can catch it.
    void (*thrower)() = [] { throw std::runtime_error("the cellar is flooded"); };
    thrower();
}

// Nothing is mapped there: the processor faults fetching the first instruction.
const std::uintptr_t garbageAddress = 0xdead0000;

// Returns into garbage: its own return address overwritten, as a stack buffer overrun leaves it.
[[gnu::naked, gnu::noinline]] void returnThroughASmashedStack()
{
    asm("movabs $0xdead0000, %rax\n\t"
        "mov %rax, (%rsp)\n\t"
        "ret");
}

// Calls through a corrupted function pointer.
void callThroughAGarbagePointer()
{
    void (*volatile target)() = reinterpret_cast<void (*)()>(garbageAddress);
    target();
}

template <class T>
T* opaque(T* pointer)
{
    asm volatile("" : "+r"(pointer) : : "memory");
    return pointer;
}

// A crash inside the allocator while it holds its lock, as heap corruption brings about.
void crashWithTheAllocatorLocked()
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator catches a corrupt chunk itself, before any lock of its own: here
    // the allocator never returns once the crash is under way, as a held lock makes it.
    static std::atomic<bool> stuck{false};
    __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, std::size_t) {
            while (stuck)
                pause();
        },
        [](const volatile void*) {
            while (stuck)
                pause();
        });
    stuck = true;
    writeThroughNull();
#else
    // glibc locks the arena for chunks too big for the thread cache once the process has had a
    // second thread.
    std::thread([] {}).join();
    char* chunk = opaque(static_cast<char*>(std::malloc(4000)));
    void* after = opaque(std::malloc(4000));  // keeps the chunk off the top of the heap
    // The next chunk loses its "previous in use" bit, as an overrun of this chunk clears it:
    // free() finds that out with the arena locked and aborts there.
    const std::size_t size = reinterpret_cast<std::size_t*>(chunk)[-1] & ~std::size_t{7};
    std::size_t* next = opaque(reinterpret_cast<std::size_t*>(chunk - 2 * sizeof(std::size_t) + size));
    next[1] &= ~std::size_t{1};
    std::free(chunk);
    std::free(after);
#endif
}

const int allocatorCrashSignal =
#ifdef __SANITIZE_ADDRESS__
    SIGSEGV;
#else
    SIGABRT;
#endif

TEST_F(CrashSnapshotTest, ANullWriteLeavesTheNextFreeSnapshotWithTheReportAndTheLog)
{
    if (childCase() >= 0) {
        prepareChild();
        // A second installation changes nothing.
        installCrashReporter("/nonexistent/", "Other");
        writeThroughNull();
        return;
    }
    writeFile(path / "memory.dmp0.zip", "first");
    writeFile(path / "memory.dmp1.zip", "second");
    EXPECT_EQ(crashInChild(), 128 + SIGSEGV) << childErr;

    EXPECT_EQ(readFile(path / "memory.dmp0.zip"), "first");
    EXPECT_EQ(readFile(path / "memory.dmp1.zip"), "second");
    auto entries = unzipAll(path / "memory.dmp2.zip");
    ASSERT_EQ(entries.size(), 2u);
    const std::string& report = entries["report.txt"];
    EXPECT_NE(report.find("Application: Tarnwick"), std::string::npos) << report;
    EXPECT_NE(report.find("Version: "), std::string::npos);
    EXPECT_NE(report.find("SIGSEGV"), std::string::npos);
    EXPECT_NE(report.find("code 1, address 0x10\n"), std::string::npos);
    EXPECT_NE(report.find("Memory map:\n"), std::string::npos);
    EXPECT_NE(report.find("Backtrace:\n#0 "), std::string::npos);
    const std::string log = readFile(path / "Log.log");
    EXPECT_NE(log.find("the last line before the crash"), std::string::npos);
    EXPECT_EQ(entries["log.txt"], log);
}

TEST_F(CrashSnapshotTest, AnUncaughtExceptionIsReportedAndEndsWithAbort)
{
    if (childCase() >= 0) {
        prepareChild();
        throwUncaught();
        return;
    }
    EXPECT_EQ(crashInChild(), 128 + SIGABRT) << childErr;

    auto entries = unzipAll(path / "memory.dmp0.zip");
    const std::string& report = entries["report.txt"];
    EXPECT_NE(report.find("uncaught exception of type std::runtime_error: the cellar is flooded"), std::string::npos)
        << report;
    EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
}

TEST_F(CrashSnapshotTest, TerminateWithoutAnExceptionAndAFailedSnapshotStillLeaveTheLog)
{
    // The reporter cannot write its archive: a fresh one holds the log alone.
    if (childCase() >= 0) {
        prepareChild();
        compat::crash::test::failNextSnapshot();
        std::terminate();
    }
    EXPECT_EQ(crashInChild(), 128 + SIGABRT) << childErr;

    auto entries = unzipAll(path / "memory.dmp0.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
}

// A stack that cannot be unwound makes the unwinder itself fault: the report's head, the memory
// map and the log are gathered before it, and the archive is still written.
TEST_F(CrashSnapshotTest, AStackThatCannotBeUnwoundStillLeavesTheArchive)
{
    struct Case {
        const char* what;
        void (*crash)();
        bool onAnotherThread;
    };
    const Case cases[] = {
        {"a smashed return address", &returnThroughASmashedStack, false},
        {"a call through a garbage pointer", &callThroughAGarbagePointer, false},
        {"a smashed return address on another thread", &returnThroughASmashedStack, true},
        {"a call through a garbage pointer on another thread", &callThroughAGarbagePointer, true},
    };
    if (childCase() >= 0) {
        const Case& c = cases[childCase()];
        prepareChild();
        if (c.onAnotherThread)
            std::thread(c.crash).join();
        else
            c.crash();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].what);
        fs::remove(path / "memory.dmp0.zip");
        EXPECT_EQ(crashInChild(i), 128 + SIGSEGV) << childErr;
        auto entries = unzipAll(path / "memory.dmp0.zip");
        ASSERT_EQ(entries.size(), 2u);
        const std::string& report = entries["report.txt"];
        EXPECT_EQ(report.rfind("Crash report\nApplication: Tarnwick\n", 0), 0u) << report;
        EXPECT_NE(report.find("SIGSEGV"), std::string::npos);
        EXPECT_NE(report.find("address 0xdead0000\n"), std::string::npos);
        EXPECT_NE(report.find("Memory map:\n"), std::string::npos);
        EXPECT_NE(report.find("Backtrace:\n"), std::string::npos);
        EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
        EXPECT_NE(entries["log.txt"].find("the last line before the crash"), std::string::npos);
    }
}

TEST_F(CrashSnapshotTest, ACrashInsideTheLockedAllocatorStillLeavesTheArchive)
{
    if (childCase() >= 0) {
        prepareChild();
        crashWithTheAllocatorLocked();
        return;
    }
    EXPECT_EQ(crashInChild(), 128 + allocatorCrashSignal) << childErr;
#ifndef __SANITIZE_ADDRESS__
    // The check that failed is one that glibc makes with the arena locked.
    EXPECT_NE(childErr.find("double free or corruption (!prev)"), std::string::npos) << childErr;
#endif
    auto entries = unzipAll(path / "memory.dmp0.zip");
    ASSERT_EQ(entries.size(), 2u);
    const std::string& report = entries["report.txt"];
    EXPECT_NE(report.find(allocatorCrashSignal == SIGABRT ? "SIGABRT" : "SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("Backtrace:\n#0 "), std::string::npos);
    EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
}

// "log.txt" is this run's log: the lines still held in memory when the log file has not been
// opened yet, nothing when the run has made no record, never the file an older run left.
TEST_F(CrashSnapshotTest, TheLogEntryHoldsThisRunsRecordsOnly)
{
    const std::string olderRun = "12:00:00.000 ERROR: a line of an older run\n";
    if (childCase() >= 0) {
        ph::stopLogging();
        ph::logFilePath = (path / "Log.log").string();
        if (childCase() == 2) {
            ph::holdLogFile();
            PH_LOG(ph::LogError) << "held until the log file is known";
        }
        installCrashReporter(folder(), "Tarnwick");
        std::raise(SIGFPE);
        return;
    }
    struct Case {
        const char* what;
        bool olderLog;
        const char* expected;  // in the entry, or "" for an empty entry
    };
    const Case cases[] = {
        {"no record, no log file", false, ""},
        {"no record, an older run's log file", true, ""},
        {"records held in memory, an older run's log file", true, "ERROR: held until the log file is known\n"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        fs::remove(path / "memory.dmp0.zip");
        fs::remove(path / "Log.log");
        if (cases[i].olderLog)
            writeFile(path / "Log.log", olderRun);
        EXPECT_EQ(crashInChild(i), 128 + SIGFPE) << childErr;
        auto entries = unzipAll(path / "memory.dmp0.zip");
        ASSERT_EQ(entries.count("log.txt"), 1u);
        const std::string& log = entries["log.txt"];
        if (*cases[i].expected) {
            EXPECT_NE(log.find("INFO : [Log started]\n"), std::string::npos) << log;
            EXPECT_NE(log.find(cases[i].expected), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        EXPECT_EQ(log.find("older run"), std::string::npos) << log;
        EXPECT_NE(entries["report.txt"].find("SIGFPE"), std::string::npos);
        // The crash made no log file and left the older one alone.
        EXPECT_EQ(fs::exists(path / "Log.log"), cases[i].olderLog);
        if (cases[i].olderLog) {
            EXPECT_EQ(readFile(path / "Log.log"), olderRun);
        }
    }
}

// A fatal signal sent by another process has no fault address: the report names the sender.
TEST_F(CrashSnapshotTest, ASignalFromAnotherProcessNamesItsSender)
{
    struct Case {
        const char* what;
        int signal;
        int code;
    };
    const Case cases[] = {
        {"kill", SIGSEGV, SI_USER},
        {"sigqueue", SIGBUS, SI_QUEUE},
        {"tgkill", SIGILL, SI_TKILL},
    };
    const fs::path ready = path / "ready";
    if (childCase() >= 0) {
        prepareChild();
        writeFile(ready, "");
        for (;;)
            pause();
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        fs::remove(path / "memory.dmp0.zip");
        fs::remove(ready);
        const int code = crashInChild(i, [&](pid_t child) {
            for (double waited = 0; !fs::exists(ready) && waited < childTimeoutSeconds; waited += 0.01)
                usleep(10000);
            if (i == 0)
                kill(child, cases[i].signal);
            else if (i == 1)
                sigqueue(child, cases[i].signal, sigval{7});
            else
                syscall(SYS_tgkill, child, child, cases[i].signal);
        });
        EXPECT_EQ(code, 128 + cases[i].signal) << childErr;
        auto entries = unzipAll(path / "memory.dmp0.zip");
        ASSERT_EQ(entries.size(), 2u);
        const std::string& report = entries["report.txt"];
        const std::string error = "Error: signal " + std::to_string(cases[i].signal) + " " +
                                  "SIG" + sigabbrev_np(cases[i].signal) + " (" + sigdescr_np(cases[i].signal) +
                                  "), code " + std::to_string(cases[i].code) + ", sent by process " +
                                  std::to_string(getpid()) + " (uid " + std::to_string(getuid()) + ")\n";
        const std::size_t line = report.find("Error: ");
        ASSERT_NE(line, std::string::npos) << report;
        EXPECT_EQ(report.substr(line, report.find('\n', line) + 1 - line), error);
        EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
    }
}

}  // namespace
