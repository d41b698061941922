// Folders, links, programs, registry values and the wallpaper, with HOME and the XDG variables
// pointed at temporary folders and the desktop's commands replaced by recording scripts.
#include "TempFolder.h"

#include "compat/win32/Internals.h"
#include "compat/win32/windows.h"
#include "platform/LogRecord.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using win32test::ScopedEnv;
using win32test::TempFolder;
using win32test::waitForFile;

// These tests drive the Win32 folder, file, process, registry and wallpaper calls against real
// temporary folders and real child processes. SetUp gives each fixture test its own HOME and puts
// the bin folder first in PATH, so a script placed in bin takes the place of xdg-open or gsettings
// and records its arguments for the test to read. Tests change a variable and call again, which
// requires the calls to look at the environment each time. Folder calls answer with backslashes,
// so posix() converts their results before they are compared. Command line splitting is checked
// directly, without the fixture.
std::string posix(const char* windowsPath) {
    std::string s = windowsPath;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The XDG variables are cleared so that the machine's own settings cannot leak in. The
        // system folders stay in PATH behind bin because the scripts use tools such as mv and
        // sleep.
        env.set("HOME", home.path())
            .unset("XDG_DATA_HOME")
            .unset("XDG_CONFIG_HOME")
            .unset("XDG_CURRENT_DESKTOP")
            .set("PATH", bin.path() + ":/usr/bin:/bin");
    }
    TempFolder home, bin;
    // Declared after the folders, so it is destroyed before them.
    ScopedEnv env;
};

TEST_F(ShellTest, ApplicationDataIsTheXdgDataHomeCreatedOnRequest) {
    char path[MAX_PATH];
    // This must come before the creating call: the folder does not exist yet, and without
    // CSIDL_FLAG_CREATE that is a failure.
    EXPECT_TRUE(FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)));
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(posix(path), home / ".local/share");
    EXPECT_TRUE(home.exists(".local/share"));
    EXPECT_EQ(std::string(path).find('/'), std::string::npos);  // handed out in Windows form

    TempFolder data;
    env.set("XDG_DATA_HOME", data.path());
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(posix(path), data.path());
    // A relative XDG path is ignored and the default under HOME is used. That folder exists since
    // the first successful call, so no create flag is needed here.
    env.set("XDG_DATA_HOME", "relative/ignored");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(posix(path), home / ".local/share");
}

TEST_F(ShellTest, DesktopAndDocumentsComeFromUserDirsWithFallbacks) {
    char path[MAX_PATH];
    home.write("Desktop/.keep", "");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(posix(path), home / "Desktop");
    EXPECT_TRUE(FAILED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)));  // no folder

    // Both ways of writing a folder are covered, one relative to $HOME and one absolute. The
    // Desktop folder from above still exists, so getting Schreibtisch shows that this file goes
    // before the fallback name.
    home.write(".config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOCUMENTS_DIR=\"" + home.path() + "/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/\"\n");
    home.write("Schreibtisch/.keep", "");
    home.write("Dokumente/.keep", "");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(posix(path), home / "Schreibtisch");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(posix(path), home / "Dokumente");
    // An unknown folder number or path type is a bad argument, whatever folders exist.
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x77, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 5, path), E_INVALIDARG);
}

TEST_F(ShellTest, FilesCopyCreateDelete) {
    TempFolder dir;
    dir.write("Data/Wall.jpg", "picture");
    const std::string from = dir.path() + "\\data\\wall.jpg";  // Windows habits: backslashes, other case
    const std::string to = dir / "copy.jpg";
    // TRUE means fail if the target exists. The target is missing here, so the copy goes through,
    // and the source is found although its case differs on disk.
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), TRUE));
    EXPECT_EQ(dir.read("copy.jpg"), "picture");
    // Different contents show whether a later copy replaced the file or left it alone.
    dir.write("copy.jpg", "mine");
    EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(dir.read("copy.jpg"), "mine");
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
    EXPECT_EQ(dir.read("copy.jpg"), "picture");
    // A copy onto itself must not destroy the file.
    EXPECT_FALSE(CopyFileA(to.c_str(), to.c_str(), FALSE));
    // Truncating the target before reading the source would leave an empty file here.
    EXPECT_EQ(dir.read("copy.jpg"), "picture");
    EXPECT_FALSE(CopyFileA((dir / "missing").c_str(), to.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileA(from.c_str(), (dir / "no/dir/x").c_str(), FALSE));

    const std::string sub = dir.path() + "\\Vendor\\";
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // One call creates one level: "a" is missing, so "a/b" fails with the path error and not with
    // the one for an existing folder.
    EXPECT_FALSE(CreateDirectoryA((dir / "a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(DeleteFileA(to.c_str()));
    EXPECT_FALSE(dir.exists("copy.jpg"));
    EXPECT_FALSE(DeleteFileA(to.c_str()));
    EXPECT_FALSE(DeleteFileA((dir / "Vendor").c_str()));

    char shortPath[MAX_PATH];
    // On success the result is the length without the terminator. With a buffer of 3 it is the
    // size needed, terminator included, hence one more, and 0 means failure.
    EXPECT_EQ(GetShortPathNameA(from.c_str(), shortPath, MAX_PATH), from.size());
    EXPECT_EQ(std::string(shortPath), from);
    EXPECT_EQ(GetShortPathNameA(from.c_str(), shortPath, 3), from.size() + 1);  // the size it needs
    EXPECT_EQ(GetShortPathNameA((dir / "missing").c_str(), shortPath, MAX_PATH), 0u);
}

TEST_F(ShellTest, OpensOnlyWebAddressesWithXdgOpenAndNoShell) {
    // printf repeats its format for each argument, so every argument ends in a bar and a split one
    // would show an extra bar. ShellExecuteA does not wait for the opener, so the record is
    // written under another name and then moved, and waitForFile cannot meet a half-written file.
    bin.script("xdg-open", "printf '%s|' \"$@\" > \"" + bin / "opened" + ".tmp\"; mv \"" + bin / "opened.tmp\" \"" +
                               bin / "opened\"\n");
    const char* url = "  https://example.org/a b;$(touch " "/tmp/never)  ";  // inner blank: refused
    // ShellExecuteA returns a number in the guise of a handle: above 32 is success, 32 or less is
    // an error.
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOW)), 32);
    // Outer blanks and line ends are trimmed, while a blank inside the address refuses it. The
    // $(id) must arrive unexpanded, which proves that no shell saw it.
    const char* good = "  https://example.org/play?x=1&y=$(id)\r\n";
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", good, nullptr, nullptr, SW_SHOW)), 32);
    ASSERT_TRUE(waitForFile(bin / "opened"));
    EXPECT_EQ(bin.read("opened"), "https://example.org/play?x=1&y=$(id)|");  // one argument, untouched

    // Other schemes, a plain program path, an address without a host and an empty string must all
    // be turned down before anything starts.
    const char* refused[] = {"file:///etc/passwd", "/usr/bin/xterm", "ftp://example.org", "http://", "", "javascript:x"};
    for (const char* r : refused)
        EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", r, nullptr, nullptr, SW_SHOW)), 32) << r;
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "edit", "http://example.org", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOW)), 32);

    env.set("PATH", home.path());  // no opener at all
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "http://example.org", nullptr, nullptr, SW_SHOW)), 32);
}

TEST_F(ShellTest, AnOpenerThatCannotStartIsLoggedWithItsReason) {
    // The record is the first of a fresh log, whose start (opening the file) must not blur the
    // reason the start failed for.
    const std::string savedLogPath = ph::logFilePath;
    // Logging stops before the path changes, so the next record opens the new file.
    ph::stopLogging();
    ph::logFilePath = home / "Log.log";
    env.set("PATH", bin.path());  // no opener at all
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "https://example.org", nullptr, nullptr, SW_SHOW)), 32);
    // Stopped again before the log is read and the old path put back, so that later tests log
    // where they did before.
    ph::stopLogging();
    ph::logFilePath = savedLogPath;
    const std::string log = home.read("Log.log");
    EXPECT_NE(log.find("cannot start xdg-open for \"https://example.org\": " + std::string(std::strerror(ENOENT))),
              std::string::npos)
        << log;
}

TEST(CommandLineTest, SplitsAsWindowsPrograms) {
    // Backslashes are special only in front of a quote: an even run halves and the quote then
    // opens or closes a section, an odd run leaves a literal quote. So a, two backslashes and "b
    // c" in quotes become a, one backslash and b c as one argument. A doubled quote inside quotes
    // gives one quote, and an empty pair still yields an empty argument, while an empty line
    // yields none.
    struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -f", {"C:\\Program Files\\x.exe", "-f"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog a\\\\b", {"prog", "a\\\\b"}},
        {"prog a\\\"b", {"prog", "a\"b"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},
        {"prog \"\"", {"prog", ""}},
        {"prog $(rm -rf x);ls", {"prog", "$(rm", "-rf", "x);ls"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(compat::win32::splitCommandLine(c.line), c.args) << c.line;
}

TEST_F(ShellTest, RunsAProgramAndWaitsForIt) {
    TempFolder game;
    game.script("helper", "printf '%s|' \"$@\" > \"" + game / "ran" + "\"\nexit 3\n");
    // The file on disk is called helper, so the .exe ending has to be dropped to find it.
    const std::string app = game.path() + "\\helper.exe";  // a Windows name for a program built here
    // The first word is the program's own name and is not among the recorded arguments. The array
    // is writable because CreateProcessA takes a non-const command line.
    char commandLine[] = "helper.exe \"first arg\" $(id) second";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(app.c_str(), commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                               nullptr, &si, &pi));
    EXPECT_GT(pi.dwProcessId, 0u);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    // A second wait must succeed too. Unix hands out an exit status once, so it has to be kept
    // with the handle for this wait and for GetExitCodeProcess.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(game.read("ran"), "first arg|$(id)|second|");
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_FALSE(CloseHandle(pi.hProcess));
    // Waiting without limit on a closed handle has to fail at once, or the caller would hang.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_FAILED);
}

TEST_F(ShellTest, WaitTimesOutWhileTheProgramRuns) {
    TempFolder game;
    game.script("slow", "sleep 0.3\n");
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA((game / "slow").c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The program sleeps for 300 ms and the wait allows 10, so it times out. The handle stays
    // usable: the exit code reads as STILL_ACTIVE, and the endless wait below still sees the
    // program finish.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST_F(ShellTest, ProgramsThatCannotStartFailAtOnce) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    char line[] = "nothing here";
    // The failure has to come back from CreateProcessA itself, not as the exit code of a child
    // that could not load its program.
    EXPECT_FALSE(CreateProcessA((home / "missing.exe").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    home.write("notexec", "data");
    EXPECT_FALSE(CreateProcessA((home / "notexec").c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_FALSE(CreateProcessA((home / "x").c_str(), nullptr, nullptr, nullptr, FALSE, 0x10000000, nullptr, nullptr, &si, &pi));
    // Without a place for the handles the call is refused.
    EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
}

TEST_F(ShellTest, RegistryValuesPersistInAPerUserFile) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const char value[] = "C:\\GAME\\GAME.SCR";
    // The size counts the terminator: 16 characters make 17 bytes, and the query below must report
    // the same 17.
    ASSERT_EQ(RegSetValueExA(key, "SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_SUCCESS);
    // String values are accepted, binary ones are refused.
    EXPECT_EQ(RegSetValueExA(key, "Binary", 0, 3 /* REG_BINARY */, reinterpret_cast<const BYTE*>("1"), 1),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(home.exists(".config/halvex/registry"));

    // The key is opened again under another case, and the value queried likewise, since registry
    // names ignore case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "control panel\\desktop", 0, KEY_READ, &key), ERROR_SUCCESS);
    char data[64];
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "scrnsave.exe", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(data, value);
    EXPECT_EQ(size, sizeof value);
    // Too small a buffer gives ERROR_MORE_DATA and puts the needed size, 17, in place of the 2.
    DWORD tiny = 2;
    EXPECT_EQ(RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &tiny), ERROR_MORE_DATA);
    EXPECT_EQ(tiny, sizeof value);
    EXPECT_EQ(RegDeleteValueA(key, "SCRNSAVE.EXE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "SCRNSAVE.EXE"), ERROR_FILE_NOT_FOUND);  // nothing to delete: nothing changes
    // A null buffer asks for the size alone: "1" and its terminator make 2.
    EXPECT_EQ(RegQueryValueExA(key, "ScreenSaveActive", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Opening does not create: an unknown key is not found, and a root other than
    // HKEY_CURRENT_USER is an invalid handle.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x80000002), "Control Panel\\Desktop", 0, KEY_READ, &key),
              ERROR_INVALID_HANDLE);
}

TEST_F(ShellTest, WallpaperIsStoredAndAppliedThroughGsettings) {
    TempFolder game;
    game.write("data/Wall Paper.jpg", "jpg");
    // Appends instead of overwriting, because one wallpaper change makes several calls; the bare
    // echo ends each call's line.
    bin.script("gsettings", "printf '%s|' \"$@\" >> \"" + bin / "calls" + "\"\necho >> \"" + bin / "calls" + "\"\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Style and tiling must be stored before the wallpaper is set, as they decide the picture
    // option: 2 without tiling comes out as "stretched".
    RegSetValueExA(key, "WallpaperStyle", 0, REG_SZ, reinterpret_cast<const BYTE*>("2"), 2);
    RegSetValueExA(key, "TileWallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2);
    std::string path = game.path() + "\\data\\wall paper.jpg";
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, &path[0], SPIF_UPDATEINIFILE));
    // The address carries the name as it is on disk, capitals included, with the blank encoded as
    // %20, although the caller passed lower case.
    const std::string uri = "file://" + game.path() + "/data/Wall%20Paper.jpg";
    // Read without waiting, so all three commands must have finished, in this order, by the time
    // SystemParametersInfoA returns.
    EXPECT_EQ(bin.read("calls"),
              "set|org.gnome.desktop.background|picture-uri|" + uri + "|\n"
              "set|org.gnome.desktop.background|picture-uri-dark|" + uri + "|\n"
              "set|org.gnome.desktop.background|picture-options|stretched|\n");
    char stored[MAX_PATH];
    DWORD size = sizeof stored;
    ASSERT_EQ(RegQueryValueExA(key, "Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size), ERROR_SUCCESS);
    // The registry keeps the caller's spelling, backslashes and case included, not the resolved
    // file name.
    EXPECT_EQ(std::string(stored), path);
    RegCloseKey(key);

    // Without a desktop command the wallpaper is only stored.
    env.set("PATH", home.path());
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, &path[0], SPIF_UPDATEINIFILE));
    std::string missing = game / "none.jpg";
    // A picture that does not exist is a failure, unlike a missing desktop command, and so is an
    // unknown action.
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, &missing[0], SPIF_UPDATEINIFILE));
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &path[0], 0));
}

}  // namespace
