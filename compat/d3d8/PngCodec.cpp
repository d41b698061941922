/*
 * Reads PNG data from memory into a single-level 32-bit image and writes 32-bit pixels back out as
 * PNG, using libpng. Each public function creates the libpng structures, runs an inner function
 * that holds the setjmp, and destroys the structures whether or not that succeeded. libpng reports
 * errors by calling onError, which stores the message and jumps back to that setjmp, making the
 * inner function return false. Memory that libpng works on during the jump therefore belongs to
 * state objects in the outer function.
 */
#include "compat/d3d8/ImageCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace compat::d3d8 {

namespace {

// The offset never passes size, which keeps the subtraction in readFromMemory from wrapping.
struct MemoryReader {
    const BYTE* data;
    size_t size;
    size_t offset;
};

// libpng expects exactly length bytes, so a short read has to be raised as an error; png_error
// does not return.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > r->size - r->offset) png_error(png, "truncated data");
    std::memcpy(out, r->data + r->offset, length);
    r->offset += length;
}

// libpng requires an error handler not to return. The message is copied first because the jump
// abandons the frames that lead here.
void onError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything that must survive a longjmp out of libpng lives outside the frame that calls
// setjmp: the caller's image and this state.
struct DecodeState {
    MemoryReader reader;
    std::vector<png_bytep> rows;
    std::string* error;
};

bool decodeInto(png_structp png, png_infop info, DecodeState* state, DecodedImage* out) {
    // setjmp returns 0 when first called and nonzero after an error. The error path reads no local
    // variable, since those changed after setjmp may have lost their values.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state->reader, readFromMemory);
    // Set before the header is read so that libpng itself rejects oversized dimensions;
    // sizeAllowed then checks the two sides together.
    png_set_user_limits(png, ImageCodec::kMaxSide, ImageCodec::kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!ImageCodec::sizeAllowed(width, height)) png_error(png, "image too large");
    int colorType = png_get_color_type(png, info);
    // Transparency may come from an alpha channel or from a tRNS chunk, which png_set_expand turns
    // into one. Both must count, or a filler byte would be requested on top of it.
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

    // These transformations bring palette, grey and 16-bit images to four 8-bit channels in B, G,
    // R, A order, with 0xFF as the fourth where the file has no transparency.
    png_set_expand(png);
    png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is known only after the update above. It must match the buffer allocated below:
    // a row 5 pixels wide must be 20 bytes, or libpng would write past its row.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unsupported pixel layout");

    out->width = width;
    out->height = height;
    out->format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    out->fileFormat = D3DXIFF_PNG;
    out->levels.assign(1, std::vector<BYTE>(size_t(width) * height * 4));
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = out->levels[0].data() + size_t(y) * width * 4;
    png_read_image(png, state->rows.data());
    png_read_end(png, nullptr);
    return true;
}

// Keeps the row buffer outside encodeInto so that it is still destroyed normally after a jump.
struct WriteState {
    std::vector<BYTE>* out;
    std::vector<BYTE> row;
};

void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
    s->out->insert(s->out->end(), data, data + length);
}

void flushNothing(png_structp) {}

bool encodeInto(png_structp png, png_infop info, WriteState* state, const BYTE* bgra, UINT width,
                UINT height, UINT pitch, bool alpha) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, writeToVector, flushNothing);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Four bytes per pixel is enough for both layouts; without alpha only the first three quarters
    // are used.
    state->row.resize(size_t(width) * 4);
    for (UINT y = 0; y < height; ++y) {
        const BYTE* s = bgra + size_t(y) * pitch;
        BYTE* d = state->row.data();
        for (UINT x = 0; x < width; ++x, s += 4) {
            *d++ = s[2];
            *d++ = s[1];
            *d++ = s[0];
            if (alpha) *d++ = s[3];
        }
        png_write_row(png, state->row.data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool ImageCodec::decodePng(const BYTE* data, size_t size, DecodedImage& out, std::string& error) {
    DecodeState state{{data, size, 0}, {}, &error};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    bool ok = info && decodeInto(png, info, &state, &out);
    // Runs on success and failure alike, as a jump only leaves decodeInto. The info pointer is
    // null if its creation failed.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        // A failure can come after the size and some rows were stored, so the caller gets an empty
        // image, not a partial one.
        out = DecodedImage();
        if (error.empty()) error = "broken PNG data";
        error = "PNG: " + error;
    }
    return ok;
}

bool ImageCodec::encodePng(const BYTE* bgra, UINT width, UINT height, UINT pitch, bool alpha,
                           std::vector<BYTE>& out) {
    out.clear();
    WriteState state{&out, {}};
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    bool ok = info && encodeInto(png, info, &state, bgra, width, height, pitch, alpha);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

}  // namespace compat::d3d8
