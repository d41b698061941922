#pragma once
// pr::RenderClipper: the clip-rectangle mix-in of GUI controls and composition sequences. While
// clipping is on, the owner sets its rectangle on the application's render context before it
// draws (RenderContext::setClipRect) and resets the clip afterwards (resetClipRect).

#include "platform/Rect.h"

namespace pr {

class RenderClipper {
public:
    enum : int { ClippingOn = 0x1 };

    RenderClipper() = default;
    virtual ~RenderClipper();

    // Stores the rectangle (logical screen coordinates) and turns clipping on.
    void SetClippingRect(int x, int y, int w, int h);
    // Turns clipping off; the rectangle stays stored.
    void ResetClippingRect();
    // Copies the other clipper's on/off state and rectangle. Null (a script passing nil) does
    // nothing.
    void AssignClippingRect(const RenderClipper* other);

    bool isClipping() const { return (clipFlags & ClippingOn) != 0; }
    ph::Rect_t<int> clippingRect() const { return ph::Rect_t<int>(clipX, clipY, clipW, clipH); }

    int clipFlags = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

}  // namespace pr
