#pragma once
// wf::SpriteElement: the element that shows a picture. It draws the current frame of one
// pr::Animation as a single quad placed by the element's world transform, tinted by the
// element's effective opacity and optionally by a blend colour, and it is hit where its
// picture is not transparent (or anywhere inside its frame with HitTestBoundsOnly).

#include "framework/scene/Element.h"
#include "platform/Pointer.h"
#include "platform/Rect.h"
#include "platform/Vector.h"
#include "render/Animation.h"

#include <cstdint>

namespace wf {

class SpriteElement : public Element {
public:
    enum : std::uint32_t {
        HasBlendColor = 1,
        HitTestBoundsOnly = 2,
    };

    SpriteElement() = default;
    ~SpriteElement() override;

    // Advances the animation while the element is visible, then updates the children.
    bool update(float dt) override;
    void draw() override;
    bool updateTransform(int frameStamp) override;
    bool testPoint(ph::Vector<float> point) const override;
    // The hot spot is shared with the animation (and so with every element that uses it).
    void hotSpotChanged(const ph::Vector<float>& old) override;

    // Used instead of the animation's colour from now on.
    virtual void SetBlendColor(unsigned long argb);
    unsigned long GetBlendColor() const { return blendColor; }

    // Retains the new animation and takes over its hot spot. A picture of another size gets
    // its corners rebuilt in the next render pass.
    void SetAnimation(pr::Animation* newAnimation);
    pr::Animation* GetAnimation() const { return animation.get(); }
    pr::Animation* GetTexture() const { return animation.get(); }

    // The animation's blend mode (shared by every user of the animation), -1 without one.
    int GetBlendMode() const;
    void SetBlendMode(int mode);

    bool GetHitTestBoundsOnly() const { return (spriteFlags & HitTestBoundsOnly) != 0; }
    void SetHitTestBoundsOnly(bool on);

    // (0, 0, frame width, frame height) in the element's own coordinates.
    const ph::Rect_t<float>& GetBounds() const { return localBounds; }
    const ph::Rect_t<float>& getWorldBounds() const { return worldBounds; }
    // Top-left, top-right, bottom-right, bottom-left, in screen coordinates.
    const ph::Vector<float>* getCorners() const { return corners; }

    std::uint32_t spriteFlags = 0;
    ph::Pointer<pr::Animation> animation;
    ph::Vector<float> corners[4];
    std::uint32_t blendColor = 0xFFFFFFFFu;
    ph::Rect_t<float> localBounds;
    ph::Rect_t<float> worldBounds;
};

}  // namespace wf
