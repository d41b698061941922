// Files and folders: copy, create, delete, short names.
#include "compat/win32/Internals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any errno not listed becomes ERROR_ACCESS_DENIED. ENOENT is read as a missing file; callers that
// create an entry test for it first and report ERROR_PATH_NOT_FOUND, because there it is the
// folder that is missing.
DWORD errorFromErrno(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

}  // namespace

BOOL CopyFileA(LPCSTR existingFile, LPCSTR newFile, BOOL failIfExists) {
    if (!existingFile || !newFile || !*existingFile || !*newFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = compat::win32::toPosixPath(existingFile);
    const std::string to = compat::win32::toPosixPath(newFile);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastError(errorFromErrno(errno));
        return FALSE;
    }
    struct stat src {};
    // Opening a folder with O_RDONLY succeeds, so folders have to be turned away here.
    if (::fstat(in, &src) != 0 || S_ISDIR(src.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A copy onto itself would truncate the only copy.
    struct stat dst {};
    // Device and inode together identify a file, so this also catches a hard link, a symbolic link
    // or another spelling of the same path. It must run before the open below, which may truncate.
    if (::stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
        ::close(in);
        SetLastError(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // O_EXCL makes the existence check and the creation one step, so a file that appears in
    // between is not overwritten.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int out = ::open(to.c_str(), flags, src.st_mode & 0777);
    if (out < 0) {
        // Saved first, since close may change errno.
        const int e = errno;
        ::close(in);
        SetLastError(e == EEXIST ? ERROR_FILE_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(e));
        return FALSE;
    }
    char buffer[64 * 1024];
    bool ok = true;
    int e = 0;  // the errno of the step that failed
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            e = errno;
            ok = false;
            break;
        }
        // A write may take fewer bytes than asked: with n = 65536 and 40000 written, the next
        // round sends the remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write of 0 bytes sets no errno; treating it as a full disk also keeps the loop
                // from spinning.
                e = w < 0 ? errno : ENOSPC;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok) {
        // The copy keeps the time of the last change, as on Windows.
        const timespec times[2] = {src.st_atim, src.st_mtim};
        ::futimens(out, times);
    }
    // Some file systems report a failed write only on close. The file is closed in either case,
    // but an earlier error keeps its place in e.
    if (::close(out) != 0 && ok) {
        e = errno;
        ok = false;
    }
    ::close(in);
    compat::win32::pathsChanged();
    if (!ok) {
        ::unlink(to.c_str());  // no half-written copy is left behind
        SetLastError(errorFromErrno(e));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string p = compat::win32::toPosixPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Creates the last folder of the path only; a missing parent gives ERROR_PATH_NOT_FOUND.
    if (::mkdir(p.c_str(), 0755) != 0) {
        const int e = errno;
        SetLastError(e == EEXIST ? ERROR_ALREADY_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(e));
        return FALSE;
    }
    compat::win32::pathsChanged();
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::string p = compat::win32::toPosixPath(fileName);
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is itself deleted, while a real
    // folder is refused.
    if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(p.c_str()) != 0) {
        SetLastError(errorFromErrno(errno));
        return FALSE;
    }
    compat::win32::pathsChanged();
    return TRUE;
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
    // There are no 8.3 names here: the short name of an existing path is the path itself.
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct stat st {};
    if (::stat(compat::win32::toPosixPath(longPath).c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const size_t n = std::strlen(longPath);
    // Without enough room nothing is written and the result counts the terminator; on success it
    // does not. For an 8-character path, size 8 returns 9, and size 9 copies 9 bytes and returns
    // 8.
    if (!shortPath || n + 1 > size) return static_cast<DWORD>(n + 1);
    // memmove, because both pointers may name the same buffer.
    std::memmove(shortPath, longPath, n + 1);
    return static_cast<DWORD>(n);
}
