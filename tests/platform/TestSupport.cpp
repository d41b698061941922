/*
 * Gives the tests a private temporary folder and plain file helpers. The folder lives as long as
 * its ScratchFolder object and is deleted with everything in it. The helpers use the standard
 * library instead of the platform's readers and writers, so the results they report do not depend
 * on the code being tested.
 */
#include "TestSupport.h"

#include "platform/LogRecord.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace phtest {

namespace {

// log4cplus stays initialised for the whole test program, as it does for the game.
ph::LoggingScope loggingForTheRun;

}  // namespace

ScratchFolder::ScratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
    // holds the real path.
    ph::string pattern = ph::string(tmp && *tmp ? tmp : "/tmp") + "/ph-test-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error-code overload reports a failed removal here instead of throwing from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void writeFile(const ph::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const ph::string& path, const ph::string& text)
{
    writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> readFile(const ph::string& path)
{
    // A file that cannot be opened reads as empty; fileExists tells the two cases apart.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const ph::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void makeFolder(const ph::string& path)
{
    // Creates missing parent folders as well, and an existing folder is not an error.
    std::filesystem::create_directories(path);
}

}  // namespace phtest
