#pragma once
// ph::FileSystem: the one object through which data files are read and written.
//
// Relative paths are baseDirectory immediately followed by the path (no separator is added;
// the application sets baseDirectory to the program folder with a final "/"); absolute ones
// are used as given. Every full path goes through ph::resolvePath, so content paths may use
// backslashes and any ASCII case. Only regular files count: exists() is false for folders and
// openRead() does not open them.

#include "platform/FileWriter.h"
#include "platform/Stream.h"
#include "platform/String.h"

namespace ph {

class FileSystem {
public:
    // The one instance, built on first use with an empty baseDirectory.
    static FileSystem& instance();

    virtual bool exists(const string& path, bool absolute = false);
    // Deletes the regular file the path names; anything else (a missing file, a folder) is
    // left alone.
    virtual void remove(const string& path, bool absolute = false);
    // A new reader that the caller owns (count 1: adopt it), or null after the error record
    // "file not found " followed by the path as the caller gave it.
    virtual IInputStream* openRead(const string& path, bool absolute = false);
    // A new writer that the caller owns (count 1), never null: when the file cannot be
    // created its writes return 0.
    virtual FileWriter* openWrite(const string& path, bool absolute = false);
    // Zip archives are not supported: openArchive returns false and nothing is ever served
    // from an archive.
    virtual bool openArchive(const string& path, const string& password, bool nested);
    virtual bool isArchiveOpen();
    virtual void closeArchive();

    // baseDirectory + path when relative, path when absolute (before resolution).
    string fullPath(const string& path, bool absolute) const;

    string baseDirectory;

protected:
    FileSystem() = default;
    virtual ~FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
};

// The class of the one instance.
class FileSystemImpl : public FileSystem {
public:
    FileSystemImpl() = default;
    ~FileSystemImpl() override = default;
};

}  // namespace ph
