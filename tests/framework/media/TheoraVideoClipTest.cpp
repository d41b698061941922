// Ogg Theora clips over files made by our own encoder: stream selection, frame selection by
// time, packing of the decoded planes (picture offsets, odd sizes, chroma layouts), duplicate
// frames, the end of the stream and files that cannot be played.

#include "framework/media/TheoraVideoClip.h"
#include "tests/framework/media/MovieFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace mediatest;

namespace {

// Nothing outside keeps the reader: adopt takes over its one count and gives it up on return. The
// tests go on reading frames from the clip after that, so the clip has to hold whatever it still
// needs from the reader itself.
ph::Pointer<wf::TheoraVideoClip> clipOf(const std::string& bytes)
{
    ph::Pointer<ph::IInputStream> in = ph::adopt(readerOver(bytes));
    return ph::adopt(wf::TheoraVideoClip::create(in.get(), false));
}

// A missing frame counts as -1, which is no frame's number, so a comparison with an expected
// number fails with a readable value instead of reading through null. The cast relies on every
// frame from getFrame being a wf::VideoFrame.
int numberOf(const ph::Pointer<ph::Data<unsigned int>>& frame)
{
    return frame ? static_cast<wf::VideoFrame*>(frame.get())->number : -1;
}

// A packed word is 0x00YYBBRR: luma in bits 16 to 23, Cb in 8 to 15, Cr in 0 to 7, the top byte
// zero. 0x000A64C8 is luma 10, Cb 100, Cr 200.
int luma(unsigned word)
{
    return int((word >> 16) & 0xFF);
}

int cb(unsigned word)
{
    return int((word >> 8) & 0xFF);
}

int cr(unsigned word)
{
    return int(word & 0xFF);
}

// Theora is lossy: flat areas come back within a step or two; blocks that the picture's edge
// cuts through (the encoder fills the rest of them itself) within a few more. Neighbouring
// blocks of the test pictures differ by far more than that.
constexpr int kTolerance = 3;
constexpr int kEdgeTolerance = 10;

bool near(int a, int b, int tolerance = kTolerance)
{
    return std::abs(a - b) <= tolerance;
}

TEST(TheoraVideoClip, FramesCarryTheColoursTheEncoderWasGiven)
{
    auto clip = clipOf(encoded(numberedClip(5)));
    ASSERT_TRUE(clip->isValid());
    EXPECT_EQ(clip->size(), ph::Vector<int>(32, 32));
    EXPECT_EQ(clip->frameRateNumerator(), 25u);
    // The loop starts at 1 because frame 0 belongs to the first period, for which getFrame gives
    // nothing. The added millisecond keeps float rounding from landing just short of a period: for
    // n = 3, 0.121 s times 25 is 3.025, index 3.
    for (int n = 1; n < 5; ++n) {
        auto frame = clip->getFrame(n / 25.0f + 0.001f);
        ASSERT_TRUE(frame) << n;
        EXPECT_EQ(numberOf(frame), n);
        ASSERT_EQ(frame->size(), 32 * 32);
        for (int i = 0; i < frame->size(); ++i) {
            // The size counts words, one per pixel, not bytes. Frame numbers are 6 luma steps
            // apart, so the tolerance of 3 is enough to tell a frame from its neighbours.
            const unsigned w = frame->data()[i];
            ASSERT_EQ(w >> 24, 0u);
            ASSERT_TRUE(near(luma(w), lumaOfFrame(n)) && near(cb(w), 100) && near(cr(w), 170))
                << "frame " << n << " word " << i << std::hex << " " << w;
        }
    }
}

TEST(TheoraVideoClip, TheFirstTheoraStreamIsPlayedAndOtherStreamsAreSkipped)
{
    mediagen::Stream second = numberedClip(6);
    // Luma 200 is far from the first stream, whose six frames reach only 20 + 6 * 5 = 50. The
    // frame numbers are the same in both streams, so the luma is what shows which one is played.
    for (auto& f : second.frames)
        f.image = mediagen::makeImage(second.format, 200, 128, 128);
    struct Case {
        const char* name;
        std::vector<mediagen::Stream> streams;
        bool otherFirst;
    };
    const Case cases[] = {
        {"audio first", {numberedClip(6)}, true},
        {"two video streams", {numberedClip(6), second}, false},
        {"audio first, two video streams", {numberedClip(6), second}, true},
    };
    for (const Case& c : cases) {
        mediagen::FileLayout layout;
        layout.otherStreamFirst = c.otherFirst;
        std::string error;
        const std::string bytes = mediagen::encodeOgg(c.streams, layout, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        auto clip = clipOf(bytes);
        ASSERT_TRUE(clip->isValid()) << c.name;
        for (int n = 1; n < 6; ++n) {
            auto frame = clip->getFrame(n * 0.04f + 0.001f);
            ASSERT_EQ(numberOf(frame), n) << c.name;
            EXPECT_TRUE(near(luma(frame->data()[0]), lumaOfFrame(n))) << c.name << " frame " << n;
        }
    }
}

TEST(TheoraVideoClip, FrameSelectionFollowsWholeFramePeriods)
{
    auto clip = clipOf(encoded(numberedClip(30)));
    // The read-ahead is already filled when the clip is created, and holds ten frames.
    EXPECT_EQ(clip->queuedFrames(), 10u);
    // Below one period: nothing, and nothing is consumed.
    EXPECT_FALSE(clip->getFrame(0.0f));
    // 0.039 * 25 is 0.975, still index 0.
    EXPECT_FALSE(clip->getFrame(0.039f));
    EXPECT_EQ(clip->queuedFrames(), 10u);
    // Frame 0 is dropped on the way to frame 1; the same period again gives nothing.
    EXPECT_EQ(numberOf(clip->getFrame(0.05f)), 1);
    // 0.05 * 25 = 1.25 and 0.07 * 25 = 1.75 both fall in period 1, whose frame has been handed
    // out.
    EXPECT_FALSE(clip->getFrame(0.07f));
    // 25/1 at 1.0 s: index 25 takes every queued frame and hands out the newest.
    auto late = clipOf(encoded(numberedClip(30)));
    EXPECT_EQ(numberOf(late->getFrame(1.0f)), 9);
    // The queue is topped up again after the call, now with frames 10 to 19.
    EXPECT_EQ(late->queuedFrames(), 10u);
    // 1.5 s is index 37, beyond all ten queued frames, so again the newest of them comes out. A
    // clip that is far behind therefore catches up by one queue per call, not at once.
    EXPECT_EQ(numberOf(late->getFrame(1.5f)), 19);
    // Negative and NaN times count as the start.
    EXPECT_FALSE(late->getFrame(-3.0f));
    // Converting a NaN to an integer is undefined in C++, so the time has to be checked before an
    // index is made of it.
    EXPECT_FALSE(late->getFrame(std::nanf("")));
}

TEST(TheoraVideoClip, AFractionalFrameRateCountsPeriodsOfItsOwn)
{
    // 30000/1001: frame n is due at n * 1001 / 30000 s.
    auto clip = clipOf(encoded(numberedClip(12, 30000, 1001)));
    ASSERT_TRUE(clip->isValid());
    // The 1% margins keep float rounding away from the period's edge: 0.99 periods is index 0,
    // 1.01 is index 1. With the denominator left out, this first time would already count as about
    // 991 periods and bring out a frame.
    EXPECT_FALSE(clip->getFrame(1001.0f / 30000.0f * 0.99f));
    EXPECT_EQ(numberOf(clip->getFrame(1001.0f / 30000.0f * 1.01f)), 1);
    EXPECT_EQ(numberOf(clip->getFrame(1001.0f / 30000.0f * 5.01f)), 5);
}

TEST(TheoraVideoClip, AfterTheLastFrameTheClipIsFinishedAndGivesNothing)
{
    auto clip = clipOf(encoded(numberedClip(4)));
    // Finished means that the stream has nothing more to read, not that the queue is empty: the
    // four frames are still handed out or dropped below.
    EXPECT_TRUE(clip->isFinished());  // four frames fit in the read-ahead
    EXPECT_EQ(numberOf(clip->getFrame(0.05f)), 1);
    EXPECT_EQ(numberOf(clip->getFrame(0.13f)), 3);
    // 0.17 * 25 = 4.25 asks for frame 4, one past the last. The last picture is not repeated, so a
    // caller has to keep showing what it has.
    EXPECT_FALSE(clip->getFrame(0.17f));
    EXPECT_FALSE(clip->getFrame(10.0f));
    EXPECT_EQ(clip->queuedFrames(), 0u);
}

TEST(TheoraVideoClip, DuplicateFramesRepeatThePictureAndKeepTheNumbering)
{
    // Pictures 0, 1, (1), (1), 2: the duplicates are frames 2 and 3.
    mediagen::Stream s = numberedClip(3);
    // The three pictures now make five frames, 0 to 4, and picture 2 becomes frame 4.
    s.frames[1].duplicates = 2;
    auto clip = clipOf(encoded(s));
    ASSERT_TRUE(clip->isValid());
    auto f1 = clip->getFrame(0.05f);
    auto f2 = clip->getFrame(0.09f);
    auto f3 = clip->getFrame(0.13f);
    auto f4 = clip->getFrame(0.17f);
    // All four frames are held together and read only now. If the clip reused one buffer for them,
    // f2 would show the luma of picture 2, which is 32, where 26 is expected.
    ASSERT_TRUE(f1 && f2 && f3 && f4);
    EXPECT_EQ(numberOf(f2), 2);
    EXPECT_EQ(numberOf(f4), 4);
    EXPECT_TRUE(near(luma(f2->data()[0]), lumaOfFrame(1)));
    EXPECT_TRUE(near(luma(f3->data()[0]), lumaOfFrame(1)));
    EXPECT_TRUE(near(luma(f4->data()[0]), lumaOfFrame(2)));
    EXPECT_FALSE(clip->getFrame(0.21f));
}

// Planes written by hand, for the packing rules alone.
struct Planes {
    // p points into these vectors, so a Planes should be used where it was built: a copy's p would
    // still point at the samples of the original.
    std::vector<unsigned char> y, cb, cr;
    th_img_plane p[3];
    Planes(int w, int h, int cw, int ch)
        : y(std::size_t(w * h)), cb(std::size_t(cw * ch)), cr(std::size_t(cw * ch))
    {
        // Width, height, stride and data; the stride equals the width, so rows follow each other
        // without padding.
        p[0] = {w, h, w, y.data()};
        p[1] = {cw, ch, cw, cb.data()};
        p[2] = {cw, ch, cw, cr.data()};
    }
};

TEST(TheoraVideoClip, PackingATwoByTwoPictureSharesItsChromaSample)
{
    Planes planes(2, 2, 1, 1);
    planes.y = {10, 20, 30, 40};
    planes.cb = {100};
    planes.cr = {200};
    planes.p[0].data = planes.y.data();
    unsigned out[4] = {};
    ASSERT_TRUE(wf::TheoraVideoClip::packYCbCr(planes.p, TH_PF_420, 0, 0, 2, 2, out));
    // 10, 100 and 200 are 0x0A, 0x64 and 0xC8. In 4:2:0 one chroma sample covers two by two
    // pixels, so all four words end in 64C8 and only the luma byte changes.
    EXPECT_EQ(out[0], 0x000A64C8u);
    EXPECT_EQ(out[1], 0x001464C8u);
    EXPECT_EQ(out[2], 0x001E64C8u);
    EXPECT_EQ(out[3], 0x002864C8u);
}

TEST(TheoraVideoClip, PackingFollowsTheChromaLayoutAndThePictureOffset)
{
    // A 4 x 4 frame whose samples are numbered; the picture is the 3 x 3 region at (1, 1).
    struct Case {
        th_pixel_fmt format;
        int cw, ch;
    };
    // 4:2:0 halves the chroma planes both ways, 4:2:2 only across, 4:4:4 not at all.
    for (const Case c : {Case{TH_PF_420, 2, 2}, Case{TH_PF_422, 2, 4}, Case{TH_PF_444, 4, 4}}) {
        Planes planes(4, 4, c.cw, c.ch);
        for (std::size_t i = 0; i < planes.y.size(); ++i)
            planes.y[i] = static_cast<unsigned char>(i);
        // Luma runs from 0 to 15, Cb from 100 and Cr from 200, so the ranges never meet and a
        // sample taken from the wrong plane shows.
        for (std::size_t i = 0; i < planes.cb.size(); ++i) {
            planes.cb[i] = static_cast<unsigned char>(100 + i);
            planes.cr[i] = static_cast<unsigned char>(200 + i);
        }
        // No packed word has a top byte other than zero, so a word left unwritten cannot pass for
        // a right one.
        std::vector<unsigned> out(9, 0xDEADBEEFu);
        ASSERT_TRUE(wf::TheoraVideoClip::packYCbCr(planes.p, c.format, 1, 1, 3, 3, out.data()));
        const int xs = c.cw == 4 ? 0 : 1, ys = c.ch == 4 ? 0 : 1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const int fx = x + 1, fy = y + 1;
                // Chroma is looked up by the position in the frame, not in the picture. In 4:2:0
                // picture pixel (0, 0) is frame pixel (1, 1) with chroma sample 0, giving
                // 0x000564C8; its right neighbour at (2, 1) already uses sample 1, giving
                // 0x000665C9.
                const int ci = (fy >> ys) * c.cw + (fx >> xs);
                const unsigned expected = unsigned(fy * 4 + fx) << 16 | unsigned(100 + ci) << 8 | unsigned(200 + ci);
                EXPECT_EQ(out[std::size_t(y * 3 + x)], expected) << c.format << " at " << x << "," << y;
            }
        // A region that leaves the planes is refused without writing.
        std::vector<unsigned> untouched(16, 7u);
        // 1 + 4 reaches column 5 of a frame 4 wide. The output has room for more than the 12 words
        // asked for, so any stray write stays inside it and is seen.
        EXPECT_FALSE(wf::TheoraVideoClip::packYCbCr(planes.p, c.format, 1, 1, 4, 3, untouched.data()));
        EXPECT_EQ(untouched, std::vector<unsigned>(16, 7u));
    }
}

TEST(TheoraVideoClip, EveryWidthAndOffsetPacksEveryWordFromItsSamples)
{
    // Wide rows go through the packer's sixteen-pixel steps; each width and offset checks the
    // steps, the pairs and the odd ends against the rule itself.
    struct Layout {
        th_pixel_fmt format;
        int xs, ys;
    };
    for (const Layout l : {Layout{TH_PF_420, 1, 1}, Layout{TH_PF_422, 1, 0}, Layout{TH_PF_444, 0, 0}}) {
        const int fw = 80, fh = 6;
        Planes planes(fw, fh, fw >> l.xs, fh >> l.ys);
        // A fixed seed gives the same samples on each run, so a failure can be repeated. The
        // generator's low bits repeat after short periods, hence the shift by 16.
        unsigned seed = 12345;
        auto next = [&seed] { return static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16); };
        for (auto* plane : {&planes.y, &planes.cb, &planes.cr})
            for (auto& v : *plane)
                v = next();
        // Offsets 0 to 3 start a row on either half of a chroma pair, and the widths run up to the
        // frame's right edge, where reading too far would leave the row.
        for (int px = 0; px < 4; ++px)
            for (int py = 0; py < 2; ++py)
                for (int w = 1; px + w <= fw; ++w) {
                    const int h = fh - py;
                    // One word more than the picture needs; it must keep its filler, which catches
                    // a wide step that runs past the end of the last row.
                    std::vector<unsigned> out(std::size_t(w * h) + 1, 0xDEADBEEFu);
                    ASSERT_TRUE(wf::TheoraVideoClip::packYCbCr(planes.p, l.format, px, py, w, h, out.data()));
                    ASSERT_EQ(out.back(), 0xDEADBEEFu) << "written beyond the picture";
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const int fx = px + x, fy = py + y;
                            const std::size_t ci = std::size_t((fy >> l.ys) * (fw >> l.xs) + (fx >> l.xs));
                            const unsigned expected = unsigned(planes.y[std::size_t(fy * fw + fx)]) << 16 |
                                                      unsigned(planes.cb[ci]) << 8 | planes.cr[ci];
                            ASSERT_EQ(out[std::size_t(y * w + x)], expected)
                                << l.format << " offset " << px << "," << py << " width " << w << " at " << x << "," << y;
                        }
                }
    }
}

// A frame of 8 x 8 luma blocks (and matching chroma blocks) of distinct flat values, so that a
// picture read from the wrong place or a word left unwritten shows.
mediagen::Image blockImage(const mediagen::VideoFormat& f)
{
    // Luma stays within 30 to 229 and chroma within 60 to 199, so nothing wraps in a byte.
    mediagen::Image image = mediagen::makeImage(f, 0, 0, 0);
    const int xs = image.width / image.chromaWidth, ys = image.height / image.chromaHeight;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.lumaAt(x, y) = std::uint8_t(30 + ((x / 8) * 37 + (y / 8) * 61) % 200);
    for (int y = 0; y < image.chromaHeight; ++y)
        for (int x = 0; x < image.chromaWidth; ++x) {
            // x * xs turns a chroma column back into luma pixels, so a chroma block covers 16 luma
            // pixels in every layout. Blocks side by side or one above the other differ by at
            // least 17 in Cr and 23 in Cb, more than kEdgeTolerance.
            image.cbAt(x, y) = std::uint8_t(60 + ((x * xs / 16) * 41 + (y * ys / 16) * 23) % 140);
            image.crAt(x, y) = std::uint8_t(60 + ((x * xs / 16) * 17 + (y * ys / 16) * 53) % 140);
        }
    return image;
}

TEST(TheoraVideoClip, OddSizesOffsetsAndChromaLayoutsShowThePictureTheEncoderWasGiven)
{
    struct Case {
        int w, h, x, y;
        th_pixel_fmt format;
    };
    // The offset (5, 3) is odd both ways, so with halved chroma the picture begins in the middle
    // of a chroma sample; (8, 16) begins on a block boundary.
    const Case cases[] = {
        {33, 17, 0, 0, TH_PF_420}, {37, 23, 5, 3, TH_PF_420}, {40, 24, 8, 16, TH_PF_420},
        {37, 23, 5, 3, TH_PF_422}, {37, 23, 5, 3, TH_PF_444},
    };
    for (const Case& c : cases) {
        mediagen::Stream s;
        s.format.width = c.w;
        s.format.height = c.h;
        s.format.pictureX = c.x;
        s.format.pictureY = c.y;
        s.format.pixelFormat = c.format;
        const mediagen::Image given = blockImage(s.format);
        // Both frames carry the same picture, so the check does not depend on which of them is
        // handed out.
        s.frames = {{given, 0}, {given, 0}};
        auto clip = clipOf(encoded(s));
        ASSERT_TRUE(clip->isValid());
        EXPECT_EQ(clip->size(), ph::Vector<int>(c.w, c.h));
        auto frame = clip->getFrame(0.05f);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->size(), c.w * c.h);
        mediagen::Image g = given;
        const int xs = g.width / g.chromaWidth, ys = g.height / g.chromaHeight;
        // Wrong pixels are counted, so that a bad case gives one total instead of a message for
        // each of its hundreds of pixels.
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const unsigned w = frame->data()[y * c.w + x];
                const int fx = x + c.x, fy = y + c.y;
                if (w >> 24 || !near(luma(w), g.lumaAt(fx, fy), kEdgeTolerance) ||
                    !near(cb(w), g.cbAt(fx / xs, fy / ys), kEdgeTolerance) ||
                    !near(cr(w), g.crAt(fx / xs, fy / ys), kEdgeTolerance))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " at " << c.x << "," << c.y << " format " << c.format;
    }
}

TEST(TheoraVideoClip, DecodingToABufferConvertsFullRangeAndKeepsTheFourthByte)
{
    mediagen::Stream s = numberedClip(3);
    for (auto& f : s.frames)
        f.image = mediagen::makeImage(s.format, 100, 128, 160);
    const std::string bytes = encoded(s);
    // The expected colours come from the decoded words, not from the values given to the lossy
    // encoder. This takes a second clip over the same bytes, since a clip hands out each period's
    // frame only once.
    auto packed = clipOf(bytes);
    auto frame = packed->getFrame(0.05f);
    ASSERT_TRUE(frame);
    auto clip = clipOf(bytes);
    // The pitch is in pixels, not bytes: rows of 32 pixels lie 40 apart, and the 8 pixels between
    // them must keep their filler.
    const int pitch = 40;
    std::vector<unsigned char> buffer(std::size_t(pitch) * 32 * 4, 0x5A);
    clip->decodeToBuffer(0.05f, buffer.data(), pitch);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < pitch; ++x) {
            const unsigned char* px = &buffer[(std::size_t(y) * pitch + x) * 4];
            if (x >= 32) {
                ASSERT_EQ(px[0], 0x5A);  // beyond the row
                continue;
            }
            const unsigned w = frame->data()[y * 32 + x];
            const double yy = luma(w), b = cb(w) - 128.0, r = cr(w) - 128.0;
            // Bytes lie in the order blue, green, red, then the untouched fourth. The formula is
            // full range: luma is used as it is, without taking off 16 or stretching. The
            // tolerance of 1 leaves room for rounding.
            EXPECT_NEAR(px[2], yy + 1.402 * r, 1.0);
            EXPECT_NEAR(px[1], yy - 0.34414 * b - 0.71414 * r, 1.0);
            EXPECT_NEAR(px[0], yy + 1.772 * b, 1.0);
            ASSERT_EQ(px[3], 0x5A);
        }
    // Same period again: nothing new, nothing written.
    std::vector<unsigned char> again(buffer.size(), 0x11);
    // 0.06 * 25 = 1.5 is still period 1, as 0.05 was.
    clip->decodeToBuffer(0.06f, again.data(), pitch);
    EXPECT_EQ(again, std::vector<unsigned char>(buffer.size(), 0x11));
}

// A clip over a file whose first video stream has its header packet `index` edited.
mediagen::Stream withHeader(int index, std::function<void(std::vector<std::uint8_t>&)> edit)
{
    mediagen::Stream s = numberedClip(3);
    // The encoder calls this after withHeader has returned, so index and edit are captured by
    // value. Packet 0 is the identification header, 1 the comment header and 2 the setup header.
    s.editHeader = [index, edit](int i, std::vector<std::uint8_t>& p) {
        if (i == index)
            edit(p);
    };
    return s;
}

TEST(TheoraVideoClip, FilesWithoutAPlayableVideoStreamAreInvalidAndSayWhy)
{
    const std::string good = encoded(numberedClip(8));
    mediagen::FileLayout otherOnly;
    otherOnly.otherStreamFirst = true;
    struct Case {
        const char* name;
        std::string bytes;
        // What the clip says about the Theora stream it found; "" when it found none.
        const char* fault;
    };
    // Each edit breaks one thing, so the message shows which check refused the stream. 4097 is one
    // pixel over the limit, and the frame of 60000 is stored as 3750 macroblocks, which still fits
    // the two header bytes.
    const Case cases[] = {
        {"empty", "", ""},
        {"not Ogg", std::string(5000, 'x'), ""},
        {"no video stream", mediagen::encodeOgg(std::vector<mediagen::Stream>{}, otherOnly), ""},
        {"cut in the headers", good.substr(0, 200), "ends before its comment header"},
        {"frame rate n/0", encoded(withHeader(0, [](auto& p) { setFrameRateInHeader(p, 25, 0); })),
         "has a frame rate of 25/0"},
        {"frame rate 0/n", encoded(withHeader(0, [](auto& p) { setFrameRateInHeader(p, 0, 1); })),
         "has a frame rate of 0/1"},
        {"no macroblocks", encoded(withHeader(0, [](auto& p) { p[10] = p[11] = 0; })),
         "has a damaged identification header"},
        {"identification header cut short", encoded(withHeader(0, [](auto& p) { p.resize(20); })),
         "has a damaged identification header"},
        {"unknown version", encoded(withHeader(0, [](auto& p) { p[7] = 4; })),
         "has version 4.2.1, which cannot be decoded"},
        {"picture larger than 4096", encoded(withHeader(0, [](auto& p) { setSizeInHeader(p, 4800, 4800); })),
         "has a picture of 4800x4800, larger than 4096x4096"},
        {"picture 4097 wide", encoded(withHeader(0, [](auto& p) { setSizeInHeader(p, 4097, 16); })),
         "has a picture of 4097x16, larger than 4096x4096"},
        {"small picture in a huge frame",
         encoded(withHeader(0, [](auto& p) { setSizeInHeader(p, 32, 32, 60000, 60000); })),
         "has a coded frame of 60000x60000 around a picture of 32x32"},
        {"comment header rejected", encoded(withHeader(1, [](auto& p) { p.resize(10); })),
         "has a damaged comment header"},
        {"setup header rejected", encoded(withHeader(2, [](auto& p) { p.resize(12); })),
         "has a damaged setup header"},
    };
    for (const Case& c : cases) {
        // Unplayable bytes still give a clip object, not null; isValid has to be asked, and the
        // other calls below must do no harm without it.
        auto clip = clipOf(c.bytes);
        EXPECT_FALSE(clip->isValid()) << c.name;
        EXPECT_EQ(clip->streamFault(), c.fault) << c.name;
        EXPECT_EQ(clip->size(), ph::Vector<int>(0, 0)) << c.name;
        EXPECT_FALSE(clip->getFrame(1.0f)) << c.name;
        // Room for two by two pixels of four bytes, matching the pitch of 2 passed below.
        std::vector<unsigned char> buffer(16, 1);
        clip->decodeToBuffer(1.0f, buffer.data(), 2);
        EXPECT_EQ(buffer, std::vector<unsigned char>(16, 1)) << c.name;
    }

    // A stream whose header the decoder refuses is passed over for a playable one after it.
    const mediagen::Stream refused = withHeader(0, [](auto& p) { setFrameRateInHeader(p, 25, 0); });
    auto clip = clipOf(mediagen::encodeOgg(std::vector<mediagen::Stream>{refused, numberedClip(3)}));
    EXPECT_TRUE(clip->isValid());
    // The fault of the stream passed over is not kept once a playable one is found.
    EXPECT_EQ(clip->streamFault(), "");
    EXPECT_EQ(clipOf(good)->streamFault(), "");
}

TEST(TheoraVideoClip, AFileCutShortEndsEarlyWithTheFramesItHas)
{
    const std::string good = encoded(numberedClip(20));
    const std::string headers = encoded(numberedClip(0));
    // A clip without frames measures the length of the headers, so the cut falls halfway through
    // the frame data whatever the headers take up.
    auto clip = clipOf(good.substr(0, headers.size() + (good.size() - headers.size()) / 2));
    ASSERT_TRUE(clip->isValid());
    int last = -1;
    // The time moves on by one period per call, so no frame is skipped for lateness; last keeps
    // the number of the last frame that came out.
    for (int n = 1; n < 20; ++n)
        if (auto f = clip->getFrame(n * 0.04f + 0.001f))
            last = numberOf(f);
    // The exact number depends on how the encoder's packets are spread over the file, so only
    // bounds are checked.
    EXPECT_GT(last, 3);
    EXPECT_LT(last, 19);
    // The cut took away the end of the stream with its end mark; running out of bytes has to count
    // as the end too.
    EXPECT_TRUE(clip->isFinished());
}

}  // namespace
