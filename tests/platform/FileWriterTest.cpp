/*
 * Checks that a save through ph::FileWriter either replaces its target whole or leaves it alone.
 * While a writer is open its bytes go to a temporary file beside the target, and the target
 * changes when the writer is released. Saves that stop halfway or hit a size limit are played out
 * in forked children, which share the scratch folder with the parent and leave through _exit, so
 * the rest of the test run does not go on in them. The parent waits for such a child before it
 * looks at the folder.
 */
#include "platform/FileSystem.h"
#include "platform/FileWriter.h"
#include "platform/LogRecord.h"
#include "platform/MemoryReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes kOldProfile = {'o', 'l', 'd', '!'};

// Counts files and subfolders alike but leaves out names that start with a dot, which covers "."
// and "..". A folder that cannot be opened counts as 0.
int entriesIn(const ph::string& folder)
{
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        ::closedir(d);
    }
    return n;
}

// The caller owns the writer and must Release it or hand it to ph::adopt, since it is the release
// that completes the save.
ph::FileWriter* profileWriter(const ph::string& path)
{
    ph::FileWriter* writer = ph::FileSystem::instance().openWrite(path, true);
    writer->appendChecksum = true;
    return writer;
}

TEST(FileWriterTest, TheTargetKeepsItsOldBytesUntilTheWriterIsReleased)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "profile.dat";
    phtest::writeFile(path, kOldProfile);

    ph::FileWriter* writer = profileWriter(path);
    ASSERT_TRUE(writer->isOpen());
    ph::writeString(writer, "new profile");
    // The string is already written at this point, yet the target still shows its old bytes.
    EXPECT_EQ(phtest::readFile(path), kOldProfile);
    writer->Release();

    const Bytes saved = phtest::readFile(path);
    // A 4-byte length, the 11 characters of "new profile" and the 4-byte checksum make 19 bytes.
    EXPECT_EQ(saved.size(), 4u + 11u + 4u);
    EXPECT_EQ(entriesIn(folder.path()), 1) << "the temporary file is gone";
}

TEST(FileWriterTest, ASaveThatIsNeverFinishedLeavesTheOldProfile)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "profile.dat";
    phtest::writeFile(path, kOldProfile);

    // A run that ends (or crashes) while its profile writer is still open.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ph::FileWriter* writer = profileWriter(path);
        ph::writeString(writer, "half a save");
        // _exit does not flush stdio buffers, so bytes waiting in one are pushed out first. The
        // writer itself stays unreleased.
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(phtest::readFile(path), kOldProfile);

    // Its temporary file is left; the next save of the profile removes it, the process being gone.
    EXPECT_EQ(entriesIn(folder.path()), 2);
    // The adopted pointer lives to the end of the full expression, so the writer is released, and
    // the save finished, before the entries are counted.
    ph::writeString(ph::adopt(profileWriter(path)).get(), "next save");
    EXPECT_EQ(entriesIn(folder.path()), 1);
    EXPECT_EQ(phtest::readFile(path).size(), 4u + 9u + 4u);
}

// A process that has ended, and one that runs until the test ends it.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    // An ended child stays in the process table until it is waited for; without this its pid would
    // still count as existing.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(FileWriterTest, ASaveRemovesOnlyTheLeftoversOfItsFileFromProcessesThatNoLongerRun)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "profile.dat";
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string gone = std::to_string(endedProcess());
    const std::string live = std::to_string(running);
    const std::string self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A leftover's name is the target's name, ".tmp", the writer's process id, a dash and a
    // number. Each false row departs from that form or names a process that still runs.
    const Case cases[] = {
        {"profile.dat.tmp" + gone + "-0", true},
        {"profile.dat.tmp" + gone + "-17", true},
        {"profile.dat.tmp" + live + "-0", false},   // another running process is still saving
        {"profile.dat.tmp" + self + "-99", false},  // and so may this one
        {"other.dat.tmp" + gone + "-0", false},     // another file's
        {"profile.dat.tmp" + gone, false},          // not a name a writer gives
        {"profile.dat.tmp" + gone + "-0.bak", false},
        {"profile.dat.tmp-" + gone + "-0", false},
        {"xprofile.dat.tmp" + gone + "-0", false},
    };
    for (const Case& c : cases)
        phtest::writeFile(folder / c.name, "left");
    phtest::makeFolder(folder / ("profile.dat.tmp" + gone + "-1"));  // only files are removed

    ph::writeString(ph::adopt(profileWriter(path)).get(), "saved");
    // A failed EXPECT does not leave the test, so the kill below is still reached and the paused
    // child does not outlive it.
    for (const Case& c : cases)
        EXPECT_EQ(phtest::fileExists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(phtest::fileExists(folder / ("profile.dat.tmp" + gone + "-1")));
    EXPECT_EQ(phtest::readFile(path).size(), 4u + 5u + 4u);

    ::kill(running, SIGKILL);
    int status = 0;
    ::waitpid(running, &status, 0);
}

TEST(FileWriterTest, AFailedSaveKeepsTheOldProfile)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "profile.dat";
    phtest::writeFile(path, kOldProfile);

    // The disk "fills up" after 64 bytes: the save cannot complete.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past the file size limit raises SIGXFSZ, which ends a process by default. With the
        // signal ignored, the write fails with an error instead, much as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for this child alone; the parent can go on writing larger files.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ph::logFilePath = "/dev/null";
        ph::FileWriter* writer = profileWriter(path);
        const ph::string big(200, 'z');
        // Twenty strings of 4 + 200 bytes come to 4080, far beyond the 64 allowed.
        for (int i = 0; i < 20; ++i)
            ph::writeString(writer, big);
        writer->Release();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal fails here, so the checks below speak of a release that ran to its
    // end.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(phtest::readFile(path), kOldProfile);
    EXPECT_EQ(entriesIn(folder.path()), 1) << "the partial temporary file was removed";
}

TEST(FileWriterTest, AWriterWhoseFileCannotBeCreatedWritesNothingAndSaysSo)
{
    phtest::ScratchFolder folder;
    // Logging is stopped before the path changes, so the error below starts a new log in the
    // scratch folder.
    ph::stopLogging();
    const ph::string saved = ph::logFilePath;
    ph::logFilePath = folder / "Log.log";
    {
        ph::Pointer<ph::FileWriter> writer =
            ph::adopt(ph::FileSystem::instance().openWrite(folder / "no/such/folder/file", true));
        // A failed open does not give null: the caller gets a writer that refuses writes and
        // seeks.
        ASSERT_TRUE(writer);
        EXPECT_FALSE(writer->isOpen());
        EXPECT_EQ(writer->write("abc", 3), 0);
        EXPECT_FALSE(writer->seek(0));
    }
    // Ends the log before its file is read and before the old path comes back.
    ph::stopLogging();
    ph::logFilePath = saved;
    const auto bytes = phtest::readFile(folder / "Log.log");
    const std::string log(bytes.begin(), bytes.end());
    const std::string expected = "ERROR: could not save " + folder.path() + "/no/such/folder/file: No such file or directory\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

TEST(FileWriterTest, PlainWritersSaveWithoutATrailerAndKeepTheFileMode)
{
    phtest::ScratchFolder folder;
    const ph::string path = folder / "plain.txt";
    phtest::writeFile(path, "old");
    ::chmod(path.c_str(), 0640);
    {
        ph::Pointer<ph::FileWriter> writer = ph::adopt(ph::FileSystem::instance().openWrite(path, true));
        EXPECT_EQ(writer->write("hello", 5), 5);
        // Moves back from position 5 to 3, so "p!" overwrites "lo" and "hello" becomes "help!".
        EXPECT_TRUE(writer->seek(-2));
        EXPECT_EQ(writer->write("p!", 2), 2);
    }
    const Bytes saved = phtest::readFile(path);
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "help!");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The saved file has the mode of the one it replaced; the mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
