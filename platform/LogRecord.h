#pragma once
// Log records: a message composed with stream output and handed, when the record ends, to the
// root logger of log4cplus at the record's level.
//
// Logging starts with the first record of a run: the root logger gets the file appender
// "FileLogger" on logFilePath (truncated, flushed after each line) and the debug-output
// appender "Win32DebugLogger" (standard error, when HALVEX_DEBUG_LOG is set), both with the
// layout logPattern, and the first line is "[Log started]". A run without records writes no
// file.
//
// The program knows where its log belongs (the per-user folder) only once the application
// starts up. Until then it holds the file back: holdLogFile() makes the log keep its lines in
// memory, and setLogFilePath() writes them at the top of the file on the final path and goes
// on there. Held lines that never got a path are written to logFilePath when the program's
// LoggingScope ends. A crash snapshot packs the held lines, or this run's file once it is open
// (logSnapshot).
//
// A record of level L is built only when logVerbosity >= L; use PH_LOG, which tests that
// before anything is formatted:
//
//     PH_LOG(ph::LogError) << "file not found " << path;

#include "platform/String.h"

#include <cstddef>
#include <ios>
#include <sstream>

namespace ph {

enum LogLevel : int {
    LogError = 0,
    LogWarning = 1,
    LogInfo = 2,
    LogDebug = 3,
    LogTrace = 4,
};

extern int logVerbosity;          // 0: only error records are built
extern bool logStarted;
extern int logLevelTable[5];      // log4cplus level of each LogLevel, filled at start
extern string logFilePath;        // "Log.log"; the application puts it in the per-user folder
extern const string logPattern;   // "%d{%H:%M:%S.%q} %-5p: %m%n"

inline bool logEnabled(int level) { return logVerbosity >= level; }

// The one-time set-up; LogRecord calls it for the first record.
void startLogging();

// Closes and removes the appenders that startLogging added; the next record starts a new log
// (truncating the file again).
void stopLogging();

// Keeps the log file's lines in memory until setLogFilePath names the file.
void holdLogFile();
bool logFileHeld();
// Sets logFilePath. When the file was held, the lines kept so far start the file there (it is
// truncated first) and the log goes on in it.
void setLogFilePath(const string& path);

// This run's log as a crash snapshot packs it, read without allocating or locking (the crash
// may have left the allocator locked): the file that this run's records go to, once it is open;
// until then the lines held in memory (none before the first record). Never a file that this
// run has not opened: an older run's log may still sit at the path.
struct LogSnapshot {
    const char* filePath = nullptr;   // null while no file of this run is open
    const char* heldLines = nullptr;  // the lines held back, when there is no file
    std::size_t heldSize = 0;
};
LogSnapshot logSnapshot();

// Every error record passes here: the number made so far and the text of the latest, so a
// caller can say why a step failed (thread-safe).
unsigned long errorRecordCount();
string lastErrorText();

class LogRecord {
public:
    LogRecord();
    explicit LogRecord(int recordLevel);
    ~LogRecord();

    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    template <class V>
    LogRecord& operator<<(const V& value)
    {
        out << value;
        return *this;
    }
    LogRecord& operator<<(std::ostream& (*manip)(std::ostream&))
    {
        out << manip;
        return *this;
    }
    LogRecord& operator<<(std::ios_base& (*manip)(std::ios_base&))
    {
        out << manip;
        return *this;
    }

    std::ostream& stream() { return out; }

    LogLevel level = LogError;

private:
    std::ostringstream out;
};

// Keeps log4cplus initialised for the run of the program: the entry holds one for as long as
// it runs (the first thing it makes), and log4cplus shuts its appenders down when it ends.
// Records made after that (from destructors of globals) are dropped.
class LoggingScope {
public:
    LoggingScope();
    ~LoggingScope();
    LoggingScope(const LoggingScope&) = delete;
    LoggingScope& operator=(const LoggingScope&) = delete;

private:
    struct Impl;
    Impl* impl;
};

}  // namespace ph

#define PH_LOG(level) \
    if (!::ph::logEnabled(level)) { \
    } else \
        ::ph::LogRecord(level)
