#include "render/YCbCrConversion.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pr {

namespace {

inline int clampInt(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// One word to one texel; the texel's alpha byte is kept.
inline void convertWord(const unsigned char* src, unsigned char* dest)
{
    std::uint32_t word;
    std::memcpy(&word, src, 4);
    const int c = static_cast<int>((word >> 16) & 0xFF) - 16;
    const int d = static_cast<int>((word >> 8) & 0xFF) - 128;
    const int e = static_cast<int>(word & 0xFF) - 128;
    // Arithmetic shifts of possibly negative sums: divide-free fixed point.
    const int r = clampInt((298 * c + 409 * e + 128) >> 8);
    const int g = clampInt((298 * c - 100 * d - 208 * e + 128) >> 8);
    const int b = clampInt((298 * c + 516 * d + 128) >> 8);
    std::uint32_t texel;
    std::memcpy(&texel, dest, 4);
    texel = (texel & 0xFF000000u) | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
            static_cast<std::uint32_t>(b);
    std::memcpy(dest, &texel, 4);
}

#if defined(__SSE2__)
// Eight words at a time in 16-bit lanes. The products are split so that no sum leaves 16 bits
// and the result equals the formula above exactly: with 298 = 256 + 42,
//   R = C + E + ((42C + 153E + 128) >> 8)          (409 = 256 + 153)
//   G = C - E + ((42C - 100D + 48E + 128) >> 8)    (-208 = -256 + 48)
//   B = C + 2D + ((42C + 4D + 128) >> 8)           (516 = 512 + 4)
// since (256k + x) >> 8 = k + (x >> 8) for arithmetic shifts.
inline void convertEight(const unsigned char* src, unsigned char* dest)
{
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i y = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, 16), byteMask),
                                      _mm_and_si128(_mm_srli_epi32(s1, 16), byteMask));
    const __m128i cb = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, 8), byteMask),
                                       _mm_and_si128(_mm_srli_epi32(s1, 8), byteMask));
    const __m128i cr = _mm_packs_epi32(_mm_and_si128(s0, byteMask), _mm_and_si128(s1, byteMask));
    const __m128i c = _mm_sub_epi16(y, _mm_set1_epi16(16));
    const __m128i d = _mm_sub_epi16(cb, _mm_set1_epi16(128));
    const __m128i e = _mm_sub_epi16(cr, _mm_set1_epi16(128));
    const __m128i round = _mm_set1_epi16(128);
    const __m128i c42 = _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(42)), round);
    const __m128i r = _mm_add_epi16(
        _mm_add_epi16(c, e), _mm_srai_epi16(_mm_add_epi16(c42, _mm_mullo_epi16(e, _mm_set1_epi16(153))), 8));
    const __m128i g = _mm_add_epi16(
        _mm_sub_epi16(c, e),
        _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(c42, _mm_mullo_epi16(d, _mm_set1_epi16(100))),
                                     _mm_mullo_epi16(e, _mm_set1_epi16(48))),
                       8));
    const __m128i b = _mm_add_epi16(_mm_add_epi16(c, _mm_add_epi16(d, d)),
                                    _mm_srai_epi16(_mm_add_epi16(c42, _mm_slli_epi16(d, 2)), 8));
    // Saturation to 0..255, then B, G, R, 0 per texel.
    const __m128i zero = _mm_setzero_si128();
    const __m128i b8 = _mm_packus_epi16(b, zero);
    const __m128i g8 = _mm_packus_epi16(g, zero);
    const __m128i r8 = _mm_packus_epi16(r, zero);
    const __m128i bg = _mm_unpacklo_epi8(b8, g8);
    const __m128i r0 = _mm_unpacklo_epi8(r8, zero);
    const __m128i lo = _mm_unpacklo_epi16(bg, r0);
    const __m128i hi = _mm_unpackhi_epi16(bg, r0);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i* out = reinterpret_cast<__m128i*>(dest);
    const __m128i d0 = _mm_and_si128(_mm_loadu_si128(out), alpha);
    const __m128i d1 = _mm_and_si128(_mm_loadu_si128(out + 1), alpha);
    _mm_storeu_si128(out, _mm_or_si128(lo, d0));
    _mm_storeu_si128(out + 1, _mm_or_si128(hi, d1));
}
#endif

}  // namespace

void convertYCbCrToBgra(unsigned char* dest, const unsigned char* src, int width, int height,
                        int rowPadding)
{
    if (!dest || !src || width <= 0 || height <= 0)
        return;
    if (rowPadding < 0)
        rowPadding = 0;
    for (int y = 0; y < height; ++y) {
        int x = 0;
#if defined(__SSE2__)
        // A movie frame of a million pixels is converted every frame period.
        for (; x + 8 <= width; x += 8)
            convertEight(src + 4 * static_cast<std::size_t>(x), dest + 4 * static_cast<std::size_t>(x));
#endif
        for (; x < width; ++x)
            convertWord(src + 4 * static_cast<std::size_t>(x), dest + 4 * static_cast<std::size_t>(x));
        src += 4 * static_cast<std::size_t>(width);
        dest += (static_cast<std::size_t>(width) + static_cast<std::size_t>(rowPadding)) * 4;
    }
}

}  // namespace pr
