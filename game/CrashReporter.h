#pragma once
// Crash snapshots: when the game crashes (a fatal signal, or an exception that nothing
// catches), the crash reporter saves a zip archive in the program folder, named
// "memory.dmp" + N + ".zip" with the smallest N not taken when the reporter was installed, and
// the game adds this run's log to it as "log.txt": the log file once this run has opened it,
// before that the lines held in memory. The program then ends as the crash would have ended it.

#include "platform/String.h"

#include <cstdint>

// This run's snapshot path, fixed at installation.
extern ph::string crashSnapshotPath;
extern bool crashReporterInstalled;

// Installs the crash reporter once (later calls do nothing): the snapshot path in folder (which
// ends with a separator), the application name (and version, for the report), the handler that
// saves the snapshot, silent saving with a detailed report, the signal and terminate filters.
void installCrashReporter(const ph::string& folder, const ph::string& appName, const ph::string& version = "");
// Asks for the snapshot with "log.txt" added to it; safe inside a signal handler. When the
// reporter cannot write its snapshot, a fresh archive with "log.txt" alone is written instead.
void saveCrashSnapshot(std::intptr_t parameter);
// The decimal text of a number.
ph::string intToString(int value);
