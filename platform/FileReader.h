#pragma once
// ph::FileReader: an input stream over a regular file.

#include "platform/Stream.h"

#include <cstdio>

namespace ph {

class FileReader : public IInputStream {
public:
    // Opens an OS path for binary reading. Anything but a regular file (a folder, a device)
    // leaves the reader closed, as does a missing file: isOpen() is then false.
    explicit FileReader(const string& path);
    ~FileReader() override;

    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool isOpen() const { return file != nullptr; }

    int read(void* buffer, int n) override;
    int size() override;
    bool seek(int position) override;
    // Reads the whole file once and keeps the copy.
    const char* data() override;
    int tell() override;
    bool eof() override;

private:
    std::FILE* file = nullptr;
    int length = 0;
    char* contents = nullptr;
};

}  // namespace ph
