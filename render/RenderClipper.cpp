/*
 * Stores a clip rectangle and its on/off bit; nothing is drawn or sent to the engine here.
 */
#include "render/RenderClipper.h"

namespace pr {

RenderClipper::~RenderClipper() = default;

void RenderClipper::SetClippingRect(int x, int y, int w, int h)
{
    clipX = x;
    clipY = y;
    clipW = w;
    clipH = h;
    clipFlags |= ClippingOn;
}

void RenderClipper::ResetClippingRect()
{
    clipFlags &= ~ClippingOn;
}

void RenderClipper::AssignClippingRect(const RenderClipper* other)
{
    if (!other)
        return;
    // Only the ClippingOn bit is taken over; other flag bits stay. The rectangle is copied even
    // when clipping is off.
    clipFlags = (clipFlags & ~ClippingOn) | (other->clipFlags & ClippingOn);
    clipX = other->clipX;
    clipY = other->clipY;
    clipW = other->clipW;
    clipH = other->clipH;
}

}  // namespace pr
