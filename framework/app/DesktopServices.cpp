/*
 * Wraps Win32 shell, registry, file and process calls in static functions that keep no state
 * between calls. Paths start from two lookups, the folder of the running executable and a shell
 * folder of the user; most functions then join a file name to one of them with a backslash. Both
 * savers share one copy routine, and the screen saver and wallpaper write to the same registry
 * key. Failures come back as false or an empty string, or are ignored where the function returns
 * nothing.
 */
#include "framework/app/DesktopServices.h"

#include "engine/GE.h"
#include "engine/GE_Impl.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace wf {

namespace {

const char desktopKey[] = "Control Panel\\Desktop";

// Program paths may be longer than MAX_PATH on this platform; a cut path would name the wrong
// folder.
const DWORD longPathBuffer = 4096;

ph::string withBackslashes(ph::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// GetModuleFileNameA returns the length without the terminator, 0 on failure, and the buffer size
// when it had to cut the path. Both bad cases give an empty string, so callers never get half a
// path.
ph::string executablePath()
{
    std::vector<char> buffer(longPathBuffer, '\0');
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), longPathBuffer);
    if (n == 0 || n >= longPathBuffer)
        return ph::string();
    return ph::string(buffer.data(), n);
}

// Sets out only when the lookup succeeds, and counts an empty path as a failure, so callers can
// append "\\" to the result without naming the root of a drive.
bool shellFolder(int folder, ph::string& out)
{
    char buffer[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return false;
    out = buffer;
    return !out.empty();
}

void setStringValue(HKEY key, const char* name, const ph::string& value)
{
    // A REG_SZ size counts the terminating null, hence the + 1: the value "2" is stored as 2
    // bytes.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

bool saveToFolder(int folder, const ph::string& file, bool failIfExists)
{
    ph::string target;
    if (!shellFolder(folder, target))
        return false;
    // The copy drops the subfolders: "images/a.png" is read from images\a.png in the program
    // folder but lands as a.png directly in the target. A name such as "images/" leaves nothing
    // after the separator and is refused.
    const ph::string name = DesktopServices::fileNameOf(file);
    if (name.empty())
        return false;
    const ph::string source = DesktopServices::programFolder() + "\\" + withBackslashes(file);
    return CopyFileA(source.c_str(), (target + "\\" + name).c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

// Lowers only the text, so the prefix must be given in lower case. The casts keep bytes from 0x80
// up from reaching tolower as negative values, which is undefined.
bool startsWithNoCase(const ph::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

}  // namespace

ph::string DesktopServices::programFolder()
{
    const ph::string exe = executablePath();
    const std::size_t slash = exe.rfind('\\');
    return slash == ph::string::npos ? ph::string() : exe.substr(0, slash);
}

ph::string DesktopServices::fileNameOf(const ph::string& file)
{
    const ph::string path = withBackslashes(file);
    const std::size_t slash = path.rfind('\\');
    return slash == ph::string::npos ? path : path.substr(slash + 1);
}

ph::string DesktopServices::userFolderName(const ph::string& appFolder, const ph::string& appName)
{
    ph::string name = appFolder.empty() ? appName : appFolder;
    // Windows allows no colon in a folder name, so "Game: Two" becomes "Game  Two", with two
    // blanks.
    std::replace(name.begin(), name.end(), ':', ' ');
    return name;
}

bool DesktopServices::createUserDataFolder(const ph::string& vendorFolder, const ph::string& appFolder,
                                           const ph::string& appName, ph::string& userDataPath)
{
    ph::string appData;
    if (!shellFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE, appData))
        return false;
    // CreateDirectoryA makes only the last level of a path, so the vendor folder has to come
    // before the application's folder inside it.
    userDataPath = appData + "\\" + vendorFolder + "\\";
    CreateDirectoryA(userDataPath.c_str(), nullptr);
    userDataPath += userFolderName(appFolder, appName) + "\\";
    CreateDirectoryA(userDataPath.c_str(), nullptr);
    return true;
}

bool DesktopServices::isWebLink(const ph::string& url)
{
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return false;
    if (url.size() == schemeLength)
        return false;
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and count
    // as blanks.
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

bool DesktopServices::openURL(const ph::string& url)
{
    if (!isWebLink(url))
        return false;
    // The shell's "open" would also start a program or document given by path, so the link test
    // must stay ahead of this call. ShellExecuteA reports success with a value above 32; lower
    // ones are error codes.
    const HINSTANCE result = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void DesktopServices::setAsScreensaver(bool on)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, desktopKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    if (!on) {
        RegDeleteValueA(key, "SCRNSAVE.EXE");
    } else {
        ph::string path = executablePath();
        // The extension of the executable's own name: a dot in a folder name does not count,
        // and a name without extension gets one.
        const std::size_t slash = path.rfind('\\');
        const std::size_t dot = path.rfind('.');
        // With C:\v1.2\game.exe the last dot follows the last backslash, so ".exe" is cut and
        // game.scr results. With C:\v1.2\game the dot belongs to the folder, nothing is cut, and
        // ".scr" is simply appended.
        if (dot != ph::string::npos && (slash == ph::string::npos || dot > slash))
            path.erase(dot);
        path += ".scr";
        char shortPath[MAX_PATH + 1] = {};
        const DWORD n = path.size() > 1 ? GetShortPathNameA(path.c_str(), shortPath, MAX_PATH) : 0;
        // No short form means no such file: a screen saver that does not exist is not set.
        if (n > 0 && n < MAX_PATH) {
            setStringValue(key, "SCRNSAVE.EXE", ph::string(shortPath, n));
            setStringValue(key, "ScreenSaveActive", "1");
        }
    }
    RegCloseKey(key);
}

void DesktopServices::setWallpaper(const ph::string& file)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, desktopKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        // The style values go in before the SystemParametersInfoA call below, because Windows
        // reads them when it applies the image. If the key cannot be opened, the image is still
        // set with the style already in force.
        setStringValue(key, "WallpaperStyle", "2");
        setStringValue(key, "TileWallpaper", "0");
        RegCloseKey(key);
    }
    ph::string path = programFolder() + "\\" + withBackslashes(file);
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, buffer.data(), SPIF_UPDATEINIFILE);
}

void DesktopServices::runProcess(const ph::string& exe, const ph::string& commandLine, GE_Impl* engine,
                                 HWND window)
{
    // Remembers whether this call left full screen, so a game that was already windowed stays
    // windowed afterwards.
    const bool fullScreen = engine && !engine->System_GetBoolState(GE_BoolState::Windowed);
    if (fullScreen)
        engine->System_SetBoolState(GE_BoolState::Windowed, true);
    if (window)
        ShowWindow(window, SW_SHOWMINNOACTIVE);

    const ph::string application = programFolder() + "\\" + exe;
    // CreateProcessA takes a non-const command line, hence the writable, null-terminated copy. The
    // text is passed as given; the program's name is not put in front of it.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                       nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        // Nothing else needs the process: its handles are given back at once.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    // Runs whether or not the process started, so a failed launch also brings the window back. The
    // steps undo the earlier ones in their original order: window first, then full screen.
    if (window)
        ShowWindow(window, SW_RESTORE);
    if (fullScreen)
        engine->System_SetBoolState(GE_BoolState::Windowed, false);
}

bool DesktopServices::saveToDesktop(const ph::string& file, bool failIfExists)
{
    return saveToFolder(CSIDL_DESKTOPDIRECTORY, file, failIfExists);
}

bool DesktopServices::saveToDocuments(const ph::string& file, bool failIfExists)
{
    return saveToFolder(CSIDL_PERSONAL, file, failIfExists);
}

ph::string DesktopServices::getSavePathToDocuments(const ph::string& file)
{
    ph::string documents;
    if (!shellFolder(CSIDL_PERSONAL, documents))
        return ph::string();
    const ph::string name = fileNameOf(file);
    return name.empty() ? ph::string() : documents + "\\" + name;
}

ph::string DesktopServices::getContentSavePath()
{
    ph::string documents;
    return shellFolder(CSIDL_PERSONAL, documents) ? documents : ph::string();
}

}  // namespace wf
