// The Direct3D 8 device drawn with OpenGL 3.3 core.
#pragma once

#include "compat/d3d8/DeviceBase.h"
#include "compat/d3d8/FixedFunctionProgram.h"
#include "compat/d3d8/GLContext.h"
#include "compat/d3d8/GLPresenter.h"

namespace compat::d3d8 {

class GLImage;

class GLDevice final : public DeviceBase {
public:
    // Makes the GL objects on `context` (current) and then the device. Fails with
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
    GLDevice(IDirect3D8* d3d, const D3DCAPS8& caps, GLContextPtr context);
    bool initGL(std::string& error);
    // Copies `bytes` into the streaming buffer bound to `target` and returns its offset there.
    // Space is taken from a ring; a full ring is orphaned, so the GPU never waits for a draw
    // still reading earlier data and every draw sees the data as it was when it was made.
    size_t stream(GLenum target, GLuint buffer, size_t& capacity, size_t& offset, const void* bytes,
                  size_t size);
    void applyRasterState();
    void applyTextures(FixedFunctionKey& key, FixedFunctionUniforms& u);
    void applySampler(int stage, const DWORD (&key)[6]);
    void bindTargetFramebuffer();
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
    FixedFunctionProgramCache programs_;
    GLPresenter presenter_;
    GLuint vao_ = 0, fbo_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, samplers_[2] = {0, 0};
    size_t vertexCapacity_ = 0, vertexOffset_ = 0, indexCapacity_ = 0, indexOffset_ = 0;
    GLImage* targetImage_ = nullptr;   // colour attachment in use
    bool windowTarget_ = false;        // drawing goes to the window's framebuffer (rows bottom-up)
    GLint targetHeight_ = 0;
    GLint windowAlphaBits_ = 0;
    GLsync lastFrame_ = nullptr;       // completion of the last presented frame
    bool targetHasAlpha_ = true;
    bool targetHasDepth_ = false;
    DWORD samplerKey_[2][6] = {};
    bool samplerValid_[2] = {false, false};
    bool vsync_ = false;
    bool fullscreen_ = false;
};

}  // namespace compat::d3d8
