// Small images built in memory for the decoder and texture tests.
#pragma once

#include "compat/d3d8/d3d8.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace d3d8test {

// A PNG of w x h pixels; `channels` 1 (grey), 2 (grey + alpha), 3 (RGB) or 4 (RGBA); pixel
// bytes in that channel order, row by row.
inline std::vector<BYTE> makePng(UINT w, UINT h, int channels, const std::vector<BYTE>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = channels == 1   ? PNG_FORMAT_GRAY
                   : channels == 2 ? PNG_FORMAT_GA
                   : channels == 3 ? PNG_FORMAT_RGB
                                   : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<BYTE> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A JPEG of one flat colour (grey = one channel).
inline std::vector<BYTE> makeJpeg(UINT w, UINT h, bool grey, BYTE r, BYTE g, BYTE b) {
    std::vector<BYTE> pixels;
    for (UINT i = 0; i < w * h; ++i) {
        if (grey) {
            pixels.push_back(r);
        } else {
            pixels.push_back(r);
            pixels.push_back(g);
            pixels.push_back(b);
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, pixels.data(), int(w), 0, int(h), grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &size,
                grey ? TJSAMP_GRAY : TJSAMP_444, 100, 0);
    std::vector<BYTE> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// A JPEG of one flat CMYK colour, the samples as given (the encoder adds an Adobe segment, so
// readers take them as inverted: 255 is no ink).
inline std::vector<BYTE> makeCmykJpeg(UINT w, UINT h, BYTE c, BYTE m, BYTE y, BYTE k) {
    std::vector<BYTE> pixels;
    for (UINT i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {c, m, y, k});
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, pixels.data(), int(w), 0, int(h), TJPF_CMYK, &jpeg, &size, TJSAMP_444, 100, 0);
    std::vector<BYTE> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// A JPEG of w x h pixels of noise, so that most of the file is entropy-coded data.
inline std::vector<BYTE> makeNoisyJpeg(UINT w, UINT h) {
    std::vector<BYTE> pixels(size_t(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = BYTE((i * 7919u) % 251u);
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, pixels.data(), int(w), 0, int(h), TJPF_RGB, &jpeg, &size, TJSAMP_444, 90, 0);
    std::vector<BYTE> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// The offset of the first start-of-scan marker.
inline size_t jpegScanStart(const std::vector<BYTE>& jpeg) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i;
    return jpeg.size();
}

// The JPEG with stray bytes before its start-of-scan marker: decoders warn about them and go on.
inline std::vector<BYTE> withStrayBytesBeforeTheScan(std::vector<BYTE> jpeg) {
    const size_t at = jpegScanStart(jpeg);
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), {0x12, 0x34, 0x56});
    return jpeg;
}

inline void put32(std::vector<BYTE>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(BYTE(x >> (8 * i)));
}

// A DDS header for a w x h image: FourCC formats when fourCC is non-zero, else uncompressed
// with the given bit count and masks.
inline std::vector<BYTE> makeDdsHeader(UINT w, UINT h, uint32_t fourCC, UINT mipCount = 1,
                                       uint32_t bitCount = 0, uint32_t r = 0, uint32_t g = 0,
                                       uint32_t b = 0, uint32_t a = 0) {
    std::vector<BYTE> v = {'D', 'D', 'S', ' '};
    put32(v, 124);
    put32(v, 0x1007 | (mipCount > 1 ? 0x20000 : 0));
    put32(v, h);
    put32(v, w);
    put32(v, 0);
    put32(v, 0);
    put32(v, mipCount);
    for (int i = 0; i < 11; ++i) put32(v, 0);
    put32(v, 32);
    put32(v, fourCC ? 0x4 : (0x40 | (a ? 0x1 : 0)));
    put32(v, fourCC);
    put32(v, bitCount);
    put32(v, r);
    put32(v, g);
    put32(v, b);
    put32(v, a);
    put32(v, 0x1000);
    for (int i = 0; i < 4; ++i) put32(v, 0);
    return v;
}

}  // namespace d3d8test
