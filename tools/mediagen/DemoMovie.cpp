/*
 * Draws two synthetic video clips, one frame at a time, and returns each as a stream of
 * uncompressed images with its format. Both functions set the format first, because the images are
 * made from it, then compute luma per pixel and chroma per chroma sample. Everything follows from
 * the frame number and the position, with no state carried between frames, so a call with the same
 * arguments draws the same pictures.
 */
#include "tools/mediagen/DemoMovie.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

// Clamps before converting, because a double outside the range of the byte type has no defined
// result. The fraction is cut off, not rounded.
std::uint8_t byteOf(double v)
{
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
}

}  // namespace

Stream demoMovie()
{
    Stream stream;
    VideoFormat& f = stream.format;
    f.width = 320;
    f.height = 240;
    f.quality = 44;
    f.allKeyframes = false;
    const int frames = 100;
    for (int n = 0; n < frames; ++n) {
        Image image = makeImage(f, 16, 128, 128);
        const double t = n / 25.0;
        // True for frames 0 to 2, 25 to 27 and so on: 0.12 s from the start of each second.
        const bool flash = n % 25 < 3;
        // The centre swings from x = 40 at 0 s to 280 at 2 s and is back at 4 s, while its height
        // moves between 120 and 60 and is at 120 again at 4 s. The clip therefore repeats without
        // a jump. With a radius of 24 the ball stays clear of the 12-pixel flashing border.
        const double ballX = 40 + (f.width - 80) * (0.5 - 0.5 * std::cos(t * 3.14159265 / 2));
        const double ballY = 120 - 60 * std::fabs(std::sin(t * 3.14159265 * 1.5));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                double luma = 40 + 120.0 * y / image.height;
                if (flash && (x < 12 || y < 12 || x >= f.width - 12 || y >= f.height - 12))
                    luma = 235;
                const double dx = x - ballX, dy = y - ballY;
                if (dx * dx + dy * dy < 24 * 24)
                    luma = 190;
                image.lumaAt(x, y) = byteOf(luma);
            }
        for (int y = 0; y < image.chromaHeight; ++y)
            for (int x = 0; x < image.chromaWidth; ++x) {
                // Violet sky at the top, orange at the horizon; the ball is yellow.
                const double k = double(y) / image.chromaHeight;
                double cb = 150 - 50 * k, cr = 140 + 30 * k;
                // A chroma sample stands for two luma pixels in each direction, so its position is
                // doubled to test against the same circle as the luma.
                const double dx = 2 * x - ballX, dy = 2 * y - ballY;
                if (dx * dx + dy * dy < 24 * 24) {
                    cb = 60;
                    cr = 150;
                }
                image.cbAt(x, y) = byteOf(cb);
                image.crAt(x, y) = byteOf(cr);
            }
        stream.frames.push_back({std::move(image), 0});
    }
    return stream;
}

Stream benchmarkClip(int frames)
{
    Stream stream;
    VideoFormat& f = stream.format;
    f.width = 1024;
    f.height = 768;
    f.quality = 48;
    f.allKeyframes = false;
    for (int n = 0; n < frames; ++n) {
        Image image = makeImage(f, 16, 128, 128);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // The three patterns move in different directions and at different speeds. Their
                // sum stays between 110 - 60 - 20 = 30 and 110 + 60 + 20 + 48 = 238, so the clamp
                // does not flatten any of it.
                const double wave = 60 * std::sin((x + 7 * n) * 0.02) * std::cos((y - 5 * n) * 0.015);
                const double stripes = ((x + y + 3 * n) / 24) % 2 ? 20 : -20;
                const int bx = (x + 11 * n) / 64, by = (y + 4 * n) / 64;
                // Gives neighbouring 64-pixel blocks different steps from 0 to 48: block (1, 0)
                // has 7 % 5 = 2 and adds 24.
                const double blocks = ((bx * 7 + by * 13) % 5) * 12;
                image.lumaAt(x, y) = byteOf(110 + wave + stripes + blocks);
            }
        for (int y = 0; y < image.chromaHeight; ++y)
            for (int x = 0; x < image.chromaWidth; ++x) {
                image.cbAt(x, y) = byteOf(128 + 50 * std::sin((x + 3 * n) * 0.03));
                image.crAt(x, y) = byteOf(128 + 50 * std::cos((y + 2 * n) * 0.04));
            }
        stream.frames.push_back({std::move(image), 0});
    }
    return stream;
}

}  // namespace mediagen
