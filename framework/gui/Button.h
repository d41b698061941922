#pragma once
// wf::Button: the framework's textured push button. Its texture holds one image (mode 0) or
// four images stacked vertically (mode 1: normal, mouse over, pressed, disabled); the button's
// position is the centre of a frame. One of four caption fields shows according to the state,
// and the hint field while the button is enabled and hovered. Only the non-transparent pixels
// of the current frame hit; a button without a texture is never hit. Clicks, sounds, the key
// equivalent and the actions are those of the control base.
//
// The captions and the hint are non-editable text fields, children of the button (drawn after
// its own quad, with its transform); scripts set their texts, rectangles and attributes. They
// ignore the mouse, so a click on a caption reaches the button.

#include "framework/gui/GUIControl.h"
#include "framework/gui/TextField.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "platform/Vector.h"
#include "render/Animation.h"

#include <cstdint>

namespace wf {

enum ButtonMode : std::int32_t {
    ButtonModeSingle = 0,
    ButtonModeFourStates = 1,
};

class Button : public GUIControl {
public:
    // A texture name that is not empty sets the texture, then mode 1.
    Button(const ph::string& name, const ph::string& textureName);
    ~Button() override;

    bool update(float dt) override;
    void draw() override;
    bool updateTransform(int frameStamp) override;
    bool testPoint(ph::Vector<float> point) const override;

    TextField* GetCaption() const { return caption.get(); }
    TextField* GetCaptionMouseOver() const { return captionMouseOver.get(); }
    TextField* GetCaptionMouseDown() const { return captionMouseDown.get(); }
    TextField* GetCaptionDisable() const { return captionDisable.get(); }
    TextField* GetHint() const { return hint.get(); }
    const ph::string& GetTitle() const { return caption->GetText(); }
    // The four captions, not the hint.
    void SetTitle(const ph::string& title);
    // Neither applies the mode again: a new texture shows whole until the mode changes.
    void SetTexture(const ph::string& textureName);
    void SetTexture(pr::Animation* animation);
    pr::Animation* GetTexture() const { return texture.get(); }
    void SetMode(std::int32_t newMode);
    std::int32_t GetMode() const { return mode; }

    std::int32_t mode = ButtonModeSingle;
    ph::Pointer<TextField> caption;
    ph::Pointer<TextField> captionMouseOver;
    ph::Pointer<TextField> captionMouseDown;
    ph::Pointer<TextField> captionDisable;
    ph::Pointer<TextField> hint;
    ph::Pointer<pr::Animation> texture;
    ph::Vector<float> corners[4];
};

}  // namespace wf
