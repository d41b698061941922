// The desktop wallpaper: stored with the user's desktop values, and applied where the desktop
// offers a command for it (gsettings), started without a shell.
#include "compat/win32/Internals.h"
#include "compat/win32/RegistryStore.h"

#include "platform/LogRecord.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Style values are read and the wallpaper path is written under this one key, so both sides must
// keep using it.
const char* const kDesktopKey = "Control Panel\\Desktop";

// Escapes byte by byte, so a space (0x20) becomes %20 and a two-byte UTF-8 character such as C3 A9
// becomes %C3%A9. The slash stays as it is, since it separates the folders.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // The unsigned type matters: a negative char would be out of range for isalnum and would give
    // a wrong index into hex.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The picture option that matches the stored Windows wallpaper style.
std::string pictureOptions() {
    std::string style, tile;
    compat::win32::RegistryStore::get(kDesktopKey, "WallpaperStyle", &style);
    compat::win32::RegistryStore::get(kDesktopKey, "TileWallpaper", &tile);
    // Tiling is tested first and so wins over the style: tile "1" with style "2" gives
    // "wallpaper", not "stretched". Empty or unlisted values fall through to "centered".
    if (tile == "1") return "wallpaper";
    if (style == "2") return "stretched";
    if (style == "6") return "scaled";
    if (style == "10") return "zoom";
    if (style == "22") return "spanned";
    return "centered";
}

bool runSettingsCommand(const std::string& gsettings, const std::vector<std::string>& args) {
    // No PATH search is asked for, because applyWallpaper passes the full path that findOnPath
    // gave.
    const pid_t pid = compat::win32::spawnProgram(gsettings, args, false, nullptr, nullptr);
    if (pid < 0) return false;
    int status = 0;
    // The settings daemon answers at once; a hanging one must not stop the game.
    if (compat::win32::waitForProcess(pid, 5000, &status) != 1) {
        // The child may still be running here, so its exit is collected later and it leaves no
        // zombie.
        compat::win32::reapInBackground(pid);
        return false;
    }
    // The exit code has a meaning only after a normal exit; a child ended by a signal counts as
    // failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool applyWallpaper(const std::string& path) {
    std::string gsettings;
    if (!compat::win32::findOnPath("gsettings", &gsettings)) return true;  // stored only
    const char* desktopEnv = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string desktop = desktopEnv ? desktopEnv : "";
    std::vector<std::vector<std::string>> commands;
    if (desktop.find("MATE") != std::string::npos) {
        // MATE gets a plain path, while the other two desktops get a file URI.
        commands.push_back({"gsettings", "set", "org.mate.background", "picture-filename", path});
        commands.push_back({"gsettings", "set", "org.mate.background", "picture-options", pictureOptions()});
    } else if (desktop.find("Cinnamon") != std::string::npos) {
        commands.push_back({"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", fileUri(path)});
        commands.push_back({"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", pictureOptions()});
    } else {
        const std::string uri = fileUri(path);
        commands.push_back({"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri});
        commands.push_back({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri});
        commands.push_back({"gsettings", "set", "org.gnome.desktop.background", "picture-options", pictureOptions()});
    }
    bool ok = true;
    for (size_t i = 0; i < commands.size(); ++i) {
        // Older desktops have no dark-mode picture; that key may fail alone.
        const bool optional = commands[i].size() > 4 && commands[i][4] == "picture-uri-dark";
        // The command must come first in this condition: with the optional flag in front, the
        // dark-mode key would never be set. After a failure the loop still runs the remaining
        // commands.
        if (!runSettingsCommand(gsettings, commands[i]) && !optional) ok = false;
    }
    return ok;
}

}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID value, UINT winIni) {
    if (action != SPI_SETDESKWALLPAPER || (winIni & ~(SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* given = static_cast<const char*>(value);
    // A null or empty name skips both the file check and the desktop command; an empty value is
    // then stored if SPIF_UPDATEINIFILE is given.
    const std::string path = given && *given ? compat::win32::toPosixPath(given) : std::string();
    struct stat st {};
    if (!path.empty() && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The text is stored as the caller gave it, not as the POSIX path.
    if ((winIni & SPIF_UPDATEINIFILE) &&
        !compat::win32::RegistryStore::set(kDesktopKey, "Wallpaper", given ? given : "")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A desktop that refuses the picture is only logged, and the call still succeeds.
    if (!path.empty() && !applyWallpaper(path)) {
        PH_LOG(ph::LogWarning) << "SystemParametersInfoA: the desktop did not take the wallpaper " << path;
    }
    return TRUE;
}
