/*
 * Turns a press on the slider into a tracked drag: the application holds two callbacks aimed at
 * the slider, one mapping each mouse point to a value, the other firing the action at the end.
 * Drawing maps the value back to a knob position with the same geometry. The callbacks can outlast
 * the slider, so the destructor clears their target.
 */
#include "framework/gui/Slider.h"

#include "framework/app/Application.h"
#include "framework/app/Invocation.h"

namespace wf {

namespace {
typedef InvocationImplArg<Slider, ph::Vector<float>> Drag;

// A drag that outlives its slider calls nothing.
void forget(InvocationArg<ph::Vector<float>>* callback, Slider* slider)
{
    // The tracking slots may hold another slider's drag or another kind of callback, so both type
    // and target are checked.
    if (auto* drag = dynamic_cast<Drag*>(callback))
        if (drag->target == slider)
            drag->target = nullptr;
}
}  // namespace

Slider::~Slider()
{
    if (application) {
        forget(application->trackingMoved.get(), this);
        forget(application->trackingEnded.get(), this);
    }
}

void Slider::SetContinuous(bool on)
{
    if (on)
        flags |= Continuous;
    else
        flags &= ~Continuous;
}

void Slider::SetHorizontal(bool on)
{
    if (on)
        flags |= Horizontal;
    else
        flags &= ~Horizontal;
}

void Slider::SetKnobTexture(const ph::string& textureName)
{
    knob = ph::adopt(new pr::Animation(textureName));
}

void Slider::SetBackgroundTexture(const ph::string& textureName)
{
    // Kept apart from the progress bar's own background, whose setter this one hides; a call
    // through a ProgressBar pointer sets that other one.
    sliderBackground = ph::adopt(new pr::Animation(textureName));
}

ph::Vector<float> Slider::knobPosition() const
{
    const ph::Rect_t<float> r = mappedRect();
    const float k = static_cast<float>(knobSize);
    if (IsHorizontal())
        return ph::Vector<float>(r.origin.x + k * 0.5f + (r.size.x - k) * value, r.origin.y + r.size.y * 0.5f);
    return ph::Vector<float>(r.origin.x + r.size.x * 0.5f, r.origin.y + k * 0.5f + (r.size.y - k) * value);
}

void Slider::draw()
{
    beginClip();
    const ph::Rect_t<float> r = mappedRect();
    const float o = getEffectiveOpacity();
    if (sliderBackground)
        sliderBackground->renderStretchAlpha(r.origin.x, r.origin.y, r.origin.x + r.size.x, r.origin.y + r.size.y, o);
    drawBar(r, o);
    endClip();
    // Drawn after endClip, so this control's clip does not cut the knob.
    if (knob) {
        const ph::Vector<float> p = knobPosition();
        knob->renderAlpha(p.x, p.y, o);
    }
}

bool Slider::mouseDown(const InputEvent&)
{
    if (IsEnabled() && !isGone() && application) {
        application->startMouseTracking(Drag::create(this, &Slider::dragMoved), Drag::create(this, &Slider::dragEnded));
    }
    return true;
}

void Slider::fireSliderAction()
{
    // The action may drop the last outside reference to the slider or replace its own slot; the
    // local pointers keep both alive through the call.
    const ph::Pointer<Slider> self(this);
    restartSound(actionSound.get());
    if (action) {
        const ph::Pointer<Action> run = action;
        run->invoke(this);
    }
}

void Slider::dragMoved(ph::Vector<float> p)
{
    // The drag outlives a slider destroyed under it (by its own action or by a timer) until
    // the button goes up; what is left of it moves and fires nothing.
    if (isGone())
        return;
    const ph::Rect_t<float> r = mappedRect();
    const float k = static_cast<float>(knobSize);
    const float room = IsHorizontal() ? r.size.x - k : r.size.y - k;
    if (room != 0.0f) {
        const float along = IsHorizontal() ? p.x - r.origin.x : p.y - r.origin.y;
        // Inverts knobPosition: with origin 100, width 200 and knob 20, a point at 200 gives (100
        // - 10) / 180 = 0.5.
        SetValue((along - k * 0.5f) / room);
    }
    // A slider disabled in mid-drag still follows the mouse; only the action is withheld.
    if (IsContinuous() && IsEnabled())
        fireSliderAction();
}

void Slider::dragEnded(ph::Vector<float>)
{
    if (IsEnabled() && !isGone())
        fireSliderAction();
}

}  // namespace wf
