#include "compat/d3d8/ImageCodec.h"

#include <turbojpeg.h>

#include <climits>
#include <cstring>

namespace compat::d3d8 {

namespace {

// What the marker structure of a JPEG says, read without decoding it.
struct JpegLayout {
    bool complete = false;  // the end-of-image marker is there
    bool adobe = false;     // an Adobe APP14 segment: CMYK samples are stored inverted
};

bool isRestartOrStuffing(BYTE b) { return b == 0x00 || (b >= 0xD0 && b <= 0xD7); }

// Walks the segments from after the start-of-image marker to the end-of-image marker, stepping
// over the entropy-coded data after each start-of-scan. Stray bytes between segments are
// skipped, as the decoder skips them.
JpegLayout inspect(const BYTE* data, size_t size) {
    JpegLayout layout;
    size_t i = 2;
    while (i + 1 < size) {
        if (data[i] != 0xFF || data[i + 1] == 0xFF) {
            ++i;
            continue;
        }
        const BYTE marker = data[i + 1];
        i += 2;
        if (marker == 0xD9) {
            layout.complete = true;
            return layout;
        }
        if (marker == 0x01 || marker == 0xD8 || isRestartOrStuffing(marker)) continue;
        if (i + 2 > size) return layout;
        const size_t length = size_t(data[i]) << 8 | data[i + 1];
        if (length < 2 || length > size - i) return layout;
        if (marker == 0xEE && length >= 7 && std::memcmp(data + i + 2, "Adobe", 5) == 0)
            layout.adobe = true;
        i += length;
        if (marker != 0xDA) continue;
        while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] != 0xFF && !isRestartOrStuffing(data[i + 1])))
            ++i;
    }
    return layout;
}

// CMYK samples, four bytes a pixel, become B, G, R, 0xFF in place. Adobe files store the inks
// inverted (255 is no ink), as nearly every CMYK JPEG does; others store the ink amounts.
void cmykToBgra(std::vector<BYTE>& pixels, bool inverted) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        unsigned c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[i] = BYTE((y * k + 127) / 255);
        pixels[i + 1] = BYTE((m * k + 127) / 255);
        pixels[i + 2] = BYTE((c * k + 127) / 255);
        pixels[i + 3] = 0xFF;
    }
}

}  // namespace

bool ImageCodec::decodeJpeg(const BYTE* data, size_t size, DecodedImage& out, std::string& error) {
    out = DecodedImage();
    if (size > ULONG_MAX) {
        error = "JPEG: data too large";
        return false;
    }
    tjhandle tj = tjInitDecompress();
    if (!tj) {
        error = "JPEG: cannot start the decoder";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // A warning while the header is read (stray bytes before a marker) still gives the size;
    // whether the image can be had is decided when it is decoded.
    bool ok = tjDecompressHeader3(tj, data, (unsigned long)size, &width, &height, &subsampling,
                                  &colorspace) == 0 ||
              (tjGetErrorCode(tj) == TJERR_WARNING && width > 0 && height > 0);
    if (!ok) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj);
    } else if (width <= 0 || height <= 0) {
        // The header reader gives up with a warning only when the data ends before the frame.
        ok = false;
        error = std::string("JPEG: the data ends before the image size (") + std::to_string(size) +
                " bytes): " + tjGetErrorStr2(tj);
    } else if (!sizeAllowed(UINT(width), UINT(height))) {
        ok = false;
        error = "JPEG: image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    } else {
        const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
        out.width = UINT(width);
        out.height = UINT(height);
        out.format = D3DFMT_X8R8G8B8;
        out.fileFormat = D3DXIFF_JPG;
        out.levels.assign(1, std::vector<BYTE>(size_t(width) * height * 4));
        auto decodeInto = [&](int flags) {
            return tjDecompress2(tj, data, (unsigned long)size, out.levels[0].data(), width, width * 4,
                                 height, cmyk ? TJPF_CMYK : TJPF_BGRA, flags) == 0;
        };
        const JpegLayout layout = inspect(data, size);
        ok = decodeInto(TJFLAG_STOPONWARNING);
        if (!ok && tjGetErrorCode(tj) == TJERR_WARNING && layout.complete) {
            // A warning in a file that is not cut short (stray bytes before a marker, say)
            // still leaves the whole image: decode it through the warnings. A file cut short
            // fails instead, since the rest of its image would be made up. The decoder keeps
            // the text of the first warning and replaces it only with that of an error, so an
            // unchanged text means that nothing worse than warnings happened.
            const std::string warning = tjGetErrorStr2(tj);
            ok = decodeInto(0) || (tjGetErrorCode(tj) == TJERR_WARNING && warning == tjGetErrorStr2(tj));
        }
        if (!ok) error = std::string("JPEG: ") + tjGetErrorStr2(tj);
        else if (cmyk) cmykToBgra(out.levels[0], layout.adobe);
    }
    tjDestroy(tj);
    if (!ok) out = DecodedImage();
    return ok;
}

}  // namespace compat::d3d8
