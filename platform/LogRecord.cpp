#include "platform/LogRecord.h"

#include "platform/DebugOutputAppender.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <memory>

namespace ph {

int logVerbosity = 0;
bool logStarted = false;
int logLevelTable[5] = {0, 0, 0, 0, 0};
string logFilePath = "Log.log";
const string logPattern = "%d{%H:%M:%S.%q} %-5p: %m%n";

namespace {

// Set when the program's LoggingScope has shut log4cplus down.
bool loggingShutDown = false;

}  // namespace

void startLogging()
{
    if (logStarted || loggingShutDown)
        return;
    try {
        log4cplus::initialize();
        log4cplus::Logger root = log4cplus::Logger::getRoot();

        log4cplus::SharedAppenderPtr file(
            new log4cplus::FileAppender(logFilePath, std::ios_base::trunc, true));
        file->setName("FileLogger");
        file->setLayout(std::make_unique<log4cplus::PatternLayout>(logPattern));
        root.addAppender(file);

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
    logStarted = true;
}

void stopLogging()
{
    if (!logStarted)
        return;
    try {
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        for (const char* name : {"FileLogger", "Win32DebugLogger"}) {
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

LogRecord::~LogRecord()
{
    if (!logStarted)
        return;
    const int index = (level >= LogError && level <= LogTrace) ? level : LogError;
    try {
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
    stopLogging();
    delete impl;
    loggingShutDown = true;
}

}  // namespace ph
