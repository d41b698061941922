#pragma once
// pr::RenderContext: the application's per-frame render state: the frame stamp scene objects
// use to draw at most once per frame, the colour each frame starts with, and the scale between
// logical coordinates and the back buffer, which clip rectangles are converted with.
//
// One frame:
//     if (context.beginFrame()) {
//         ... draw ...
//         context.endFrame();   // Gfx_FinishScene on the kept engine, then its reference back
//     }
// A caller may instead call Gfx_FinishScene and Interface_Release on frameEngine itself; it then
// sets frameEngine to null. Either way the frame's reference is given back exactly once.
// Clip rectangles do not nest: setClipRect replaces the clip in force, resetClipRect returns to
// the whole target.

#include "platform/Rect.h"

#include <cstdint>

class GE_Impl;

namespace pr {

class RenderContext {
public:
    RenderContext() = default;
    virtual ~RenderContext();

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Advances the stamp (1 to 1000, then 1 again), takes an engine reference for the frame,
    // opens the scene and clears it with clearColor. False (and the frame's reference given
    // back) when the scene cannot be opened, for instance while the device is lost.
    bool beginFrame();
    // After a true beginFrame: finishes the scene on the kept engine and gives the frame's
    // reference back. Does nothing when no frame is open.
    void endFrame();

    // A negative w becomes -w with x - w; likewise h and y. Every value is multiplied by its
    // scale and truncated toward zero, then handed to Gfx_SetClipRect.
    void setClipRect(const ph::Rect_t<int>& rect);
    void resetClipRect();

    int frameStamp = 0;
    std::uint32_t clearColor = 0xFF000000u;
    float scaleX = 1.0f, scaleY = 1.0f;
    // The engine reference of the open frame; null outside a frame.
    GE_Impl* frameEngine = nullptr;
};

// The application's render context (set by the application after creating it); the clipping
// owners draw through it.
extern RenderContext* renderContext;

}  // namespace pr
