// Crash snapshots in a child process that really crashes: the archive in the program folder
// holds the reporter's text report and the log as "log.txt", and the program still ends with
// the crash's own signal.

#include "GameProcess.h"

#include "compat/crash/TestHooks.h"
#include "game/CrashReporter.h"
#include "platform/LogRecord.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;
using gametest::writeFile;

// The entries of a zip archive by name; empty when it does not open.
std::map<std::string, std::string> unzipAll(const fs::path& path)
{
    std::map<std::string, std::string> entries;
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string data(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            const int got = data.empty() ? 0 : unzReadCurrentFile(zip, &data[0], static_cast<unsigned>(data.size()));
            data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            unzCloseCurrentFile(zip);
        }
        entries[name] = data;
    }
    unzClose(zip);
    return entries;
}

// Each crash runs in a fresh copy of this program (the thread-safe death-test style), which
// runs the test again up to the crash: the folder reaches it through the environment.
class CrashSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv("HALVEX_CRASH_TEST_FOLDER")) {
            path = inherited;
        } else {
            temp = std::make_unique<gametest::TempDir>();
            path = temp->path;
            setenv("HALVEX_CRASH_TEST_FOLDER", path.c_str(), 1);
        }
    }
    void TearDown() override
    {
        if (temp)
            unsetenv("HALVEX_CRASH_TEST_FOLDER");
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

TEST_F(CrashSnapshotTest, ANullWriteLeavesTheNextFreeSnapshotWithTheReportAndTheLog)
{
    writeFile(path / "memory.dmp0.zip", "first");
    writeFile(path / "memory.dmp1.zip", "second");
    EXPECT_EXIT(
        {
            prepareChild();
            // A second installation changes nothing.
            installCrashReporter("/nonexistent/", "Other");
            writeThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    EXPECT_EQ(readFile(path / "memory.dmp0.zip"), "first");
    EXPECT_EQ(readFile(path / "memory.dmp1.zip"), "second");
    auto entries = unzipAll(path / "memory.dmp2.zip");
    ASSERT_EQ(entries.size(), 2u);
    const std::string& report = entries["report.txt"];
    EXPECT_NE(report.find("Application: Tarnwick"), std::string::npos) << report;
    EXPECT_NE(report.find("Version: "), std::string::npos);
    EXPECT_NE(report.find("SIGSEGV"), std::string::npos);
    EXPECT_NE(report.find("address 0x10"), std::string::npos);
    EXPECT_NE(report.find("Backtrace:\n#0 "), std::string::npos);
    const std::string log = readFile(path / "Log.log");
    EXPECT_NE(log.find("the last line before the crash"), std::string::npos);
    EXPECT_EQ(entries["log.txt"], log);
}

TEST_F(CrashSnapshotTest, AnUncaughtExceptionIsReportedAndEndsWithAbort)
{
    EXPECT_EXIT(
        {
            prepareChild();
            throwUncaught();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    auto entries = unzipAll(path / "memory.dmp0.zip");
    const std::string& report = entries["report.txt"];
    EXPECT_NE(report.find("uncaught exception of type std::runtime_error: the cellar is flooded"), std::string::npos)
        << report;
    EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
}

TEST_F(CrashSnapshotTest, TerminateWithoutAnExceptionAndAFailedSnapshotStillLeaveTheLog)
{
    // The reporter cannot write its archive: a fresh one holds the log alone.
    EXPECT_EXIT(
        {
            prepareChild();
            compat::crash::test::failNextSnapshot();
            std::terminate();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    auto entries = unzipAll(path / "memory.dmp0.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries["log.txt"], readFile(path / "Log.log"));
}

TEST_F(CrashSnapshotTest, WithoutALogTheEntryIsEmptyAndNoLogIsMade)
{
    EXPECT_EXIT(
        {
            ph::stopLogging();
            ph::logFilePath = (path / "Log.log").string();
            installCrashReporter(folder(), "Tarnwick");
            std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "");

    auto entries = unzipAll(path / "memory.dmp0.zip");
    ASSERT_EQ(entries.count("log.txt"), 1u);
    EXPECT_EQ(entries["log.txt"], "");
    EXPECT_NE(entries["report.txt"].find("SIGFPE"), std::string::npos);
    EXPECT_FALSE(fs::exists(path / "Log.log"));
}

}  // namespace
