#include "compat/d3d8/ImageCodec.h"

#include <turbojpeg.h>

#include <climits>

namespace compat::d3d8 {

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
    bool ok = tjDecompressHeader3(tj, data, (unsigned long)size, &width, &height, &subsampling,
                                  &colorspace) == 0;
    if (!ok) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj);
    } else if (!sizeAllowed(UINT(width), UINT(height)) || width <= 0 || height <= 0) {
        ok = false;
        error = "JPEG: image too large";
    } else {
        out.width = UINT(width);
        out.height = UINT(height);
        out.format = D3DFMT_X8R8G8B8;
        out.fileFormat = D3DXIFF_JPG;
        out.levels.assign(1, std::vector<BYTE>(size_t(width) * height * 4));
        // Damaged data stops the decoder instead of producing a grey remainder.
        ok = tjDecompress2(tj, data, (unsigned long)size, out.levels[0].data(), width, width * 4,
                           height, TJPF_BGRA, TJFLAG_STOPONWARNING) == 0;
        if (!ok) error = std::string("JPEG: ") + tjGetErrorStr2(tj);
    }
    tjDestroy(tj);
    if (!ok) out = DecodedImage();
    return ok;
}

}  // namespace compat::d3d8
