/*
 * Turns input into a picture and a call: the mouse handlers change or test state bits, update()
 * maps those bits to a band number, and draw() sets that band on the texture and stretches it over
 * the screen box. SetTexture cuts the strip and sets the local box; updateTransform() centres the
 * caption in that box and then refreshes it from the texture. A release counts as a click only if
 * the matching pressed bit is still set when it arrives.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/SimpleButton.h"

#include "engine/GE_Impl.h"
#include "framework/app/Application.h"
#include "framework/media/AudioManager.h"
#include "framework/media/AudioTrack.h"
#include "platform/AffineTransform.h"
#include "render/Animation.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

// For a button "ok" the label is named "caption:ok", which is also its first text until a script
// sets another. The label starts hidden, disabled and deaf to the mouse, so it cannot take input
// meant for the button.
SimpleButton::SimpleButton(const ph::string& buttonName)
    : caption(ph::adopt(new SimpleLabel("caption:" + buttonName)))
{
    name = buttonName;
    insertAt(caption.get(), static_cast<unsigned>(children.size()));
    buttonFlags &= ~0xFu;
    caption->bgColor = 0;
    caption->textColor = 0xFF000000u;
    caption->SetVisible(false);
    caption->SetEnabled(false);
    caption->SetIgnoresMouse(true);
    caption->SetSuspended(true);
}

// Defined here because the header only forward-declares Animation and AudioTrack, whose pointers
// are released on destruction.
SimpleButton::~SimpleButton() = default;

void SimpleButton::SetTexture(const ph::string& file, int normal, int pressed, int hover, int disabled)
{
    texture = ph::adopt(new pr::Animation(file));
    // Frame numbers below 0 count as 0: the strip has at least one band. The count is taken in
    // 64 bits, as frame INT_MAX makes 2^31 bands; the animation holds at most INT_MAX frames.
    const long long highest = std::max(std::max(normal, pressed), std::max(hover, disabled));
    // Frames 0, 1, 2, 3 give 4 bands, so a strip 256 high has bands of 64. If all four numbers are
    // negative, the count is still 1, which keeps the division below valid.
    const long long count = std::max(1LL, highest + 1);
    texture->SetFrames(static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max())));
    // The size has to be read before setTextureRegion: here the height is that of the whole strip,
    // afterwards that of one band, as updateTransform() expects.
    const float w = texture->GetWidth();
    const float h = texture->GetHeight() / static_cast<float>(count);
    texture->SetHotSpot(w / 2, h / 2);
    texture->setTextureRegion(0, 0, w, h);
    texture->SetFrame(std::max(0, texture->GetFrame()));
    setCenter(ph::Vector<float>(w / 2, h / 2));
    setBounds(ph::Rect_t<float>(0, 0, w, h));
    transformDirty = true;
    normalFrame = normal;
    pressedFrame = pressed;
    hoverFrame = hover;
    disabledFrame = disabled;
    currentFrame = normal;
}

// Handing out the label marks it dirty, since the caller may change its text and with it the
// measured box.
SimpleLabel* SimpleButton::GetCaption()
{
    buttonFlags |= CaptionDirty;
    return caption.get();
}

void SimpleButton::SetActionSound(const ph::string& soundName)
{
    actionSound = wf::AudioManager::instance().getSound(soundName);
}

void SimpleButton::SetMouseOverSound(const ph::string& soundName)
{
    mouseOverSound = wf::AudioManager::instance().getSound(soundName);
}

// Moves the button at once, so it does not wait at its old place for the next update().
void SimpleButton::attachToMouse()
{
    buttonFlags |= AttachedToMouse;
    followMouse();
}

// A second call replaces the first action. One that is running survives this through the reference
// rightMouseUp() holds.
void SimpleButton::SetRightAction(const ph::string& methodName, const luabind::object& target)
{
    rightAction = ph::adopt(new wf::ScriptNamedInvocationTargetArg<wf::GUIElement*>(methodName, target));
}

void SimpleButton::followMouse()
{
    const ph::Vector<float> mouse = wf::getMousePosition();
    // The position is the button's centre. With the mouse at (100, 200) and a 40 x 20 box it
    // becomes (121, 189), so the left edge is at 101 and the bottom edge at 199.
    setPosition(ph::Vector<float>(mouse.x + screenBounds.size.x / 2 + 1, mouse.y - screenBounds.size.y / 2 - 1));
}

// The order of the tests is the priority: disabled beats everything, and switch mode ignores press
// and hover. A switch that is on shows pressedFrame even with the mouse elsewhere.
bool SimpleButton::update(float dt)
{
    if (!IsEnabled())
        currentFrame = disabledFrame;
    else if (IsSwitch())
        currentFrame = switchOn ? pressedFrame : normalFrame;
    else if (state & wf::GUIState::leftPressed)
        currentFrame = pressedFrame;
    else if (state & wf::GUIState::mouseInside)
        currentFrame = hoverFrame;
    else
        currentFrame = normalFrame;
    if (buttonFlags & AttachedToMouse)
        followMouse();
    return HalvexGUIElement::update(dt);
}

void SimpleButton::draw()
{
    if (!texture)
        return;
    const float op = getEffectiveOpacity();
    if (op < 0.01f)
        return;
    const std::uint32_t colour = fadeColor(texture->GetColor(), op);
    texture->SetFrame(currentFrame);
    submitStretched(*texture, screenBounds, colour);
}

bool SimpleButton::updateTransform(int frameStamp)
{
    // Without a recomputation the caption stays dirty and is placed at a later one.
    if (!HalvexGUIElement::updateTransform(frameStamp))
        return false;
    if (buttonFlags & CaptionDirty) {
        // The label updates first, so that newly set text has its measured box before the label is
        // moved to the middle, (40, 15) in an 80 x 30 button.
        caption->updateTransform(frameStamp);
        caption->setPosition(ph::Vector<float>(bounds.size.x / 2, bounds.size.y / 2));
        buttonFlags &= ~CaptionDirty;
    }
    if (texture)
        bounds = ph::Rect_t<float>(0, 0, texture->GetWidth(), texture->GetHeight());
    return true;
}

// Goes from the cheap test to the exact one: the screen box first, then, unless bounds are enough,
// the texture's pixel under the point.
bool SimpleButton::testPoint(ph::Vector<float> point) const
{
    if (!screenBounds.containsPoint(point))
        return false;
    if ((buttonFlags & HitTestBoundsOnly) || !texture)
        return true;
    const ph::AffineTransform& m = worldTransform;
    const float det = m.a * m.d - m.b * m.c;
    // A matrix that flattens the button, for instance with a scale of 0, has no inverse, so no
    // local point exists to test.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const ph::Vector<float> local = ph::AffineTransform::invert(m).apply(point);
    return texture->testPixel(local.x, local.y);
}

bool SimpleButton::mouseUp(const wf::InputEvent&)
{
    if (!action || !(state & wf::GUIState::leftPressed))
        return false;
    // Cleared before the enabled check, so a button disabled during the press does not look
    // pressed once it is enabled again.
    state &= ~static_cast<std::uint32_t>(wf::GUIState::leftPressed);
    if (!IsEnabled() || isGone())
        return false;
    if (actionSound) {
        // Stopping first restarts the sound from the beginning on quick repeated clicks.
        actionSound->stop();
        actionSound->play();
    }
    // The action may run a script that drops this button or replaces its action. These two
    // references keep both alive until invoke() returns.
    const ph::Pointer<SimpleButton> keep(this);
    const ph::Pointer<wf::GUIElement::Action> invocation = action;
    invocation->invoke(this);
    return true;
}

bool SimpleButton::rightMouseUp(const wf::InputEvent& event)
{
    // Read before the base handler runs, because that handler may clear the bit. The result
    // returned is the base handler's, whether or not the right action fires.
    const bool pressed = (state & wf::GUIState::rightPressed) != 0;
    const bool consumed = HalvexGUIElement::rightMouseUp(event);
    if (pressed && IsEnabled() && !isGone() && rightAction) {
        const ph::Pointer<SimpleButton> keep(this);
        const ph::Pointer<wf::InvocationArg<wf::GUIElement*>> invocation = rightAction;
        invocation->invoke(this);
    }
    return consumed;
}

bool SimpleButton::mouseEntered(const wf::InputEvent&)
{
    if (mouseOverSound) {
        mouseOverSound->stop();
        mouseOverSound->play();
    }
    state |= wf::GUIState::mouseInside;
    return true;
}

SimpleButton* CreateSimpleButton(const ph::string& name, const ph::string& textureFile)
{
    // The strip must hold normal, pressed, hover and disabled from top to bottom. A caller that
    // keeps the button beyond the pool's life needs a reference of its own.
    SimpleButton* button = new SimpleButton(name);
    button->SetTexture(textureFile, 0, 1, 2, 3);
    return ph::autorelease(button);
}

namespace {

void setRightAction(SimpleButton& button, const ph::string& methodName, const luabind::object& target)
{
    button.SetRightAction(methodName, target);
}

}  // namespace

// HalvexGUIElement has to be registered on this state beforehand, as luabind looks up the base
// class during registration.
bool bindSimpleButton(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<SimpleButton, bases<HalvexGUIElement>>("SimpleButton")
            .def("SetTexture", &SimpleButton::SetTexture)
            .def("GetTexture", &SimpleButton::GetTexture)
            .def("GetCaption", &SimpleButton::GetCaption)
            .def("SetSwitchMode", &SimpleButton::SetSwitchMode)
            .def("IsSwitch", &SimpleButton::IsSwitch)
            .def("SetSwitch", &SimpleButton::SetSwitch)
            .def("GetSwitch", &SimpleButton::GetSwitch)
            .def("GetHitTestBoundsOnly", &SimpleButton::GetHitTestBoundsOnly)
            .def("SetHitTestBoundsOnly", &SimpleButton::SetHitTestBoundsOnly)
            .property("hitTestBoundsOnly", &SimpleButton::GetHitTestBoundsOnly, &SimpleButton::SetHitTestBoundsOnly)
            .def("SetActionSound", &SimpleButton::SetActionSound)
            .def("SetMouseOverSound", &SimpleButton::SetMouseOverSound)
            .def("attachToMouse", &SimpleButton::attachToMouse)
            .def("detachFromMouse", &SimpleButton::detachFromMouse)
            .def("SetRightAction", &setRightAction),
        def("CreateSimpleButton", &CreateSimpleButton)
    ];
    return true;
}
