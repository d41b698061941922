#pragma once
// wf::GUIControl: the base of the framework's own controls (text field, list view, scroll view,
// progress bar, slider, button). An element with a control rectangle, named attributes that
// the controls read for their text, the state word of the GUI widgets, three script actions,
// an action sound and an over sound, a key equivalent, a tag for the scripts, a hover cursor
// chosen by name and a clip rectangle.
//
// A click is a press and a release on the same control without leaving it in between: the
// release of an enabled control fires the main action (with the action sound) and then
// restarts the over sound. The key equivalent (an engine key code; 0 or less is off) fires the
// action once per frame in which its key went down. Every button handler consumes its event,
// enabled or not; a disabled control keeps tracking hover and pressed state, shows its hover
// cursor and fires nothing. A destroyed control fires nothing either, whoever still holds it.
//
// The control rectangle's origin is in the control's local coordinates and follows the
// element's position (moving the element moves the origin there). For hit testing and drawing
// the origin is mapped through the world transform and the size stays unscaled.
//
// Attributes read by the controls: "Font name" (string: the cached font), "Font size" (float,
// 1 when absent), "Text alignment" (float used as the font's alignment bits, 10 when absent).

#include "framework/app/Cursor.h"
#include "framework/app/Invocation.h"
#include "framework/gui/GUIState.h"
#include "framework/media/AudioTrack.h"
#include "framework/scene/Element.h"
#include "platform/Pointer.h"
#include "platform/Rect.h"
#include "platform/String.h"
#include "render/RenderClipper.h"

#include <cstdint>
#include <map>

namespace wf {

class GUIControl : public Element, public pr::RenderClipper {
public:
    typedef InvocationArg<GUIControl*> Action;

    GUIControl() = default;
    ~GUIControl() override;

    bool update(float dt) override;
    bool testPoint(ph::Vector<float> point) const override;
    void positionChanged(const ph::Vector<float>& old) override;
    // After every SetAttribute, changed or not.
    virtual void attributeChanged(const ph::string& name);

    bool mouseDown(const InputEvent& event) override;
    bool mouseUp(const InputEvent& event) override;
    bool rightMouseDown(const InputEvent& event) override;
    bool rightMouseUp(const InputEvent& event) override;
    bool mouseEntered(const InputEvent& event) override;
    bool mouseExited(const InputEvent& event) override;

    ph::Rect_t<float> GetRect() const { return rect; }
    void SetRect(float x, float y, float width, float height);
    int GetTag() const { return tag; }
    void SetTag(int value) { tag = value; }
    bool IsEnabled() const { return (state & GUIState::enabled) != 0; }
    void SetEnabled(bool on);
    bool hasState(std::uint32_t bits) const { return (state & bits) == bits; }

    Action* GetAction() const { return action.get(); }
    // Null clears the slot; the control keeps one reference.
    void setAction(Action* invocation) { action = invocation; }
    void setActionIn(Action* invocation) { actionIn = invocation; }
    void setActionOut(Action* invocation) { actionOut = invocation; }

    // The Sound channel's loaded track of that name; a name with no track empties the slot.
    void SetActionSound(const ph::string& soundName);
    void SetOverSound(const ph::string& soundName);
    AudioTrack* getActionSound() const { return actionSound.get(); }
    AudioTrack* getOverSound() const { return overSound.get(); }

    void SetAttribute(const ph::string& name, float value);
    void SetAttribute(const ph::string& name, const ph::string& value);
    // The stored value, or the fallback when there is none.
    float floatAttribute(const ph::string& name, float fallback) const;
    ph::string stringAttribute(const ph::string& name) const;

    int GetKeyEquivalent() const { return keyEquivalent; }
    void SetKeyEquivalent(int key) { keyEquivalent = key; }

    // As for wf::GUIElement: while a named cursor shows the new name takes effect at once.
    void SetCursorName(const ph::string& name);
    const ph::string& GetCursorName() const { return cursorName; }

    // When enabled: restarts the action sound, then invokes the action when set.
    void fireAction();

    // The control rectangle with its origin mapped through the world transform, size unscaled.
    ph::Rect_t<float> mappedRect() const;
    // With clipping on, sets the clip rectangle on the application's render context; endClip
    // resets it to the whole target (clip rectangles do not nest).
    void beginClip() const;
    void endClip() const;

    std::map<ph::string, float> floatAttributes;
    std::map<ph::string, ph::string> stringAttributes;
    std::uint32_t state = GUIState::enabled;
    ph::Pointer<Action> actionOut;
    ph::Pointer<Action> actionIn;
    ph::Pointer<Action> action;
    ph::Pointer<AudioTrack> actionSound;
    ph::Pointer<AudioTrack> overSound;
    ph::string cursorName;
    ph::Pointer<Cursor> savedCursor;
    std::int32_t tag = -1;
    std::int32_t keyEquivalent = -1;
    ph::Rect_t<float> rect{0.0f, 0.0f, 0.0f, 0.0f};
};

// Stops and plays the track again; nothing for null.
void restartSound(AudioTrack* track);

}  // namespace wf
