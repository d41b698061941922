// The user's folders: application data is the XDG data home; Desktop and Documents come from the
// XDG user-dirs file, falling back to ~/Desktop and ~/Documents.
#include "compat/win32/Internals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// HOME wins when it is set and not empty; otherwise the password database is asked for the real
// user. An empty result means that neither named a folder, and SHGetFolderPathA answers it with
// E_FAIL.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return std::string();
}

// The fallback is appended without a separator, so it must begin with a slash: home "/home/u" and
// "/.config" give "/home/u/.config".
std::string xdgBase(const char* variable, const std::string& home, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return v;  // relative values are to be ignored
    return home + fallback;
}

// The folder that the user-dirs file names for the key (for example XDG_DESKTOP_DIR).
std::string userDir(const std::string& home, const char* key) {
    std::ifstream in(xdgBase("XDG_CONFIG_HOME", home, "/.config") + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        // Indented entries count too; blank lines and comments are passed over.
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string value = line.substr(prefix.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
        // Quotes come off only as a pair, and the size test keeps a lone quote from serving as
        // both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::string path;
        // With home "/home/u", the value "$HOME/Desk" loses its first five characters and becomes
        // "/home/u/Desk".
        if (value.compare(0, 5, "$HOME") == 0) path = home + value.substr(5);
        else if (!value.empty() && value[0] == '/') path = value;
        else continue;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (path == home) return std::string();  // a folder set to home means "none"
        return path;
    }
    return std::string();
}

// stat follows symbolic links, so a link to a folder counts as one.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the levels from the top down: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
// root slash. EEXIST also comes back for a plain file, so the closing isFolder check decides.
bool makeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return isFolder(path);
}

}  // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD flags, LPSTR path) {
    if (!path || (flags != SHGFP_TYPE_CURRENT && flags != SHGFP_TYPE_DEFAULT)) return E_INVALIDARG;
    // Cleared before the later checks, so those failures leave an empty string behind.
    path[0] = 0;
    const bool create = (folder & CSIDL_FLAG_CREATE) != 0;
    const std::string home = homeFolder();
    if (home.empty()) return E_FAIL;
    std::string result;
    switch (folder & 0xFF) {
    case CSIDL_APPDATA:
        result = xdgBase("XDG_DATA_HOME", home, "/.local/share");
        break;
    case CSIDL_DESKTOPDIRECTORY:
        result = userDir(home, "XDG_DESKTOP_DIR");
        if (result.empty()) result = home + "/Desktop";
        break;
    case CSIDL_PERSONAL:
        result = userDir(home, "XDG_DOCUMENTS_DIR");
        if (result.empty()) result = home + "/Documents";
        break;
    default:
        return E_INVALIDARG;
    }
    if (folder & ~(0xFF | CSIDL_FLAG_CREATE)) return E_INVALIDARG;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    if (!isFolder(result)) {
        if (!create || !makeFolders(result)) return E_FAIL;
        // Cached path lookups may predate the folders just made.
        compat::win32::pathsChanged();
    }
    const std::string windowsPath = compat::win32::toWindowsPath(result);
    // The caller's buffer must hold MAX_PATH characters, the closing zero among them, so a path of
    // exactly MAX_PATH is refused.
    if (windowsPath.size() >= MAX_PATH) return E_FAIL;
    std::memcpy(path, windowsPath.c_str(), windowsPath.size() + 1);
    return S_OK;
}
