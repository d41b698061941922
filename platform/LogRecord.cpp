#include "platform/LogRecord.h"

#include "platform/DebugOutputAppender.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <unistd.h>

namespace ph {

int logVerbosity = 0;
bool logStarted = false;
int logLevelTable[5] = {0, 0, 0, 0, 0};
string logFilePath = "Log.log";
const string logPattern = "%d{%H:%M:%S.%q} %-5p: %m%n";

namespace {

// Set when the program's LoggingScope has shut log4cplus down.
bool loggingShutDown = false;

// startLogging() reads this to choose the appender, so holdLogFile() has to come before the first
// record.
bool holdingFile = false;

const char* const fileAppenderName = "FileLogger";

// More than this many bytes held back are not kept; the file says how many lines went.
constexpr std::size_t maxHeldBytes = 4u << 20;

// The held lines: one buffer for the whole run, which a crash snapshot reads as it stands (an
// appended line counts once heldLength includes it).
char heldText[maxHeldBytes];
std::atomic<std::size_t> heldLength{0};

// This run's log file while it is open, for crash snapshots.
char openFilePath[4096];
std::atomic<bool> fileOpen{false};

std::mutex errorMutex;
unsigned long errorCount = 0;
string lastError;

// The file appender's stand-in while the log file is held: the formatted lines in memory.
class HeldFileAppender : public log4cplus::Appender {
public:
    HeldFileAppender() { heldLength.store(0); }
    ~HeldFileAppender() override { destructorImpl(); }
    void close() override { closed = true; }

    // The lines so far, and a note of those that did not fit.
    std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string lines(heldText, heldLength.load());
        if (dropped > 0)
            lines += "[" + std::to_string(dropped) + " lines written before the log file was known were dropped]\n";
        return lines;
    }

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        std::ostringstream formatted;
        layout->formatAndAppend(formatted, event);
        const std::string line = formatted.str();
        std::lock_guard<std::mutex> lock(mutex);
        const std::size_t length = heldLength.load();
        if (length + line.size() > maxHeldBytes) {
            ++dropped;
            return;
        }
        std::memcpy(heldText + length, line.data(), line.size());
        heldLength.store(length + line.size(), std::memory_order_release);
    }

private:
    std::mutex mutex;
    unsigned long dropped = 0;
};

// The file appender of the run; a crash snapshot packs its file while the file is open.
class RunFileAppender : public log4cplus::FileAppender {
public:
    RunFileAppender(const string& path, std::ios_base::openmode mode) : log4cplus::FileAppender(path, mode, true)
    {
        noteOpen(path);
    }
    ~RunFileAppender() override { destructorImpl(); }
    void close() override
    {
        fileOpen.store(false);
        log4cplus::FileAppender::close();
    }

protected:
    // The library opens the file again after a failed write.
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        log4cplus::FileAppender::append(event);
        if (out.is_open() != fileOpen.load())
            noteOpen(filename);
    }

private:
    void noteOpen(const string& path)
    {
        fileOpen.store(false);
        if (!out.is_open())
            return;
        string absolute = path;
        char folder[sizeof openFilePath];
        if (!path.empty() && path[0] != '/' && getcwd(folder, sizeof folder))
            absolute = string(folder) + "/" + path;
        std::snprintf(openFilePath, sizeof openFilePath, "%s", absolute.c_str());
        fileOpen.store(true, std::memory_order_release);
    }
};

log4cplus::SharedAppenderPtr makeFileAppender(const string& path, std::ios_base::openmode mode)
{
    log4cplus::SharedAppenderPtr file(new RunFileAppender(path, mode));
    file->setName(fileAppenderName);
    file->setLayout(std::make_unique<log4cplus::PatternLayout>(logPattern));
    return file;
}

// Takes the held appender out of the root logger and gives its lines; empty when the file is
// not held. The lines stay in memory (for a crash) until forgetHeldLines.
std::string takeHeldLines(log4cplus::Logger& root)
{
    log4cplus::SharedAppenderPtr appender = root.getAppender(fileAppenderName);
    auto* held = dynamic_cast<HeldFileAppender*>(appender.get());
    if (!held)
        return std::string();
    root.removeAppender(appender);
    appender->close();
    return held->text();
}

void forgetHeldLines()
{
    heldLength.store(0);
}

void writeFile(const string& path, const std::string& text)
{
    std::ofstream out(path, std::ios_base::binary | std::ios_base::trunc);
    out << text;
}

}  // namespace

void holdLogFile()
{
    holdingFile = true;
}

bool logFileHeld()
{
    return holdingFile;
}

void setLogFilePath(const string& path)
{
    logFilePath = path;
    if (!holdingFile)
        return;
    holdingFile = false;
    if (!logStarted)
        return;  // the first record opens the file on the path
    try {
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        const std::string held = takeHeldLines(root);
        writeFile(path, held);
        root.addAppender(makeFileAppender(path, std::ios_base::app));
        forgetHeldLines();
    } catch (...) {
    }
}

LogSnapshot logSnapshot()
{
    LogSnapshot log;
    if (fileOpen.load(std::memory_order_acquire)) {
        log.filePath = openFilePath;
    } else {
        log.heldLines = heldText;
        log.heldSize = heldLength.load(std::memory_order_acquire);
    }
    return log;
}

unsigned long errorRecordCount()
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return errorCount;
}

string lastErrorText()
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return lastError;
}

void startLogging()
{
    // Once the program's scope has ended logging must not restart; logStarted stays false and the
    // record's destructor drops the text.
    if (logStarted || loggingShutDown)
        return;
    try {
        log4cplus::initialize();
        log4cplus::Logger root = log4cplus::Logger::getRoot();

        if (holdingFile) {
            log4cplus::SharedAppenderPtr held(new HeldFileAppender());
            held->setName(fileAppenderName);
            held->setLayout(std::make_unique<log4cplus::PatternLayout>(logPattern));
            root.addAppender(held);
        } else {
            root.addAppender(makeFileAppender(logFilePath, std::ios_base::trunc));
        }

        log4cplus::SharedAppenderPtr debug(new DebugOutputAppender());
        debug->setName("Win32DebugLogger");
        debug->setLayout(std::make_unique<log4cplus::PatternLayout>(logPattern));
        root.addAppender(debug);

        logLevelTable[LogError] = log4cplus::ERROR_LOG_LEVEL;
        logLevelTable[LogWarning] = log4cplus::WARN_LOG_LEVEL;
        logLevelTable[LogInfo] = log4cplus::INFO_LOG_LEVEL;
        logLevelTable[LogDebug] = log4cplus::DEBUG_LOG_LEVEL;
        logLevelTable[LogTrace] = log4cplus::TRACE_LOG_LEVEL;

        root.log(log4cplus::INFO_LOG_LEVEL, "[Log started]", nullptr, -1);
    } catch (...) {
        // Logging never throws into its callers.
    }
    // Set even when the set-up threw, so that later records do not repeat it.
    logStarted = true;
}

void stopLogging()
{
    if (!logStarted)
        return;
    try {
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        // Lines held back for a file that was never named go to the path as it stands.
        if (holdingFile) {
            const std::string held = takeHeldLines(root);
            if (!held.empty())
                writeFile(logFilePath, held);
            forgetHeldLines();
        }
        for (const char* name : {fileAppenderName, "Win32DebugLogger"}) {
            log4cplus::SharedAppenderPtr appender = root.getAppender(name);
            if (appender) {
                appender->close();
                root.removeAppender(appender);
            }
        }
    } catch (...) {
    }
    logStarted = false;
}

LogRecord::LogRecord()
{
    if (!logStarted)
        startLogging();
}

LogRecord::LogRecord(int recordLevel) : LogRecord()
{
    level = static_cast<LogLevel>(recordLevel);
}

// With PH_LOG the record is a temporary, so this runs at the end of the logging statement, when
// the message is complete.
LogRecord::~LogRecord()
{
    if (!logStarted)
        return;
    // A level outside the table, such as -1 or 7, is logged and counted as an error, which keeps
    // the index in range.
    const int index = (level >= LogError && level <= LogTrace) ? level : LogError;
    if (index == LogError) {
        std::lock_guard<std::mutex> lock(errorMutex);
        ++errorCount;
        lastError = out.str();
    }
    try {
        // An exception leaving a destructor would end the program, so failures to log are
        // swallowed.
        log4cplus::Logger::getRoot().log(logLevelTable[index], out.str(), nullptr, -1);
    } catch (...) {
    }
}

struct LoggingScope::Impl {
    log4cplus::Initializer initializer;
};

LoggingScope::LoggingScope() : impl(new Impl)
{
    loggingShutDown = false;
}

LoggingScope::~LoggingScope()
{
    // The order matters: the appenders are closed while log4cplus is still up, then deleting impl
    // releases the initializer, and the flag bars any restart.
    stopLogging();
    delete impl;
    loggingShutDown = true;
}

}  // namespace ph
