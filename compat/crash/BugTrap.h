#pragma once
// The crash reporter: our own layer with the calls the game makes at start-up.
//
// Once BT_InstallSehFilter has run, the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT are caught (on an alternate signal stack on the installing thread, so a stack overflow
// there is caught too); once BT_CallCppFilter is the terminate handler (std::set_terminate), so
// is a thrown exception that nothing catches. For the first error of the process:
//   1. the report's head is written: the application's name and version, the time, the process,
//      the error (the signal with its code and fault address, or for a signal that another
//      process sent, the sender's process and user id; or the exception's type and message),
//      and in detailed mode the process's memory map;
//   2. the pre-error handler runs (the game asks for its snapshot there: BT_SaveSnapshot, then
//      its own entries);
//   3. in detailed mode, the backtrace is added last: a stack that cannot be unwound may make
//      the unwinder fault;
//   4. unless the activity is BTA_SAVEREPORT (save silently), the report goes to standard
//      error;
//   5. the archives asked for in step 2 are written, by a fresh copy of this program started for
//      it (the crashed process's heap may be broken or its allocator locked), which is waited
//      for a bounded time;
//   6. the program ends with the original signal's default action (SIGABRT for an uncaught
//      exception), so the exit status still tells the shell that it crashed.
// Up to step 5 nothing allocates or takes a lock that the crashed code may hold. A fault inside
// a step (the unwinder on a damaged stack, the pre-error handler), or a step that does not end
// within a few seconds, ends that step only; its report notes it and the rest goes on. A fatal
// signal on another thread meanwhile waits for this one to end the process.
//
// No screen capture is made.

#include <cstddef>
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
    BTF_DETAILEDMODE = 0x01,   // the report holds the memory map and a backtrace
    BTF_DESCRIBEERROR = 0x20,  // the report holds the error's description (signal or exception)
};

void BT_SetAppName(const char* name);
void BT_SetAppVersion(const char* version);
void BT_SetPreErrHandler(BT_ErrHandler handler, std::intptr_t param);
void BT_SetActivityType(int type);
void BT_SetFlags(unsigned flags);
// Catches the fatal signals, and sets aside at once everything their handling needs.
void BT_InstallSehFilter();
// The terminate handler: reports the exception in flight (if any) and ends the program.
[[noreturn]] void BT_CallCppFilter();

// The archive calls. Outside an error they write at once. While an error is being handled (from
// the pre-error handler) they only note what to write, without allocating or locking, so they
// may be called inside a signal handler; the archive is written once the report is complete
// (step 5), in the order of the calls. Paths are file names of the host system.
//
// Writes a zip archive at path with the report of the error being handled (outside an error: a
// report that says so) as "report.txt". False when the archive could not be written (or noted).
bool BT_SaveSnapshot(const char* path);
// Adds the entry name with size bytes of data to the zip archive at path, or makes a new archive
// there with that entry when there is no archive to add to.
bool BT_AddSnapshotData(const char* path, const char* name, const void* data, std::size_t size);
// The same with the whole file at file as the entry's data (empty when it cannot be read, at the
// time the archive is written).
bool BT_AddSnapshotFile(const char* path, const char* name, const char* file);

// The report text of the error being handled, as gathered so far ("" when none).
const char* BT_GetReportText();
// Seams for tests of this layer and of the code above it.
