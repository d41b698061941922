#pragma once
// ph::Data<T>: a reference-counted buffer of `count` elements of T (file contents as
// Data<char>, video frame pixels as Data<unsigned int>).

#include "platform/RefCounter.h"

#include <cstdint>

namespace ph {

template <class T>
class Data : public RefCounter {
public:
    enum : std::uint8_t { OwnsBuffer = 1 };

    // A block of `count` uninitialised elements that owns its buffer; count 0 (or less) gives
    // no buffer.
    explicit Data(std::int32_t n) : flags(OwnsBuffer)
    {
        if (n > 0) {
            buffer = new T[static_cast<std::size_t>(n)];
            count = n;
        }
    }

    // A block over a buffer made elsewhere; `owns` hands the buffer (allocated with new[]) to
    // the block.
    Data(T* external, std::int32_t n, bool owns)
        : flags(owns ? OwnsBuffer : 0), count(n > 0 ? n : 0), buffer(external) {}

    ~Data() override
    {
        if (flags & OwnsBuffer) {
            delete[] buffer;
            buffer = nullptr;
            count = 0;
        }
    }

    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    T* data() const { return buffer; }
    std::int32_t size() const { return count; }
    bool ownsBuffer() const { return (flags & OwnsBuffer) != 0; }

    std::uint8_t flags = 0;   // bit 0: the block owns its buffer
    std::int32_t count = 0;   // elements, not bytes
    T* buffer = nullptr;
};

}  // namespace ph
