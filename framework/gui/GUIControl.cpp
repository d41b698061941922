/*
 * Turns mouse events, the key equivalent and script calls into changes of the state word, sounds
 * and actions. Press handlers only set bits; a release or the key goes through fireAction, which
 * does its own check that the control may fire. Entering and leaving invoke their own actions
 * directly and swap the cursor through savedCursor, which also tells SetCursorName whether a hover
 * is in progress. A callback can drop the control or replace an action, so the mouse handlers that
 * run one hold references across the call.
 */
#include "framework/gui/GUIControl.h"

#include "engine/GE_Impl.h"
#include "framework/app/Cursor.h"
#include "framework/app/InputEvent.h"
#include "framework/gui/HoverCursor.h"
#include "framework/media/AudioManager.h"
#include "framework/media/AudioTrack.h"
#include "render/RenderContext.h"

namespace wf {

GUIControl::~GUIControl()
{
    actionIn = nullptr;
    actionOut = nullptr;
    action = nullptr;
    savedCursor = nullptr;
}

void restartSound(AudioTrack* track)
{
    if (!track)
        return;
    const ph::Pointer<AudioTrack> keep(track);
    track->stop();
    track->play();
}

bool GUIControl::update(float dt)
{
    if (keyEquivalent > 0) {
        GE_Impl* engine = GE_Acquire();
        const bool pressed = engine && engine->Input_WasKeyPressed(keyEquivalent);
        // The engine reference goes back before the action runs, so a callback never executes
        // while this one is held.
        if (engine)
            engine->Interface_Release();
        if (pressed)
            fireAction();
    }
    // The action just fired may have destroyed the control; the base update is then skipped.
    if (dead)
        return false;
    return Element::update(dt);
}

ph::Rect_t<float> GUIControl::mappedRect() const
{
    // With a world transform that only scales by 2, a rectangle at (10, 20) sized 100 by 30 maps
    // to (20, 40), still 100 by 30.
    return ph::Rect_t<float>(worldTransform.apply(rect.origin), rect.size);
}

bool GUIControl::testPoint(ph::Vector<float> point) const
{
    return mappedRect().containsPoint(point);
}

void GUIControl::positionChanged(const ph::Vector<float>&)
{
    transformDirty = true;
    // A move overwrites the origin given to SetRect, while SetRect leaves position alone.
    rect.origin = position;
}

void GUIControl::attributeChanged(const ph::string&) {}

void GUIControl::SetRect(float x, float y, float width, float height)
{
    rect = ph::Rect_t<float>(x, y, width, height);
}

void GUIControl::SetEnabled(bool on)
{
    if (on)
        state |= GUIState::enabled;
    else
        state &= ~GUIState::enabled;
}

void GUIControl::SetActionSound(const ph::string& soundName)
{
    actionSound = AudioManager::instance().getSound(soundName);
}

void GUIControl::SetOverSound(const ph::string& soundName)
{
    overSound = AudioManager::instance().getSound(soundName);
}

void GUIControl::SetAttribute(const ph::string& name, float value)
{
    // Numbers and strings live in separate maps, so one name can hold both.
    floatAttributes[name] = value;
    attributeChanged(name);
}

void GUIControl::SetAttribute(const ph::string& name, const ph::string& value)
{
    stringAttributes[name] = value;
    attributeChanged(name);
}

float GUIControl::floatAttribute(const ph::string& name, float fallback) const
{
    const auto found = floatAttributes.find(name);
    return found == floatAttributes.end() ? fallback : found->second;
}

ph::string GUIControl::stringAttribute(const ph::string& name) const
{
    const auto found = stringAttributes.find(name);
    return found == stringAttributes.end() ? ph::string() : found->second;
}

void GUIControl::SetCursorName(const ph::string& name)
{
    cursorName = name;
    if (!savedCursor)
        return;
    const ph::Pointer<Cursor> kept = savedCursor;
    // The qualified call bypasses overrides; it also runs the enter action again when enabled.
    GUIControl::mouseEntered(InputEvent(InputEvent::None, 0.0f, 0.0f));
    // Puts back the cursor from before the hover, so leaving restores that one and not the
    // previous named cursor.
    savedCursor = kept;
}

void GUIControl::fireAction()
{
    if (!IsEnabled() || isGone())
        return;
    const ph::Pointer<GUIControl> self(this);
    restartSound(actionSound.get());
    if (action) {
        const ph::Pointer<Action> run = action;
        run->invoke(this);
    }
}

void GUIControl::beginClip() const
{
    // endClip tests the same condition, so clipping must not change between the two calls.
    if (isClipping() && pr::renderContext)
        pr::renderContext->setClipRect(clippingRect());
}

void GUIControl::endClip() const
{
    if (isClipping() && pr::renderContext)
        pr::renderContext->resetClipRect();
}

bool GUIControl::mouseDown(const InputEvent&)
{
    state |= GUIState::leftPressed;
    return true;
}

bool GUIControl::mouseUp(const InputEvent&)
{
    const ph::Pointer<GUIControl> self(this);
    if ((state & GUIState::leftPressed) && IsEnabled() && !isGone()) {
        // Without an action the action sound stays silent too, though the over sound still
        // restarts.
        if (action)
            fireAction();
        restartSound(overSound.get());
    }
    // Cleared last: the action still sees the control as pressed.
    state &= ~GUIState::leftPressed;
    return true;
}

bool GUIControl::rightMouseDown(const InputEvent&)
{
    state |= GUIState::rightPressed;
    return true;
}

bool GUIControl::rightMouseUp(const InputEvent&)
{
    state &= ~GUIState::rightPressed;
    return true;
}

bool GUIControl::mouseEntered(const InputEvent&)
{
    const ph::Pointer<GUIControl> self(this);
    state |= GUIState::mouseInside;
    if (IsEnabled() && actionIn) {
        const ph::Pointer<Action> run = actionIn;
        run->invoke(this);
    }
    // Runs after the action, so a cursor name set by the callback is the one applied.
    applyHoverCursor(cursorName, savedCursor);
    return true;
}

bool GUIControl::mouseExited(const InputEvent&)
{
    const ph::Pointer<GUIControl> self(this);
    state &= ~(GUIState::mouseInside | GUIState::leftPressed | GUIState::rightPressed);
    if (IsEnabled() && actionOut) {
        const ph::Pointer<Action> run = actionOut;
        run->invoke(this);
    }
    restoreHoverCursor(savedCursor);
    return false;
}

}  // namespace wf
