// fontgen: renders the glyphs of a TrueType font with FreeType into one page image and writes
// the font descriptor the renderer reads.
//
//     fontgen <font.ttf> <pixel size> <output folder> <name>
//
// writes <name>.fnt and <name>_0.png into the folder. Glyphs are white; their coverage is the
// alpha channel, so the text colour comes from the vertex colour. The first char element of a
// descriptor is what codes without a glyph draw, so "?" comes first.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One rendered character together with its place in the page. It holds its own copy of the
// coverage, one byte per pixel in rows of exactly width bytes, so it stays valid after FreeType
// loads another glyph or shuts down. Packing fills in x and y later.
struct Glyph {
    unsigned code = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;  // bitmap offsets from the pen (top: above the baseline)
    float advance = 0;
    std::vector<unsigned char> coverage;
    int x = 0, y = 0;  // place in the page
};

// The order returned here survives loading, packing and writing, so it is also the order of the
// char elements. The question mark goes in first and the ASCII loop skips it, which keeps its code
// from being listed twice. The extra codes all lie above 255 and cannot repeat the Latin-1 range.
std::vector<unsigned> characterSet()
{
    std::vector<unsigned> codes = {'?'};
    for (unsigned c = 32; c < 127; ++c)
        if (c != '?')
            codes.push_back(c);
    for (unsigned c = 160; c < 256; ++c)
        codes.push_back(c);
    // Typographic punctuation and the euro sign, common in localised texts.
    for (unsigned c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                       0x0152u, 0x0153u, 0x0160u, 0x0161u, 0x0178u, 0x017Du, 0x017Eu})
        codes.push_back(c);
    return codes;
}

// Expects w * h * 4 bytes in red, green, blue, alpha order, top row first, and returns false when
// libpng reports a failure.
bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba)
{
    png_image image;
    // libpng's simplified API needs the structure zeroed, including its opaque pointer, and the
    // version set before the call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows follow each other without padding.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Works one character at a time, so the ampersand of an entity just written is not escaped again.
// The double quote matters because the results go inside quoted attributes.
std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

}  // namespace

// Returns 2 for bad arguments, 1 when FreeType or an output file fails, and 0 on success. The
// image is written before the descriptor, so a failed image leaves the descriptor untouched.
int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: fontgen <font.ttf> <pixel size> <output folder> <name>\n");
        return 2;
    }
    const std::string fontPath = argv[1];
    // Text that is not a number gives 0 here, which the range check below turns away.
    const int pixelSize = std::atoi(argv[2]);
    const std::string outDir = argv[3];
    const std::string name = argv[4];
    if (pixelSize < 4 || pixelSize > 256) {
        std::fprintf(stderr, "fontgen: pixel size must be 4..256\n");
        return 2;
    }

    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "fontgen: FreeType cannot start\n");
        return 1;
    }
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        std::fprintf(stderr, "fontgen: cannot open %s\n", fontPath.c_str());
        FT_Done_FreeType(library);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType's size metrics are in 1/64 pixel. The line height is rounded up so that lines do
    // not lose a fraction: 1180 / 64 is 18.4, and (1180 + 63) >> 6 gives 19.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
    // The face owns this string and may have none, so it is copied before the face is released.
    const std::string family = face->family_name ? face->family_name : "";

    std::vector<Glyph> glyphs;
    for (unsigned code : characterSet()) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 means the font has no glyph for the code. Such codes are left out of the
        // descriptor, except the space, which is kept for its advance.
        if (index == 0 && code != ' ')
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
            continue;
        // The slot belongs to the face and is overwritten by the next load, so everything needed
        // is copied out in this pass.
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.code = code;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
        // FreeType's rows may be padded, so the source steps by pitch while the copy steps by
        // width. A glyph without pixels, such as a space, has no rows to copy.
        for (int row = 0; row < g.height; ++row)
            std::memcpy(&g.coverage[static_cast<std::size_t>(row) * g.width],
                        slot->bitmap.buffer + row * slot->bitmap.pitch, static_cast<std::size_t>(g.width));
        glyphs.push_back(std::move(g));
    }

    // Shelf packing with a one-texel gap, so linear filtering never bleeds a neighbour in.
    const int pageWidth = 256;
    // Glyphs are placed in list order rather than sorted by height, which keeps the fallback
    // character first. Starting at 1 leaves an empty texel along the top and left edges too.
    int x = 1, y = 1, shelf = 0;
    for (Glyph& g : glyphs) {
        // The extra 1 reserves the gap on the right. A glyph 10 wide still fits at x = 245,
        // covering 245 to 254, but at 246 it starts a new shelf below the tallest glyph of the
        // current one.
        if (x + g.width + 1 > pageWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
    }
    // Doubles up to a power of two that holds the last shelf and its gap: y = 100 with a shelf of
    // 20 needs 121 rows and gets 128.
    int pageHeight = 1;
    while (pageHeight < y + shelf + 1)
        pageHeight *= 2;

    std::vector<unsigned char> rgba(static_cast<std::size_t>(pageWidth) * pageHeight * 4, 0);
    // Empty texels are white as well, with alpha 0, so filtering at a glyph's edge blends only the
    // alpha and does not darken the colour.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (const Glyph& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                rgba[(static_cast<std::size_t>(g.y + row) * pageWidth + g.x + col) * 4 + 3] =
                    g.coverage[static_cast<std::size_t>(row) * g.width + col];

    // The glyphs own their pixels by now, so FreeType can go. The face is released before the
    // library that made it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const std::string pageFile = name + "_0.png";
    if (!writePng(outDir + "/" + pageFile, pageWidth, pageHeight, rgba)) {
        std::fprintf(stderr, "fontgen: cannot write %s/%s\n", outDir.c_str(), pageFile.c_str());
        return 1;
    }

    std::ofstream out(outDir + "/" + name + ".fnt");
    out << "<?xml version=\"1.0\"?>\n<font>\n";
    out << "  <info face=\"" << escapeXml(family) << "\" size=\""
        << pixelSize << "\" bold=\"0\" italic=\"0\" unicode=\"1\"/>\n";
    out << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << ascender << "\" scaleW=\"" << pageWidth
        << "\" scaleH=\"" << pageHeight << "\" pages=\"1\"/>\n";
    out << "  <pages>\n    <page id=\"0\" file=\"" << escapeXml(pageFile) << "\"/>\n  </pages>\n";
    out << "  <chars count=\"" << glyphs.size() << "\">\n";
    // yoffset runs down from the top of the line, whereas top runs up from the baseline. With an
    // ascender of 15 and a top of 12 the glyph starts 3 pixels down; one reaching above the
    // ascender gets a negative offset.
    for (const Glyph& g : glyphs) {
        out << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.width
            << "\" height=\"" << g.height << "\" xoffset=\"" << g.left << "\" yoffset=\"" << (ascender - g.top)
            << "\" xadvance=\"" << g.advance << "\" page=\"0\"/>\n";
    }
    out << "  </chars>\n</font>\n";
    // Closing flushes the buffered text, so the check after it also catches errors that appear at
    // the last write, such as a full disk.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fontgen: cannot write %s/%s.fnt\n", outDir.c_str(), name.c_str());
        return 1;
    }

    std::printf("fontgen: %zu glyphs, page %d x %d, line height %d\n", glyphs.size(), pageWidth, pageHeight,
                lineHeight);
    return 0;
}
