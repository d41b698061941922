#pragma once
// Reads a crash snapshot back: every entry of a zip archive with its whole contents.

#include <minizip/unzip.h>

#include <string>
#include <utility>
#include <vector>

namespace crashtest {

// The entries of a zip archive by name, in their order in the archive; empty when it does not
// open.
inline std::vector<std::pair<std::string, std::string>> unzipAll(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string data(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            const int got = data.empty() ? 0 : unzReadCurrentFile(zip, &data[0], static_cast<unsigned>(data.size()));
            data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            unzCloseCurrentFile(zip);
        }
        entries.emplace_back(name, data);
    }
    unzClose(zip);
    return entries;
}

}  // namespace crashtest
