#pragma once
// SimpleLabel: the game's text widget. It draws a text in one bitmap font over a background
// rectangle, anchored at its position by its alignment. The text is measured when it is set;
// the measured box is the hit box and the background from the next transform update on.

#include "game/HalvexGUIElement.h"
#include "platform/Rect.h"

#include <cstdint>

namespace pr {
class Animation;
class Font;
}

class SimpleLabel : public HalvexGUIElement {
public:
    enum : std::uint32_t {
        LayoutDirty = 0x1,
    };

    // The name is the label's name and its first text.
    explicit SimpleLabel(const ph::string& name);
    ~SimpleLabel() override = default;

    void SetText(const ph::string& newText);
    const ph::string& GetText() const { return text; }
    // Colours from components: ((a * 256 + r) * 256 + g) * 256 + b in 32 bits, unmasked.
    void SetTextColor(int a, int r, int g, int b);
    void SetBgColor(int a, int r, int g, int b);
    std::uint32_t GetTextColor() const { return textColor; }
    std::uint32_t GetBgColor() const { return bgColor; }
    // These only store: drawing uses them at once, the box is measured again at the next SetText.
    void SetFont(const ph::string& name) { fontName = name; }
    void SetFontScale(float value) { fontScale = value; }
    void SetFontTracking(float value) { fontTracking = value; }
    void SetFontSpacing(float value) { fontSpacing = value; }
    void SetFontAngle(float radians) { fontAngle = radians; }
    // "center" or "right" (else left); "center" or "bottom" (else top). Nothing changes when
    // either word is empty. The box moves at the next SetText.
    void SetTextAlignment(const ph::string& horizontal, const ph::string& vertical);

    // (0, 0, width of the widest line, lines * line height * font scale); all zero without a
    // font or a text.
    static ph::Rect_t<float> measureText(pr::Font* font, const ph::string& text);
    void layoutText();
    bool updateTransform(int frameStamp) override;
    void draw() override;

    ph::string text;
    std::uint32_t textColor = 0xFFFFFFFFu;
    std::uint32_t bgColor = 0;
    ph::string fontName = "SystemFont";
    float fontScale = 1.0f;
    float fontTracking = 0.0f;
    float fontSpacing = 1.0f;
    std::uint32_t alignment = 0;
    float fontAngle = 0.0f;
    std::uint32_t labelFlags = 0;
    ph::Rect_t<float> textBounds{0.0f, 0.0f, 0.0f, 0.0f};

private:
    pr::Font* font() const;
    float elementScale() const { return scale.x > scale.y ? scale.x : scale.y; }
};

// A new label in the current autorelease pool.
SimpleLabel* CreateSimpleLabel(const ph::string& name);

// The packed colour of the widget setters.
std::uint32_t packColor(int a, int r, int g, int b);
// The colour with its alpha scaled by the opacity (truncated).
std::uint32_t fadeColor(std::uint32_t argb, float opacity);
// Draws the animation's current frame stretched over the screen box, every corner in colour.
void submitStretched(pr::Animation& texture, const ph::Rect_t<float>& box, std::uint32_t colour);

// Registers the Lua class "SimpleLabel" (base "HalvexGUIElement") and CreateSimpleLabel.
bool bindSimpleLabel(lua_State* L);
