/*
 * Destroying a renderer withdraws it from activeRenderer, if registered there, before its current
 * texture is dropped.
 */
#include "render/Renderer.h"

#include "platform/LogRecord.h"

namespace pr {

Renderer* activeRenderer = nullptr;

Renderer::Renderer() = default;

Renderer::~Renderer()
{
    if (activeRenderer == this)
        activeRenderer = nullptr;
    PH_LOG(ph::LogInfo) << "renderer destroyed.";
    currentTexture = nullptr;
}

}  // namespace pr
