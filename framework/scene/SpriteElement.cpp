/*
 * Shows the current frame of an animation as one quad. updateTransform turns the frame's size into
 * four world-space corners and two bounds; draw submits those corners with the final colour, and
 * testPoint uses the bounds and the transform to map a point back to a pixel. Both rely on the
 * state the last updateTransform left.
 */
#include "framework/scene/SpriteElement.h"

#include "engine/GE_Impl.h"

#include <algorithm>
#include <cmath>

namespace wf {

SpriteElement::~SpriteElement() = default;

bool SpriteElement::update(float dt)
{
    if (visible && animation)
        animation->update(dt);
    return CompositeObject::update(dt);
}

void SpriteElement::SetBlendColor(unsigned long argb)
{
    spriteFlags |= HasBlendColor;
    blendColor = static_cast<std::uint32_t>(argb);
}

void SpriteElement::SetAnimation(pr::Animation* newAnimation)
{
    // Holds the new animation before the old one is released, so setting the current animation
    // again cannot delete it midway.
    ph::Pointer<pr::Animation> next(newAnimation);
    const bool resized = !animation || !newAnimation ||
                         animation->GetWidth() != newAnimation->GetWidth() ||
                         animation->GetHeight() != newAnimation->GetHeight();
    animation = next;
    if (!newAnimation)
        return;
    // The corners were built for the old picture's size.
    if (resized)
        transformDirty = true;
    setCenter(ph::Vector<float>(newAnimation->GetHotX(), newAnimation->GetHotY()));
}

int SpriteElement::GetBlendMode() const
{
    return animation ? animation->GetBlendMode() : -1;
}

void SpriteElement::SetBlendMode(int mode)
{
    if (animation)
        animation->SetBlendMode(mode);
}

void SpriteElement::SetHitTestBoundsOnly(bool on)
{
    if (on)
        spriteFlags |= HitTestBoundsOnly;
    else
        spriteFlags &= ~static_cast<std::uint32_t>(HitTestBoundsOnly);
}

void SpriteElement::hotSpotChanged(const ph::Vector<float>&)
{
    if (animation)
        animation->SetHotSpot(hotSpot.x, hotSpot.y);
    transformDirty = true;
}

bool SpriteElement::updateTransform(int frameStamp)
{
    const bool recomputed = Element::updateTransform(frameStamp);
    if (!animation)
        return recomputed;
    const float w = animation->GetWidth();
    const float h = animation->GetHeight();
    if (recomputed) {
        const GE_Quad& q = animation->quad;
        corners[0] = worldTransform.apply(ph::Vector<float>(q.v[0].x, q.v[0].y));
        corners[1] = worldTransform.apply(ph::Vector<float>(w, q.v[1].y));
        corners[2] = worldTransform.apply(ph::Vector<float>(w, h));
        corners[3] = worldTransform.apply(ph::Vector<float>(q.v[3].x, h));
        // The upright box around all four corners. For a turned picture it is larger than the
        // picture, so testPoint uses it only as a first filter.
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (int i = 1; i < 4; ++i) {
            minX = std::min(minX, corners[i].x);
            maxX = std::max(maxX, corners[i].x);
            minY = std::min(minY, corners[i].y);
            maxY = std::max(maxY, corners[i].y);
        }
        worldBounds = ph::Rect_t<float>(minX, minY, maxX - minX, maxY - minY);
    }
    // Set even when the transform was not recomputed. Fractions are dropped: a frame 31.7 wide
    // gives a width of 31.
    localBounds = ph::Rect_t<float>(0.0f, 0.0f, std::trunc(w), std::trunc(h));
    return recomputed;
}

void SpriteElement::draw()
{
    if (!animation)
        return;
    const float e = getEffectiveOpacity();
    // Also nothing for a NaN opacity.
    if (!(e >= 0.01f))
        return;
    const std::uint32_t colour = (spriteFlags & HasBlendColor) ? blendColor : animation->GetColor();
    // Opacity scales the colour's own alpha: 0.5 with alpha 128 gives 64. Without the cap at 255
    // below, a product of 256 would be shifted out of the 32 bits and leave alpha 0.
    const std::uint32_t alpha = static_cast<std::uint32_t>(std::trunc(e * static_cast<float>(colour >> 24)));
    const std::uint32_t c = (std::min<std::uint32_t>(alpha, 255u) << 24) | (colour & 0x00FFFFFFu);

    // Works on a copy, because other elements may use the same animation; only positions and
    // colours are replaced.
    GE_Quad q = animation->quad;
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = corners[i].x;
        q.v[i].y = corners[i].y;
        q.v[i].color = c;
    }
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;
    engine->Gfx_SubmitQuad(&q);
    engine->Interface_Release();
}

bool SpriteElement::testPoint(ph::Vector<float> point) const
{
    if (!worldBounds.containsPoint(point))
        return false;
    const ph::AffineTransform& m = worldTransform;
    const float det = m.a * m.d - m.b * m.c;
    // A collapsed picture covers no area.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    // In the element's own coordinates a turned picture is an upright rectangle again, so a plain
    // bounds check is exact.
    const ph::Vector<float> local = ph::AffineTransform::invert(m).apply(point);
    if (!localBounds.containsPoint(local))
        return false;
    // Without a texture there are no pixels to ask, so the bounds decide.
    if ((spriteFlags & HitTestBoundsOnly) || !animation || !animation->getTexture())
        return true;
    return animation->testPixel(local.x, local.y);
}

}  // namespace wf
