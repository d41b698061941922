#pragma once
// pr::Renderer: the renderer interface. In this program it is a texture factory over the
// engine's device (texture loading, font pages and movie frames call its factory slots); the
// engine's quad batch does all drawing, so the device, scene, batch and clipping slots are
// minimal.

#include "platform/AffineTransform.h"
#include "platform/Rect.h"
#include "platform/RefCounter.h"
#include "platform/String.h"
#include "platform/Vector.h"
#include "render/Texture.h"

#include <cstddef>
#include <cstdint>

namespace pr {

class Renderer : public ph::RefCounter {
public:
    Renderer();
    // Clears activeRenderer when it is this renderer.
    ~Renderer() override;

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual bool initDevice(int width, int height, bool windowed) = 0;
    virtual bool resetDevice() = 0;
    virtual void releaseDevice() = 0;
    virtual bool beginScene() = 0;
    virtual void endScene() = 0;
    virtual void clear(std::uint32_t argbColor) = 0;
    virtual void setClipping(const ph::Rect_t<int>& rect) = 0;
    virtual void setTransform(const ph::AffineTransform& view) = 0;
    // New textures (count 1, owned by the caller), or null when nothing could be made.
    virtual Texture* createTextureFromMemory(const void* data, std::size_t size, bool mipmaps) = 0;
    virtual Texture* createTextureFromFile(const ph::string& path, bool mipmaps) = 0;
    virtual VideoTexture* createTexture(const ph::Vector<int>& size) = 0;
    // Every byte of the surface 0xFF (opaque white): the target of video frames.
    virtual VideoTexture* createWhiteTexture(const ph::Vector<int>& size) = 0;
    virtual void setBlendMode(int mode) = 0;
    virtual bool createBuffers() = 0;
    virtual void unbindTexture() = 0;
    virtual void flushBatch(bool endScene) = 0;
    virtual void reserved17() {}
    virtual void reserved18() {}
    virtual void reserved19() {}
    virtual void reserved20() {}
    virtual void reserved21() {}

    int flags = 0;
    int blendMode = 2;
    ph::Pointer<Texture> currentTexture;
    int batchPrimType = 4;
    int batchCount = 0;
};

// The one live renderer: set by the DX8Renderer constructor, cleared by the destructor.
extern Renderer* activeRenderer;

}  // namespace pr
