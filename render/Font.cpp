/*
 * Loads a bitmap font from an XML descriptor and measures, wraps and draws text with it. Loading
 * fills parallel arrays indexed by glyph number, while charTable leads from a 16-bit character
 * code to that number. UTF-8 input is converted to UTF-16 first, then getWideWidth and renderWide
 * walk it under the same rules for line breaks and missing glyphs, so alignment agrees with what
 * is drawn. The printf-like methods format into one buffer shared by all fonts, and the box
 * methods then wrap the text in place there, so each call overwrites the text of the one before.
 */
#include "render/Font.h"

#include "engine/GE_Impl.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "platform/StringUtils.h"
#include "render/Renderer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pr {

namespace {

// Shared by every font: formatting never allocates.
char formatBuffer[Font::formatBufferSize];

// Sanity limit for the page count of a descriptor; real fonts have a handful of pages.
constexpr int maxPages = 1024;

// std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here.
const char* skipBlanks(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n')
        ++s;
    if (*s == '+')
        ++s;
    return s;
}

// Descriptor numbers are read with std::from_chars, which never looks at the C library's
// locale: "12.5" is twelve and a half under every LC_NUMERIC.
int intAttribute(const pugi::xml_node& node, const char* name)
{
    // A missing attribute reads as an empty text, fails to parse and ends up as 0.
    const char* text = skipBlanks(node.attribute(name).as_string());
    int value = 0;
    const char* end = text + std::strlen(text);
    auto result = std::from_chars(text, end, value);
    // The integer parse stops at a decimal point, so "12.5" has already given 12 without an error.
    // "3000000000" overflows int, fails the range test below as a double too and returns 0;
    // casting it would be undefined.
    if (result.ec != std::errc()) {
        // A fractional value ("12.0") still gives its integer part.
        double d = 0;
        if (std::from_chars(text, end, d).ec == std::errc() && d > -2147483648.0 && d < 2147483648.0)
            return static_cast<int>(d);
        return 0;
    }
    return value;
}

float floatAttribute(const pugi::xml_node& node, const char* name)
{
    const char* text = skipBlanks(node.attribute(name).as_string());
    float value = 0;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, value).ec != std::errc())
        return 0.0f;
    return value;
}

}  // namespace

Font::Font(const ph::string& descriptorPath)
{
    // This reference to the engine is given back by Interface_Release in the destructor.
    engine = GE_Acquire();
    // A font that fails to load stays usable as an object: its charTable is empty, so measuring
    // gives 0 and drawing does nothing.
    if (!load(descriptorPath)) {
        if (engine)
            engine->System_WriteLog("Font '%s' not found.", descriptorPath.c_str());
        PH_LOG(ph::LogError) << "Font '" << descriptorPath << "' not found.";
    }
}

Font::~Font()
{
    // The glyph sprites were built over the page textures, so they go first.
    for (Sprite* glyph : glyphs)
        if (glyph)
            glyph->Release();
    glyphs.clear();
    pages.clear();
    if (engine)
        engine->Interface_Release();
}

bool Font::load(const ph::string& descriptorPath)
{
    // Only the descriptor gets the base directory in front. Page files are passed on without it,
    // because the texture loader resolves them against the program folder itself.
    const char* base = engine ? engine->System_GetStringState(GE_StringState::BaseDirectory) : nullptr;
    const ph::string file = ph::resolvePath(ph::string(base ? base : "") + descriptorPath);

    pugi::xml_document doc;
    if (!doc.load_file(file.c_str()))
        return false;
    const pugi::xml_node root = doc.child("font");
    if (!root)
        return false;

    ph::string folder;
    // Page files are named relative to the descriptor: "fonts\big.fnt" gives the folder "fonts\",
    // and a path without a separator gives none.
    std::size_t cut = descriptorPath.rfind('\\');
    if (cut == ph::string::npos)
        cut = descriptorPath.rfind('/');
    if (cut != ph::string::npos)
        folder = descriptorPath.substr(0, cut + 1);

    const pugi::xml_node common = root.child("common");
    lineHeight = floatAttribute(common, "lineHeight");
    pageCount = intAttribute(common, "pages");
    if (pageCount < 0 || pageCount > maxPages) {
        PH_LOG(ph::LogError) << "Font '" << descriptorPath << "': bad page count " << pageCount;
        pageCount = pageCount < 0 ? 0 : maxPages;
    }
    // Every page starts as null, so an id that the descriptor leaves out, or whose image fails to
    // load, stays a null texture.
    pages.assign(static_cast<std::size_t>(pageCount), ph::Pointer<Texture>());

    for (const pugi::xml_node& page : root.child("pages").children("page")) {
        const int id = intAttribute(page, "id");
        if (id < 0 || id >= pageCount) {
            PH_LOG(ph::LogError) << "Font '" << descriptorPath << "': page id " << id
                                 << " outside 0.." << pageCount - 1 << ", skipped";
            continue;
        }
        const ph::string pageFile = folder + page.attribute("file").as_string();
        Texture* texture = activeRenderer ? activeRenderer->createTextureFromFile(pageFile, false) : nullptr;
        pages[static_cast<std::size_t>(id)] = ph::adopt(texture);
    }

    const pugi::xml_node chars = root.child("chars");
    glyphCount = intAttribute(chars, "count");
    if (glyphCount < 0 || glyphCount > charTableSize) {
        PH_LOG(ph::LogError) << "Font '" << descriptorPath << "': bad char count " << glyphCount;
        glyphCount = glyphCount < 0 ? 0 : charTableSize;
    }
    const std::size_t count = static_cast<std::size_t>(glyphCount);
    // All per-glyph arrays get the same length, so one index below glyphCount is valid in each of
    // them.
    glyphs.assign(count, nullptr);
    xoffset.assign(count, 0.0f);
    yoffset.assign(count, 0.0f);
    xadvance.assign(count, 0.0f);
    // Codes the descriptor doesn't mention keep index 0 and therefore show the first glyph. The
    // table is indexed by a char16_t without a bounds check, so it must cover every 16-bit code.
    charTable.assign(static_cast<std::size_t>(charTableSize), 0);

    int made = 0;
    int index = 0;
    for (const pugi::xml_node& ch : chars.children("char")) {
        if (index >= glyphCount) {
            PH_LOG(ph::LogError) << "Font '" << descriptorPath << "': more char elements than its count "
                                 << glyphCount << ", the rest skipped";
            break;
        }
        // The index advances for skipped elements too. Their slot keeps a null glyph, which the
        // drawing and measuring loops test for.
        const int i = index++;
        const int id = intAttribute(ch, "id");
        if (id < 0 || id >= charTableSize) {
            PH_LOG(ph::LogError) << "Font '" << descriptorPath << "': char id " << id
                                 << " out of range, skipped";
            continue;
        }
        const int page = intAttribute(ch, "page");
        if (page < 0 || page >= pageCount) {
            PH_LOG(ph::LogError) << "Font '" << descriptorPath << "': char " << id << " on page "
                                 << page << " of " << pageCount << ", skipped";
            continue;
        }
        // When an id occurs twice, the later element wins.
        charTable[static_cast<std::size_t>(id)] = i;
        xoffset[i] = floatAttribute(ch, "xoffset");
        yoffset[i] = floatAttribute(ch, "yoffset");
        xadvance[i] = floatAttribute(ch, "xadvance");
        glyphs[i] = new Sprite(pages[static_cast<std::size_t>(page)].get(),
                               static_cast<float>(intAttribute(ch, "x")),
                               static_cast<float>(intAttribute(ch, "y")),
                               static_cast<float>(intAttribute(ch, "width")),
                               static_cast<float>(intAttribute(ch, "height")));
        glyphs[i]->setColor(color);
        ++made;
    }
    if (made == 0) {
        // Every code would map to a glyph that does not exist: keep the font empty instead.
        PH_LOG(ph::LogError) << "Font '" << descriptorPath << "' has no glyphs";
        charTable.clear();
    }
    return true;
}

// Gives the width of the widest line, or of the first line alone when allLines is false, which
// renderWide uses to align line by line. Advances of 10 and 12 with tracking 1, scale 2 and
// proportion 1 give (11 + 13) * 2 = 48; tracking counts after the last glyph too.
float Font::getWideWidth(const char16_t* text, bool allLines) const
{
    if (!text || charTable.empty())
        return 0.0f;
    float widest = 0.0f, current = 0.0f;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t c = *p;
        if (c == u'\n') {
            if (!allLines)
                break;
            widest = std::max(widest, current);
            current = 0.0f;
            // Further line breaks are swallowed at once, as empty lines can't widen the result.
            while (p[1] == u'\r' || p[1] == u'\n')
                ++p;
            continue;
        }
        if (c == u'\r' && p[1] == u'\n')
            continue;  // CR LF is one line break
        const int g = charTable[c];
        // A character without a glyph adds nothing, just as renderWide leaves the pen where it is.
        if (g >= 0 && g < glyphCount && glyphs[static_cast<std::size_t>(g)])
            current += xadvance[g] + tracking;
    }
    widest = std::max(widest, current);
    return widest * scale * proportion;
}

float Font::getStringWidth(const char* text) const
{
    if (!text)
        return 0.0f;
    const ph::wstring wide = ph::utf8ToWide(text);
    return getWideWidth(wide.c_str(), true);
}

// Draws from the pen position (penX, penY), starting each line anew from x according to the
// alignment. Only the low two bits of align count here; the vertical ones are handled by drawBox.
void Font::renderWide(float x, float y, int align, const char16_t* text)
{
    if (!text || charTable.empty())
        return;
    const int horizontal = align & 3;
    auto lineStartX = [&](const char16_t* line) {
        if (horizontal == AlignRight)
            return x - getWideWidth(line, false);
        if (horizontal == AlignCenter)
            return x - std::trunc(0.5f * getWideWidth(line, false));
        return x;
    };
    const float hs = proportion * scale, vs = scale;
    float penX = lineStartX(text);
    float penY = y;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t c = *p;
        if (c == u'\n') {
            penY += std::trunc(scale * lineHeight * spacing);
            // Each line is measured on its own from just past the break, so lines of different
            // widths are aligned separately.
            penX = lineStartX(p + 1);
            continue;
        }
        if (c == u'\r' && p[1] == u'\n')
            continue;
        const int g = charTable[c];
        if (g < 0 || g >= glyphCount)
            continue;
        Sprite* glyph = glyphs[static_cast<std::size_t>(g)];
        if (!glyph)
            continue;
        // The offset is added before drawing and taken out again after it, so the net step is
        // (xadvance + tracking) * hs, the same sum getWideWidth uses. With offset 2, advance 10,
        // tracking 1 and hs 1 the pen moves 2, then 9.
        penX += xoffset[g] * hs;
        const float top = penY + yoffset[g] * vs;
        if (rotation == 0.0f) {
            glyph->renderEx(penX, top, 0.0f, hs, vs);
        } else if (hs != 0.0f && vs != 0.0f) {
            // The whole text turns rigidly about the point of the call: the glyph's hot spot is
            // set so that (x, y) is where the unrotated glyph's corner offsets start from.
            const float savedX = glyph->hotX, savedY = glyph->hotY;
            // The hot spot is in unscaled glyph units. With x 100, penX 130 and hs 2 it becomes
            // -15, which puts the unrotated glyph's left edge at 100 + 15 * 2 = 130.
            glyph->hotX = (x - penX) / hs;
            glyph->hotY = (y - top) / vs;
            glyph->renderEx(x, y, rotation, hs, vs);
            // The same sprite serves every occurrence of its character and the unrotated path as
            // well, so its own hot spot must come back.
            glyph->hotX = savedX;
            glyph->hotY = savedY;
        }
        penX += (xadvance[g] - xoffset[g] + tracking) * hs;
    }
}

void Font::render(float x, float y, int align, const char* text)
{
    if (!text)
        return;
    const ph::wstring wide = ph::utf8ToWide(text);
    renderWide(x, y, align, wide.c_str());
}

void Font::printf(float x, float y, int align, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    // Longer output is cut to the buffer size and still ends in a zero.
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    render(x, y, align, formatBuffer);
}

// Wraps greedily by turning separators into line breaks inside the caller's writable text; its
// length never changes. Each pass measures from the start of the line to the end of the current
// word. If "aa bb" fits and "aa bb cc" doesn't, the space before "cc" becomes the break.
int Font::wrapText(char* text, float w) const
{
    int lines = 0;
    std::size_t lineStart = 0, wordStart = 0;
    for (;;) {
        std::size_t wordEnd = wordStart;
        while (text[wordEnd] && text[wordEnd] != ' ' && text[wordEnd] != '\n')
            ++wordEnd;
        const ph::string line(text + lineStart, wordEnd - lineStart);
        if (getStringWidth(line.c_str()) > w) {
            if (wordStart == lineStart) {
                // A word too wide for a line of its own breaks after itself; the last word of
                // the text stays as it is.
                if (text[wordEnd] != '\0') {
                    text[wordEnd] = '\n';
                    ++lines;
                    lineStart = wordEnd + 1;
                }
            } else {
                // Here the word isn't the first of its line, so the character before it is the
                // space that ended the previous word and may be overwritten.
                text[wordStart - 1] = '\n';
                ++lines;
                lineStart = wordStart;
            }
        }
        if (text[wordEnd] == '\n') {
            ++lines;
            lineStart = wordStart = wordEnd + 1;
        } else if (text[wordEnd] == '\0') {
            break;
        } else {
            wordStart = wordEnd + 1;
        }
    }
    return lines;
}

// Expects the text already formatted in formatBuffer and changes it by wrapping.
void Font::drawBox(float x, float y, float w, float h, int align)
{
    const int lines = wrapText(formatBuffer, w);
    const float textHeight = static_cast<float>(lines + 1) * spacing * lineHeight * scale;
    float px = x;
    // Picks the anchor that render aligns each line against: right edge, middle or left edge of
    // the box.
    switch (align & 3) {
    case AlignRight: px = x + w; break;
    case AlignCenter: px = x + std::trunc(w / 2); break;
    default: break;
    }
    float py = y;
    // Bits 2 and 3 choose the vertical place: 1 bottom, 2 middle, otherwise top. With h 100 and a
    // text height of 40, the text starts 60 or 30 below y. Text taller than the box starts above
    // it in the first two cases.
    switch ((align >> 2) & 3) {
    case 1: py = y + h - textHeight; break;
    case 2: py = y + std::trunc((h - textHeight) / 2); break;
    default: break;
    }
    render(px, py, align, formatBuffer);
}

void Font::printfBox(float x, float y, float w, float h, int align, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    drawBox(x, y, w, h, align);
}

float Font::getWrappedHeight(float w, const char* format, ...)
{
    if (!format)
        return 0.0f;
    va_list args;
    va_start(args, format);
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    // Uses the same wrapping and height formula as drawBox, so the result matches what printfBox
    // lays out for equal text and width.
    const int lines = wrapText(formatBuffer, w);
    return static_cast<float>(lines + 1) * spacing * lineHeight * scale;
}

void Font::setColor(std::uint32_t argb)
{
    // Remembered as well as applied, because load gives this colour to the glyphs it creates.
    color = argb;
    for (Sprite* glyph : glyphs)
        if (glyph)
            glyph->setColor(argb);
}

}  // namespace pr
