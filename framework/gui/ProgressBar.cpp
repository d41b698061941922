/*
 * Limits a value to the range 0 to 1 and stretches the fill texture by it; drawBar sets no clip of
 * its own, so a derived control can call it inside its own drawing.
 */
#include "framework/gui/ProgressBar.h"

#include <cmath>

namespace wf {

ProgressBar::~ProgressBar() = default;

void ProgressBar::SetValue(float newValue)
{
    // NaN counts as empty.
    value = newValue > 1.0f ? 1.0f : (newValue >= 0.0f ? newValue : 0.0f);
}

void ProgressBar::SetBackgroundTexture(const ph::string& textureName)
{
    background = ph::adopt(new pr::Animation(textureName));
}

void ProgressBar::SetProgressTexture(const ph::string& textureName)
{
    progress = ph::adopt(new pr::Animation(textureName));
}

void ProgressBar::drawBar(const ph::Rect_t<float>& r, float o)
{
    if (progress) {
        // A margin is the total for both sides: a width of 200 with a margin of 10 starts the fill
        // 5 in and, at value 0.5, makes it 95 long.
        const float x0 = r.origin.x + horizontalMargin * 0.5f;
        const float y0 = r.origin.y + verticalMargin * 0.5f;
        const float w = r.size.x - horizontalMargin;
        const float h = r.size.y - verticalMargin;
        progress->renderStretchAlpha(x0, y0, x0 + value * w, y0 + h, o);
    }
    if (background)
        background->renderStretchAlpha(r.origin.x, r.origin.y, r.origin.x + r.size.x, r.origin.y + r.size.y, o);
}

void ProgressBar::draw()
{
    beginClip();
    drawBar(mappedRect(), getEffectiveOpacity());
    endClip();
}

}  // namespace wf
