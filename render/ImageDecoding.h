#pragma once
// Decoding PNG and JPEG images straight into the texels of a locked texture.
//
// Textures are loaded at every scene change, so the common images skip the intermediate
// buffers of the general image path: the decoder writes 32-bit BGRA rows directly into the
// surface. The result is the same as the general path's: images without alpha are opaque, 16-bit
// channels are cut to 8 bits, palettes and grey are expanded, and no gamma is applied. Anything
// else (DDS, other formats, damaged data) is left to the general path.

#include <cstddef>

namespace pr {

enum class ImageKind { Other, Png, Jpeg };

// By signature.
ImageKind imageKind(const void* data, std::size_t size);

// The image's size; false for other kinds, damaged headers and images above maxImageSide.
bool readImageSize(const void* data, std::size_t size, int& width, int& height);

// Writes the image into bgra (rows pitch bytes apart, room for the image's size). False when
// the data turns out to be damaged; the texels may then be partly written.
bool decodeImageInto(const void* data, std::size_t size, unsigned char* bgra, int pitch);

// Larger images are not decoded here (the device refuses them as well).
constexpr int maxImageSide = 8192;

}  // namespace pr
