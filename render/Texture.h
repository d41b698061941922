#pragma once
// pr::Texture: the reference-counted texture every sprite, animation, font page, cursor image and
// movie frame holds. pr::VideoTexture adds the sizes a frame upload needs; pr::DX8Texture
// (render/DX8Texture.h) implements both over a Direct3D 8 texture.
//
// Texels are 32-bit BGRA in memory (A8R8G8B8): byte 0 blue, 1 green, 2 red, 3 alpha.

#include "platform/Rect.h"
#include "platform/RefCounter.h"
#include "platform/Vector.h"

struct IDirect3DTexture8;

namespace pr {

class Texture : public ph::RefCounter {
public:
    // Lock modes.
    enum : int {
        LockWrite = 0,
        LockReadOnly = 1,
    };

    // The native texture, null when creation failed.
    virtual IDirect3DTexture8* getHandle() const = 0;
    virtual IDirect3DTexture8* getNativeHandle() const = 0;
    // A rect with w or h 0 locks the whole level-0 surface. Null for formats other than
    // A8R8G8B8 / X8R8G8B8, for a rectangle that does not lie inside the surface, while the
    // texture is already locked, or when the device refuses. Rows of the locked area are
    // lockPitch() bytes apart.
    virtual void* lock(const ph::Rect_t<int>& rect, int mode) = 0;
    virtual void unlock() = 0;
    // True when the texel's alpha is at least threshold; false outside the surface and for
    // textures that cannot be locked (compressed formats).
    virtual bool isOpaqueAt(const ph::Vector<int>& point, unsigned threshold) = 0;
    // Sets the texture on stage 0 of its device.
    virtual void bind() = 0;
    virtual void reserved() {}
    virtual void generateAlphaTestCache(int) {}
    // Converts a packed YCbCr frame (width x height words, see convertYCbCrToBgra) into the
    // texture. False, and the texture untouched, when the frame's size is not the texture's
    // image size or the texture cannot be locked.
    virtual bool uploadFrame(const unsigned char* frame, int width, int height) = 0;

    // Size of the decoded image (or the requested size) and of the level-0 surface, which the
    // device may make larger (powers of two).
    virtual int imageWidth() const = 0;
    virtual int imageHeight() const = 0;
    virtual int surfaceWidth() const = 0;
    virtual int surfaceHeight() const = 0;
    // Bytes between rows of the area of the last successful lock.
    virtual int lockPitch() const = 0;
};

class VideoTexture : public Texture {
public:
    enum : int { Locked = 0x1 };

    int imageWidth() const override { return imageW; }
    int imageHeight() const override { return imageH; }
    int surfaceWidth() const override { return surfaceW; }
    int surfaceHeight() const override { return surfaceH; }
    bool isLocked() const { return (flags & Locked) != 0; }

protected:
    int imageW = 0, imageH = 0;
    int surfaceW = 0, surfaceH = 0;
    int flags = 0;
};

}  // namespace pr
