/*
 * Opens and closes the application's frame and converts logical clip rectangles to back-buffer
 * pixels. frameEngine carries one engine reference from beginFrame to endFrame, while the clip
 * methods acquire and release their own.
 */
#include "render/RenderContext.h"

#include "engine/GE_Impl.h"

#include <climits>
#include <cmath>

namespace pr {

RenderContext* renderContext = nullptr;

RenderContext::~RenderContext() = default;

bool RenderContext::beginFrame()
{
    if (++frameStamp > 1000)
        frameStamp = 1;

    // Cleared first so that endFrame does nothing after a failed start. The stamp has advanced by
    // then even if no scene opens.
    frameEngine = nullptr;
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return false;
    if (!engine->Gfx_BeginScene(nullptr)) {
        engine->Interface_Release();
        return false;
    }
    engine->Gfx_ClearTarget(clearColor);
    frameEngine = engine;
    return true;
}

void RenderContext::endFrame()
{
    if (!frameEngine)
        return;
    GE_Impl* engine = frameEngine;
    // Cleared before the release, so a second endFrame cannot return the reference twice.
    frameEngine = nullptr;
    engine->Gfx_FinishScene();
    engine->Interface_Release();
}

namespace {

// Scaled and truncated toward zero, kept inside the int range.
int scaled(long long value, float scale)
{
    // -3 at scale 0.5 gives -1.5 and becomes -1. Out-of-range values are clamped and NaN becomes
    // 0, because casting them to int is undefined.
    const double v = std::trunc(static_cast<double>(value) * static_cast<double>(scale));
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT_MIN;
    if (v > 2147483647.0)
        return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

void RenderContext::setClipRect(const ph::Rect_t<int>& rect)
{
    // Widened so that negating INT_MIN cannot overflow.
    long long x = rect.origin.x, y = rect.origin.y, w = rect.size.x, h = rect.size.y;
    // A negative size flips the rectangle onto the other side of its origin: the origin moves
    // by the (negative) size, so {10, w -30} covers 40..70.
    if (w < 0) {
        x -= w;
        w = -w;
    }
    if (h < 0) {
        y -= h;
        h = -h;
    }
    const int sx = scaled(x, scaleX);
    const int sy = scaled(y, scaleY);
    const int sw = scaled(w, scaleX);
    const int sh = scaled(h, scaleY);

    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;
    engine->Gfx_SetClipRect(sx, sy, sw, sh);
    engine->Interface_Release();
}

void RenderContext::resetClipRect()
{
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;
    engine->Gfx_SetClipRect(0, 0, 0, 0);
    engine->Interface_Release();
}

}  // namespace pr
