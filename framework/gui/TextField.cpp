/*
 * Edits a string by at most one typed character per update and prints it with a shared font.
 * Typing goes through SetText, so typed and assigned changes share one equality test and one
 * notification. Drawing and measuring look the font up by name each time and change its style only
 * under a FontStyleScope, because the same font object serves other controls. Without a font
 * nothing is printed and the measured height is 0.
 */
#include "framework/gui/TextField.h"

#include "engine/GE_Impl.h"
#include "framework/app/NotificationCenter.h"
#include "render/Font.h"
#include "render/ResourceCache.h"

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

const char* const fontNameKey = "Font name";
const char* const fontSizeKey = "Font size";
const char* const alignmentKey = "Text alignment";

// Acquires the engine for this one read and releases it again, so each successful call stays
// balanced. Without an engine it returns 0, which type ignores.
int typedCharacter()
{
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return 0;
    const int c = engine->Input_GetLastChar();
    engine->Interface_Release();
    return c;
}

}  // namespace

TextField::TextField() : TextField(ph::string()) {}

TextField::TextField(const ph::string& initialText) : text(initialText)
{
    stringAttributes[fontNameKey] = "SystemFont";
    // The line above writes the map directly, so the change hook is called by hand. During
    // construction this cannot reach an override in a class derived from TextField.
    attributeChanged(fontNameKey);
}

TextField::~TextField() = default;

void TextField::SetText(const ph::string& newText)
{
    if (newText == text)
        return;
    text = newText;
    // Posted after the assignment, so that receivers reading GetText see the new text.
    postTextChanged(NotificationCenter::instance(), this);
}

void TextField::SetEditable(bool on)
{
    if (on)
        flags |= Editable;
    else
        flags &= ~Editable;
}

void TextField::SetAcceptsSeparatorCharacters(bool on)
{
    if (on)
        flags |= AcceptsSeparatorCharacters;
    else
        flags &= ~AcceptsSeparatorCharacters;
}

bool TextField::acceptsCharacter(int c) const
{
    // Compared by character ranges, so the answer does not depend on the locale.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    if (!GetAcceptsSeparatorCharacters())
        return false;
    switch (c) {
    case '(': case ')': case '-': case '[': case ']': case '_': case '.': case ' ':
        return true;
    default:
        return false;
    }
}

void TextField::type(int c)
{
    const std::size_t n = text.size();
    switch (c) {
    case 0:
    case 27:
        return;
    case 8:
        // The test keeps n - 1 from wrapping round on an empty text.
        if (n > 0)
            SetText(text.substr(0, n - 1));
        return;
    case 13:
        fireAction();
        return;
    default:
        // With a limit of 5, a text of 4 bytes takes another character and one of 5 or more does
        // not, so typing can only shorten an overlong text.
        if ((maxLength < 0 || n < static_cast<std::size_t>(maxLength)) && acceptsCharacter(c))
            SetText(text + static_cast<char>(c));
        return;
    }
}

bool TextField::update(float dt)
{
    if (IsEditable()) {
        // The action or a receiver of the text notification may drop the last other reference to
        // the field, which is still needed for the base update.
        const ph::Pointer<TextField> self(this);
        type(typedCharacter());
    }
    return GUIControl::update(dt);
}

pr::Font* TextField::font() const
{
    const ph::string name = stringAttribute(fontNameKey);
    if (!pr::resourceCache || name.empty())
        return nullptr;
    return pr::resourceCache->getFont(name);
}

void TextField::draw()
{
    beginClip();
    pr::Font* f = nullptr;
    // A label without text needs no font, but an empty editable field still shows its caret.
    if (!(text.empty() && !IsEditable()))
        f = font();
    if (f) {
        const ph::Rect_t<float> r = mappedRect();
        const float s = floatAttribute(fontSizeKey, 1.0f);
        const int a = static_cast<int>(floatAttribute(alignmentKey, 10.0f));

        std::uint32_t colour = f->getColor();
        const float faded = std::trunc(static_cast<float>(colour >> 24) * getEffectiveOpacity());
        colour = (static_cast<std::uint32_t>(std::clamp(faded, 0.0f, 255.0f)) << 24) | (colour & 0x00FFFFFFu);
        // Hovering wins over the default colour; a hovered field without colorAccept falls through
        // to colorDef.
        if ((state & GUIState::mouseInside) && colorAccept != colorUnset)
            colour = colorAccept;
        else if (colorDef != colorUnset)
            colour = colorDef;

        // Has to stand before the first style change, since it puts back the style found here.
        const pr::FontStyleScope restore(f);
        f->scale = s;
        f->rotation = fontAngle;
        f->tracking = fontTracking;
        f->spacing = fontSpacing;
        f->setColor(colour);

        // Two line breaks make three lines; at a line height of 20 and scale 1, half is 30.
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const float half = f->lineHeight * f->scale * static_cast<float>(lines) * 0.5f;
        // A rectangle without width or height offers no box to wrap in, so the text is printed
        // around its centre. A label is moved to whole coordinates there.
        if (r.size.x == 0.0f || r.size.y == 0.0f) {
            const float x = r.origin.x + r.size.x * 0.5f;
            const float y = (r.origin.y + r.size.y * 0.5f) - half;
            if (IsEditable())
                f->printf(x, y, a, "%s|", text.c_str());
            else
                f->printf(std::floor(x), std::floor(y), a, "%s", text.c_str());
        } else {
            const float boxW = r.size.x * scale.x;
            const float boxH = r.size.y * scale.y;
            float x = r.origin.x;
            // The start is chosen so that a width of boxW / s is centred on the rectangle: origin
            // 100, width 200, horizontal scale 1 and size 2 give 200 - 50 = 150.
            if (a & pr::Font::AlignCenter)
                x = (r.origin.x + r.size.x * 0.5f) - boxW * 0.5f / s;
            else if (a & pr::Font::AlignRight)
                x = (r.origin.x + r.size.x) - boxW / s;
            float y = r.origin.y;
            if (a & pr::Font::AlignMiddle)
                y = (r.origin.y + r.size.y * 0.5f) - boxH * 0.5f / s;
            else if (a & pr::Font::AlignBottom)
                y = (r.origin.y + r.size.y) - boxH / s;
            if (IsEditable())
                f->printfBox(x, y, boxW, boxH, a, "%s|", text.c_str());
            else
                f->printfBox(x, y, boxW, boxH, a, "%s", text.c_str());
        }
    }
    endClip();
}

float TextField::GetRealStringHeight()
{
    pr::Font* f = font();
    if (!f)
        return 0.0f;
    const pr::FontStyleScope restore(f);
    f->scale = floatAttribute(fontSizeKey, 1.0f);
    // The text is passed as an argument, not as the format, so a percent sign in it is measured
    // literally.
    return f->getWrappedHeight(rect.size.x * scale.x, "%s", text.c_str());
}

}  // namespace wf
