/*
 * Serves a regular file through one C stdio handle, whose position read(), seek() and tell()
 * share. The length is measured once at opening, and data() loads that many bytes into a buffer
 * the reader keeps and frees, putting the position back afterwards. On a closed reader the calls
 * give zero, false or null.
 */
#include "platform/FileReader.h"

#include <climits>
#include <new>
#include <sys/stat.h>

namespace ph {

FileReader::FileReader(const string& path)
{
    file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    // A folder opens for reading on Linux; only regular files are files here.
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        file = nullptr;
        return;
    }
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        // The length is clamped to the int range: a 3 GB file reports 2147483647, and a failed
        // ftell gives 0.
        length = end < 0 ? 0 : (end > INT_MAX ? INT_MAX : static_cast<int>(end));
    }
    std::fseek(file, 0, SEEK_SET);
}

FileReader::~FileReader()
{
    delete[] contents;
    if (file)
        std::fclose(file);
}

int FileReader::read(void* buffer, int n)
{
    if (!file || n <= 0)
        return 0;
    const long before = std::ftell(file);
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(n), file);
    const long after = std::ftell(file);
    if (before < 0 || after < 0)
        return static_cast<int>(got);
    return static_cast<int>(after - before);
}

int FileReader::size()
{
    return length;
}

bool FileReader::seek(int position)
{
    return file && std::fseek(file, position, SEEK_SET) == 0;
}

const char* FileReader::data()
{
    if (contents)
        return contents;
    if (!file || length <= 0)
        return nullptr;
    char* buffer = new (std::nothrow) char[static_cast<std::size_t>(length)];
    if (!buffer)
        return nullptr;
    const long saved = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), file);
    // A short read sets the end-of-file or error flag; clearing it keeps this load from showing up
    // in eof().
    std::clearerr(file);
    std::fseek(file, saved < 0 ? 0 : saved, SEEK_SET);
    // A partial copy is not kept, so a later call reads again from the start.
    if (got != static_cast<std::size_t>(length)) {
        delete[] buffer;
        return nullptr;
    }
    contents = buffer;
    return contents;
}

int FileReader::tell()
{
    if (!file)
        return 0;
    const long pos = std::ftell(file);
    return pos < 0 ? 0 : static_cast<int>(pos);
}

bool FileReader::eof()
{
    return file && std::feof(file);
}

}  // namespace ph
