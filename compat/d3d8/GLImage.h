// The OpenGL side of textures, back buffers and depth buffers.
#pragma once

#include "compat/d3d8/DeviceLink.h"
#include "compat/d3d8/GLContext.h"

#include <memory>
#include <vector>

namespace compat::d3d8 {

class Surface;
class Texture;

// Where the pixels of a back buffer are current. A back buffer that is only presented is drawn
// straight into the window's framebuffer; its texture catches up only when something reads it
// (a lock, a screenshot) or draws into it with a depth buffer the window does not have.
struct BackBufferPlace {
    bool inWindow = false;   // the window's framebuffer holds the current pixels
    bool inTexture = true;   // the texture holds them
};

// The GL object of an image. It belongs to the GL thread: made, used and deleted by tasks
// there, so that work posted before the image went away still finds it.
struct GLImageObject {
    GLuint name = 0;
    bool renderbuffer = false;
};

// A GL texture (colour, all levels of a texture or one standalone surface) or renderbuffer
// (depth). Colour data is stored as RGBA8 and uploaded as B,G,R,A bytes, the memory order
// of D3D colours; formats without alpha read alpha as 1. The methods run on the device's
// thread and hand the GL work to the context's thread, with copies of the pixels they upload.
class GLImage final : public GpuImage {
public:
    GLImage(GLContextPtr context, Texture& texture);
    GLImage(GLContextPtr context, Surface& surface);
    ~GLImage() override;

    void beforeCpuAccess(UINT level) override;
    void afterCpuWrite(UINT level, const RECT& dirty) override;

    // For tasks on the GL thread.
    GLImageObject* object() const { return object_; }
    // Called by the device after drawing into level 0: the CPU copy is now behind.
    void markGpuNewer() { gpuNewer_ = true; }

    // Makes this the texture of a back buffer whose pixels may live in the window.
    void setBackBufferPlace(std::shared_ptr<BackBufferPlace> place) { place_ = std::move(place); }
    const std::shared_ptr<BackBufferPlace>& backBufferPlace() const { return place_; }
    // Copies between the window's framebuffer (rows bottom-up) and the texture (rows top-down).
    void copyFromWindow();
    void copyToWindow();

private:
    void create(UINT levels);
    Surface* levelSurface(UINT level) const;
    // Posts the upload of `r` of `level` from the CPU copy as it is now.
    void upload(UINT level, RECT r);
    // Posts the copy of level 0 into the window's framebuffer, or out of it.
    void postWindowCopy(bool toWindow);

    GLContextPtr context_;
    Texture* texture_ = nullptr;
    Surface* surface_ = nullptr;
    GLImageObject* object_ = nullptr;  // set up on this thread; its name is the GL thread's
    bool gpuNewer_ = false;
    std::shared_ptr<BackBufferPlace> place_;
};

}  // namespace compat::d3d8
