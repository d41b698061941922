#pragma once
// wf::GUIElement: the light widget base that the game's own widgets derive from. An element
// with an enabled/hover/pressed state word, three script actions (main, mouse in, mouse out),
// a hit rectangle in local coordinates and a hover cursor chosen by name.
//
// It draws nothing and never fires its main action itself: the derived widgets draw and decide
// what a click is. Button events are consumed only while the element is enabled, so a disabled
// widget lets them go on along the responder chain; the pressed bits are tracked either way.
//
// The hit box (screenBounds) is the bounds' origin mapped through the world transform with the
// bounds' size times the element's own scale (neither the parents' scale nor a rotation
// applies to the size). It is recomputed with the transform, so a new rectangle counts for hit
// testing from the next frame's transform update.

#include "framework/app/Cursor.h"
#include "framework/app/Invocation.h"
#include "framework/gui/GUIState.h"
#include "framework/scene/Element.h"
#include "platform/Pointer.h"
#include "platform/Rect.h"
#include "platform/String.h"

#include <cstdint>

namespace wf {

class GUIElement : public Element {
public:
    typedef InvocationArg<GUIElement*> Action;

    GUIElement() = default;
    ~GUIElement() override;

    bool IsEnabled() const { return (state & GUIState::enabled) != 0; }
    void SetEnabled(bool on);
    bool hasState(std::uint32_t bits) const { return (state & bits) == bits; }

    ph::Rect_t<float> GetBounds() const { return bounds; }
    void setBounds(ph::Rect_t<float> rect);
    const ph::Rect_t<float>& getScreenBounds() const { return screenBounds; }

    Action* GetAction() const { return action.get(); }
    // Null clears the slot; the element keeps one reference.
    void setAction(Action* invocation) { action = invocation; }
    void setActionIn(Action* invocation) { actionIn = invocation; }
    void setActionOut(Action* invocation) { actionOut = invocation; }

    // While a named cursor shows, the new name takes effect at once; leaving the element still
    // restores the cursor from before the first entry.
    void SetCursorName(const ph::string& name);
    const ph::string& GetCursorName() const { return cursorName; }

    bool updateTransform(int frameStamp) override;
    bool testPoint(ph::Vector<float> point) const override;

    bool mouseDown(const InputEvent& event) override;
    bool mouseUp(const InputEvent& event) override;
    bool rightMouseDown(const InputEvent& event) override;
    bool rightMouseUp(const InputEvent& event) override;
    bool mouseEntered(const InputEvent& event) override;
    bool mouseExited(const InputEvent& event) override;

    std::uint32_t state = GUIState::enabled;
    ph::Pointer<Action> action;
    ph::Pointer<Action> actionIn;
    ph::Pointer<Action> actionOut;
    ph::Rect_t<float> bounds{0.0f, 0.0f, 0.0f, 0.0f};
    ph::Rect_t<float> screenBounds{0.0f, 0.0f, 0.0f, 0.0f};
    ph::string cursorName;
    ph::Pointer<Cursor> savedCursor;
};

}  // namespace wf
