#include "platform/FileWriter.h"

#include "platform/Crc32.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ph {

namespace {

// Makes each attempt's name new: process 42 saving a.dat tries a.dat.tmp42-0, then a.dat.tmp42-1.
unsigned temporaryCounter = 0;

// The pid in the name of a temporary of `base` ("<base>.tmp<pid>-<n>"), or 0 for any other name.
pid_t temporaryOwner(const char* name, const string& base)
{
    const string prefix = base + ".tmp";
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* p = name + prefix.size();
    const char* digits = p;
    long long pid = 0;
    while (*p >= '0' && *p <= '9' && pid <= std::numeric_limits<pid_t>::max())
        pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p++ != '-' || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return 0;
    if (*p < '0' || *p > '9')
        return 0;
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p == '\0' ? static_cast<pid_t>(pid) : 0;
}

bool processRuns(pid_t pid)
{
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Temporaries of earlier saves of `path` that never finished: their process was killed during
// the save, or ended while its writer was still held. Only those of processes that no longer
// run are removed; a running process may still finish its save (this one included).
void removeLeftovers(const string& path)
{
    const std::size_t slash = path.rfind('/');
    const string folder = slash == string::npos ? string(".") : slash == 0 ? string("/") : path.substr(0, slash);
    const string base = slash == string::npos ? path : path.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(entry->d_name, base);
        if (owner == 0 || owner == self || processRuns(owner))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            removed = true;
    }
    ::closedir(dir);
    if (removed)
        invalidatePathCache();
}

}  // namespace

FileWriter::FileWriter(const string& path) : target(path)
{
    int openError = 0;
    removeLeftovers(path);
    struct stat old;
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" +
                    std::to_string(temporaryCounter++);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            openError = errno;
            if (openError == EEXIST)
                continue;
            break;
        }
        if (replacing)
            ::fchmod(fd, old.st_mode & 07777);  // the saved file keeps the old one's mode
        file = ::fdopen(fd, "w+b");
        if (!file) {
            openError = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
        }
        break;
    }
    if (!file) {
        temporary.clear();
        // The writes of a writer without a file do nothing; the player's save is lost, so say so.
        PH_LOG(LogError) << "could not save " << target << ": " << std::strerror(openError);
    }
}

FileWriter::~FileWriter()
{
    if (!file)
        return;
    bool ok = !failed;
    if (ok && appendChecksum && std::fseek(file, 0, SEEK_END) == 0) {
        const long n = std::ftell(file);
        if (n > 0) {
            std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<std::size_t>(n)]);
            ok = bytes && std::fseek(file, 0, SEEK_SET) == 0 &&
                 std::fread(bytes.get(), 1, static_cast<std::size_t>(n), file) ==
                     static_cast<std::size_t>(n);
            if (ok) {
                const std::uint32_t crc = crc32(static_cast<std::size_t>(n), bytes.get());
                // Least significant byte first: 0x11223344 is stored as 44 33 22 11.
                const unsigned char trailer[4] = {
                    static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                    static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
                ok = std::fseek(file, 0, SEEK_END) == 0 &&
                     std::fwrite(trailer, 1, sizeof trailer, file) == sizeof trailer;
            }
        }
    } else if (ok && appendChecksum) {
        // Reached when the seek to the end failed; a file lacking its requested checksum must not
        // replace the target.
        ok = false;
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (std::fflush(file) != 0 || ::fsync(fileno(file)) != 0)
        ok = false;
    if (std::fclose(file) != 0)
        ok = false;
    file = nullptr;

    // Only a complete file replaces the target.
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        PH_LOG(LogError) << "could not save " << target;
    }
    invalidatePathCache();
}

int FileWriter::write(const void* buffer, int n)
{
    if (!file || n < 0)
        return 0;
    if (n == 0)
        return 0;
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), file) != static_cast<std::size_t>(n)) {
        failed = true;
        return 0;
    }
    return n;
}

bool FileWriter::seek(int offset)
{
    // Relative to the current position, unlike FileReader::seek: at 10, an offset of -4 moves to
    // 6.
    return file && std::fseek(file, offset, SEEK_CUR) == 0;
}

}  // namespace ph
