#include "game/CrashReporter.h"

#include "compat/crash/BugTrap.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "platform/Pointer.h"
#include "platform/Stream.h"

#include <minizip/zip.h>

#include <ctime>
#include <exception>
#include <sstream>

ph::string crashSnapshotPath;
bool crashReporterInstalled = false;

namespace {

// Activity type and option bits: save silently, with a detailed report of the error.
const int crashActivity = BTA_SAVEREPORT;
const unsigned crashFlags = BTF_DESCRIBEERROR | BTF_DETAILEDMODE;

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
    // The reporter's own archive first; when that failed, a fresh one holds the log alone.
    const ph::string path = ph::resolvePath(crashSnapshotPath);
    const bool snapshotSaved = BT_SaveSnapshot(path.c_str());

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year);

    zipFile zip = snapshotSaved ? zipOpen(path.c_str(), APPEND_STATUS_ADDINZIP) : nullptr;
    if (!zip)
        zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return;
    if (zipOpenNewFileInZip(zip, "log.txt", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) == ZIP_OK) {
        // Asked only when it exists: a missing log would otherwise be created by the record of
        // the failed open.
        ph::FileSystem& files = ph::FileSystem::instance();
        if (!ph::logFilePath.empty() && files.exists(ph::logFilePath, true)) {
            const ph::Pointer<ph::IInputStream> log = ph::adopt(files.openRead(ph::logFilePath, true));
            const int size = log ? log->size() : 0;
            const char* data = size > 0 ? log->data() : nullptr;
            if (data)
                zipWriteInFileInZip(zip, data, static_cast<unsigned>(size));
        }
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    PH_LOG(ph::LogInfo) << "crash snapshot saved " << crashSnapshotPath;
    // No rethrow: a fatal signal has no exception in flight, and the reporter ends the program
    // with the error's own default action.
}
