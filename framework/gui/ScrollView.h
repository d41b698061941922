#pragma once
// wf::ScrollView: shows one content control and moves it vertically in whole steps, clipping it
// to the view when it does not fit. Only ScrollTo scrolls (there is no wheel handling).
//
// Every update lays the content out before the view's own update: a content that overflows
// the view is clipped to the view's rectangle; one that fits is unclipped and held at the top.
// That layout never updates the content itself, so the content (and its key equivalents and
// typing) is updated exactly once per frame, as a child of the view.

#include "framework/gui/GUIControl.h"
#include "platform/Pointer.h"

#include <cstdint>

namespace wf {

class ScrollView : public GUIControl {
public:
    enum : std::uint32_t {
        WiderThanView = 0x1,
        TallerThanView = 0x2,
    };

    ScrollView() = default;
    ~ScrollView() override;

    bool update(float dt) override;
    void render(int frameStamp) override;

    // The old content leaves the view; the new one (null: none) leaves its parent and becomes
    // the view's child. The view itself or one of its ancestors is refused with an error
    // record, and then nothing changes.
    void SetContentView(GUIControl* content);
    GUIControl* GetContentView() const { return contentView.get(); }
    float GetScrollStep() const { return scrollStep; }
    void SetScrollStep(float step) { scrollStep = step; }
    // Moves the content up by position rounded down to whole steps, within 0 and the content's
    // overflow. A list content is laid out first.
    void ScrollTo(float position);

    std::uint32_t overflow = 0;
    ph::Pointer<GUIControl> contentView;
    float scrollStep = 1.0f;

private:
    void layoutContent();
    void placeContent(float position);
};

}  // namespace wf
