/*
 * Feeds four-byte YCbCr pixels to the BGRA converter, first one pixel at a time against a table of
 * expected colours, then as a small image whose destination rows are longer than its source rows.
 * Both tests fill the destination beforehand, so a byte that must stay untouched can be told from
 * one that was written.
 */
#include "render/YCbCrConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
    int y, cb, cr;
    int r, g, b;
};

TEST(YCbCrConversion, VideoRangeTable)
{
    const Case cases[] = {
        {235, 128, 128, 255, 255, 255},  // white
        {16, 128, 128, 0, 0, 0},         // black
        {235, 128, 255, 255, 152, 255},  // red clamped
        {16, 0, 0, 0, 154, 0},           // negative sums clamp at 0, arithmetic shifts
        {126, 128, 128, 128, 128, 128},  // mid grey
        {81, 90, 240, 255, 0, 0},        // saturated red
    };
    for (const Case& c : cases) {
        // The source holds Cr, Cb, Y in that order, while the result is read back as blue, green,
        // red from index 0.
        const std::uint8_t src[4] = {static_cast<std::uint8_t>(c.cr), static_cast<std::uint8_t>(c.cb),
                                     static_cast<std::uint8_t>(c.y), 0};
        std::uint8_t dst[4] = {1, 2, 3, 0x7E};
        pr::convertYCbCrToBgra(dst, src, 1, 1, 0);
        EXPECT_EQ(dst[2], c.r) << "Y " << c.y << " Cb " << c.cb << " Cr " << c.cr;
        EXPECT_EQ(dst[1], c.g) << "Y " << c.y << " Cb " << c.cb << " Cr " << c.cr;
        EXPECT_EQ(dst[0], c.b) << "Y " << c.y << " Cb " << c.cb << " Cr " << c.cr;
        EXPECT_EQ(dst[3], 0x7E) << "alpha is left alone";
    }
}

TEST(YCbCrConversion, SkipsRowPaddingAfterEveryRow)
{
    const int w = 3, h = 2, padding = 2;
    std::vector<std::uint8_t> src(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        src[i * 4 + 0] = 128;
        src[i * 4 + 1] = 128;
        src[i * 4 + 2] = 235;
    }
    // Padding counts destination pixels: a row is 5 pixels or 20 bytes, against 12 tightly packed
    // source bytes.
    std::vector<std::uint8_t> dst((w + padding) * h * 4, 0x11);
    pr::convertYCbCrToBgra(dst.data(), src.data(), w, h, padding);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w + padding; ++x) {
            const std::uint8_t* t = &dst[(y * (w + padding) + x) * 4];
            const std::uint8_t expected = x < w ? 255 : 0x11;
            EXPECT_EQ(t[0], expected) << x << "," << y;
            EXPECT_EQ(t[3], 0x11) << x << "," << y;
        }
}

}  // namespace
