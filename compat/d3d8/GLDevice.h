// The Direct3D 8 device drawn with OpenGL 3.3 core.
#pragma once

#include "compat/d3d8/DeviceBase.h"
#include "compat/d3d8/FixedFunctionProgram.h"
#include "compat/d3d8/GLContext.h"

#include <cstdint>

namespace compat::d3d8 {

class GLImage;

class GLDevice final : public DeviceBase {
public:
    // Makes the GL objects on `context`'s thread and then the device. Fails with
    // D3DERR_NOTAVAILABLE when the program cannot be built.
    static HRESULT create(IDirect3D8* d3d, const D3DCAPS8& caps, GLContextPtr context,
                          D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** ppDevice);
    ~GLDevice() override;

protected:
    void defaultBackBufferSize(UINT& width, UINT& height) override;
    HRESULT applyParameters(const D3DPRESENT_PARAMETERS& pp) override;
    void attachTexture(Texture& texture) override;
    void attachSurface(Surface& surface) override;
    void onRenderTargetChanged() override;
    void onDraw(const DrawCall& dc) override;
    void onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil) override;
    HRESULT onPresent() override;

private:
    struct Gpu;
    struct Target;
    struct RasterState;
    struct DrawTask;

    GLDevice(IDirect3D8* d3d, const D3DCAPS8& caps, GLContextPtr context);
    void bindTargetFramebuffer();
    RasterState rasterState() const;
    // Builds the program key from the texture stages and notes what the draw binds.
    void applyTextures(FixedFunctionKey& key, FixedFunctionUniforms& u, DrawTask& task) const;
    // True when `color` is a back buffer that can be drawn straight into the window.
    bool drawsToWindow(Surface* color, GLImage* depth);
    // Before a draw or clear into the current target: a back buffer's pixels are brought to
    // the place it is drawn in.
    void prepareTarget();
    // After a draw or clear into the current target: its CPU copy, and the other place a back
    // buffer may live in, are now behind.
    void markTargetDrawn();
    static GLImage* imageOf(Surface* surface);

    GLContextPtr context_;
    Gpu* gpu_ = nullptr;               // the GL thread's part; used by tasks only
    GLImage* targetImage_ = nullptr;   // colour attachment in use
    bool windowTarget_ = false;        // drawing goes to the window's framebuffer (rows bottom-up)
    GLint targetHeight_ = 0;
    GLint windowAlphaBits_ = 0;
    bool targetHasAlpha_ = true;
    bool targetHasDepth_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    std::uint64_t lastPresent_ = 0;    // the task that presents the last frame
};

}  // namespace compat::d3d8
