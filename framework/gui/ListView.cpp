/*
 * Keeps the rows, turns a mouse release into a row index and paints the rows with their selection.
 * Changes to the rows or to the row height only raise layoutDirty; the next layout, run by update
 * or by a scroll view, turns them into a rectangle height. Hit testing and drawing both start at
 * the mapped rectangle's top and step by lineHeight, so the row seen under the mouse is the one
 * selected. The two must stay in step when either is changed.
 */
#include "framework/gui/ListView.h"

#include "framework/app/Application.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

const char* const fontNameKey = "Font name";
const char* const fontSizeKey = "Font size";

// Scales the alpha byte and leaves the colour bytes alone; the clamp keeps a factor outside 0 to 1
// from overflowing the byte. For 0x64646464 and a factor of 0.5, alpha 100 becomes 50 and the
// result is 0x32646464.
std::uint32_t withAlpha(std::uint32_t argb, float factor)
{
    const float a = std::trunc(static_cast<float>(argb >> 24) * factor);
    return (static_cast<std::uint32_t>(std::clamp(a, 0.0f, 255.0f)) << 24) | (argb & 0x00FFFFFFu);
}

}  // namespace

ListView::~ListView()
{
    selectionAnimation = nullptr;
    items.clear();
}

void ListView::AddItem(const ph::string& text, int value)
{
    if (text.empty())
        return;
    items.push_back(ph::adopt(new ListItem(text, value)));
    layoutDirty = 1;
}

void ListView::RemoveAllItems()
{
    // Without this reset the old index would select whichever row is added at that position later.
    selectedPos = -1;
    items.clear();
    layoutDirty = 1;
}

void ListView::SelectItem(const ph::string& text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->text == text) {
            selectedPos = static_cast<int>(i);
            return;
        }
}

void ListView::SelectItem(int value)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->value == value) {
            selectedPos = static_cast<int>(i);
            return;
        }
}

ph::string ListView::GetSelectedItem() const
{
    // Both ends are tested because selectedPos and items are public and can be changed
    // independently.
    if (selectedPos < 0 || static_cast<std::size_t>(selectedPos) >= items.size())
        return ph::string();
    return items[selectedPos]->text;
}

void ListView::SetSelectedPos(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < items.size())
        selectedPos = index;
}

void ListView::SetLineHeight(float height)
{
    if (height == lineHeight)
        return;
    lineHeight = height;
    layoutDirty = 1;
}

// Setting either font attribute replaces a height given by SetLineHeight. A font line height of 20
// at size 1.5 gives rows of 30; without a font name or a resource cache the height stays as it
// was.
void ListView::attributeChanged(const ph::string& name)
{
    if (name != fontNameKey && name != fontSizeKey)
        return;
    const ph::string fontName = stringAttribute(fontNameKey);
    if (fontName.empty() || !pr::resourceCache)
        return;
    const float h = pr::resourceCache->getFont(fontName)->lineHeight * floatAttribute(fontSizeKey, 1.0f);
    if (h != lineHeight) {
        lineHeight = h;
        layoutDirty = 1;
    }
}

void ListView::layout()
{
    if (!layoutDirty)
        return;
    // Twelve rows of 20 give a height of 240; the origin and the width are left to whoever placed
    // the list.
    rect.size.y = items.empty() ? 1.0f : lineHeight * static_cast<float>(items.size());
    layoutDirty = 0;
}

bool ListView::update(float dt)
{
    // Comes first so that the base update already works with the height of the current rows.
    layout();
    return GUIControl::update(dt);
}

bool ListView::mouseUp(const InputEvent& event)
{
    // Keeps the list alive until the base's click handling returns, as an action run there may
    // drop the last other reference.
    const ph::Pointer<ListView> self(this);
    const ph::Vector<float> m = getMousePosition();
    const ph::Rect_t<float> mapped = mappedRect();
    ph::Rect_t<float> area = mapped;
    bool visible = true;
    if (isClipping()) {
        const ph::Rect_t<int> c = clippingRect();
        const ph::Rect_t<float> clip(static_cast<float>(c.origin.x), static_cast<float>(c.origin.y),
                                     static_cast<float>(c.size.x), static_cast<float>(c.size.y));
        area = mapped.intersect(clip);
        // Nothing in common: the all-zero rectangle stands for "no area", not for a point.
        const bool noLimit = (mapped.size.x == 0 && mapped.size.y == 0) || (clip.size.x == 0 && clip.size.y == 0);
        visible = noLimit || area.size.x > 0 || area.size.y > 0;
    }
    if (visible && lineHeight != 0.0f && area.containsPoint(m)) {
        // Measured from the unclipped top, since a scrolled list starts above its clip: with the
        // top at -40, rows of 20 and the mouse at 5, 45 / 20 gives row 2. The range is tested
        // before the conversion to int.
        const float row = std::trunc((m.y - mapped.origin.y) / lineHeight);
        if (row >= 0.0f && row < static_cast<float>(items.size()))
            selectedPos = static_cast<int>(row);
    }
    return GUIControl::mouseUp(event);
}

void ListView::draw()
{
    beginClip();
    if (!items.empty()) {
        const ph::Rect_t<float> r = mappedRect();
        const float o = getEffectiveOpacity();
        // Without a font name the rows have no text (an empty name is no font file to read).
        const ph::string fontName = stringAttribute(fontNameKey);
        pr::Font* font = pr::resourceCache && !fontName.empty() ? pr::resourceCache->getFont(fontName) : nullptr;
        const float size = floatAttribute(fontSizeKey, 1.0f);
        {
            // Ends with this block, so the font has its earlier style back before the animation is
            // drawn.
            const pr::FontStyleScope restore(font);
            if (font) {
                font->scale = size;
                font->setColor(withAlpha(0xFFFFFFFFu, o));
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                const float y = r.origin.y + static_cast<float>(i) * lineHeight;
                if (static_cast<int>(i) == selectedPos && !selectionAnimation)
                    pr::fillRect(ph::Rect_t<float>(r.origin.x, y, r.size.x, lineHeight), withAlpha(selectionColor, o));
                if (font)
                    font->render(r.origin.x + r.size.x * 0.5f, y, 10, items[i]->text.c_str());
            }
        }
        if (selectionAnimation) {
            // The font's scale has been put back by now, so the size is applied by hand.
            const float fontHeight = font ? font->lineHeight * size : 0.0f;
            const float x = r.origin.x + r.size.x * 0.5f;
            // The row's bottom edge, raised by half of the space the text leaves free: row 2 with
            // rows of 30 and text of 20 gives 90 - 5 = 85 below the list's top.
            const float y = r.origin.y + static_cast<float>(selectedPos + 1) * lineHeight - (lineHeight - fontHeight) * 0.5f;
            selectionAnimation->renderAlpha(x, y, o);
        }
    }
    endClip();
}

}  // namespace wf
