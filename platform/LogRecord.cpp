/*
 * Routes finished log records to the log4cplus root logger, which is set up when the first record
 * is made. A record collects its text and hands it over in its destructor; error records also
 * update a count and a last text that callers can query. Until the log's path is known, an
 * in-memory appender can take the place of the file appender; both carry the same name, so that
 * the path change and the shutdown find whichever is installed. logStarted and loggingShutDown
 * decide whether a new record may start logging.
 */
#include "platform/LogRecord.h"

#include "platform/DebugOutputAppender.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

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

std::mutex errorMutex;
unsigned long errorCount = 0;
string lastError;

// The file appender's stand-in while the log file is held: the formatted lines in memory.
class HeldFileAppender : public log4cplus::Appender {
public:
    ~HeldFileAppender() override { destructorImpl(); }
    void close() override { closed = true; }

    // The lines so far (and a note of those that did not fit); the appender is empty after.
    std::string take()
    {
        // take() runs outside log4cplus's own locking of append(), so the lines and the dropped
        // count need this lock.
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        text.swap(lines);
        if (dropped > 0) {
            text += "[" + std::to_string(dropped) + " lines written before the log file was known were dropped]\n";
            dropped = 0;
        }
        return text;
    }

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        std::ostringstream line;
        layout->formatAndAppend(line, event);
        std::lock_guard<std::mutex> lock(mutex);
        // A line is kept or dropped whole. With 4194300 bytes held, a 10-byte line is dropped, yet
        // a 4-byte one after it still fits, so the gap need not be at the end.
        if (lines.size() + line.str().size() > maxHeldBytes) {
            ++dropped;
            return;
        }
        lines += line.str();
    }

private:
    std::mutex mutex;
    std::string lines;
    unsigned long dropped = 0;
};

// The mode decides the fate of existing contents: trunc starts a new log, app continues after held
// lines just written.
log4cplus::SharedAppenderPtr makeFileAppender(const string& path, std::ios_base::openmode mode)
{
    log4cplus::SharedAppenderPtr file(new log4cplus::FileAppender(path, mode, true));
    file->setName(fileAppenderName);
    file->setLayout(std::make_unique<log4cplus::PatternLayout>(logPattern));
    return file;
}

// Takes the held lines out of the root logger; empty when the file is not held.
std::string takeHeldLines(log4cplus::Logger& root)
{
    log4cplus::SharedAppenderPtr appender = root.getAppender(fileAppenderName);
    // The real file appender has the same name, so the type tells them apart; a missing appender
    // also ends as null here.
    auto* held = dynamic_cast<HeldFileAppender*>(appender.get());
    if (!held)
        return std::string();
    // Detached before its text is taken, so that later records no longer reach it.
    root.removeAppender(appender);
    appender->close();
    return held->take();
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
    // Cleared before the early return, so that a later start opens the real file instead of
    // holding lines again.
    holdingFile = false;
    if (!logStarted)
        return;  // the first record opens the file on the path
    try {
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        const std::string held = takeHeldLines(root);
        // The held lines truncate and start the file, and the appender then opens it for
        // appending; opening with trunc would wipe them.
        writeFile(path, held);
        root.addAppender(makeFileAppender(path, std::ios_base::app));
    } catch (...) {
    }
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
            // This has to come before the loop below, which removes the held appender by its name
            // and would lose its lines.
            const std::string held = takeHeldLines(root);
            if (!held.empty())
                writeFile(logFilePath, held);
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
