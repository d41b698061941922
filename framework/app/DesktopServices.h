#pragma once
// wf::DesktopServices: what the game asks of the user's desktop: the per-user data folder,
// opening a web link in the browser, the game's screen saver and a wallpaper, running another
// program and waiting for it, and copies of files from the game folder to the Desktop and
// Documents folders. The application's Windows shell (wf::ApplicationWin32) forwards its
// desktop operations here.
//
// Everything goes through the Win32 layer, so paths are Windows paths: the folders it reports
// end without a separator and every path built here joins with a backslash. Files named by
// these services are relative to the program folder. Every service fails quietly: a missing
// folder, registry key or program leaves things as they were.

#include "platform/String.h"
#include "compat/win32/windows.h"

class GE_Impl;

namespace wf {

class DesktopServices {
public:
    // The folder of the executable, without its final backslash.
    static ph::string programFolder();

    // The name of the per-user folder: appFolder, or appName when appFolder is empty, with
    // every ":" turned into a blank.
    static ph::string userFolderName(const ph::string& appFolder, const ph::string& appName);
    // Creates <application data>\vendorFolder\<folder name>\ (existing folders are used as
    // they are) and sets userDataPath to it, with a final backslash. When the application-data
    // folder cannot be found, userDataPath is left as it was and the result is false.
    static bool createUserDataFolder(const ph::string& vendorFolder, const ph::string& appFolder,
                                     const ph::string& appName, ph::string& userDataPath);

    // True for an absolute http or https URL without blanks or control characters: the only
    // links the game hands to the desktop, whatever a data file says.
    static bool isWebLink(const ph::string& url);
    // Opens a web link in the user's browser; anything that is not a web link is refused
    // (false) and never reaches the desktop.
    static bool openURL(const ph::string& url);

    // Installs (on) or removes (off) the screen saver: a file beside the executable with its
    // name and the extension "scr". Nothing is stored when that file does not exist.
    static void setAsScreensaver(bool on);
    // Stretched, untiled wallpaper from an image in the program folder.
    static void setWallpaper(const ph::string& file);

    // Starts programFolder\exe with the command line and waits for it to end; the game runs
    // no frames meanwhile. A full-screen game leaves full screen for the time of the wait
    // (without writing the mode to "app.ini") and the window is minimised; both come back
    // afterwards. engine and window may be null.
    static void runProcess(const ph::string& exe, const ph::string& commandLine, GE_Impl* engine,
                           HWND window);

    // Copies programFolder\file to the folder under its last path component; false when the
    // folder cannot be found, the file argument names no file, or the copy fails (also when
    // failIfExists is set and the target exists).
    static bool saveToDesktop(const ph::string& file, bool failIfExists);
    static bool saveToDocuments(const ph::string& file, bool failIfExists);
    // Documents\<last path component of file>, or "" when there is none.
    static ph::string getSavePathToDocuments(const ph::string& file);
    // The Documents folder, or "".
    static ph::string getContentSavePath();

    // The last path component of file ("/" counts as a separator too); "" for a file that
    // ends with a separator.
    static ph::string fileNameOf(const ph::string& file);
};

}  // namespace wf
