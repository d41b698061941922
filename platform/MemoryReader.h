#pragma once
// ph::MemoryReader: an input stream over a data block.

#include "platform/Data.h"
#include "platform/Stream.h"

#include <cstdint>

namespace ph {

class MemoryReader : public IInputStream {
public:
    // Retains the block, which must not be null.
    explicit MemoryReader(Data<char>* block);

    // Reads n bytes when that many remain; otherwise moves to the end and reads nothing
    // (no partial reads). A count of 0 or less reads nothing and keeps the position.
    int read(void* buffer, int n) override;
    int size() override;
    // Positions 0 to size() inclusive.
    bool seek(int position) override;
    const char* data() override;
    int tell() override;
    bool eof() override;

private:
    Pointer<Data<char>> block;
    std::uint32_t position = 0;
};

}  // namespace ph
