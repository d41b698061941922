// The SDL window and OpenGL context a device draws with, shared with its GPU resources.
#pragma once

#include "compat/d3d8/d3d8.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <memory>

namespace compat::d3d8 {

struct GLWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The window and context behind a window handle, from the Windows layer (nulls when unknown).
GLWindow lookUpGLWindow(HWND hwnd);

class GLContext {
public:
    GLContext(HWND hwnd, const GLWindow& window) : hwnd_(hwnd), window_(window) {}
    ~GLContext();

    // Makes the context current; false when its window no longer exists (the context is then
    // gone as well and no GL call may be made).
    bool makeCurrent();

    SDL_Window* window() const { return window_.window; }
    HWND hwnd() const { return hwnd_; }

    // A framebuffer object for reading textures back, made on first use.
    GLuint readFramebuffer();

private:
    HWND hwnd_;
    GLWindow window_;
    GLuint readFbo_ = 0;
};

using GLContextPtr = std::shared_ptr<GLContext>;

}  // namespace compat::d3d8
