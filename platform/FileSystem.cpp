/*
 * Turns caller paths into OS paths, first joining baseDirectory and then resolving separators and
 * case, and tests, deletes, reads or writes the file found there. Opening a writer or removing a
 * file also drops the folder listings cached by the resolver, so that later lookups see the
 * change.
 */
#include "platform/FileSystem.h"

#include "platform/FileReader.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ph {

namespace {

bool isRegularFile(const string& osPath)
{
    struct stat st;
    return ::stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FileSystem& FileSystem::instance()
{
    static FileSystemImpl theFileSystem;
    return theFileSystem;
}

string FileSystem::fullPath(const string& path, bool absolute) const
{
    return absolute ? path : baseDirectory + path;
}

bool FileSystem::exists(const string& path, bool absolute)
{
    const string osPath = resolvePath(fullPath(path, absolute));
    if (!isRegularFile(osPath))
        return false;
    // Being a regular file is not enough: one that cannot be opened for reading counts as absent.
    std::FILE* f = std::fopen(osPath.c_str(), "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

void FileSystem::remove(const string& path, bool absolute)
{
    const string osPath = resolvePath(fullPath(path, absolute));
    if (isRegularFile(osPath))
        ::unlink(osPath.c_str());
    invalidatePathCache();
}

IInputStream* FileSystem::openRead(const string& path, bool absolute)
{
    FileReader* reader = new FileReader(resolvePath(fullPath(path, absolute)));
    if (!reader->isOpen()) {
        PH_LOG(LogError) << "file not found " << path;
        reader->Release();
        return nullptr;
    }
    return reader;
}

FileWriter* FileSystem::openWrite(const string& path, bool absolute)
{
    FileWriter* writer = new FileWriter(resolvePath(fullPath(path, absolute)));
    // The constructor may already have created its temporary file, so earlier listings are stale;
    // the writer invalidates again when it is destroyed.
    invalidatePathCache();
    return writer;
}

bool FileSystem::openArchive(const string&, const string&, bool)
{
    return false;
}

bool FileSystem::isArchiveOpen()
{
    return false;
}

void FileSystem::closeArchive() {}

}  // namespace ph
