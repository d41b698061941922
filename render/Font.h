#pragma once
// pr::Font: a bitmap font cut from page textures, as described by an XML font descriptor
// (elements font, common, pages/page, chars/char). Text comes in as UTF-8 and is drawn as
// UTF-16 code units; a code the descriptor does not define draws the first glyph.
//
// Alignment bits: align & 3 is horizontal (0 left, 1 right: x is the right edge, 2 centred);
// for printfBox (align >> 2) & 3 is vertical (0 top, 1 bottom, 2 centred).
//
// The printf family formats into one process-wide buffer of 1024 bytes (output is cut at 1023
// bytes). Never pass outside text as the format: use "%s".
//
// Owners set scale, proportion (extra horizontal scale), rotation (radians; the text turns
// about the (x, y) of the draw call), tracking (extra advance per glyph, unscaled pixels) and
// spacing (line spacing factor) directly around each use.

#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"
#include "render/Sprite.h"
#include "render/Texture.h"

#include <cstdint>
#include <vector>

class GE_Impl;

namespace pr {

class Font : public ph::RefCounter {
public:
    enum : int {
        AlignLeft = 0,
        AlignRight = 1,
        AlignCenter = 2,
        AlignTop = 0 << 2,
        AlignBottom = 1 << 2,
        AlignMiddle = 2 << 2,
    };

    // Character codes the char table covers.
    static constexpr int charTableSize = 99000;
    static constexpr int formatBufferSize = 1024;

    // Loads the descriptor (the engine's base directory followed by the path). A descriptor
    // that cannot be read leaves the font empty: nothing draws and widths are 0.
    explicit Font(const ph::string& descriptorPath);
    ~Font() override;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool isLoaded() const { return !charTable.empty(); }

    void renderWide(float x, float y, int align, const char16_t* text);
    void render(float x, float y, int align, const char* text);
    void printf(float x, float y, int align, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Wraps to width w and places the block in the box by the alignment bits.
    void printfBox(float x, float y, float w, float h, int align, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // (wrapped lines + 1) x spacing x line height x scale of the text wrapped to w.
    float getWrappedHeight(float w, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // allLines false: width of the first line; true: of the widest line.
    float getWideWidth(const char16_t* text, bool allLines) const;
    float getStringWidth(const char* text) const;
    void setColor(std::uint32_t argb);
    std::uint32_t getColor() const { return color; }

    // Wraps text in place (a delimiter becomes '\n' where a line must break) and returns the
    // number of lines counted by the wrapping rules.
    int wrapText(char* text, float w) const;

    std::vector<ph::Pointer<Texture>> pages;
    std::vector<Sprite*> glyphs;  // owned; null for entries the descriptor left out
    int pageCount = 0;
    std::vector<int> charTable;   // charTableSize entries once loaded; empty for an empty font
    int glyphCount = 0;
    std::vector<float> xoffset, yoffset, xadvance;
    float lineHeight = 0.0f;
    float scale = 1.0f;
    float proportion = 1.0f;
    float rotation = 0.0f;
    float tracking = 0.0f;
    float spacing = 1.0f;
    std::uint32_t color = 0xFFFFFFFFu;

private:
    bool load(const ph::string& descriptorPath);
    float lineWidth(const char16_t* text) const;
    void drawBox(float x, float y, float w, float h, int align);

    GE_Impl* engine = nullptr;
};

// Keeps a shared font's drawing style (scale, rotation, tracking, spacing, colour) and puts it
// back when the scope ends, so that one user's settings never leak into the next user's text.
class FontStyleScope {
public:
    explicit FontStyleScope(Font* font)
        : font(font), scale(font ? font->scale : 1.0f), rotation(font ? font->rotation : 0.0f),
          tracking(font ? font->tracking : 0.0f), spacing(font ? font->spacing : 1.0f),
          color(font ? font->getColor() : 0xFFFFFFFFu) {}
    ~FontStyleScope()
    {
        if (!font)
            return;
        font->rotation = rotation;
        if (font->getColor() != color)
            font->setColor(color);
        font->scale = scale;
        font->tracking = tracking;
        font->spacing = spacing;
    }

    FontStyleScope(const FontStyleScope&) = delete;
    FontStyleScope& operator=(const FontStyleScope&) = delete;

private:
    Font* font;
    float scale, rotation, tracking, spacing;
    std::uint32_t color;
};

}  // namespace pr
