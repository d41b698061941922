// The run-time libraries the program asks for: "kernel32.dll" with GetSystemPowerStatus.
// Every other library (the sound library among them) is not available.
#include "compat/win32/Internals.h"

#include <SDL.h>

#include <cstring>

namespace {
// Stands in for a loaded module with one static object whose address is the handle and whose
// counter pairs LoadLibraryA with FreeLibrary. GetProcAddress accepts that handle and turns one
// function name into a pointer to GetSystemPowerStatus, which fills its result from SDL's power
// information.
struct Library {
    int loads = 0;
};
Library kernel32;

HMODULE kernelHandle() { return reinterpret_cast<HMODULE>(&kernel32); }
}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName) {
        // The directory is dropped and case is ignored, so a path ending in /KERNEL32.DLL matches
        // as well as the bare name.
        std::string name = compat::win32::toPosixPath(fileName);
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        if (compat::win32::equalsNoCase(name, "kernel32.dll") || compat::win32::equalsNoCase(name, "kernel32")) {
            ++kernel32.loads;
            return kernelHandle();
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (module != kernelHandle()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An ordinal is a small integer passed as a pointer; it must be ruled out before strcmp reads
    // from it. The name comparison is case-sensitive.
    if (procName && !IS_INTRESOURCE(procName) && std::strcmp(procName, "GetSystemPowerStatus") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetSystemPowerStatus));
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    // A call without a matching load fails, so the count cannot go below zero.
    if (module != kernelHandle() || kernel32.loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --kernel32.loads;
    return TRUE;
}

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // SDL reports -1 for a value it cannot determine; these become the Windows "unknown" constants
    // below.
    int seconds = -1, percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(&seconds, &percent);
    *status = SYSTEM_POWER_STATUS{};
    status->BatteryLifeTime = seconds >= 0 ? static_cast<DWORD>(seconds) : BATTERY_LIFE_UNKNOWN;
    status->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BatteryLifePercent = percent >= 0 ? static_cast<BYTE>(percent) : BATTERY_PERCENTAGE_UNKNOWN;
    switch (state) {
    case SDL_POWERSTATE_ON_BATTERY:
        status->ACLineStatus = AC_LINE_OFFLINE;
        // On battery, 4 percent is critical, 5 to 32 is low, and 33 or more, or an unknown
        // percentage, is reported as high.
        status->BatteryFlag = percent >= 0 && percent < 33 ? (percent < 5 ? BATTERY_FLAG_CRITICAL : BATTERY_FLAG_LOW)
                                                           : BATTERY_FLAG_HIGH;
        break;
    case SDL_POWERSTATE_NO_BATTERY:
        status->ACLineStatus = AC_LINE_ONLINE;
        status->BatteryFlag = BATTERY_FLAG_NO_BATTERY;
        break;
    case SDL_POWERSTATE_CHARGING:
        status->ACLineStatus = AC_LINE_ONLINE;
        status->BatteryFlag = BATTERY_FLAG_CHARGING;
        break;
    case SDL_POWERSTATE_CHARGED:
        status->ACLineStatus = AC_LINE_ONLINE;
        status->BatteryFlag = BATTERY_FLAG_HIGH;
        break;
    default:
        status->ACLineStatus = AC_LINE_UNKNOWN;
        status->BatteryFlag = BATTERY_FLAG_UNKNOWN;
        break;
    }
    return TRUE;
}
