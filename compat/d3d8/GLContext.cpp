#include "compat/d3d8/GLContext.h"

#include "compat/win32/SdlBridge.h"

namespace compat::d3d8 {

GLWindow lookUpGLWindow(HWND hwnd) {
    return GLWindow{compat::win32::sdlWindow(hwnd), compat::win32::glContext(hwnd)};
}

GLContext::~GLContext() {
    if (readFbo_ && makeCurrent()) glDeleteFramebuffers(1, &readFbo_);
}

bool GLContext::makeCurrent() {
    // A current context is a live one: the window layer releases it before destroying it.
    if (window_.context && SDL_GL_GetCurrentContext() == window_.context) return true;
    GLWindow now = lookUpGLWindow(hwnd_);
    if (now.window != window_.window || now.context != window_.context || !now.context)
        return false;
    if (SDL_GL_GetCurrentContext() != window_.context &&
        SDL_GL_MakeCurrent(window_.window, window_.context) != 0)
        return false;
    return true;
}

GLuint GLContext::readFramebuffer() {
    if (!readFbo_) glGenFramebuffers(1, &readFbo_);
    return readFbo_;
}

}  // namespace compat::d3d8
