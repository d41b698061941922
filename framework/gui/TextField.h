#pragma once
// wf::TextField: the framework's text control. A label that draws its text inside the control
// rectangle with the font its attributes name and, when editable, a single-line entry that
// takes the characters typed on the keyboard.
//
// There is no keyboard focus: every editable field updated in a frame takes that frame's typed
// character (the engine's last key press): Backspace removes the last byte, Enter fires the
// action (when enabled), Escape does nothing, and letters, digits and, when allowed, the
// separators ( ) - [ ] _ . and the blank are appended up to maxLength bytes (negative:
// unlimited). A held key types again with each auto-repeated key press. An editable field
// always shows its caret, a "|" after the text.
//
// Every change of the text, typed or set, posts "TextChanged" (sender: the field) through the
// notification centre; setting an equal text posts nothing. The text is drawn literally.
//
// Drawing sets the shared font's scale, rotation, tracking, spacing and colour for this field
// only and puts them back afterwards. colorAccept (while hovered) and colorDef replace the
// font's colour when set; 0xFFFFFFFF means not set.

#include "framework/gui/GUIControl.h"
#include "platform/String.h"

#include <cstdint>

namespace pr {
class Font;
}

namespace wf {

class TextField : public GUIControl {
public:
    enum : std::uint32_t {
        Editable = 0x1,
        AcceptsSeparatorCharacters = 0x2,
    };
    static constexpr std::uint32_t colorUnset = 0xFFFFFFFFu;

    TextField();
    explicit TextField(const ph::string& initialText);
    ~TextField() override;

    bool update(float dt) override;
    void draw() override;
    bool acceptsFirstResponder() override { return IsEditable(); }

    const ph::string& GetText() const { return text; }
    void SetText(const ph::string& newText);
    bool IsEditable() const { return (flags & Editable) != 0; }
    void SetEditable(bool on);
    bool GetAcceptsSeparatorCharacters() const { return (flags & AcceptsSeparatorCharacters) != 0; }
    void SetAcceptsSeparatorCharacters(bool on);
    int GetMaxLength() const { return maxLength; }
    // A longer text is kept; the limit applies to typing.
    void SetMaxLength(int length) { maxLength = length; }
    void SetColorAccept(std::uint32_t argb) { colorAccept = argb; }
    void SetColorDef(std::uint32_t argb) { colorDef = argb; }
    void SetFontTracking(float value) { fontTracking = value; }
    void SetFontSpacing(float value) { fontSpacing = value; }
    void SetFontAngle(float radians) { fontAngle = radians; }

    // The height of the text wrapped to the rectangle's width (times the horizontal scale) in
    // the field's font at its "Font size". The font's scale is left as it was.
    float GetRealStringHeight();

    // The character a field accepts by typing (besides 8 and 13).
    bool acceptsCharacter(int c) const;
    // The cached font named by "Font name"; null without a name (or without the cache).
    pr::Font* font() const;

    std::uint32_t colorAccept = colorUnset;
    std::uint32_t colorDef = colorUnset;
    float fontAngle = 0.0f;
    std::uint32_t flags = AcceptsSeparatorCharacters;
    ph::string text;
    std::int32_t maxLength = -1;
    float fontTracking = 0.0f;
    float fontSpacing = 1.0f;

private:
    void type(int c);
};

}  // namespace wf
