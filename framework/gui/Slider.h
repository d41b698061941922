#pragma once
// wf::Slider: a progress bar with a knob that the player drags. A press starts tracking the
// mouse (the value jumps to the press point at once); while continuous, each move fires the
// action; the release always fires it once more. A disabled slider consumes the press and
// does nothing. The click handling of the control base never fires for a slider. A slider
// destroyed during its drag takes no further part in it: the rest of the drag changes no value
// and fires nothing.
//
// The knob's centre lies knobSize / 2 in from the start of the bar at value 0 and as far from
// its end at value 1. A knob as long as the bar leaves no room to drag: the value stays.
//
// The slider's own background (SetBackgroundTexture) is drawn under the bar and the knob.

#include "framework/gui/ProgressBar.h"
#include "platform/Pointer.h"
#include "platform/Vector.h"
#include "render/Animation.h"

#include <cstdint>

namespace wf {

class Slider : public ProgressBar {
public:
    enum : std::uint32_t {
        Horizontal = 0x1,
        Continuous = 0x2,
    };

    Slider() = default;
    ~Slider() override;

    void draw() override;
    bool mouseDown(const InputEvent& event) override;

    int GetKnobSize() const { return knobSize; }
    void SetKnobSize(int size) { knobSize = size; }
    bool IsContinuous() const { return (flags & Continuous) != 0; }
    void SetContinuous(bool on);
    bool IsHorizontal() const { return (flags & Horizontal) != 0; }
    void SetHorizontal(bool on);
    pr::Animation* GetKnobTexture() const { return knob.get(); }
    void SetKnobTexture(const ph::string& textureName);
    // Null removes the knob.
    void SetKnobTexture(pr::Animation* animation) { knob = animation; }
    void SetBackgroundTexture(const ph::string& textureName);

    // The knob's centre in logical screen coordinates.
    ph::Vector<float> knobPosition() const;
    void dragMoved(ph::Vector<float> point);
    void dragEnded(ph::Vector<float> point);

    std::uint32_t flags = Horizontal;
    std::int32_t knobSize = 0;
    ph::Pointer<pr::Animation> sliderBackground;
    ph::Pointer<pr::Animation> knob;

private:
    void fireSliderAction();
};

}  // namespace wf
