/*
 * Chooses a decoder by the signature in the data's first bytes; the result is cleared beforehand,
 * so input refused here leaves it empty.
 */
#include "compat/d3d8/ImageCodec.h"

#include <cstring>

namespace compat::d3d8 {

bool ImageCodec::decode(const void* data, size_t size, DecodedImage& out, std::string& error) {
    const BYTE* p = static_cast<const BYTE*>(data);
    out = DecodedImage();
    if (!p || size == 0) {
        error = "no data";
        return false;
    }
    static const BYTE png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each test checks the size before it looks at the bytes, so short input is not read past its
    // end.
    if (size >= 8 && std::memcmp(p, png, 8) == 0) return decodePng(p, size, out, error);
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return decodeJpeg(p, size, out, error);
    if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0) return decodeDds(p, size, out, error);
    error = "unknown image format";
    return false;
}

}  // namespace compat::d3d8
