/*
 * Recognises PNG and JPEG data by signature, reads its size and decodes it to 32-bit BGRA rows in
 * memory the caller provides. Both public readers dispatch on imageKind: JPEG goes to TurboJPEG,
 * PNG to one libpng routine that stops after the header when no destination is set. A PngJob
 * carries the input position, the destination and the row table through libpng and back. Each call
 * creates and destroys its own decoder, so nothing is shared between calls.
 */
#include "render/ImageDecoding.h"

#include <png.h>
#include <turbojpeg.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace pr {

namespace {

const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Takes long long so that libpng's unsigned sizes and TurboJPEG's ints are compared without
// wrapping. 8192 x 1 passes; 8193 x 1 and 0 x 5 do not.
bool sideAllowed(long long w, long long h)
{
    return w > 0 && h > 0 && w <= maxImageSide && h <= maxImageSide;
}

// ---- JPEG --------------------------------------------------------------------------------

bool jpegSize(const unsigned char* data, std::size_t size, int& width, int& height)
{
    // TurboJPEG takes the length as unsigned long, which can be narrower than size_t; without this
    // test the cast below could cut the length.
    if (size > ULONG_MAX)
        return false;
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return false;
    int subsampling = 0, colorspace = 0;
    // TurboJPEG cannot convert CMYK or YCCK images to BGRA, so they are refused here, before a
    // caller prepares a surface for them.
    const bool ok = tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height,
                                        &subsampling, &colorspace) == 0 &&
                    colorspace != TJCS_CMYK && colorspace != TJCS_YCCK;
    tjDestroy(tj);
    return ok && sideAllowed(width, height);
}

// Reads the header again for its own width and height, so the limits hold even if readImageSize
// was not called first. The caller's pitch must cover width * 4 bytes; it is not compared with the
// width here.
bool jpegDecode(const unsigned char* data, std::size_t size, unsigned char* bgra, int pitch)
{
    int width = 0, height = 0;
    if (!jpegSize(data, size, width, height))
        return false;
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return false;
    // Damaged data stops the decoder rather than producing a grey remainder; TJPF_BGRA fills the
    // alpha byte with 0xFF.
    const bool ok = tjDecompress2(tj, data, static_cast<unsigned long>(size), bgra, width, pitch, height,
                                  TJPF_BGRA, TJFLAG_STOPONWARNING) == 0;
    tjDestroy(tj);
    return ok;
}

// ---- PNG ---------------------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

// Copies the next bytes for libpng. offset never passes size, so the subtraction cannot wrap; with
// 100 bytes of which 90 are used, a request for 11 ends in png_error, which does not return.
void pngRead(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "truncated data");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// pngRun, which then reports false.
void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; a warning does not stop the decoding.
void pngWarning(png_structp, png_const_charp) {}

// Everything that must outlive a longjmp out of libpng lives in the caller's frame.
struct PngJob {
    PngSource source = {nullptr, 0, 0};
    unsigned char* bgra = nullptr;  // null: read the header only
    int pitch = 0;
    png_uint_32 width = 0, height = 0;
    std::vector<png_bytep> rows;
};

// Runs all the libpng calls that may jump. It keeps no object with a destructor in its own frame,
// since longjmp would skip that destructor; the row vector belongs to the caller's job and is
// freed normally.
bool pngRun(png_structp png, png_infop info, PngJob* job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &job->source, pngRead);
    png_set_user_limits(png, maxImageSide, maxImageSide);
    png_read_info(png, info);
    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    if (!sideAllowed(job->width, job->height))
        return false;
    if (!job->bgra)
        return true;

    const int colorType = png_get_color_type(png, info);
    // A tRNS chunk gives transparency to images whose colour type has no alpha; png_set_expand
    // turns it into an alpha channel, so such images must not get the opaque filler as well.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Like the other transformations, this must be requested before png_read_update_info, which
    // fixes the resulting row layout.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The last check before writing to the caller's memory: a 100-pixel row must come out as
    // exactly 400 bytes.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(job->width) * 4)
        return false;
    // One pointer per row, computed in size_t. With a pitch of 7680, row 2 starts 15360 bytes into
    // the destination.
    job->rows.resize(job->height);
    for (png_uint_32 y = 0; y < job->height; ++y)
        job->rows[y] = job->bgra + static_cast<std::size_t>(y) * static_cast<std::size_t>(job->pitch);
    png_read_image(png, job->rows.data());
    // Reads on to the end of the file, so data damaged after the last row still gives false
    // although the texels are already written.
    png_read_end(png, nullptr);
    return true;
}

bool pngProcess(PngJob& job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    const bool ok = pngRun(png, info, &job);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

ImageKind imageKind(const void* data, std::size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes)
        return ImageKind::Other;
    if (size >= 8 && std::memcmp(bytes, pngSignature, 8) == 0)
        return ImageKind::Png;
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ImageKind::Jpeg;
    return ImageKind::Other;
}

bool readImageSize(const void* data, std::size_t size, int& width, int& height)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    switch (imageKind(data, size)) {
    case ImageKind::Jpeg:
        return jpegSize(bytes, size, width, height);
    case ImageKind::Png: {
        PngJob job;
        job.source = PngSource{bytes, size, 0};
        if (!pngProcess(job))
            return false;
        width = static_cast<int>(job.width);
        height = static_cast<int>(job.height);
        return true;
    }
    default:
        return false;
    }
}

bool decodeImageInto(const void* data, std::size_t size, unsigned char* bgra, int pitch)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bgra || pitch <= 0)
        return false;
    switch (imageKind(data, size)) {
    case ImageKind::Jpeg:
        return jpegDecode(bytes, size, bgra, pitch);
    case ImageKind::Png: {
        PngJob job;
        job.source = PngSource{bytes, size, 0};
        job.bgra = bgra;
        job.pitch = pitch;
        return pngProcess(job);
    }
    default:
        return false;
    }
}

}  // namespace pr
