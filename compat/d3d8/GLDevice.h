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
    // Where the draws of a frame stream their vertices or indices: one buffer per frame, the
    // two used in turn. Present waits for the frame before the one it shows, so the buffer of
    // the frame before last is free again when its turn comes, with no fence of its own (a
    // fence in the middle of a frame would make the software rasteriser cut its work there)
    // and no new storage each time (which costs fresh, zeroed pages every frame).
    struct StreamBuffer {
        GLuint name[2] = {0, 0};
        size_t capacity[2] = {0, 0};
        int current = 0;
        size_t offset = 0;
        bool renew = false;  // the turn came without the wait: take new storage
    };
    // Copies `bytes` into the frame's buffer, bound to `target`, and returns its offset there.
    // A buffer that runs out gets new, larger storage; the draws made before keep the data
    // they were given.
    size_t stream(GLenum target, StreamBuffer& buffer, const void* bytes, size_t size);
    // The next frame streams into the other buffer; `previousDone` tells whether the frame
    // that last used it has finished.
    static void nextFrame(StreamBuffer& buffer, bool previousDone);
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
    GLuint vao_ = 0, fbo_ = 0, samplers_[2] = {0, 0};
    StreamBuffer vertices_, indices_;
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
