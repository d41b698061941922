/*
 * Keeps hover and pressed bits from mouse events, runs the enter and exit actions, and answers hit
 * tests from a rectangle cached by the transform pass. Changing the bounds only marks the
 * transform dirty; updateTransform then rebuilds screenBounds, which testPoint reads. The button
 * handlers record the press first and then report whether the element is enabled.
 */
#include "framework/gui/GUIElement.h"

#include "framework/app/Cursor.h"
#include "framework/app/InputEvent.h"
#include "framework/gui/HoverCursor.h"

namespace wf {

// The members go in reverse order: the saved cursor first, the main action last.
GUIElement::~GUIElement() = default;

void GUIElement::SetEnabled(bool on)
{
    if (on)
        state |= GUIState::enabled;
    else
        state &= ~GUIState::enabled;
}

void GUIElement::setBounds(ph::Rect_t<float> rect)
{
    bounds = rect;
    transformDirty = true;
}

void GUIElement::SetCursorName(const ph::string& name)
{
    cursorName = name;
    if (!savedCursor)
        return;
    // The entry saves the named cursor that shows now; the one from before the first entry is
    // the one to give back at exit.
    const ph::Pointer<Cursor> kept = savedCursor;
    // The qualified call skips any subclass override; it also runs the enter action again when the
    // element is enabled.
    GUIElement::mouseEntered(InputEvent(InputEvent::None, 0.0f, 0.0f));
    savedCursor = kept;
}

bool GUIElement::updateTransform(int frameStamp)
{
    if (!Element::updateTransform(frameStamp))
        return false;
    // Bounds of 40 by 20 with a scale of 2 and 1.5 give a box of 80 by 30.
    screenBounds.size = ph::Vector<float>(bounds.size.x * scale.x, bounds.size.y * scale.y);
    screenBounds.origin = worldTransform.apply(bounds.origin);
    return true;
}

bool GUIElement::testPoint(ph::Vector<float> point) const
{
    return screenBounds.containsPoint(point);
}

bool GUIElement::mouseDown(const InputEvent&)
{
    state |= GUIState::leftPressed;
    return IsEnabled();
}

bool GUIElement::mouseUp(const InputEvent&)
{
    state &= ~GUIState::leftPressed;
    return IsEnabled();
}

bool GUIElement::rightMouseDown(const InputEvent&)
{
    state |= GUIState::rightPressed;
    return IsEnabled();
}

bool GUIElement::rightMouseUp(const InputEvent&)
{
    state &= ~GUIState::rightPressed;
    return IsEnabled();
}

bool GUIElement::mouseEntered(const InputEvent&)
{
    // The action may drop the last other reference to the element, and its cursor members are
    // still used afterwards.
    const ph::Pointer<GUIElement> self(this);
    state |= GUIState::mouseInside;
    if (IsEnabled() && actionIn) {
        const ph::Pointer<Action> run = actionIn;
        run->invoke(this);
    }
    applyHoverCursor(cursorName, savedCursor);
    return true;
}

bool GUIElement::mouseExited(const InputEvent&)
{
    const ph::Pointer<GUIElement> self(this);
    state &= ~(GUIState::mouseInside | GUIState::leftPressed | GUIState::rightPressed);
    if (IsEnabled() && actionOut) {
        const ph::Pointer<Action> run = actionOut;
        run->invoke(this);
    }
    restoreHoverCursor(savedCursor);
    return false;
}

}  // namespace wf
