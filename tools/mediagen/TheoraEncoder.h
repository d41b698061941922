#pragma once
// A small Ogg Theora writer over libtheora's encoder and libogg: the movies of the demo, the
// benchmark clip and the test files are all made with it, so no movie comes from outside.
//
// Frames are given as whole planes of the coded frame (the picture size plus its offset,
// rounded up to multiples of 16), top row first. Besides ordinary files it writes the odd ones
// the player has to cope with: another logical stream before the video, two video streams,
// duplicate frames and hand-edited identification headers.

#include <theora/codec.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mediagen {

struct VideoFormat {
    int width = 32;  // picture size
    int height = 32;
    int pictureX = 0;  // offset of the picture inside the coded frame, from the top left
    int pictureY = 0;
    th_pixel_fmt pixelFormat = TH_PF_420;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    int quality = 63;  // 0..63
    // Keyframe every frame (unless the stream has duplicates): exact flat colours, no motion
    // search (fast and predictable).
    bool allKeyframes = true;

    int frameWidth() const { return (pictureX + width + 15) & ~15; }
    int frameHeight() const { return (pictureY + height + 15) & ~15; }
    int chromaWidth() const { return pixelFormat == TH_PF_444 ? frameWidth() : frameWidth() / 2; }
    int chromaHeight() const { return pixelFormat == TH_PF_420 ? frameHeight() / 2 : frameHeight(); }
};

// The three planes of one coded frame.
struct Image {
    int width = 0, height = 0;  // luma plane (coded frame size)
    int chromaWidth = 0, chromaHeight = 0;
    std::vector<std::uint8_t> y, cb, cr;

    std::uint8_t& lumaAt(int x, int yy) { return y[std::size_t(yy) * width + x]; }
    std::uint8_t& cbAt(int x, int yy) { return cb[std::size_t(yy) * chromaWidth + x]; }
    std::uint8_t& crAt(int x, int yy) { return cr[std::size_t(yy) * chromaWidth + x]; }
};

// A frame of the format's coded size, filled with one colour.
Image makeImage(const VideoFormat& format, std::uint8_t y, std::uint8_t cb, std::uint8_t cr);

struct Frame {
    Image image;
    int duplicates = 0;  // empty packets after this frame ("same picture again")
};

struct Stream {
    VideoFormat format;
    std::vector<Frame> frames;
    // Called with each header packet (0, 1, 2) before it is paged: for broken headers.
    std::function<void(int index, std::vector<std::uint8_t>& packet)> editHeader;
};

struct FileLayout {
    // A non-video logical stream (Vorbis-like header, a few data packets) whose pages come
    // first in the file.
    bool otherStreamFirst = false;
};

// The whole file, or "" (with the reason in *error) when the encoder refuses the format.
std::string encodeOgg(const std::vector<Stream>& videoStreams, const FileLayout& layout = {},
                      std::string* error = nullptr);

inline std::string encodeOgg(const Stream& video, std::string* error = nullptr)
{
    return encodeOgg(std::vector<Stream>{video}, FileLayout{}, error);
}

// Writes bytes to path; false on failure.
bool writeFile(const std::string& path, const std::string& bytes);

}  // namespace mediagen
