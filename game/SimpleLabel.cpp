/*
 * Measures and draws text, and supplies the colour and quad helpers that the button and the panel
 * also use. SetText only marks the layout as dirty; the next updateTransform measures through
 * layoutText, shifts the box by the alignment and has the transform worked out again. draw reads
 * the current settings directly and finds the anchor again from the shifted box. The font comes
 * from the shared cache by name, so measuring and drawing both hold a FontSettings while they
 * change it.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/SimpleLabel.h"

#include "engine/GE_Impl.h"
#include "render/Animation.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "render/Sprite.h"

#include <luabind/luabind.hpp>

#include <algorithm>

std::uint32_t packColor(int a, int r, int g, int b)
{
    // Unsigned arithmetic makes overflow wrap instead of being undefined. (255, 0, 128, 0) gives
    // 0xFF008000. A component above 255 carries into its neighbour: a g of 256 adds 1 to r.
    const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    return ((u(a) * 256u + u(r)) * 256u + u(g)) * 256u + u(b);
}

std::uint32_t fadeColor(std::uint32_t argb, float opacity)
{
    // 0x80FFFFFF at opacity 0.5 gives 128 * 0.5 = 64, so 0x40FFFFFF. The limits come before the
    // cast because converting a float outside the integer's range is undefined; a NaN fails the
    // comparison and becomes 0.
    const float alpha = static_cast<float>(argb >> 24) * opacity;
    const std::uint32_t faded = alpha > 0.0f ? static_cast<std::uint32_t>(std::min(alpha, 255.0f)) : 0u;
    return (argb & 0x00FFFFFFu) | (faded << 24);
}

void submitStretched(pr::Animation& texture, const ph::Rect_t<float>& box, std::uint32_t colour)
{
    GE_Quad quad;
    // Working on a copy keeps the animation's own quad as it was. The copy brings the texture
    // coordinates along, and only corners and colours are replaced.
    texture.copyQuad(&quad);
    const float x = box.origin.x, y = box.origin.y;
    const float w = box.size.x, h = box.size.y;
    // The corners go round the box: one at (10, 20) sized 100 by 50 gives (10, 20), (110, 20),
    // (110, 70), (10, 70). The order has to match that of the texture coordinates in the quad.
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        quad.v[i].x = xs[i];
        quad.v[i].y = ys[i];
        quad.v[i].color = colour;
    }
    if (GE_Impl* engine = texture.getEngine())
        engine->Gfx_SubmitQuad(&quad);
}

namespace {

// The font's settings that a label changes while it measures or draws, put back afterwards:
// the font object is shared through the cache.
class FontSettings {
public:
    // The font must not be null, as its fields are read at once, and it must outlive this object,
    // whose destructor writes to it.
    explicit FontSettings(pr::Font* font)
        : font(font), scale(font->scale), tracking(font->tracking), spacing(font->spacing),
          rotation(font->rotation), color(font->color)
    {
    }
    ~FontSettings()
    {
        font->scale = scale;
        font->tracking = tracking;
        font->spacing = spacing;
        font->rotation = rotation;
        font->setColor(color);
    }
    // A copy would write the saved settings back a second time, at the end of its own life, so
    // copying is ruled out.
    FontSettings(const FontSettings&) = delete;
    FontSettings& operator=(const FontSettings&) = delete;

private:
    pr::Font* font;
    float scale, tracking, spacing, rotation;
    std::uint32_t color;
};

}  // namespace

SimpleLabel::SimpleLabel(const ph::string& labelName)
{
    name = labelName;
    SetText(labelName);
    transformDirty = true;
}

pr::Font* SimpleLabel::font() const
{
    return pr::resourceCache ? pr::resourceCache->getFont(fontName) : nullptr;
}

void SimpleLabel::SetText(const ph::string& newText)
{
    text = newText;
    font();  // loads the font on first use
    labelFlags |= LayoutDirty;
}

void SimpleLabel::SetTextColor(int a, int r, int g, int b)
{
    textColor = packColor(a, r, g, b);
}

void SimpleLabel::SetBgColor(int a, int r, int g, int b)
{
    bgColor = packColor(a, r, g, b);
}

void SimpleLabel::SetTextAlignment(const ph::string& horizontal, const ph::string& vertical)
{
    if (horizontal.empty() || vertical.empty())
        return;
    // The low two bits hold the horizontal choice and the next two the vertical one. "right" with
    // "bottom" gives 1 + 4 = 5, "center" with "center" gives 2 + 8 = 10, and an unknown word
    // counts as left or top.
    std::uint32_t value = horizontal == "center" ? 2u : horizontal == "right" ? 1u : 0u;
    if (vertical == "center")
        value += 8u;
    else if (vertical == "bottom")
        value += 4u;
    alignment = value;
}

ph::Rect_t<float> SimpleLabel::measureText(pr::Font* font, const ph::string& text)
{
    if (!font || text.empty())
        return ph::Rect_t<float>(0.0f, 0.0f, 0.0f, 0.0f);
    const float width = font->getStringWidth(text.c_str());
    // A text with two line breaks has three lines; with a line height of 20 and a font scale of
    // 1.5 the box is 90 high. A break at the very end counts as one more line.
    const float lines = 1.0f + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
    return ph::Rect_t<float>(0.0f, 0.0f, width, lines * font->lineHeight * font->scale);
}

void SimpleLabel::layoutText()
{
    pr::Font* f = font();
    if (f) {
        const FontSettings saved(f);
        // The font has a single scale, so the larger of the widget's two scales serves both
        // directions. draw uses the same factor, which keeps the measured size and the drawn size
        // together.
        const float m = elementScale();
        f->scale = fontScale * m;
        f->tracking = fontTracking * m;
        f->spacing = fontSpacing * m;
        textBounds = measureText(f, text);
    } else {
        textBounds = measureText(nullptr, text);
    }
    labelFlags &= ~LayoutDirty;
}

bool SimpleLabel::updateTransform(int frameStamp)
{
    if (labelFlags & LayoutDirty) {
        layoutText();
        // Starting from textBounds each time keeps the shifts from adding up. For a text of 80 by
        // 20, alignment 10 puts the origin at (-40, -10) and alignment 5 at (-80, -20).
        bounds = textBounds;
        if (alignment & 3u)
            bounds.origin.x -= textBounds.size.x * ((alignment & 2u) ? 0.5f : 1.0f);
        if (alignment & 12u)
            bounds.origin.y -= textBounds.size.y * ((alignment & 8u) ? 0.5f : 1.0f);
        transformDirty = true;
    }
    return wf::GUIElement::updateTransform(frameStamp);
}

void SimpleLabel::draw()
{
    const float op = getEffectiveOpacity();
    // The background comes first so that the text lies on top, and it is drawn even when no font
    // is found.
    pr::fillRect(screenBounds, fadeColor(bgColor, op));
    pr::Font* f = font();
    if (!f)
        return;
    const FontSettings saved(f);
    const float m = elementScale();
    f->setColor(fadeColor(textColor, op));
    f->scale = fontScale * m;
    f->tracking = fontTracking * m;
    f->spacing = fontSpacing * m;
    f->rotation = fontAngle;
    const int horizontal = static_cast<int>(alignment & 3u);
    // For right and centre the font takes x as the anchor, so the shift of the box is undone: a
    // left edge at 60 with an origin of -40 and a factor of 1 gives 100. The vertical shift stays,
    // since the text starts at the top of the box.
    if (horizontal != 0)
        f->render(screenBounds.origin.x - bounds.origin.x * m, screenBounds.origin.y, horizontal, text.c_str());
    else
        f->render(screenBounds.origin.x, screenBounds.origin.y, 0, text.c_str());
}

SimpleLabel* CreateSimpleLabel(const ph::string& name)
{
    return ph::autorelease(new SimpleLabel(name));
}

bool bindSimpleLabel(lua_State* L)
{
    using namespace luabind;
    // The colour getters return one packed number while the setters take four components, so a
    // script cannot pass a value it has read straight back.
    module(L)[
        class_<SimpleLabel, bases<HalvexGUIElement>>("SimpleLabel")
            .def("SetTextAlignment", &SimpleLabel::SetTextAlignment)
            .def("GetText", &SimpleLabel::GetText)
            .def("SetText", &SimpleLabel::SetText)
            .def("GetTextColor", &SimpleLabel::GetTextColor)
            .def("SetTextColor", &SimpleLabel::SetTextColor)
            .def("GetBgColor", &SimpleLabel::GetBgColor)
            .def("SetBgColor", &SimpleLabel::SetBgColor)
            .def("SetFont", &SimpleLabel::SetFont)
            .def("SetFontScale", &SimpleLabel::SetFontScale)
            .def("SetFontTracking", &SimpleLabel::SetFontTracking)
            .def("SetFontSpacing", &SimpleLabel::SetFontSpacing)
            .def("SetFontAngle", &SimpleLabel::SetFontAngle),
        def("CreateSimpleLabel", &CreateSimpleLabel)
    ];
    return true;
}
