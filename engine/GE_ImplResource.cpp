// The frame clock, the engine's random numbers, the INI file and resource files.

#include "engine/GE_Impl.h"

#include "compat/win32/crt.h"
#include "compat/win32/windows.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One generator for the whole process, as the particle systems of every element share it.
std::uint32_t randomSeed = 0;

// Accepts a leading slash or backslash and a drive form such as "C:". The check for an empty name
// comes before name[1] is read, so that read stays within the string.
bool isAbsoluteName(const char* name)
{
    return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
}

}  // namespace

// ---- timer ---------------------------------------------------------------------------------

float GE_Impl::Timer_GetElapsed()
{
    return elapsed;
}

float GE_Impl::Timer_GetFrameDelta()
{
    return frameDelta;
}

int GE_Impl::Timer_GetFrameRate()
{
    return framesPerSecond;
}

// ---- random numbers ------------------------------------------------------------------------

void GE_Impl::Random_SetSeed(unsigned seed)
{
    if (seed == 0)
        seed = timeGetTime();
    randomSeed = seed;
    compat_srand(seed);
}

// Returns a whole number from min to max, both included. From state 0 the first step gives
// 2531011, folding gives 2530958, and for 1 to 6 the remainder by 6 is 2, so the result is 3.
int GE_Impl::Random_NextInt(int min, int max)
{
    // The state advances even when the range is empty, so each call uses up exactly one step and
    // later draws do not depend on the ranges asked for.
    randomSeed = randomSeed * 214013u + 2531011u;
    // An empty or inverted range has only its lower end to give.
    if (max <= min)
        return min;
    // The low bits of this kind of generator repeat quickly; mixing in higher ones matters because
    // the remainder below leans on them.
    const std::uint32_t value = randomSeed ^ (randomSeed >> 15);
    // Unsigned arithmetic wraps by definition, where max - min as int could overflow for ranges
    // such as INT_MIN to INT_MAX.
    const std::uint32_t span = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min) + 1u;
    // span 0: the range is all of int.
    const std::uint32_t offset = span ? value % span : value;
    return static_cast<int>(static_cast<std::uint32_t>(min) + offset);
}

// Uses the upper 16 bits, 0 to 65535, as a fraction from 0 to 1, so both ends can come up and
// there are at most 65536 different results. An inverted range is not special: it yields values
// between the two ends.
float GE_Impl::Random_NextFloat(float min, float max)
{
    randomSeed = randomSeed * 214013u + 2531011u;
    const float factor = 1.0f / 65535.0f;
    return min + (max - min) * static_cast<float>(randomSeed >> 16) * factor;
}

// ---- INI file ------------------------------------------------------------------------------

void GE_Impl::Ini_WriteInt(const char* section, const char* key, int value)
{
    if (iniPath.empty())
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA(section, key, text, iniPath.c_str());
}

int GE_Impl::Ini_ReadInt(const char* section, const char* key, int defaultValue)
{
    if (iniPath.empty())
        return defaultValue;
    char text[256] = {};
    // A missing key and an empty value both lead to the default. Text that is not a number does
    // not: atoi turns it into 0.
    if (GetPrivateProfileStringA(section, key, "", text, sizeof text, iniPath.c_str()) && text[0])
        return std::atoi(text);
    return defaultValue;
}

void GE_Impl::Ini_WriteFloat(const char* section, const char* key, float value)
{
    if (iniPath.empty())
        return;
    char text[64];
    // Writes six decimals, so a smaller fraction such as 0.0000001 is stored as 0.000000. The
    // longest float, 39 digits before the point, fits the buffer.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    WritePrivateProfileStringA(section, key, text, iniPath.c_str());
}

float GE_Impl::Ini_ReadFloat(const char* section, const char* key, float defaultValue)
{
    if (iniPath.empty())
        return defaultValue;
    char text[256] = {};
    if (GetPrivateProfileStringA(section, key, "", text, sizeof text, iniPath.c_str()) && text[0])
        return static_cast<float>(std::atof(text));
    return defaultValue;
}

void GE_Impl::Ini_WriteString(const char* section, const char* key, const char* value)
{
    if (!iniPath.empty())
        WritePrivateProfileStringA(section, key, value, iniPath.c_str());
}

// The result lives in iniBuffer and is valid until the next call; callers that keep it must copy
// it. A null default is treated as an empty string.
const char* GE_Impl::Ini_ReadString(const char* section, const char* key, const char* defaultValue)
{
    const char* fallback = defaultValue ? defaultValue : "";
    if (iniPath.empty()) {
        iniBuffer.assign(fallback, std::min(std::strlen(fallback), iniValueLength));
    } else {
        char text[256] = {};
        GetPrivateProfileStringA(section, key, fallback, text, sizeof text, iniPath.c_str());
        iniBuffer = text;
    }
    return iniBuffer.c_str();
}

// ---- resources -----------------------------------------------------------------------------

const char* GE_Impl::Resource_BuildPath(const char* name)
{
    ph::string path;
    if (!name)
        path = baseDirectory;
    else if (isAbsoluteName(name))
        path = name;
    else
        path = baseDirectory + name;
    // Linux paths: every backslash becomes a slash (a leading one makes the name absolute).
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.size() > maxPathLength) {
        System_ReportError("Resource_BuildPath: path too long, refused: " + path);
        pathBuffer.clear();
        return pathBuffer.c_str();
    }
    pathBuffer = path;
    return pathBuffer.c_str();
}

// Returns a malloc block that the caller releases with Resource_FreeFile, or null after reporting
// the error. The data has no terminating zero, and size is written only on success.
void* GE_Impl::Resource_LoadFile(const char* name, unsigned* size)
{
    const ph::string shown = name ? name : "";
    auto fail = [&]() -> void* {
        System_ReportError("Can't load resource: " + shown);
        return nullptr;
    };
    if (!name)
        return fail();
    // Archives are never attached, so every resource comes from the disk.
    const ph::string built = Resource_BuildPath(name);
    if (built.empty())
        return fail();
    const ph::string path = ph::resolvePath(built);
    struct stat info;
    // Directories and devices are refused here, as their reported size says nothing usable about
    // readable content.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return fail();
    // The length is handed back as unsigned, so larger files must fail instead of being reported
    // with a cut-off size.
    if (static_cast<unsigned long long>(info.st_size) > 0xFFFFFFFFull - 1)
        return fail();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return fail();
    const std::size_t length = static_cast<std::size_t>(info.st_size);
    // An empty file still gets a one-byte block, which keeps null reserved for failure.
    void* buffer = std::malloc(length ? length : 1);
    if (!buffer) {
        std::fclose(file);
        return fail();
    }
    const std::size_t read = length ? std::fread(buffer, 1, length, file) : 0;
    std::fclose(file);
    // A short read, for instance when the file shrank after stat, counts as failure, so callers do
    // not receive a partly filled buffer.
    if (read != length) {
        std::free(buffer);
        return fail();
    }
    if (size)
        *size = static_cast<unsigned>(length);
    return buffer;
}

void GE_Impl::Resource_FreeFile(void* buffer)
{
    std::free(buffer);
}

bool GE_Impl::Resource_AddArchive(const char* name, const char* password)
{
    // Archive support is not built: nothing in the program attaches one.
    if (name)
        System_ReportError(ph::string("Resource_AddArchive: archives are not supported: ") + name);
    return false;
}

// Nothing to undo, since Resource_AddArchive always refuses.
void GE_Impl::Resource_RemoveArchive(const char* name)
{
}

void GE_Impl::Resource_ClearArchives()
{
}

// Steps through the list that listMatches filled. The name returned lives in findName until the
// next step. At the end it clears the list and closes the search, so further calls keep returning
// null.
const char* GE_Impl::findNext(bool folders)
{
    (void)folders;
    if (!findOpen)
        return nullptr;
    if (findPosition >= findResults.size()) {
        findResults.clear();
        findOpen = false;
        return nullptr;
    }
    findName = findResults[findPosition++];
    return findName.c_str();
}

namespace {

void listMatches(const ph::string& pattern, bool folders, std::vector<ph::string>& out)
{
    out.clear();
    ph::string directory = ".";
    ph::string mask = pattern;
    std::size_t slash = pattern.rfind('/');
    if (slash != ph::string::npos) {
        directory = slash == 0 ? "/" : pattern.substr(0, slash);
        mask = pattern.substr(slash + 1);
    }
    const ph::string resolved = ph::resolvePath(directory);
    DIR* dir = opendir(resolved.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        ph::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Case is ignored, as Windows file patterns do.
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        struct stat info;
        if (stat((resolved + "/" + name).c_str(), &info) != 0)
            continue;
        // With folders false this keeps everything that is not a directory. Since stat follows
        // links, a link counts as what it points to.
        if (S_ISDIR(info.st_mode) == folders)
            out.push_back(name);
    }
    closedir(dir);
}

}  // namespace

// A pattern starts a new search and returns its first match; null continues the current one. The
// list is built once at the start, so files added later do not appear.
const char* GE_Impl::Resource_FindFiles(const char* pattern)
{
    if (pattern) {
        listMatches(Resource_BuildPath(pattern), false, findResults);
        findPosition = 0;
        findOpen = true;
    }
    return findNext(false);
}

// Shares its search state with Resource_FindFiles, so starting one abandons the other, and null
// continues whichever search was started last.
const char* GE_Impl::Resource_FindFolders(const char* pattern)
{
    if (pattern) {
        listMatches(Resource_BuildPath(pattern), true, findResults);
        findPosition = 0;
        findOpen = true;
    }
    return findNext(true);
}
