// The crash reporter layer in child processes that really crash: fatal signals on the
// alternate stack (a stack overflow too), the pre-error handler, what reaches standard error,
// a second fault while saving, and the exit status.

#include "compat/crash/BugTrap.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The process id keeps test programs that run at the same time from sharing a marker file.
std::string markerPath()
{
    return "/tmp/halvex-crash-marker-" + std::to_string(getpid());
}

// The handler leaves a marker (one file per test process) and the report it sees.
void leaveMarker(std::intptr_t parameter)
{
    // Without the variable, or when the file cannot be opened, nothing is written and the crash
    // goes on as usual.
    const char* name = std::getenv("HALVEX_CRASH_MARKER");
    if (std::FILE* f = name ? std::fopen(name, "w") : nullptr) {
        std::fprintf(f, "%ld\n%s", static_cast<long>(parameter), BT_GetReportText());
        std::fclose(f);
    }
}

void faultWhileSaving(std::intptr_t)
{
    std::raise(SIGBUS);
}

class BugTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In this style the child starts the test program afresh and runs SetUp again, under a
        // process id of its own.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The parent finds the variable unset and publishes its path. The child inherits it and
        // must use that path, since markerPath() would give it another one and the parent would
        // find no marker.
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
    static void install(int activity, BT_ErrHandler handler)
    {
        BT_SetAppName("Crasher");
        // The 7 comes back as the handler's parameter, and leaveMarker writes it as the first line
        // of the marker.
        BT_SetPreErrHandler(handler, 7);
        BT_SetActivityType(activity);
        BT_SetFlags(BTF_DESCRIBEERROR | BTF_DETAILEDMODE);
        BT_InstallSehFilter();
    }

    std::string marker;
};

int recurse(volatile int depth)
{
    // The volatile block makes every call take at least 4 KB of stack, and reading it after the
    // recursive call keeps the recursion from becoming a loop.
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
    // The child is dead by now, so the marker file is how its handler's view of the report reaches
    // the parent.
    const std::string seen = readMarker();
    EXPECT_EQ(seen.rfind("7\nCrash report", 0), 0u) << seen;
    EXPECT_NE(seen.find("SIGSEGV"), std::string::npos);
    EXPECT_NE(seen.find("Memory map:"), std::string::npos);
}

TEST_F(BugTrapTest, SavingSilentlyPrintsNothingAndEndsWithTheSignal)
{
    // One marker serves all three signals, because leaveMarker opens it with "w" and so replaces
    // the previous report.
    for (int sig : {SIGILL, SIGBUS, SIGABRT}) {
        EXPECT_EXIT(
            {
                install(BTA_SAVEREPORT, &leaveMarker);
                std::raise(sig);
            },
            ::testing::KilledBySignal(sig), "^$")
            << sig;
        // sigabbrev_np gives the name without its prefix, "ILL" for SIGILL, which is found inside
        // the full name too.
        EXPECT_NE(readMarker().find(sigabbrev_np(sig)), std::string::npos) << sig;
    }
}

TEST_F(BugTrapTest, ASecondFaultWhileSavingGoesStraightToItsDefaultAction)
{
    // SIGFPE starts the report and the handler then raises SIGBUS. Ending with SIGBUS shows that
    // the second signal took effect instead of being caught again.
    EXPECT_EXIT(
        {
            install(BTA_SHOWUI, &faultWhileSaving);
            std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

TEST_F(BugTrapTest, ASnapshotOnRequestIsAZipWithTheReport)
{
    const std::string path = marker + ".zip";
    BT_SetAppName("Crasher");
    ASSERT_TRUE(BT_SaveSnapshot(path.c_str()));
    unzFile zip = unzOpen(path.c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzLocateFile(zip, "report.txt", 1), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    // The zero fill and the byte held back from the read keep the text terminated for strstr.
    char text[512] = {};
    EXPECT_GT(unzReadCurrentFile(zip, text, sizeof text - 1), 0);
    unzCloseCurrentFile(zip);
    unzClose(zip);
    EXPECT_NE(std::strstr(text, "Application: Crasher"), nullptr);
    EXPECT_NE(std::strstr(text, "Error: none"), nullptr);
    std::remove(path.c_str());
    EXPECT_FALSE(BT_SaveSnapshot("/nonexistent-folder/x.zip"));
}

}  // namespace
