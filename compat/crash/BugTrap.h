#pragma once
// The crash reporter: our own layer with the calls the game makes at start-up.
//
// Once BT_InstallSehFilter has run, the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT are caught on an alternate signal stack (so a stack overflow is caught too); once
// BT_CallCppFilter is the terminate handler (std::set_terminate), so is a thrown exception that
// nothing catches. For each error, once per process:
//   1. a text report is prepared: the application's name and version, the error (the signal
//      with its code and fault address, or the exception's type and message), and, in
//      detailed mode, a backtrace and the process's memory map;
//   2. the pre-error handler runs (the game saves its snapshot there: BT_SaveSnapshot, then its
//      own additions to the archive);
//   3. unless the activity is BTA_SAVEREPORT (save silently), the report goes to standard
//      error;
//   4. the program ends with the original signal's default action (SIGABRT for an uncaught
//      exception), so the exit status still tells the shell that it crashed.
// A second fatal error while this runs goes straight to the default action. A watchdog
// (SIGALRM after a few seconds) ends a save that hangs, for instance on a lock that the
// crashed code held.
//
// No screen capture is made.

#include <cstdint>

// The handler called when an error has been caught, before the reporter's own processing.
typedef void (*BT_ErrHandler)(std::intptr_t param);

// Activity types: what the reporter does itself after the pre-error handler.
enum BT_ActivityType : int {
    BTA_SHOWUI = 0,      // write the report to standard error
    BTA_SAVEREPORT = 2,  // save silently: nothing on standard error
};

// Option bits.
enum BT_Flags : unsigned {
    BTF_DETAILEDMODE = 0x01,   // the report holds a backtrace and the memory map
    BTF_DESCRIBEERROR = 0x20,  // the report holds the error's description (signal or exception)
};

void BT_SetAppName(const char* name);
void BT_SetAppVersion(const char* version);
void BT_SetPreErrHandler(BT_ErrHandler handler, std::intptr_t param);
void BT_SetActivityType(int type);
void BT_SetFlags(unsigned flags);
// Catches the fatal signals on an alternate stack.
void BT_InstallSehFilter();
// The terminate handler: reports the exception in flight (if any) and ends the program.
[[noreturn]] void BT_CallCppFilter();
// Writes a zip archive at path with the report of the error being handled (outside an error: a
// report that says so) as "report.txt". False when the archive could not be written.
bool BT_SaveSnapshot(const char* path);

// The report text of the error being handled ("" when none).
const char* BT_GetReportText();
