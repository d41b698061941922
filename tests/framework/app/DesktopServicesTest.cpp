#include "framework/app/DesktopServices.h"

#include "engine/GE_Impl.h"
#include "platform/PathResolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as "", because the failed stream inserts nothing. The
    // link test relies on this while the opener's record does not exist yet.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes, bool executable = false)
{
    {
        // The inner scope closes and flushes the stream before the mode is changed. A script still
        // open for writing could not be executed on Linux.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    if (executable)
        chmod(path.c_str(), 0755);
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string windowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// A private HOME with XDG folders and recording stand-ins for the desktop's commands, and a
// scratch folder inside the program folder for the files the services copy and start.
class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/desktop-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* sub : {"/data", "/config", "/bin", "/Desktop", "/Documents"})
            mkdir((home + sub).c_str(), 0755);
        remember("HOME", home);
        remember("XDG_DATA_HOME", home + "/data");
        remember("XDG_CONFIG_HOME", home + "/config");
        const char* path = std::getenv("PATH");
        // The private bin folder goes in front of the old PATH, so xdg-open and gsettings resolve
        // to the recording scripts below, while sh, sleep and rm are still found.
        remember("PATH", home + "/bin:" + (path ? path : "/usr/bin:/bin"));
        // "$@" writes one line per argument, so an address split in two would show up as two
        // records. The gsettings script uses "$*" instead and keeps each call on one line.
        writeFile(home + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + home + "/opened'\n", true);
        writeFile(home + "/bin/gsettings", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + home + "/gsettings'\n", true);

        programFolder = ph::programFolder();
        char scratchPattern[] = "desktop-files-XXXXXX";
        const std::string templ = programFolder + "/" + scratchPattern;
        std::string buffer = templ;
        ASSERT_NE(mkdtemp(&buffer[0]), nullptr);
        // The + 1 skips the slash, leaving just the generated folder name, which is the relative
        // form the services are given.
        scratch = buffer.substr(programFolder.size() + 1);
        mkdir((programFolder + "/" + scratch + "/sub").c_str(), 0755);
        writeFile(programFolder + "/" + scratch + "/sub/readme.txt", "read me");
    }
    void TearDown() override
    {
        // A variable that was unset before must be removed again, since an empty value is not the
        // same as none. Entries are restored from first to last, so a name remembered twice would
        // end with its test value; remember each name once per test.
        for (const auto& saved : environment) {
            if (saved.second.first)
                setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
            else
                unsetenv(saved.first.c_str());
        }
        const std::string command = "rm -rf '" + home + "' '" + programFolder + "/" + scratch + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // Comes after the folders are deleted, so that paths resolved under this home are not
        // carried into the next test.
        ph::invalidatePathCache();
    }

    // Saves the old value and whether there was one, then overrides it. The old text is copied
    // into a string first because setenv may invalidate the pointer getenv returned.
    void remember(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        environment.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
        setenv(name, value.c_str(), 1);
    }

    // Reads one string value of the desktop key. "(no key)" and "(none)" keep a key that cannot be
    // opened apart from a value that cannot be read, so a test expecting "(none)" also proves that
    // the key opens.
    std::string registryValue(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "(no key)";
        char data[512] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return "(none)";
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // The stored size counts the terminating zero: "1" has size 2 and gives one character. The
        // test for 0 stops the unsigned subtraction from wrapping round.
        return std::string(data, size ? size - 1 : 0);
    }

    std::string home;
    std::string programFolder;
    std::string scratch;  // relative to the program folder
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> environment;
};

TEST_F(DesktopServicesTest, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_EQ(wf::DesktopServices::programFolder(), windowsPath(programFolder));
}

TEST_F(DesktopServicesTest, UserDataFolderUnderTheDataHome)
{
    // Each colon becomes a space, so ": " turns into two spaces. The second name is used when the
    // first is empty; otherwise the first one wins, as the next line shows.
    EXPECT_EQ(wf::DesktopServices::userFolderName("", "Quillmere: Tarnwick"), "Quillmere  Tarnwick");
    EXPECT_EQ(wf::DesktopServices::userFolderName("Own:Folder", "Ignored"), "Own Folder");

    ph::string userDataPath;
    ASSERT_TRUE(wf::DesktopServices::createUserDataFolder("Dovrane", "", "Quillmere: Tarnwick", userDataPath));
    EXPECT_EQ(userDataPath, windowsPath(home + "/data/Dovrane/Quillmere  Tarnwick/"));
    EXPECT_TRUE(exists(home + "/data/Dovrane/Quillmere  Tarnwick"));
    // An existing folder is used as it is.
    writeFile(home + "/data/Dovrane/Quillmere  Tarnwick/profile", "kept");
    ASSERT_TRUE(wf::DesktopServices::createUserDataFolder("Dovrane", "", "Quillmere: Tarnwick", userDataPath));
    EXPECT_EQ(readFile(home + "/data/Dovrane/Quillmere  Tarnwick/profile"), "kept");

}

TEST_F(DesktopServicesTest, OnlyWebLinksReachTheDesktop)
{
    struct Case {
        const char* url;
        bool opened;
    };
    // The refused entries each break one rule: no host after the scheme, another scheme, a leading
    // option, a space, a line break, empty text, or no scheme at all. The upper-case HTTPS entry
    // shows that the scheme is matched without regard to case.
    const Case cases[] = {
        {"http://example.org/game", true},
        {"HTTPS://example.org/?a=1&b=2", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-e http://example.org", false},
        {"http://example.org/ spaced", false},
        {"http://example.org/\nsecond", false},
        {"", false},
        {"example.org", false},
    };
    // A multiset ignores the order of arrival but still counts duplicates, so a link opened twice
    // would fail the comparison.
    std::multiset<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(wf::DesktopServices::isWebLink(c.url), c.opened) << c.url;
        EXPECT_EQ(wf::DesktopServices::openURL(c.url), c.opened) << c.url;
        if (c.opened)
            expected.insert(c.url);
    }
    // Each opener runs in the background, so the records arrive in either order.
    auto opened = [&] {
        std::multiset<std::string> lines;
        std::istringstream in(readFile(home + "/opened"));
        for (std::string line; std::getline(in, line);)
            lines.insert(line);
        return lines;
    };
    // Polls up to 200 times with 10 ms pauses, about two seconds at most, and stops as soon as
    // enough lines have arrived.
    for (int i = 0; i < 200 && opened().size() < expected.size(); ++i)
        usleep(10000);
    EXPECT_EQ(opened(), expected);
}

TEST_F(DesktopServicesTest, ScreenSaverAndWallpaperValues)
{
    // No screen saver set: removing it changes nothing.
    wf::DesktopServices::setAsScreensaver(false);
    EXPECT_EQ(registryValue("SCRNSAVE.EXE"), "(none)");

    // The screen saver file beside the executable.
    char exe[4096] = {};
    // readlink adds no terminator. The zeroed buffer and the size reduced by one guarantee that
    // the path ends.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string saver = std::string(exe) + ".scr";
    // A saver file that was there before the test is neither overwritten nor deleted, and the
    // check for a missing file is then skipped.
    const bool hadSaver = exists(saver);
    if (!hadSaver)
        writeFile(saver, "saver");
    wf::DesktopServices::setAsScreensaver(true);
    EXPECT_EQ(registryValue("SCRNSAVE.EXE"), windowsPath(saver));
    EXPECT_EQ(registryValue("ScreenSaveActive"), "1");
    wf::DesktopServices::setAsScreensaver(false);
    EXPECT_EQ(registryValue("SCRNSAVE.EXE"), "(none)");
    if (!hadSaver)
        unlink(saver.c_str());

    // Without the file nothing is stored.
    if (!hadSaver) {
        wf::DesktopServices::setAsScreensaver(true);
        EXPECT_EQ(registryValue("SCRNSAVE.EXE"), "(none)");
    }

    wf::DesktopServices::setWallpaper(scratch + "/sub/readme.txt");
    EXPECT_EQ(registryValue("WallpaperStyle"), "2");
    EXPECT_EQ(registryValue("TileWallpaper"), "0");
    EXPECT_EQ(registryValue("Wallpaper"), windowsPath(programFolder + "/" + scratch + "/sub/readme.txt"));
    EXPECT_NE(readFile(home + "/gsettings").find("/sub/readme.txt"), std::string::npos);
}

TEST_F(DesktopServicesTest, CopiesToDesktopAndDocuments)
{
    const std::string file = scratch + "/sub/readme.txt";
    // With true, an existing copy makes the call fail, as the repeat below shows; with false, the
    // same call succeeds over the existing file.
    EXPECT_TRUE(wf::DesktopServices::saveToDesktop(file, true));
    EXPECT_EQ(readFile(home + "/Desktop/readme.txt"), "read me");
    EXPECT_FALSE(wf::DesktopServices::saveToDesktop(file, true));  // already there
    EXPECT_TRUE(wf::DesktopServices::saveToDesktop(file, false));

    EXPECT_TRUE(wf::DesktopServices::saveToDocuments(windowsPath(file), false));
    EXPECT_EQ(readFile(home + "/Documents/readme.txt"), "read me");
    // A path ending in a slash names no file, and the next path names one that does not exist;
    // both must be refused.
    EXPECT_FALSE(wf::DesktopServices::saveToDocuments(scratch + "/sub/", false));
    EXPECT_FALSE(wf::DesktopServices::saveToDocuments(scratch + "/sub/missing.txt", false));

    EXPECT_EQ(wf::DesktopServices::getSavePathToDocuments(file), windowsPath(home + "/Documents/readme.txt"));
    EXPECT_EQ(wf::DesktopServices::getSavePathToDocuments("sub/"), "");
    EXPECT_EQ(wf::DesktopServices::getContentSavePath(), windowsPath(home + "/Documents"));

    // Without the folders every service answers false or "".
    ASSERT_EQ(std::system(("rm -rf '" + home + "/Desktop' '" + home + "/Documents'").c_str()), 0);
    // The folders were found earlier in this test, so cached lookups have to be dropped before
    // their absence can be noticed.
    ph::invalidatePathCache();
    EXPECT_FALSE(wf::DesktopServices::saveToDesktop(file, false));
    EXPECT_EQ(wf::DesktopServices::getSavePathToDocuments(file), "");
    EXPECT_EQ(wf::DesktopServices::getContentSavePath(), "");
}

TEST_F(DesktopServicesTest, RunProcessWaitsAndReturnsToFullScreen)
{
    const std::string child = scratch + "/child.sh";
    // The 0.2 second sleep comes before the write, so a call that returned without waiting would
    // find no child-ran file.
    writeFile(programFolder + "/" + child,
              "#!/bin/sh\nsleep 0.2\nprintf '%s|' \"$@\" > '" + home + "/child-ran'\n", true);
    writeFile(home + "/app.ini", "[SYSTEM]\nWindowed=0\n");

    GE_Impl* engine = GE_Acquire();
    ASSERT_NE(engine, nullptr);
    engine->System_SetStringState(GE_StringState::IniPath, (home + "/app.ini").c_str());
    engine->System_SetBoolState(GE_BoolState::Windowed, false);

    // The first word of the command line is the program's own name, so the script sees only "one"
    // and "two" and writes "one|two|".
    wf::DesktopServices::runProcess(child, "child.sh one two", engine, nullptr);
    EXPECT_EQ(readFile(home + "/child-ran"), "one|two|");  // finished before the call returned
    EXPECT_FALSE(engine->System_GetBoolState(GE_BoolState::Windowed));
    EXPECT_EQ(readFile(home + "/app.ini"), "[SYSTEM]\nWindowed=0\n");

    // A windowed game stays windowed; a program that does not exist returns at once.
    engine->System_SetBoolState(GE_BoolState::Windowed, true);
    wf::DesktopServices::runProcess(scratch + "/missing", "missing", engine, nullptr);
    EXPECT_TRUE(engine->System_GetBoolState(GE_BoolState::Windowed));
    // The engine must not keep an ini path inside the home folder that TearDown deletes. The
    // release then balances GE_Acquire.
    engine->System_SetStringState(GE_StringState::IniPath, "");
    engine->Interface_Release();
}

}  // namespace
