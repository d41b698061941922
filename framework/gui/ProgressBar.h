#pragma once
// wf::ProgressBar: a bar filled from the left in proportion to a value between 0 and 1. The
// filled part is inset by half of each margin on either side; the background is stretched
// over the whole rectangle and drawn on top of the filled part.

#include "framework/gui/GUIControl.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "render/Animation.h"

namespace wf {

class ProgressBar : public GUIControl {
public:
    ProgressBar() = default;
    ~ProgressBar() override;

    void draw() override;

    float GetValue() const { return value; }
    // Clamped to [0, 1].
    void SetValue(float newValue);
    float GetProgress() const { return GetValue(); }
    void SetProgress(float newValue) { SetValue(newValue); }
    float GetVerticalMargin() const { return verticalMargin; }
    void SetVerticalMargin(float margin) { verticalMargin = margin; }
    float GetHorizontalMargin() const { return horizontalMargin; }
    void SetHorizontalMargin(float margin) { horizontalMargin = margin; }
    // A new one-frame animation of the whole texture.
    void SetBackgroundTexture(const ph::string& textureName);
    void SetProgressTexture(const ph::string& textureName);

    // The bar's own drawing, within the clip set by draw.
    void drawBar(const ph::Rect_t<float>& r, float opacity);

    float value = 0.0f;
    float verticalMargin = 0.0f;
    float horizontalMargin = 0.0f;
    ph::Pointer<pr::Animation> background;
    ph::Pointer<pr::Animation> progress;
};

}  // namespace wf
