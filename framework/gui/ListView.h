#pragma once
// wf::ListView: a vertical list of one-line texts with at most one selected row. A left-button
// release over the list selects the row under the mouse (before the control's click handling,
// so the action sees the new selection); the selection shows as a filled bar or as an
// animation. The list sizes its rectangle's height to its rows (1 when empty) at the next
// update, so that a scroll view can scroll it; it does not scroll by itself.
//
// The row height comes from the font ("Font name" times "Font size") whenever one of the two
// attributes is set, and SetLineHeight may override it. Drawing sets the shared font's scale
// and colour for the rows only and puts them back afterwards.
//
// A release only selects an existing row: a point outside the rows (the bottom edge, or a list
// whose clip rectangle hides it completely) leaves the selection as it was.

#include "framework/gui/GUIControl.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"
#include "render/Animation.h"

#include <cstdint>
#include <vector>

namespace wf {

class ListView : public GUIControl {
public:
    class ListItem : public ph::RefCounter {
    public:
        ListItem(const ph::string& text, int value) : value(value), text(text) {}
        std::int32_t value;
        ph::string text;
    };

    ListView() = default;
    ~ListView() override;

    bool update(float dt) override;
    void draw() override;
    void attributeChanged(const ph::string& name) override;
    bool mouseUp(const InputEvent& event) override;

    // An empty text adds nothing.
    void AddItem(const ph::string& text, int value);
    void RemoveAllItems();
    // The first row with that text (or value); the selection is unchanged when none matches.
    void SelectItem(const ph::string& text);
    void SelectItem(int value);
    // The selected row's text, or "" when nothing valid is selected.
    ph::string GetSelectedItem() const;
    int GetSelectedPos() const { return selectedPos; }
    // Ignored outside 0 .. count - 1.
    void SetSelectedPos(int index);
    void SetSelectionColor(std::uint32_t argb) { selectionColor = argb; }
    pr::Animation* GetSelectionAnimation() const { return selectionAnimation.get(); }
    // Null goes back to the filled bar.
    void SetSelectionAnimation(pr::Animation* animation) { selectionAnimation = animation; }
    float GetLineHeight() const { return lineHeight; }
    void SetLineHeight(float height);
    std::size_t itemCount() const { return items.size(); }

    // Recomputes the rectangle's height when the rows or their height changed.
    void layout();

    std::uint32_t layoutDirty = 1;
    std::vector<ph::Pointer<ListItem>> items;
    std::int32_t selectedPos = -1;
    std::uint32_t selectionColor = 0x64646464u;
    float lineHeight = 0.0f;
    ph::Pointer<pr::Animation> selectionAnimation;
};

}  // namespace wf
