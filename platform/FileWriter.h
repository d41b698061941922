#pragma once
// ph::FileWriter: an output stream that saves a file.
//
// The bytes go to a temporary file beside the target; when the writer is destroyed (its last
// reference released) it appends the CRC-32 trailer if appendChecksum is set and the file is
// not empty, and only then renames the temporary file over the target. A save that fails, is
// interrupted or is never finished therefore leaves the previous file as it was. A writer
// removes its temporary file when the save fails; the temporaries that a killed process (or one
// that never released its writer) left beside the target are removed when the next save of
// that target starts, once their process no longer runs.

#include "platform/Stream.h"

#include <cstdio>

namespace ph {

class FileWriter : public IOutputStream {
public:
    // `path` is the OS path of the target. When the temporary file cannot be created the
    // writer is closed: writes return 0, seeks fail, and destruction does nothing.
    explicit FileWriter(const string& path);
    ~FileWriter() override;

    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool isOpen() const { return file != nullptr; }
    const string& targetPath() const { return target; }

    int write(const void* buffer, int n) override;
    bool seek(int offset) override;

    // Set by the profile writer: append the CRC-32 trailer when the writer is destroyed.
    bool appendChecksum = false;

private:
    std::FILE* file = nullptr;
    string target;
    string temporary;
    bool failed = false;
};

}  // namespace ph
