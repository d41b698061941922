#pragma once
// pr::DX8Texture: a texture of the engine's Direct3D 8 device, made empty, from a file or from
// an image in memory (PNG, JPEG or DDS). PNG and JPEG images without mipmaps are decoded straight
// into the texture (render/ImageDecoding.h); everything else goes through D3DX. A texture whose
// creation failed has no native texture (getHandle() is null); the renderer's factory slots
// never return one.

#include "compat/d3d8/d3d8.h"
#include "platform/String.h"
#include "render/Texture.h"

#include <cstddef>

namespace pr {

class DX8Texture : public VideoTexture {
public:
    // An empty A8R8G8B8 texture of that size (one level, managed pool).
    DX8Texture(const ph::Vector<int>& size, IDirect3DDevice8* device);
    // The whole file (relative to the program folder) decoded.
    DX8Texture(const ph::string& path, IDirect3DDevice8* device, bool mipmaps);
    DX8Texture(const void* data, std::size_t size, IDirect3DDevice8* device, bool mipmaps);
    ~DX8Texture() override;

    DX8Texture(const DX8Texture&) = delete;
    DX8Texture& operator=(const DX8Texture&) = delete;

    // Decodes with the image's own size into A8R8G8B8; D3DX tries A8R8G8B8 first and then the
    // file's own format (the other way round for DDS data).
    bool loadFromMemory(const void* data, std::size_t size, bool mipmaps);

    IDirect3DTexture8* getHandle() const override { return texture; }
    IDirect3DTexture8* getNativeHandle() const override { return texture; }
    void* lock(const ph::Rect_t<int>& rect, int mode) override;
    void unlock() override;
    bool isOpaqueAt(const ph::Vector<int>& point, unsigned threshold) override;
    void bind() override;
    void reserved() override {}
    void generateAlphaTestCache(int) override {}
    bool uploadFrame(const unsigned char* frame, int width, int height) override;
    int lockPitch() const override { return pitch; }

    IDirect3DDevice8* getDevice() const { return device; }

private:
    void readSurfaceSize();
    // PNG and JPEG images decoded straight into a new A8R8G8B8 texture; false leaves the
    // image to D3DX.
    bool decodeDirectly(const void* data, std::size_t size);

    IDirect3DTexture8* texture = nullptr;
    IDirect3DDevice8* device = nullptr;
    int pitch = 0;
    ph::string source;  // for messages
};

}  // namespace pr
