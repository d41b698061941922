#pragma once
// wf::VideoFrame: one decoded picture in the packed form the video texture uploads: width x
// height 32-bit words, row-major, top row first, each Y << 16 | Cb << 8 | Cr with the bytes as
// the decoder delivered them.

#include "platform/Data.h"

#include <cstdint>

namespace wf {

class VideoFrame : public ph::Data<unsigned int> {
public:
    // An uninitialised buffer of `words` packed pixels.
    VideoFrame(std::int32_t words, int frameNumber) : ph::Data<unsigned int>(words), number(frameNumber) {}

    // Position in decoding order, from 0.
    int number = 0;
};

}  // namespace wf
