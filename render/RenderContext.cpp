#include "render/RenderContext.h"

#include "engine/GE_Impl.h"

namespace pr {

RenderContext* renderContext = nullptr;

RenderContext::~RenderContext() = default;

bool RenderContext::beginFrame()
{
    if (++frameStamp > 1000)
        frameStamp = 1;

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
    frameEngine = nullptr;
    engine->Gfx_FinishScene();
    engine->Interface_Release();
}

void RenderContext::setClipRect(const ph::Rect_t<int>& rect)
{
    int x = rect.origin.x, y = rect.origin.y, w = rect.size.x, h = rect.size.y;
    // A negative size flips the rectangle onto the other side of its origin: the origin moves
    // by the (negative) size, so {10, w -30} covers 40..70.
    if (w < 0) {
        w = -w;
        x = x + w;
    }
    if (h < 0) {
        h = -h;
        y = y + h;
    }
    const int sx = static_cast<int>(static_cast<float>(x) * scaleX);
    const int sy = static_cast<int>(static_cast<float>(y) * scaleY);
    const int sw = static_cast<int>(static_cast<float>(w) * scaleX);
    const int sh = static_cast<int>(static_cast<float>(h) * scaleY);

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
