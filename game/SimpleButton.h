#pragma once
// SimpleButton: the game's image button. It draws one band of a vertical strip of frames
// (normal, pressed, hover, disabled) stretched over its screen box, picks the band by its
// state, plays a sound when the mouse enters and when it is clicked, fires its action when the
// left button is released over it while it is enabled, can act as an on/off switch, can follow
// the mouse, and carries a caption label (hidden until a script shows it).

#include "framework/app/Invocation.h"
#include "game/HalvexGUIElement.h"
#include "game/SimpleLabel.h"
#include "platform/Pointer.h"

#include <luabind/object.hpp>

#include <cstdint>

namespace pr {
class Animation;
}

namespace wf {
class AudioTrack;
}

class SimpleButton : public HalvexGUIElement {
public:
    enum : std::uint32_t {
        SwitchMode = 0x1,
        CaptionDirty = 0x2,
        HitTestBoundsOnly = 0x4,
        AttachedToMouse = 0x8,
    };

    explicit SimpleButton(const ph::string& name);
    ~SimpleButton() override;

    // The strip from the file, cut into max(frame numbers) + 1 bands (at least one; 2^31 for a
    // frame number of INT_MAX). The animation counts at most INT_MAX frames, so in that one case
    // the frame INT_MAX wraps to the first band.
    void SetTexture(const ph::string& file, int normal, int pressed, int hover, int disabled);
    pr::Animation* GetTexture() const { return texture.get(); }
    // The caption; its place is worked out again at the next transform update.
    SimpleLabel* GetCaption();
    void SetSwitchMode(bool on) { setFlag(SwitchMode, on); }
    bool IsSwitch() const { return (buttonFlags & SwitchMode) != 0; }
    void SetSwitch(bool on) { switchOn = on; }
    bool GetSwitch() const { return switchOn; }
    void SetHitTestBoundsOnly(bool on) { setFlag(HitTestBoundsOnly, on); }
    bool GetHitTestBoundsOnly() const { return (buttonFlags & HitTestBoundsOnly) != 0; }
    // Sounds of the Sound channel by name; a name that is not loaded leaves the slot empty.
    void SetActionSound(const ph::string& soundName);
    void SetMouseOverSound(const ph::string& soundName);
    void attachToMouse();
    void detachFromMouse() { setFlag(AttachedToMouse, false); }
    // target:method(button) on a right-button click (press and release on the enabled button).
    void SetRightAction(const ph::string& methodName, const luabind::object& target);

    bool update(float dt) override;
    void draw() override;
    bool updateTransform(int frameStamp) override;
    bool testPoint(ph::Vector<float> point) const override;
    bool mouseUp(const wf::InputEvent& event) override;
    bool rightMouseUp(const wf::InputEvent& event) override;
    bool mouseEntered(const wf::InputEvent& event) override;
    // Lower left corner one unit right of and above the mouse point.
    void followMouse();

    std::uint32_t buttonFlags = 0;
    int currentFrame = 0;
    int normalFrame = 0;
    int pressedFrame = 0;
    int hoverFrame = 0;
    int disabledFrame = 0;
    ph::Pointer<pr::Animation> texture;
    // Also the last child of the button; both hold a reference.
    ph::Pointer<SimpleLabel> caption;
    bool switchOn = false;
    ph::Pointer<wf::AudioTrack> actionSound;
    ph::Pointer<wf::AudioTrack> mouseOverSound;
    ph::Pointer<wf::InvocationArg<wf::GUIElement*>> rightAction;

private:
    void setFlag(std::uint32_t bit, bool on) { buttonFlags = on ? (buttonFlags | bit) : (buttonFlags & ~bit); }
};

// A new button with SetTexture(file, 0, 1, 2, 3), in the current autorelease pool.
SimpleButton* CreateSimpleButton(const ph::string& name, const ph::string& textureFile);

// Registers the Lua class "SimpleButton" (base "HalvexGUIElement") and CreateSimpleButton.
bool bindSimpleButton(lua_State* L);
