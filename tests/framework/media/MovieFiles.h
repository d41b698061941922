#pragma once
// Test support: movies made by our own encoder (tools/mediagen), as bytes or as files in a
// temporary folder, and readers over them.

#include "platform/Data.h"
#include "platform/MemoryReader.h"
#include "platform/Pointer.h"
#include "tools/mediagen/TheoraEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace mediatest {

// Luma of frame n in the numbered clips: every frame tells its number.
inline std::uint8_t lumaOfFrame(int n)
{
    return std::uint8_t(20 + 6 * n);
}

// A flat-coloured clip whose frame n has luma lumaOfFrame(n) (n < 36), Cb 100 and Cr 170.
inline mediagen::Stream numberedClip(int frames, int fpsNumerator = 25, int fpsDenominator = 1, int w = 32, int h = 32)
{
    mediagen::Stream s;
    s.format.width = w;
    s.format.height = h;
    s.format.fpsNumerator = fpsNumerator;
    s.format.fpsDenominator = fpsDenominator;
    for (int n = 0; n < frames; ++n)
        s.frames.push_back({mediagen::makeImage(s.format, lumaOfFrame(n), 100, 170), 0});
    return s;
}

inline std::string encoded(const mediagen::Stream& s)
{
    std::string error;
    std::string bytes = mediagen::encodeOgg(s, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// A reader over bytes (count 1, owned by the caller).
inline ph::IInputStream* readerOver(const std::string& bytes)
{
    auto* block = new ph::Data<char>(std::int32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(block->data(), bytes.data(), bytes.size());
    ph::Pointer<ph::Data<char>> held = ph::adopt(block);
    return new ph::MemoryReader(held.get());
}

// Byte 26 onwards of the identification header: the frame rate, then more.
inline void setFrameRateInHeader(std::vector<std::uint8_t>& packet, std::uint32_t num, std::uint32_t den)
{
    for (int i = 0; i < 4; ++i) {
        packet[22 + i] = std::uint8_t(num >> (24 - 8 * i));
        packet[26 + i] = std::uint8_t(den >> (24 - 8 * i));
    }
}

// Frame size in macroblocks (bytes 10-13) and picture size (bytes 14-19), big-endian; the
// frame is the picture rounded up unless given.
inline void setSizeInHeader(std::vector<std::uint8_t>& packet, std::uint32_t w, std::uint32_t h,
                            std::uint32_t frameW = 0, std::uint32_t frameH = 0)
{
    const std::uint32_t mbw = ((frameW ? frameW : w) + 15) / 16, mbh = ((frameH ? frameH : h) + 15) / 16;
    packet[10] = std::uint8_t(mbw >> 8);
    packet[11] = std::uint8_t(mbw);
    packet[12] = std::uint8_t(mbh >> 8);
    packet[13] = std::uint8_t(mbh);
    for (int i = 0; i < 3; ++i) {
        packet[14 + i] = std::uint8_t(w >> (16 - 8 * i));
        packet[17 + i] = std::uint8_t(h >> (16 - 8 * i));
    }
    packet[20] = 0;  // picture offset
    packet[21] = 0;
}

}  // namespace mediatest
