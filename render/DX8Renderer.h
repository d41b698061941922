#pragma once
// pr::DX8Renderer: the renderer over the engine's Direct3D 8 device. It owns no Direct3D object
// of its own; constructing it makes it pr::activeRenderer.

#include "compat/d3d8/d3d8.h"
#include "render/Renderer.h"

namespace pr {

class DX8Renderer : public Renderer {
public:
    explicit DX8Renderer(IDirect3DDevice8* device);
    ~DX8Renderer() override;

    // The renderer always works over the engine's device: there is no device of its own to
    // create, reset or release.
    bool initDevice(int width, int height, bool windowed) override;
    bool resetDevice() override;
    void releaseDevice() override;
    bool beginScene() override;
    void endScene() override;
    void clear(std::uint32_t argbColor) override;
    void setClipping(const ph::Rect_t<int>& rect) override;
    void setTransform(const ph::AffineTransform& view) override;
    Texture* createTextureFromMemory(const void* data, std::size_t size, bool mipmaps) override;
    Texture* createTextureFromFile(const ph::string& path, bool mipmaps) override;
    VideoTexture* createTexture(const ph::Vector<int>& size) override;
    VideoTexture* createWhiteTexture(const ph::Vector<int>& size) override;
    void setBlendMode(int mode) override;
    bool createBuffers() override;
    void unbindTexture() override;
    void flushBatch(bool endScene) override;

    IDirect3DDevice8* getDevice() const { return device; }

private:
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    ph::Rect_t<int> lastClip{-1, -1, -1, -1};
};

}  // namespace pr
