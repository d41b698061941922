/*
 * Checks when the log file comes into being, what it holds and what other code can learn from it.
 * A record above the current verbosity is dropped unbuilt; the first one let through starts the
 * log, which opens the file at ph::logFilePath or, during a hold, keeps its lines in memory. Path,
 * verbosity and the running log are shared by the whole process, so the fixture stops logging
 * before it changes the path and puts the settings back afterwards. The last test uses no log file
 * and drives the debug output appender directly.
 */
#include "platform/AutoreleasePool.h"
#include "platform/DebugOutputAppender.h"
#include "platform/LogRecord.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace {

// A newline at the end of the file adds no empty entry, so a started log with one record gives 2
// lines.
std::vector<std::string> linesOf(const ph::string& path)
{
    const auto bytes = phtest::readFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LogRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends a log that earlier code may have started, so that the next record opens one at the
        // path set here.
        ph::stopLogging();
        saved = ph::logFilePath;
        ph::logFilePath = folder / "Log.log";
    }
    void TearDown() override
    {
        // The log is stopped while the scratch folder still exists; the folder goes with the
        // fixture object, after TearDown.
        ph::stopLogging();
        ph::logFilePath = saved;
        ph::logVerbosity = 0;
    }
    phtest::ScratchFolder folder;
    ph::string saved;
};

TEST_F(LogRecordTest, TheFirstErrorRecordStartsTheLogInItsLayout)
{
    EXPECT_FALSE(phtest::fileExists(ph::logFilePath));
    PH_LOG(ph::LogError) << "file not found " << "data/x.png" << ' ' << 42;
    const auto lines = linesOf(ph::logFilePath);
    ASSERT_EQ(lines.size(), 2u);
    // The layout pads the level to five characters, hence the blank between INFO and the colon.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d{3} INFO : \[Log started\])")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d:\d\d:\d\d\.\d{3} ERROR: file not found data/x\.png 42)")))
        << lines[1];
}

TEST_F(LogRecordTest, ANewRunTruncatesThePreviousLog)
{
    PH_LOG(ph::LogError) << "first run";
    ph::stopLogging();
    PH_LOG(ph::LogError) << "second run";
    const auto lines = linesOf(ph::logFilePath);
    // Each run writes its start line and one record, so appending would have given 4 lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("second run"), std::string::npos);
}

int formatted = 0;
// Counts how often the operands of a log statement are evaluated.
int sideEffect()
{
    return ++formatted;
}

TEST_F(LogRecordTest, RecordsAboveTheVerbosityAreNotBuilt)
{
    formatted = 0;
    PH_LOG(ph::LogInfo) << "never " << sideEffect();
    PH_LOG(ph::LogTrace) << "never " << sideEffect();
    // PH_LOG skips the whole streaming expression, calls among its operands included, so nothing
    // the program needs may be done inside a log statement.
    EXPECT_EQ(formatted, 0);
    EXPECT_FALSE(ph::logStarted);
    EXPECT_FALSE(phtest::fileExists(ph::logFilePath));

    // Index 2 of the level table is 20000, the INFO level of log4cplus.
    ph::logVerbosity = 2;
    PH_LOG(ph::LogInfo) << "now " << sideEffect();
    EXPECT_EQ(formatted, 1);
    const auto lines = linesOf(ph::logFilePath);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("INFO : now 1"), std::string::npos);
}

TEST_F(LogRecordTest, LevelTableAndUntouchedGlobals)
{
    ph::AutoreleasePool pool;
    ph::startLogging();
    // Starting the log must leave the caller's pool as the current one.
    EXPECT_EQ(ph::AutoreleasePool::current, &pool);
    // The log4cplus values of ERROR, WARN, INFO, DEBUG and TRACE: a higher index means a more
    // detailed record.
    const int expected[] = {40000, 30000, 20000, 10000, 0};
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(ph::logLevelTable[level], expected[level]) << level;
    EXPECT_EQ(ph::logPattern, "%d{%H:%M:%S.%q} %-5p: %m%n");
    EXPECT_TRUE(log4cplus::Logger::getRoot().getAppender("FileLogger"));
    EXPECT_TRUE(log4cplus::Logger::getRoot().getAppender("Win32DebugLogger"));
}

TEST_F(LogRecordTest, AHeldLogStartsOnThePathSetLaterWithTheEarlierLines)
{
    const ph::string early = ph::logFilePath;
    const ph::string final = folder / "user/Log.log";
    phtest::makeFolder(folder / "user");
    ph::holdLogFile();
    PH_LOG(ph::LogError) << "before the folder was known";
    EXPECT_FALSE(phtest::fileExists(early));
    // Naming the file ends the hold: the file is opened and the kept lines go in ahead of later
    // ones.
    ph::setLogFilePath(final);
    EXPECT_FALSE(ph::logFileHeld());
    PH_LOG(ph::LogError) << "after";
    auto lines = linesOf(final);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("[Log started]"), std::string::npos);
    EXPECT_NE(lines[1].find("ERROR: before the folder was known"), std::string::npos);
    EXPECT_NE(lines[2].find("ERROR: after"), std::string::npos);
    EXPECT_FALSE(phtest::fileExists(early));

    // Held lines whose file is never named are written to the path as it stands at the end.
    ph::stopLogging();
    // Set before the hold begins, the path is merely remembered; stopLogging further down creates
    // the file there.
    ph::logFilePath = early;
    ph::holdLogFile();
    PH_LOG(ph::LogError) << "the program ended early";
    EXPECT_FALSE(phtest::fileExists(early));
    ph::stopLogging();
    lines = linesOf(early);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("the program ended early"), std::string::npos);
    ph::setLogFilePath(early);  // not held any more
}

// What a crash snapshot packs: the lines held in memory until this run's file is open, then that
// file (named from the working folder when the path is relative), never an older run's file.
TEST_F(LogRecordTest, ACrashSnapshotSeesThisRunsFileOrTheLinesHeldBeforeIt)
{
    // Takes a new snapshot on each call and copies the held text by its size, not up to a null
    // character.
    auto held = [] {
        const ph::LogSnapshot log = ph::logSnapshot();
        return std::string(log.heldLines, log.heldSize);
    };
    // The old file lies at the very path the log would use, yet it is not reported, as this run
    // has not opened it.
    phtest::writeFile(ph::logFilePath, "an older run\n");
    EXPECT_EQ(ph::logSnapshot().filePath, nullptr);
    EXPECT_EQ(held(), "");

    ph::holdLogFile();
    PH_LOG(ph::LogError) << "held back";
    EXPECT_EQ(ph::logSnapshot().filePath, nullptr);
    const std::string lines = held();
    EXPECT_TRUE(std::regex_match(lines, std::regex(R"(\S+ INFO : \[Log started\]\n\S+ ERROR: held back\n)"))) << lines;

    const ph::string final = folder / "user/Log.log";
    phtest::makeFolder(folder / "user");
    ph::setLogFilePath(final);
    ASSERT_NE(ph::logSnapshot().filePath, nullptr);
    EXPECT_EQ(ph::string(ph::logSnapshot().filePath), final);
    EXPECT_EQ(held(), "");
    const auto bytes = phtest::readFile(final);
    // The held text reaches the file byte for byte, with the time stamps it was first given.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), lines);

    ph::stopLogging();
    EXPECT_EQ(ph::logSnapshot().filePath, nullptr);

    // Given a null buffer, getcwd allocates the result, which is freed at the end.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    ph::logFilePath = "Log.log";
    PH_LOG(ph::LogError) << "relative";
    const char* named = ph::logSnapshot().filePath;
    // The null check keeps ph::string from being built on a null pointer when no file is reported.
    EXPECT_EQ(ph::string(named ? named : ""), folder.path() + "/Log.log");
    ph::stopLogging();
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
}

TEST_F(LogRecordTest, ErrorRecordsAreCountedAndTheLatestKept)
{
    // The count runs for the whole process and earlier tests may have raised it, so the difference
    // is what is compared.
    const unsigned long before = ph::errorRecordCount();
    // At 2 the INFO record passes the verbosity check, so it is its level that keeps it out of the
    // count.
    ph::logVerbosity = 2;
    PH_LOG(ph::LogInfo) << "not an error";
    EXPECT_EQ(ph::errorRecordCount(), before);
    PH_LOG(ph::LogError) << "first " << 1;
    PH_LOG(ph::LogError) << "second " << 2;
    EXPECT_EQ(ph::errorRecordCount(), before + 2);
    // The bare message is kept, without time or level.
    EXPECT_EQ(ph::lastErrorText(), "second 2");
}

TEST(DebugOutputAppenderTest, WritesToStandardErrorOnlyWhenSwitchedOn)
{
    log4cplus::spi::InternalLoggingEvent event("root", log4cplus::ERROR_LOG_LEVEL, "boom", nullptr, -1);
    for (const char* value : {"1", "0", ""}) {
        ::setenv("HALVEX_DEBUG_LOG", value, 1);
        // Each value gets an appender of its own, built after the variable is set, so no setting
        // carries over from the previous round.
        log4cplus::SharedAppenderPtr appender(new ph::DebugOutputAppender());
        appender->setLayout(std::make_unique<log4cplus::PatternLayout>("%-5p: %m%n"));
        ::testing::internal::CaptureStderr();
        appender->doAppend(event);
        const std::string out = ::testing::internal::GetCapturedStderr();
        // "1" turns the output on and the other values do not. ERROR fills all five columns, so no
        // blank stands before the colon.
        EXPECT_EQ(out, ph::string(value) == "1" ? "ERROR: boom\n" : "") << "HALVEX_DEBUG_LOG=" << value;
        appender->close();
    }
    ::unsetenv("HALVEX_DEBUG_LOG");
}

}  // namespace
