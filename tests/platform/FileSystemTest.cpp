/*
 * Tests ph::FileSystem and ph::resolvePath against a real scratch folder: names are found whatever
 * their case or slash direction, and files written or removed through the class are seen at once.
 * The fixture fills the folder and makes it the base directory of the shared FileSystem instance.
 * Tests that change process-wide state, such as the working directory or the log path, put it back
 * themselves.
 */
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A game folder written with mixed-case names, as content made on Windows often is.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        phtest::makeFolder(folder / "Data/Scripts");
        phtest::makeFolder(folder / "data2/Textures");
        phtest::writeFile(folder / "Data/Scripts/Main.lua", "print(1)");
        phtest::writeFile(folder / "data2/Textures/Logo.PNG", "png");
        // Two names differing only in case need a case-sensitive file system; elsewhere the second
        // write would replace the first.
        phtest::writeFile(folder / "Both.txt", "upper");
        phtest::writeFile(folder / "both.txt", "lower");
        // The trailing slash matters, since the tests append relative names to the base directly.
        fs.baseDirectory = folder.path() + "/";
        // These files were written without going through FileSystem, so folder listings cached
        // earlier must be dropped.
        ph::invalidatePathCache();
    }
    // The instance outlives the fixture, so a base left set would carry over into later tests.
    void TearDown() override { fs.baseDirectory.clear(); }

    phtest::ScratchFolder folder;
    ph::FileSystem& fs = ph::FileSystem::instance();
};

TEST_F(FileSystemTest, MixedCaseAndBackslashPathsResolve)
{
    // Each part is matched in turn: for data/scripts/missing.lua the folders become Data and
    // Scripts, and the last part keeps its spelling. Backslashes turn into slashes even when
    // nothing is found.
    const struct { const char* given; const char* resolved; bool exists; } cases[] = {
        {"Data/Scripts/Main.lua", "Data/Scripts/Main.lua", true},
        {"data/scripts/main.lua", "Data/Scripts/Main.lua", true},
        {"DATA\\SCRIPTS\\MAIN.LUA", "Data/Scripts/Main.lua", true},
        {"data\\scripts/Main.lua", "Data/Scripts/Main.lua", true},
        {"data2/textures/logo.png", "data2/Textures/Logo.PNG", true},
        {"both.txt", "both.txt", true},  // an exact match wins
        {"Both.txt", "Both.txt", true},
        // the part that was found, then the rest as given
        {"data/scripts/missing.lua", "Data/Scripts/missing.lua", false},
        {"nowhere\\a.lua", "nowhere/a.lua", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ph::resolvePath(fs.baseDirectory + c.given), fs.baseDirectory + c.resolved) << c.given;
        EXPECT_EQ(fs.exists(c.given), c.exists) << c.given;
    }
    // Neither file matches exactly, and "Both.txt" sorts first because 'B' (66) comes before 'b'
    // (98).
    const ph::string both = fs.baseDirectory + "BOTH.TXT";
    EXPECT_EQ(ph::resolvePath(both), fs.baseDirectory + "Both.txt");  // sorted order decides

    ph::Pointer<ph::IInputStream> in = ph::adopt(fs.openRead("DATA\\scripts\\main.LUA"));
    ASSERT_TRUE(in);
    // "print(1)" is 8 bytes long, which ties the stream to Main.lua.
    EXPECT_EQ(in->size(), 8);
}

TEST_F(FileSystemTest, RelativePathsResolveAgainstTheWorkingDirectoryWithoutABase)
{
    fs.baseDirectory.clear();
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    EXPECT_TRUE(fs.exists("data\\Scripts\\main.lua"));
    ph::Pointer<ph::IInputStream> in = ph::adopt(fs.openRead("both.txt"));
    EXPECT_TRUE(in);
    // The working directory belongs to the whole process, so it is restored before the last check,
    // which also shows that lookups follow the directory current at the call.
    ASSERT_EQ(::chdir(saved), 0);
    EXPECT_FALSE(fs.exists("data/scripts/main.lua"));
}

TEST_F(FileSystemTest, OnlyRegularFilesCount)
{
    EXPECT_FALSE(fs.exists("data/scripts"));
    EXPECT_FALSE(fs.exists("Data"));
    EXPECT_EQ(fs.openRead("Data/Scripts"), nullptr);
    fs.remove("data/scripts");
    // Plain stat looks at the disk itself, independent of the class under test and its cache.
    struct stat st;
    EXPECT_EQ(::stat((folder / "Data/Scripts").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FileSystemTest, TheCacheIsDroppedOnWriteAndRemove)
{
    EXPECT_FALSE(fs.exists("data/new.txt"));  // fills the cache of Data/
    {
        // The writer lives in its own block, so it is released before the file is looked up. The
        // new file lands in the existing Data folder but keeps its own name as given.
        ph::Pointer<ph::FileWriter> w = ph::adopt(fs.openWrite("data/New.txt"));
        EXPECT_EQ(w->write("x", 1), 1);
    }
    EXPECT_TRUE(phtest::fileExists(folder / "Data/New.txt"));
    EXPECT_TRUE(fs.exists("DATA/NEW.TXT"));
    fs.remove("data/new.TXT");
    EXPECT_FALSE(phtest::fileExists(folder / "Data/New.txt"));
    EXPECT_FALSE(fs.exists("data/new.txt"));
    fs.remove("data/new.txt");  // a missing file: nothing happens
}

TEST_F(FileSystemTest, AbsolutePathsIgnoreTheBaseAndJoinUsesNoExtraSeparator)
{
    // fullPath only joins: the lower-case spelling survives, and the base's trailing slash is not
    // doubled.
    EXPECT_EQ(fs.fullPath("data/scripts/main.lua", false), folder.path() + "/data/scripts/main.lua");
    EXPECT_EQ(fs.fullPath("/etc/x", true), "/etc/x");
    EXPECT_TRUE(fs.exists(folder / "data/SCRIPTS/main.lua", true));
    EXPECT_FALSE(fs.openArchive("data.zip", "", false));
    EXPECT_FALSE(fs.isArchiveOpen());
}

TEST_F(FileSystemTest, AMissingFileIsLoggedUnderThePathAsGiven)
{
    // Logging is stopped before the path changes so that the next message goes to the scratch
    // file, and stopped again before that file is read.
    ph::stopLogging();
    const ph::string saved = ph::logFilePath;
    ph::logFilePath = folder / "Log.log";
    EXPECT_EQ(fs.openRead("data\\Missing.lua"), nullptr);
    ph::stopLogging();
    ph::logFilePath = saved;
    const auto bytes = phtest::readFile(folder / "Log.log");
    const std::string log(bytes.begin(), bytes.end());
    EXPECT_NE(log.find("ERROR: file not found data\\Missing.lua\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(folder.path()), std::string::npos) << "the base directory is not in the message";
}

TEST(PathResolverTest, TheProgramFolderHoldsTheRunningExecutable)
{
    const ph::string folder = ph::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder[0], '/');
    EXPECT_NE(folder.back(), '/');
    // This relies on the test executable being named platform_tests; renaming the build target
    // breaks the check.
    EXPECT_TRUE(ph::FileSystem::instance().exists(folder + "/platform_tests", true));
}

}  // namespace
