#pragma once
// wf::VideoFrame: one decoded picture in the packed form the video texture uploads: width x
// height 32-bit words, row-major, top row first, each Y << 16 | Cb << 8 | Cr with the bytes as
// the decoder delivered them.
//
// A clip makes a frame of the same size many times a second; wf::VideoFramePool keeps the
// buffers of released frames for the next ones, so that playback does not keep asking the
// system for fresh memory.

#include "platform/Data.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"

#include <cstdint>
#include <vector>

namespace wf {

class VideoFramePool : public ph::RefCounter {
public:
    // Buffers of `words` packed pixels.
    explicit VideoFramePool(std::int32_t words) : size(words) {}
    ~VideoFramePool() override
    {
        for (unsigned int* b : spare)
            delete[] b;
    }

    std::int32_t words() const { return size; }
    unsigned int* take()
    {
        if (spare.empty())
            return size > 0 ? new unsigned int[static_cast<std::size_t>(size)] : nullptr;
        unsigned int* b = spare.back();
        spare.pop_back();
        return b;
    }
    void give(unsigned int* b)
    {
        if (!b)
            return;
        if (spare.size() >= MaxSpare)
            delete[] b;
        else
            spare.push_back(b);
    }

private:
    static constexpr std::size_t MaxSpare = 4;
    std::int32_t size;
    std::vector<unsigned int*> spare;
};

class VideoFrame : public ph::Data<unsigned int> {
public:
    // An uninitialised buffer of the pool's size, given back to the pool with the frame.
    VideoFrame(VideoFramePool* framePool, int frameNumber)
        : ph::Data<unsigned int>(framePool->take(), framePool->words(), false), number(frameNumber), pool(framePool)
    {
    }
    ~VideoFrame() override
    {
        pool->give(buffer);
        buffer = nullptr;
    }

    // Position in decoding order, from 0.
    int number = 0;

private:
    ph::Pointer<VideoFramePool> pool;
};

}  // namespace wf
