// The crash reporter layer in child processes that really crash: fatal signals on the
// alternate stack (a stack overflow too), the pre-error handler, what reaches standard error,
// a fault or a hang while saving, and the exit status.

#include "compat/crash/BugTrap.h"
#include "compat/crash/TestHooks.h"
#include "tests/compat/crash/ZipEntries.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each crash happens in a child process, because it ends the process it occurs in, and the parent
// judges what is left: the ending signal, the standard error text and a marker file. The marker's
// path travels in HALVEX_CRASH_MARKER, which the child inherits; leaveMarker writes there as the
// pre-error handler and readMarker loads it in the parent. Children start through EXPECT_EXIT, or
// through runCrashing where a hang needs a time limit. The snapshot test crashes nothing and calls
// the archive functions in the test process itself.
std::string markerPath()
{
    return "/tmp/halvex-crash-marker-" + std::to_string(getpid());
}

// The handler leaves a marker (one file per test process) and the report it sees.
void leaveMarker(std::intptr_t parameter)
{
    // Taken from the environment, since a re-executed child has its own process id and
    // markerPath() would name a different file there.
    const char* name = std::getenv("HALVEX_CRASH_MARKER");
    if (std::FILE* f = name ? std::fopen(name, "w") : nullptr) {
        // The parameter goes on the first line and the report after it: install() registers 7, so
        // a good marker starts with 7 and then "Crash report".
        std::fprintf(f, "%ld\n%s", static_cast<long>(parameter), BT_GetReportText());
        std::fclose(f);
    }
}

void faultWhileSaving(std::intptr_t)
{
    std::raise(SIGBUS);
}

// pause() returns after a caught signal, so the loop is what keeps this handler from ending by
// itself.
void hangWhileSaving(std::intptr_t)
{
    for (;;)
        pause();
}

struct Outcome {
    int status = 0;  // 128 + the signal that ended the child; -1 when it had to be killed
    std::string err;
};

// Runs body in a forked child with its standard error kept; the child is killed when it has not
// ended after a generous time.
Outcome runCrashing(const std::function<void()>& body)
{
    const double timeoutSeconds = 120;
    char errPath[] = "/tmp/halvex-crash-err-XXXXXX";
    const int errFile = mkstemp(errPath);
    const pid_t child = fork();
    if (child == 0) {
        dup2(errFile, STDERR_FILENO);
        body();
        // Reached only when body returns without crashing. _exit skips the exit handlers and stdio
        // buffers copied from the parent, and status 0 cannot match an expected 128 + signal.
        _exit(0);
    }
    close(errFile);
    Outcome outcome;
    // No real result is -1, as WEXITSTATUS gives 0 to 255, so it can mark a child that is still
    // running.
    outcome.status = -1;
    int status = 0;
    for (double waited = 0; waited < timeoutSeconds; waited += 0.01) {
        if (waitpid(child, &status, WNOHANG) == child) {
            outcome.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            break;
        }
        usleep(10000);
    }
    if (outcome.status == -1) {
        kill(child, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait ends and leaves no zombie.
        waitpid(child, &status, 0);
    }
    std::ifstream in(errPath, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    outcome.err = all.str();
    std::remove(errPath);
    return outcome;
}

class BugTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // In the threadsafe style the child runs the test binary again, SetUp included. It finds
        // the variable already set and must keep that path, or the parent would look for the
        // marker in the wrong place.
        if (!std::getenv("HALVEX_CRASH_MARKER")) {
            marker = markerPath();
            setenv("HALVEX_CRASH_MARKER", marker.c_str(), 1);
        } else {
            marker = std::getenv("HALVEX_CRASH_MARKER");
        }
        std::remove(marker.c_str());
    }
    void TearDown() override
    {
        std::remove(marker.c_str());
        unsetenv("HALVEX_CRASH_MARKER");
    }
    // A missing marker reads as an empty string, so the caller's search fails with a normal test
    // message.
    std::string readMarker()
    {
        std::string text;
        if (std::FILE* f = std::fopen(marker.c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }
    // Called inside the crashing children, so the filter and its signal handlers do not stay
    // behind in the test process.
    static void install(int activity, BT_ErrHandler handler)
    {
        BT_SetAppName("Crasher");
        BT_SetPreErrHandler(handler, 7);
        BT_SetActivityType(activity);
        BT_SetFlags(BTF_DESCRIBEERROR | BTF_DETAILEDMODE);
        BT_InstallSehFilter();
    }

    std::string marker;
};

// Exhausts the stack: each call holds a 4096-byte block, and adding block[0] after the inner call
// keeps it from being a tail call. An 8 MiB stack lasts for roughly 2000 calls.
int recurse(volatile int depth)
{
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (depth < 0)  // never: the stack runs out first
        return block[0];
    return recurse(depth + 1) + block[0];
}

TEST_F(BugTrapTest, AStackOverflowIsCaughtOnTheAlternateStack)
{
    EXPECT_EXIT(
        {
            install(BTA_SHOWUI, &leaveMarker);
            recurse(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "Crash report\nApplication: Crasher\n");
    const std::string seen = readMarker();
    EXPECT_EQ(seen.rfind("7\nCrash report", 0), 0u) << seen;
    EXPECT_NE(seen.find("SIGSEGV"), std::string::npos);
    EXPECT_NE(seen.find("Memory map:"), std::string::npos);
}

TEST_F(BugTrapTest, SavingSilentlyPrintsNothingAndEndsWithTheSignal)
{
    for (int sig : {SIGILL, SIGBUS, SIGABRT}) {
        EXPECT_EXIT(
            {
                install(BTA_SAVEREPORT, &leaveMarker);
                std::raise(sig);
            },
            ::testing::KilledBySignal(sig), "^$")
            << sig;
        // Silence covers standard error only; the handler still gets the report. sigabbrev_np
        // gives "ILL" for SIGILL, which is found inside the full name.
        EXPECT_NE(readMarker().find(sigabbrev_np(sig)), std::string::npos) << sig;
    }
}

// The handling goes on past a step that faults or hangs, and still ends with the first signal.
TEST_F(BugTrapTest, AFaultOrAHangInThePreErrorHandlerEndsThatStepOnly)
{
    struct Case {
        BT_ErrHandler handler;
        const char* note;
    };
    const Case cases[] = {
        {&faultWhileSaving, "[the pre-error handler was cut short by signal 7 SIGBUS]\n"},
        {&hangWhileSaving, "[the pre-error handler did not end within 1 seconds]\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runCrashing([&] {
            // Set in the child, so the parent's watchdog is unchanged; one second is also the
            // figure the hang note quotes.
            compat::crash::test::setWatchdogSeconds(1);
            install(BTA_SHOWUI, c.handler);
            std::raise(SIGFPE);
        });
        // The first signal must win: SIGFPE is 8, so the status is 136 even when the handler
        // raised SIGBUS on the way.
        EXPECT_EQ(outcome.status, 128 + SIGFPE) << outcome.err;
        const std::size_t note = outcome.err.find(c.note);
        EXPECT_NE(note, std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("Error: signal 8 SIGFPE"), std::string::npos) << outcome.err;
        // Searching from the note onwards proves that the backtrace was written after the failed
        // step, not before it.
        EXPECT_NE(outcome.err.find("\nBacktrace:\n#0 ", note), std::string::npos) << outcome.err;
    }
}

using crashtest::unzipAll;

// Outside an error the archive calls write at once.
TEST_F(BugTrapTest, ASnapshotOnRequestIsAZipWithTheReportAndTheEntriesAdded)
{
    const std::string path = marker + ".zip";
    const std::string fresh = marker + "-fresh.zip";
    const std::string file = marker + ".txt";
    BT_SetAppName("Crasher");
    ASSERT_TRUE(BT_SaveSnapshot(path.c_str()));
    EXPECT_TRUE(BT_AddSnapshotData(path.c_str(), "extra.txt", "abc", 3));
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the archive call reads it.
    std::ofstream(file, std::ios::binary) << "from a file\n";
    EXPECT_TRUE(BT_AddSnapshotFile(path.c_str(), "file.txt", file.c_str()));
    // A source file that cannot be read still counts as added, with an empty entry under its name.
    EXPECT_TRUE(BT_AddSnapshotFile(path.c_str(), "missing.txt", (file + ".none").c_str()));
    auto entries = unzipAll(path);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].first, "report.txt");
    EXPECT_NE(entries[0].second.find("Application: Crasher"), std::string::npos);
    EXPECT_NE(entries[0].second.find("Error: none"), std::string::npos);
    EXPECT_EQ(entries[1], std::make_pair(std::string("extra.txt"), std::string("abc")));
    EXPECT_EQ(entries[2], std::make_pair(std::string("file.txt"), std::string("from a file\n")));
    EXPECT_EQ(entries[3], std::make_pair(std::string("missing.txt"), std::string()));

    // No archive to add to: a fresh one.
    EXPECT_TRUE(BT_AddSnapshotData(fresh.c_str(), "alone.txt", "x", 1));
    entries = unzipAll(fresh);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "alone.txt");

    for (const std::string& made : {path, fresh, file})
        std::remove(made.c_str());
    EXPECT_FALSE(BT_SaveSnapshot("/nonexistent-folder/x.zip"));
    EXPECT_FALSE(BT_AddSnapshotData("/nonexistent-folder/x.zip", "a", "", 0));
    EXPECT_FALSE(BT_AddSnapshotData(fresh.c_str(), "", "", 0));
}

}  // namespace
