// demoart <folder>: draws the demo game's textures as RGBA PNG files into the folder.
//
//   background.png  1024 x 768  night-sky gradient with a faint grid
//   title.png       the demo's title line
//   help.png        what the player can do on the first screen
//   orb.png         64 x 64 shaded disc (the clickable sprites)
//   spinner.png     8 frames of 64 x 64 side by side (an animation sheet)
//   panel.png       the second screen's panel with its caption
//   spark.png       16 x 16 soft dot (the benchmark's many sprites)
//   controls_*.png and the others of controlPictures: the second screen's panel of controls
//   gui/...         the main screen's menu, the message box and the credits' logo, and two
//                   sounds in ../sounds (menuArt)
//
// The output depends only on the fonts, so every build draws the same pictures.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Draws the demo's pictures in memory and writes them as PNG files, along with two WAV tones and a
// 128-byte particle preset. Shape functions turn a pixel's distance from an outline into coverage
// and hand it to one blend function, which also clips, so shapes may overrun the image. Picture
// functions layer shapes from back to front, and a FreeType typesetter adds the text. main opens
// the fonts before drawing, then runs the groups of pictures; a failed file does not stop the
// others but makes the exit code 1. The first files are written before a folder is made, so the
// target folder must exist.
struct Image {
    // Zero bytes make the image start fully transparent. The cast comes first so that the product
    // is computed in size_t and not in int.
    Image(int w, int h) : w(w), h(h), px(static_cast<std::size_t>(w) * h * 4, 0) {}
    int w, h;
    // Rows from the top, four bytes per pixel in the order R, G, B, A, with no padding. In a 64
    // wide image, pixel (3, 2) starts at (2 * 64 + 3) * 4 = 524.
    std::vector<std::uint8_t> px;

    // Source-over blend of a straight-alpha colour with coverage a in [0, 1].
    void blend(int x, int y, float r, float g, float b, float a)
    {
        // Clipping happens here, so callers can pass coordinates outside the image, as text near
        // an edge or the soft rim of a box does.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        const float da = p[3] / 255.0f;
        // The new alpha: half coverage over a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75. With
        // a in [0, 1] it stays in [0, 1], which is why it is stored below without a clamp.
        const float oa = a + da * (1.0f - a);
        // The colour is stored unmultiplied, so the weighted sum is divided by the new alpha. On a
        // clear pixel this gives exactly the source colour, and on an opaque one a plain mix by a.
        // The test for oa avoids a division by zero.
        auto mix = [&](std::uint8_t d, float s) {
            const float v = oa > 0.0f ? (s * a + d / 255.0f * da * (1.0f - a)) / oa : 0.0f;
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        p[0] = mix(p[0], r);
        p[1] = mix(p[1], g);
        p[2] = mix(p[2], b);
        p[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
    }
};

// Returns false when the file cannot be opened or libpng reports an error. Both ways out release
// what was acquired up to that point.
bool writePng(const Image& image, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    // Null handlers select libpng's own: a message on stderr, then a jump to the setjmp point
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error in a later png_ call comes back to this line with setjmp returning nonzero, so
    // creation failures and write errors share one cleanup. The setjmp has to stand before the
    // first call that can fail.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // PNG stores RGBA with unmultiplied alpha, just as Image does, so the bytes go out unchanged,
    // 8 bits per channel.
    png_set_IHDR(png, info, image.w, image.h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are handed over from the top, as PNG expects them. The const_cast serves libpng
    // versions whose parameter is not const; the row is just read.
    for (int y = 0; y < image.h; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.px[static_cast<std::size_t>(y) * image.w * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Owns the FreeType library and two faces, a regular and a bold one. The pixel size is state of
// the shared face, so measure and draw both set it on entry. Callers check ok before they use any
// other member.
class Typesetter {
public:
    Typesetter()
    {
        // The chain stops at the first failure, and handles not reached stay null. The destructor
        // relies on that.
        ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, DEMOART_FONT, 0, &regular) == 0 &&
             FT_New_Face(library, DEMOART_BOLD_FONT, 0, &bold) == 0;
        if (!ok)
            std::fprintf(stderr, "demoart: cannot open the fonts %s, %s\n", DEMOART_FONT, DEMOART_BOLD_FONT);
    }
    // Faces go before the library, since closing the library also destroys the faces that still
    // belong to it.
    ~Typesetter()
    {
        if (regular)
            FT_Done_Face(regular);
        if (bold)
            FT_Done_Face(bold);
        if (library)
            FT_Done_FreeType(library);
    }

    // Width in pixels of one line of ASCII text.
    int measure(const std::string& text, int size, bool isBold)
    {
        FT_Face face = isBold ? bold : regular;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        // FreeType gives advances in 1/64 pixel. Summing first keeps the fractions: three advances
        // of 10.5 pixels are 3 * 672 = 2016, and 2016 >> 6 is 31, while cutting each one first
        // would give 30.
        long advance = 0;
        // Unsigned, so that a byte above 127 does not turn into a negative character code. One
        // byte is one character, which is why the text has to be ASCII.
        for (unsigned char c : text)
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
                advance += face->glyph->advance.x;
        return static_cast<int>(advance >> 6);
    }

    // Draws the line with its baseline at y, starting at x.
    void draw(Image& image, const std::string& text, int x, int y, int size, bool isBold, float r, float g, float b,
              float alpha = 1.0f)
    {
        FT_Face face = isBold ? bold : regular;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        // The pen also counts in 1/64 pixel and is cut to whole pixels when a glyph is placed, so
        // rounding does not pile up along the line.
        long pen = static_cast<long>(x) << 6;
        for (unsigned char c : text) {
            // A glyph that cannot be loaded is left out without moving the pen. measure skips it
            // in the same way, so centred text stays centred.
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot g0 = face->glyph;
            const int left = static_cast<int>(pen >> 6) + g0->bitmap_left;
            // bitmap_top counts upward from the baseline while y grows downward, hence the
            // subtraction.
            const int top = y - g0->bitmap_top;
            for (unsigned row = 0; row < g0->bitmap.rows; ++row)
                for (unsigned col = 0; col < g0->bitmap.width; ++col) {
                    // Rows are pitch bytes apart, which can be more than the width. The rendered
                    // glyph has one byte of coverage per pixel, and that is scaled by the caller's
                    // alpha.
                    const std::uint8_t v = g0->bitmap.buffer[row * g0->bitmap.pitch + col];
                    image.blend(left + static_cast<int>(col), top + static_cast<int>(row), r, g, b, v / 255.0f * alpha);
                }
            pen += g0->advance.x;
        }
    }

    // A line centred on cx, with a dark shadow below and right of it.
    void caption(Image& image, const std::string& text, int cx, int y, int size, bool isBold)
    {
        const int x = cx - measure(text, size, isBold) / 2;
        // The shadow comes first, so that the white text covers it where the two overlap.
        draw(image, text, x + 2, y + 2, size, isBold, 0.0f, 0.0f, 0.0f, 0.7f);
        draw(image, text, x, y, size, isBold, 1.0f, 1.0f, 1.0f);
    }

    bool ok = false;

private:
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
};

// A filled disc with a soft edge and a highlight toward the upper left.
void shadedDisc(Image& image, float cx, float cy, float radius, float r, float g, float b)
{
    // Scans the whole image whatever the radius, so a caller need not work out bounds. The cost
    // grows with the image and not with the disc.
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // The half pixel moves the measurement to the pixel's centre. A disc centred at 32 in
            // a 64 wide image therefore comes out symmetric.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 over the outermost pixel inside the radius: a quarter
            // pixel inside the rim gives 0.25. Nothing is drawn beyond the radius.
            const float edge = std::clamp(radius - d, 0.0f, 1.0f);
            if (edge <= 0.0f)
                continue;
            // Distance from a point 0.35 radius left of and above the centre. The light is 1 there
            // and reaches 0 at 1.6 radii from it.
            const float hx = dx + radius * 0.35f, hy = dy + radius * 0.35f;
            const float light = 1.0f - std::min(1.0f, std::sqrt(hx * hx + hy * hy) / (radius * 1.6f));
            const float shade = 0.45f + 0.55f * light;
            // The base colour is scaled between 0.45 and 1, and the squared light adds up to 0.5
            // of white on top. A channel of 0.95 would reach 1.45 at the highlight, so the sum is
            // capped at 1.
            image.blend(x, y, std::min(1.0f, r * shade + light * light * 0.5f),
                        std::min(1.0f, g * shade + light * light * 0.5f),
                        std::min(1.0f, b * shade + light * light * 0.5f), edge);
        }
}

// x1 and y1 lie just outside the rectangle. Both sides must be at least twice the radius, because
// std::clamp needs its lower bound not to exceed the upper one. The slider track, 8 high with
// radius 4, is exactly at that limit.
void roundedRect(Image& image, int x0, int y0, int x1, int y1, float radius, float r, float g, float b, float a)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The nearest point of the rectangle shrunk by the radius. Inside it the distance is
            // 0; beside it only one axis counts, so straight sides stay sharp; in a corner both
            // count and make the arc. With x0 = 0 and radius 24, pixel 0 of a straight side is
            // 23.5 away, and its cover is 24 - 23.5 + 0.5 = 1.
            const float cx = std::clamp(x + 0.5f, x0 + radius, x1 - radius);
            const float cy = std::clamp(y + 0.5f, y0 + radius, y1 - radius);
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float cover = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            image.blend(x, y, r, g, b, a * cover);
        }
}

Image background()
{
    Image image(1024, 768);
    for (int y = 0; y < image.h; ++y) {
        // Runs from 0 in the top row to 1 in the last, row 767. Red and green rise with it while
        // blue falls from 0.35 to 0.20.
        const float t = y / 767.0f;
        for (int x = 0; x < image.w; ++x) {
            // A brighter line on each 64th column and row. Both sides of 1024 x 768 divide by 64,
            // giving 16 x 12 equal cells.
            const bool grid = (x % 64 == 0) || (y % 64 == 0);
            const float lift = grid ? 0.05f : 0.0f;
            image.blend(x, y, 0.05f + 0.25f * t + lift, 0.07f + 0.05f * t + lift, 0.20f + 0.15f * (1 - t) + lift, 1.0f);
        }
    }
    return image;
}

Image textBlock(Typesetter& type, const std::vector<std::string>& lines, int width, int size, bool isBold)
{
    // Lines are 1.5 times the font size apart, with half a size added at the bottom for
    // descenders. Four lines at size 20 make an image 4 * 30 + 10 = 130 high with baselines at 20,
    // 50, 80 and 110. A line wider than the image is clipped and not wrapped.
    const int lineHeight = size * 3 / 2;
    Image image(width, lineHeight * static_cast<int>(lines.size()) + size / 2);
    for (std::size_t i = 0; i < lines.size(); ++i)
        type.caption(image, lines[i], width / 2, size + lineHeight * static_cast<int>(i), size, isBold);
    return image;
}

Image spinner()
{
    const int frames = 8, side = 64;
    Image image(side * frames, side);
    const float pi = 3.14159265f;
    for (int f = 0; f < frames; ++f)
        for (int dot = 0; dot < 8; ++dot) {
            // Each frame moves the dots on by an eighth of a turn. The frame after the last would
            // equal the first, so the sheet loops without a jump.
            const float angle = 2.0f * pi * (dot + f) / 8.0f;
            const float cx = f * side + side / 2.0f + std::cos(angle) * 22.0f;
            const float cy = side / 2.0f + std::sin(angle) * 22.0f;
            // Dot 0 is the faintest at 0.25 and dot 7 is full. As the angle grows clockwise on
            // screen, the bright dot leads and the others trail behind it.
            const float strength = 0.25f + 0.75f * dot / 7.0f;
            // The columns are limited to the frame's own 64. The dots reach 22 + 6 = 28 pixels
            // from the centre, inside the half side of 32, so none is cut off.
            for (int y = 0; y < side; ++y)
                for (int x = f * side; x < (f + 1) * side; ++x) {
                    const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                    const float cover = std::clamp(6.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                    image.blend(x, y, 1.0f, 0.85f, 0.3f, cover * strength);
                }
        }
    return image;
}

Image spark()
{
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = x + 0.5f - 8.0f, dy = y + 0.5f - 8.0f;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f, 0.0f, 1.0f);
            // Squaring makes the dot fade faster than the linear fall: halfway out, a is 0.5 and
            // the alpha 0.25.
            image.blend(x, y, 1.0f, 1.0f, 1.0f, a * a);
        }
    return image;
}

// The second screen's panel of controls and the pictures of its controls.
bool controlPictures(Typesetter& type, const std::string& folder)
{
    Image panel(720, 480);
    // A dark plate with a faint lighter one laid 6 pixels inside it, which leaves a dark rim
    // around the panel.
    roundedRect(panel, 0, 0, 720, 480, 24.0f, 0.08f, 0.10f, 0.18f, 0.94f);
    roundedRect(panel, 6, 6, 714, 474, 20.0f, 0.20f, 0.30f, 0.55f, 0.30f);
    type.caption(panel, "Controls", 360, 50, 32, true);
    type.caption(panel, "Type a name and press Enter.  Up and Down scroll the list.", 360, 436, 16, false);
    type.caption(panel, "Escape or Space goes back.", 360, 460, 16, false);
    // From here on the write stands to the left of && ok, so it still runs after an earlier
    // failure. Swapped, the first failure would skip the remaining files.
    bool ok = writePng(panel, folder + "/controls_panel.png");

    Image field(300, 36);
    // A light plate with an opaque dark one 2 pixels smaller on each side: what remains visible of
    // the first is the border.
    roundedRect(field, 0, 0, 300, 36, 6.0f, 0.70f, 0.80f, 1.00f, 0.90f);
    roundedRect(field, 2, 2, 298, 34, 5.0f, 0.03f, 0.05f, 0.12f, 1.0f);
    ok = writePng(field, folder + "/field.png") && ok;

    Image list(240, 200);
    roundedRect(list, 0, 0, 240, 200, 8.0f, 0.02f, 0.04f, 0.10f, 0.85f);
    ok = writePng(list, folder + "/list_back.png") && ok;

    // The bar's frame lies over the fill: an outline with a clear inside.
    Image frame(320, 24);
    roundedRect(frame, 0, 0, 320, 24, 8.0f, 0.85f, 0.90f, 1.00f, 1.0f);
    // Alpha is set directly because blending can just add opacity; it cannot clear a pixel. The
    // colour left behind has no effect, since the next blend weights it by an alpha of 0.
    for (int y = 3; y < 21; ++y)
        for (int x = 3; x < 317; ++x)
            frame.px[(static_cast<std::size_t>(y) * frame.w + x) * 4 + 3] = 0;
    roundedRect(frame, 3, 3, 317, 21, 5.0f, 0.0f, 0.0f, 0.0f, 0.25f);
    ok = writePng(frame, folder + "/bar_frame.png") && ok;

    Image fill(32, 16);
    // Green falls by 0.02 per row, from 0.85 at the top to 0.55 in row 15. Rows are uniform, so
    // the picture can be stretched sideways without a visible change.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            fill.blend(x, y, 0.30f, 0.85f - y * 0.02f, 0.40f, 1.0f);
    ok = writePng(fill, folder + "/bar_fill.png") && ok;

    Image track(320, 24);
    // The bar takes rows 8 to 15 of an image 24 high, so it is centred vertically and the rest
    // stays clear.
    roundedRect(track, 0, 8, 320, 16, 4.0f, 0.55f, 0.62f, 0.80f, 1.0f);
    ok = writePng(track, folder + "/slider_track.png") && ok;

    Image knob(24, 32);
    roundedRect(knob, 0, 0, 24, 32, 6.0f, 0.95f, 0.85f, 0.40f, 1.0f);
    roundedRect(knob, 4, 4, 20, 28, 4.0f, 1.0f, 0.95f, 0.70f, 1.0f);
    ok = writePng(knob, folder + "/knob.png") && ok;

    // Four 200 x 56 frames stacked: normal, mouse over, pressed, disabled. The rounded corners
    // are clear, so a click there misses the button.
    const float states[4][3] = {{0.20f, 0.40f, 0.80f}, {0.35f, 0.60f, 1.00f}, {0.10f, 0.25f, 0.55f}, {0.35f, 0.35f, 0.38f}};
    Image button(200, 224);
    // A frame starts at a multiple of 56. The coloured plate lies 3 pixels inside the light one
    // and its radius is 3 smaller, 15 against 18, so the border keeps its width around the
    // corners.
    for (int i = 0; i < 4; ++i) {
        const int top = i * 56;
        roundedRect(button, 0, top, 200, top + 56, 18.0f, 0.9f, 0.95f, 1.0f, 1.0f);
        roundedRect(button, 3, top + 3, 197, top + 53, 15.0f, states[i][0], states[i][1], states[i][2], 1.0f);
    }
    ok = writePng(button, folder + "/button.png") && ok;
    return ok;
}

// ---- The effects screen ------------------------------------------------------------------------

// A thick line from (x0, y0) to (x1, y1) with round ends; its width narrows from w0 to w1.
void branch(Image& image, float x0, float y0, float x1, float y1, float w0, float w1, float r, float g, float b)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // The position along the line of the point nearest to the pixel, 0 at the start and 1
            // at the end. The clamp produces the round ends. A line of zero length gets t = 0 and
            // becomes a dot instead of dividing by zero.
            const float t = std::clamp(len2 > 0.0f ? (px * dx + py * dy) / len2 : 0.0f, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            // Half the width at that position: from 46 to 26, the middle of the trunk is 36 wide
            // and half is 18.
            const float half = (w0 + (w1 - w0) * t) / 2.0f;
            const float cover = std::clamp(half - std::sqrt(ex * ex + ey * ey) + 0.5f, 0.0f, 1.0f);
            if (cover > 0.0f) {
                // Slanted stripes between 0.6 and 1.0 of the colour, fixed to image coordinates,
                // so the pattern runs on from one limb to the next.
                const float shade = 0.8f + 0.2f * std::sin((x + y * 0.3f) * 0.35f);
                image.blend(x, y, r * shade, g * shade, b * shade, cover);
            }
        }
}

// A dusk sky over a meadow, behind all three effects.
Image effectsBackground()
{
    Image image(1024, 768);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            const float t = y / 767.0f;
            // The horizon is a hard line at row 470. The sky's gradient is still scaled to the
            // full height, so it gets just past 0.6 of its range.
            if (y < 470)
                image.blend(x, y, 0.10f + 0.35f * t, 0.12f + 0.25f * t, 0.25f + 0.10f * t, 1.0f);
            else
                image.blend(x, y, 0.10f, 0.22f + 0.06f * std::sin(x * 0.05f + y * 0.2f), 0.10f, 1.0f);
        }
    return image;
}

// A pool seen from above: pebbles on sand under blue water, with light stripes that show the
// ripples.
Image water()
{
    Image image(448, 224);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // Depends on x + y alone, so the stripes run diagonally. One period of the sine is 2 *
            // pi / 0.12, about 52 steps of x + y.
            const float stripe = 0.5f + 0.5f * std::sin((x + y) * 0.12f);
            // Opaque sand first, then water at 0.75, which lets a quarter of the sand show
            // through.
            image.blend(x, y, 0.55f, 0.50f, 0.35f, 1.0f);
            image.blend(x, y, 0.10f, 0.35f + 0.15f * stripe, 0.65f + 0.15f * stripe, 0.75f);
        }
    // Centre x, centre y, radius and brightness. Green and blue are taken as 0.9 and 0.8 of the
    // brightness, which gives a warm grey.
    const float pebbles[][4] = {{60, 50, 18, 0.8f}, {150, 150, 24, 0.6f}, {260, 70, 14, 0.9f},
                                {330, 160, 20, 0.7f}, {400, 60, 16, 0.5f}, {210, 190, 12, 0.85f}};
    for (const auto& p : pebbles) {
        // shadedDisc has no alpha parameter, so the pebble is drawn on a clear image of its own
        // and copied over at 0.6. Its soft edge comes along in the copied alpha.
        Image disc(image.w, image.h);
        shadedDisc(disc, p[0], p[1], p[2], p[3], p[3] * 0.9f, p[3] * 0.8f);
        for (int y = 0; y < image.h; ++y)
            for (int x = 0; x < image.w; ++x) {
                const std::uint8_t* q = &disc.px[(static_cast<std::size_t>(y) * image.w + x) * 4];
                image.blend(x, y, q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f * 0.6f);
            }
    }
    roundedRect(image, 0, 0, 448, 224, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return image;
}

// A red banner with a golden border and an emblem.
Image cloth()
{
    Image image(256, 320);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // A 12 pixel border on four sides: 244 is 256 - 12 and 308 is 320 - 12.
            const bool border = x < 12 || x >= 244 || y < 12 || y >= 308;
            const bool band = ((x + y) / 24) % 2 == 0;
            if (border)
                image.blend(x, y, 0.90f, 0.72f, 0.25f, 1.0f);
            else
                image.blend(x, y, band ? 0.70f : 0.58f, 0.10f, band ? 0.14f : 0.12f, 1.0f);
        }
    // The smaller red disc covers the middle of the golden one, which leaves a golden ring.
    shadedDisc(image, 128.0f, 150.0f, 56.0f, 0.95f, 0.80f, 0.30f);
    shadedDisc(image, 128.0f, 150.0f, 30.0f, 0.60f, 0.08f, 0.10f);
    return image;
}

// A bare tree whose leaves the effect hangs on it.
Image tree()
{
    Image image(360, 420);
    const float bark[3] = {0.35f, 0.22f, 0.12f};
    branch(image, 180, 420, 180, 200, 46, 26, bark[0], bark[1], bark[2]);
    // Start point, end point, then the widths at both. The first four grow from the trunk and the
    // last four from those limbs. They are drawn in the same bark colour, so overlapping joints do
    // not show.
    const float limbs[][6] = {{180, 250, 70, 130, 22, 8},  {180, 230, 300, 110, 22, 8}, {180, 210, 150, 40, 18, 6},
                              {180, 205, 230, 50, 16, 6},  {110, 170, 40, 150, 10, 4},  {260, 150, 340, 160, 10, 4},
                              {150, 90, 100, 30, 8, 3},    {225, 80, 280, 30, 8, 3}};
    for (const auto& l : limbs)
        branch(image, l[0], l[1], l[2], l[3], l[4], l[5], bark[0], bark[1], bark[2]);
    return image;
}

// One leaf hanging from its stem at the middle of the top edge.
Image leaf()
{
    Image image(28, 40);
    branch(image, 14, 0, 14, 8, 2.5f, 2.0f, 0.30f, 0.35f, 0.12f);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // Scales the leaf to a unit circle: centre (14, 23), half width 13 and half height 16.
            // It spans y from 7 to 39 and overlaps the stem, which ends at 8.
            const float nx = (x + 0.5f - 14.0f) / 13.0f, ny = (y + 0.5f - 23.0f) / 16.0f;
            const float d = nx * nx + ny * ny;
            // Fully opaque up to d = 0.875, then fading to clear at the outline, d = 1.
            const float cover = std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f);
            // True for columns 13 and 14, whose centres are half a pixel from the middle; the next
            // ones are 1.5 away.
            const bool vein = std::fabs(x + 0.5f - 14.0f) < 0.8f;
            image.blend(x, y, vein ? 0.55f : 0.25f + 0.2f * (1 - ny) * 0.5f, vein ? 0.75f : 0.60f + 0.15f * nx,
                        vein ? 0.25f : 0.15f, cover);
        }
    return image;
}

bool drawEffectsPictures(Typesetter& type, const std::string& folder)
{
    bool ok = writePng(effectsBackground(), folder + "/effects_background.png");
    ok = writePng(water(), folder + "/water.png") && ok;
    ok = writePng(cloth(), folder + "/cloth.png") && ok;
    ok = writePng(tree(), folder + "/tree.png") && ok;
    ok = writePng(leaf(), folder + "/leaf.png") && ok;
    ok = writePng(textBlock(type,
                            {"Grab the banner and pull it.  W blows a gust of wind.  Escape goes back."},
                            900, 20, false),
                  folder + "/effects_help.png") &&
         ok;
    return ok;
}

// ---- The world screen ------------------------------------------------------------------------

// An axis-aligned box with a soft one-pixel edge.
void box(Image& image, float x0, float y0, float x1, float y1, float r, float g, float b, float a = 1.0f)
{
    // One pixel more on each side, so that partly covered pixels of fractional bounds are visited
    // too.
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y)
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
            // The share of the pixel's width that lies inside the box. With x0 = 10.5, pixel 10
            // gets 11 - 10.5 = 0.5. With whole bounds, as the calls here pass, the outer pixels
            // get 0 and the edges are sharp.
            const float cx = std::clamp(std::min(x + 1.0f - x0, x1 - x), 0.0f, 1.0f);
            const float cy = std::clamp(std::min(y + 1.0f - y0, y1 - y), 0.0f, 1.0f);
            image.blend(x, y, r, g, b, a * cx * cy);
        }
}

// A room: a papered wall over a plank floor.
Image worldRoom()
{
    Image image(1024, 768);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            if (y < 540) {
                const float stripe = (x / 32) % 2 ? 0.03f : 0.0f;
                const float t = y / 540.0f;
                image.blend(x, y, 0.32f + stripe + 0.08f * t, 0.24f + stripe + 0.05f * t, 0.20f + stripe, 1.0f);
            } else {
                // Which plank the row belongs to; planks are 38 rows high. The number also shifts
                // the grain, so neighbouring planks do not look alike.
                const int plank = (y - 540) / 38;
                const float grain = 0.04f * std::sin(x * 0.07f + plank * 1.7f);
                // Darkens a plank's first row and its end joints, which come each 260 pixels. The
                // shift of 137 per plank keeps the joints of neighbouring planks from lining up.
                const float seam = ((y - 540) % 38 == 0 || (x + plank * 137) % 260 == 0) ? -0.08f : 0.0f;
                image.blend(x, y, 0.42f + grain + seam, 0.27f + grain + seam, 0.14f + seam, 1.0f);
            }
        }
    box(image, 0, 528, 1024, 540, 0.20f, 0.13f, 0.08f);
    return image;
}

// A panelled wooden door with a brass knob, or the open doorway with the leaf swung aside.
Image door(bool open)
{
    Image image(180, 300);
    // Covers the whole picture; the leaf or the daylight then leaves 10 pixels of it visible at
    // the top and sides, with no sill below. Both states share this size and frame, so swapping
    // the pictures moves nothing.
    box(image, 0, 0, 180, 300, 0.16f, 0.10f, 0.06f);  // the frame
    if (!open) {
        box(image, 10, 10, 170, 300, 0.50f, 0.31f, 0.16f);
        box(image, 26, 28, 154, 130, 0.43f, 0.26f, 0.13f);
        box(image, 26, 150, 154, 280, 0.43f, 0.26f, 0.13f);
        shadedDisc(image, 146, 160, 9, 0.95f, 0.78f, 0.30f);
    } else {
        for (int y = 10; y < 300; ++y)
            for (int x = 10; x < 170; ++x) {
                const float t = (x - 10) / 160.0f;
                image.blend(x, y, 0.55f + 0.35f * t, 0.60f + 0.30f * t, 0.75f + 0.2f * t, 1.0f);  // daylight
            }
        // Drawn after the daylight, so the leaf hides its left part.
        box(image, 10, 10, 42, 300, 0.46f, 0.28f, 0.14f);  // the leaf, edge on
        shadedDisc(image, 36, 160, 6, 0.95f, 0.78f, 0.30f);
    }
    return image;
}

// A brass key: a ring, a shaft and two teeth.
Image key()
{
    Image image(112, 48);
    // The ring gets its own image because a hole has to be cleared in the alpha, which must happen
    // before it is blended onto the key.
    Image ring(112, 48);
    shadedDisc(ring, 22, 24, 18, 0.95f, 0.78f, 0.30f);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 112; ++x) {
            const float dx = x + 0.5f - 22, dy = y + 0.5f - 24;
            const std::size_t at = (static_cast<std::size_t>(y) * 112 + x) * 4;
            // Squared distances spare the root: 64 is 8 * 8, so a hole of radius 8 is left in a
            // disc of radius 18.
            if (dx * dx + dy * dy < 64.0f)
                ring.px[at + 3] = 0;  // the hole
            const std::uint8_t* p = &ring.px[at];
            image.blend(x, y, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        }
    // The ring reaches to x = 40 and the shaft starts at 38, so the two overlap and no gap shows.
    // Both teeth begin at the shaft's lower edge, y = 28.
    box(image, 38, 20, 108, 28, 0.90f, 0.72f, 0.26f);
    box(image, 82, 28, 90, 40, 0.90f, 0.72f, 0.26f);
    box(image, 96, 28, 104, 36, 0.90f, 0.72f, 0.26f);
    return image;
}

// A lantern on a hook, its flame at the middle of the picture (where its glow is emitted).
Image lantern()
{
    Image image(80, 140);
    box(image, 38, 0, 42, 30, 0.15f, 0.15f, 0.17f);
    box(image, 20, 30, 60, 40, 0.20f, 0.20f, 0.22f);
    // At 0.35 the glass stays see-through. The bars are drawn after it, and the flame's centre
    // (40, 70) is the middle of the 80 x 140 picture.
    box(image, 16, 40, 64, 110, 0.95f, 0.85f, 0.55f, 0.35f);  // the glass
    box(image, 16, 40, 20, 110, 0.20f, 0.20f, 0.22f);
    box(image, 60, 40, 64, 110, 0.20f, 0.20f, 0.22f);
    box(image, 14, 110, 66, 122, 0.20f, 0.20f, 0.22f);
    Image flame(80, 140);
    shadedDisc(flame, 40, 70, 9, 1.0f, 0.80f, 0.35f);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 80; ++x) {
            const std::uint8_t* p = &flame.px[(static_cast<std::size_t>(y) * 80 + x) * 4];
            image.blend(x, y, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        }
    return image;
}

// A pointing hand for the hover cursor, its tip at the top left.
Image handCursor()
{
    Image image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The first part is the finger, whose left edge moves right as y grows: y / 3 is a
            // whole number, so row 0 starts at x = 0 and row 17 at x = 4. The second part is the
            // palm. Pixel (0, 0) is inside, so the tip is the corner of the image.
            const bool inside = (x < 10 && y < 18 && x + 2 > y / 3) || (x < 24 && y >= 12 && y < 30 && x >= 2);
            if (inside)
                image.blend(x, y, 1.0f, 0.95f, 0.85f, 1.0f);
        }
    return image;
}

// The lamp's glow: a continuous, slow stream of warm sparks rising from the flame.
bool writeLampPreset(const std::string& path)
{
    // Fixed size and zeroed, so an offset that gets no put below is written as zero.
    unsigned char bytes[128] = {};
    // Stores the low byte first whatever the machine's own order, so 60 becomes the bytes 3C 00 00
    // 00. The offset plus 4 must not exceed 128.
    auto put = [&](std::size_t offset, std::uint32_t u) {
        for (int k = 0; k < 4; ++k)
            bytes[offset + k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
    };
    // Copies the bits of the float without converting the number: 1.0f is 0x3F800000 and goes out
    // as 00 00 80 3F. memcpy is the allowed way to reread the bits as an integer.
    auto putFloat = [&](std::size_t offset, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put(offset, u);
    };
    // This value goes in as an integer; the ones after it are floats, so they need putFloat.
    put(4, 60);               // particles per second
    putFloat(8, -1.0f);       // for ever
    putFloat(12, 0.6f);       // particle life
    putFloat(16, 1.4f);
    putFloat(20, 0.0f);       // up
    putFloat(24, 0.9f);       // spread
    putFloat(32, 35.0f);      // speed
    putFloat(36, 80.0f);
    putFloat(40, -20.0f);     // a little lift
    putFloat(44, -5.0f);
    putFloat(64, 1.6f);       // size
    putFloat(68, 0.3f);
    putFloat(72, 0.5f);
    const float start[4] = {1.0f, 0.85f, 0.40f, 0.9f}, end[4] = {1.0f, 0.35f, 0.10f, 0.0f};
    // Four floats each: start fills bytes 88 to 103 and end fills 104 to 119, directly before the
    // two values at 120 and 124.
    for (int i = 0; i < 4; ++i) {
        putFloat(88 + 4 * i, start[i]);
        putFloat(104 + 4 * i, end[i]);
    }
    putFloat(120, 0.2f);
    putFloat(124, 0.3f);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    // fclose stands first so that the file is closed even after a short write. It also flushes the
    // buffer, so its own failure counts as a failed file.
    return std::fclose(f) == 0 && written;
}

// The world screen's pictures into the folder, its particle preset beside it in
// ../particles/lamp.psi.
bool worldArt(Typesetter& type, const std::string& folder)
{
    bool ok = writePng(worldRoom(), folder + "/world_room.png");
    ok = writePng(door(false), folder + "/door.png") && ok;
    ok = writePng(door(true), folder + "/door_open.png") && ok;
    ok = writePng(key(), folder + "/key.png") && ok;
    ok = writePng(lantern(), folder + "/lamp.png") && ok;
    ok = writePng(handCursor(), folder + "/cursor_hand.png") && ok;
    ok = writePng(textBlock(type, {"Pick up the key, then open the door.", "Escape goes back."}, 760, 22, false),
                  folder + "/world_help.png") &&
         ok;
    ok = writePng(textBlock(type, {"Both tasks are done: the way out is open!"}, 760, 30, true),
                  folder + "/world_done.png") &&
         ok;
    const std::string particles = folder + "/../particles";
    // Needed before the write, because fopen does not create folders. A folder that is already
    // there is no error.
    std::filesystem::create_directories(particles);
    return writeLampPreset(particles + "/lamp.psi") && ok;
}

// The main screen's menu: a strip of four button frames (normal, pressed, hover, disabled),
// the panel behind the buttons, the message box's frame and the credits' logo; and the
// buttons' two sounds (short tones as 16-bit mono WAV files in the sounds folder beside the
// textures folder).
bool writeWav(const std::string& path, float frequency, float seconds, float volume)
{
    const int rate = 22050;
    // Samples in the tone; with one channel a frame is a single sample. Half a second would be
    // 11025. The count also sets both sizes in the header, so the loop below must write exactly
    // this many.
    const int frames = static_cast<int>(seconds * rate);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    // Both helpers write the low byte first, as RIFF requires, independent of the machine's byte
    // order.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f); };
    auto u16 = [&](std::uint16_t v) { std::fputc(v & 0xFF, f); std::fputc(v >> 8, f); };
    std::fwrite("RIFF", 1, 4, f);
    // The size of what follows this field: 36 more header bytes plus two per sample. For 11025
    // samples that is 36 + 22050 = 22086, and the file has 8 bytes more.
    u32(36 + frames * 2);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The format block: 16 bytes long, type 1 for plain PCM, one channel, the sample rate, bytes
    // per second, bytes per frame and bits per sample. The fields depend on each other, so a
    // change to stereo or another sample width touches several of them.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(frames * 2);
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Rises to full within 5 ms, as 0.005 * 200 = 1, while the other factor falls to 0 at the
        // end. The wave starts and stops near silence, which avoids audible clicks.
        const float envelope = std::min(1.0f, t * 200.0f) * (1.0f - t / seconds);
        const float v = volume * envelope * std::sin(2.0f * 3.14159265f * frequency * t);
        // The detour through int16_t keeps the two's complement bits of negative samples: -1 goes
        // out as FF FF. A volume of at most 1 keeps the value in the 16-bit range.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
    }
    return std::fclose(f) == 0;
}

bool menuArt(Typesetter& type, const std::string& folder)
{
    const std::string gui = folder + "/gui";
    // Creates gui on the way to main_menu, so this one call serves the files of both folders. It
    // has to come before the first write.
    std::filesystem::create_directories(gui + "/main_menu");
    const int w = 140, h = 44;
    Image strip(w, h * 4);
    // The order is normal, pressed, hover, disabled. The button in controlPictures has mouse over
    // before pressed, so the two tables are not interchangeable.
    const float looks[4][3] = {{0.30f, 0.45f, 0.80f}, {0.18f, 0.28f, 0.55f}, {0.45f, 0.62f, 0.98f}, {0.35f, 0.35f, 0.38f}};
    for (int band = 0; band < 4; ++band) {
        const int top = band * h;
        // The border keeps one pixel clear around each frame, and the disabled frame has it at 0.3
        // instead of 0.8, which makes it look faded.
        roundedRect(strip, 1, top + 1, w - 1, top + h - 1, 12.0f, 0.9f, 0.95f, 1.0f, band == 3 ? 0.3f : 0.8f);
        roundedRect(strip, 3, top + 3, w - 3, top + h - 3, 10.0f, looks[band][0], looks[band][1], looks[band][2], 1.0f);
    }
    bool ok = writePng(strip, gui + "/button.png");

    Image panel(720, 112);
    roundedRect(panel, 0, 0, 720, 112, 18.0f, 0.06f, 0.08f, 0.16f, 0.85f);
    roundedRect(panel, 4, 4, 716, 108, 15.0f, 0.25f, 0.35f, 0.65f, 0.30f);
    ok = writePng(panel, gui + "/menu_panel.png") && ok;

    // Inside this function the name hides the box drawing function, so that one cannot be called
    // from here on.
    Image box(520, 220);
    roundedRect(box, 0, 0, 520, 220, 20.0f, 0.10f, 0.08f, 0.06f, 1.0f);
    roundedRect(box, 5, 5, 515, 215, 16.0f, 0.75f, 0.55f, 0.25f, 0.35f);
    ok = writePng(box, gui + "/message_box.png") && ok;

    // Stretched over the whole screen behind the credits and the message box.
    Image shade(16, 16);
    // One opaque colour throughout, so 16 x 16 pixels are enough for any stretch.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            shade.blend(x, y, 0.0f, 0.0f, 0.03f, 1.0f);
    ok = writePng(shade, gui + "/shade.png") && ok;

    Image logo(400, 110);
    roundedRect(logo, 0, 0, 400, 110, 24.0f, 0.20f, 0.12f, 0.35f, 0.9f);
    type.caption(logo, "HALVEX", 200, 70, 56, true);
    ok = writePng(logo, gui + "/main_menu/Logo.png") && ok;

    const std::string sounds = folder + "/../sounds";
    std::filesystem::create_directories(sounds);
    ok = writeWav(sounds + "/click.wav", 880.0f, 0.12f, 0.5f) && ok;
    ok = writeWav(sounds + "/hover.wav", 1320.0f, 0.06f, 0.25f) && ok;
    return ok;
}

// ---- The movie screen --------------------------------------------------------------------------

// A dark room with a lit frame where the movie shows (640 x 480, centred at 512, 360).
Image movieBackdrop()
{
    Image image(1024, 768);
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // Offsets from the movie's centre, scaled by 512 and 384, so the glow is an ellipse.
            // It is 1 at the centre and 0.2 at the left edge, where dx is -1.
            const float dx = (x - 512.0f) / 512.0f, dy = (y - 360.0f) / 384.0f;
            const float glow = std::clamp(1.0f - 0.8f * (dx * dx + dy * dy), 0.0f, 1.0f);
            image.blend(x, y, 0.04f + 0.10f * glow, 0.03f + 0.06f * glow, 0.06f + 0.12f * glow, 1.0f);
        }
    // The movie covers x 192 to 832 and y 120 to 600. The dark inner plate reaches 4 pixels
    // further on each side, and the lit one another 8, which forms the visible frame.
    roundedRect(image, 180, 108, 844, 612, 14.0f, 0.55f, 0.45f, 0.30f, 1.0f);
    roundedRect(image, 188, 116, 836, 604, 8.0f, 0.02f, 0.02f, 0.02f, 1.0f);
    return image;
}

bool drawMoviePictures(Typesetter& type, const std::string& folder)
{
    bool ok = writePng(movieBackdrop(), folder + "/movie_backdrop.png");
    ok = writePng(textBlock(type,
                            {"P pauses and resumes the movie.  A click stops it.  Escape goes back.",
                             "Console: volume  |  volume music 40  (sound, music, voice, ambient; 0 to 100)"},
                            900, 20, false),
                  folder + "/movie_help.png") &&
         ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demoart <folder>\n");
        // Exit code 2 stands for a wrong call; 1 means the fonts did not open or at least one file
        // failed.
        return 2;
    }
    const std::string folder = argv[1];
    Typesetter type;
    // The constructor has already printed the reason. Without the fonts nothing is written, not
    // even the pictures that have no text.
    if (!type.ok)
        return 1;

    bool ok = writePng(background(), folder + "/background.png");
    ok = writePng(textBlock(type, {"Halvex demo"}, 640, 48, true), folder + "/title.png") && ok;
    ok = writePng(textBlock(type,
                            {"Click an orb: it answers from its Lua callback.",
                             "Space or a click on the spinner opens the second screen.",
                             "C: the credits.  M: a movie.  G: a room to solve.  E: the effects.",
                             "The ` key shows the console.  Escape quits."},
                            760, 20, false),
                  folder + "/help.png") &&
         ok;

    Image orb(64, 64);
    // Radius 30 in a half side of 32 leaves a clear margin of 2 pixels around the disc.
    shadedDisc(orb, 32.0f, 32.0f, 30.0f, 0.95f, 0.95f, 0.95f);
    ok = writePng(orb, folder + "/orb.png") && ok;
    ok = writePng(spinner(), folder + "/spinner.png") && ok;

    Image panel(600, 360);
    roundedRect(panel, 0, 0, 600, 360, 24.0f, 0.08f, 0.10f, 0.18f, 0.92f);
    roundedRect(panel, 6, 6, 594, 354, 20.0f, 0.20f, 0.30f, 0.55f, 0.35f);
    type.caption(panel, "The second screen", 300, 80, 36, true);
    type.caption(panel, "The first screen is paused beneath it.", 300, 180, 20, false);
    type.caption(panel, "Click here or press Space to go back.", 300, 260, 20, false);
    ok = writePng(panel, folder + "/panel.png") && ok;
    ok = writePng(spark(), folder + "/spark.png") && ok;
    // Each group combines the results of its own files, and the call stands to the left of && ok,
    // so a failure in one group does not keep the next from running.
    ok = controlPictures(type, folder) && ok;
    ok = menuArt(type, folder) && ok;
    ok = worldArt(type, folder) && ok;
    ok = drawEffectsPictures(type, folder) && ok;
    ok = drawMoviePictures(type, folder) && ok;
    return ok ? 0 : 1;
}
