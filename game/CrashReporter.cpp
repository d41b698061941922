#include "game/CrashReporter.h"

#include "compat/crash/BugTrap.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

#include <cstdio>
#include <exception>
#include <sstream>

ph::string crashSnapshotPath;
bool crashReporterInstalled = false;

namespace {

// Activity type and option bits: save silently, with a detailed report of the error.
const int crashActivity = BTA_SAVEREPORT;
const unsigned crashFlags = BTF_DESCRIBEERROR | BTF_DETAILEDMODE;

// The snapshot's path as the host system names it, fixed at installation: the handler runs
// inside the crash, where nothing may allocate.
char snapshotFile[4096] = "";

}  // namespace

ph::string intToString(int value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

void installCrashReporter(const ph::string& folder, const ph::string& appName, const ph::string& version)
{
    if (crashReporterInstalled)
        return;
    crashReporterInstalled = true;
    ph::FileSystem& files = ph::FileSystem::instance();
    for (int n = 0;; ++n) {
        crashSnapshotPath = folder + "memory.dmp" + intToString(n) + ".zip";
        if (!files.exists(crashSnapshotPath, true))
            break;
    }
    std::snprintf(snapshotFile, sizeof snapshotFile, "%s", ph::resolvePath(crashSnapshotPath).c_str());
    BT_SetAppName(appName.c_str());
    BT_SetAppVersion(version.c_str());
    BT_SetPreErrHandler(&saveCrashSnapshot, 0);
    BT_SetActivityType(crashActivity);
    BT_SetFlags(crashFlags);
    BT_InstallSehFilter();
    std::set_terminate(&BT_CallCppFilter);
}

void saveCrashSnapshot(std::intptr_t)
{
    // Inside the crash, which may have broken the heap or left the allocator locked: nothing
    // here allocates or locks. The reporter writes the archive once its report is complete: its
    // own snapshot first, then "log.txt" added to it (or, when the snapshot could not be made, a
    // fresh archive with the log alone).
    BT_SaveSnapshot(snapshotFile);
    const ph::LogSnapshot log = ph::logSnapshot();
    if (log.filePath)
        BT_AddSnapshotFile(snapshotFile, "log.txt", log.filePath);
    else
        BT_AddSnapshotData(snapshotFile, "log.txt", log.heldLines, log.heldSize);
    // No rethrow: a fatal signal has no exception in flight, and the reporter ends the program
    // with the error's own default action.
}
