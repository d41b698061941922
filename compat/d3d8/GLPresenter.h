// Shows a back buffer in its window: scaled to fit, keeping its shape, with black bars.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace compat::d3d8 {

class GLPresenter {
public:
    GLPresenter() = default;
    GLPresenter(const GLPresenter&) = delete;
    GLPresenter& operator=(const GLPresenter&) = delete;
    // GL names are freed by destroy(), with the context current; the destructor makes no GL
    // call (the context may be gone by then).
    ~GLPresenter() = default;
    void destroy();

    bool create(std::string& error);
    // Draws `texture` (width x height, rows top-down) into the current window framebuffer of
    // windowWidth x windowHeight. Leaves program, vertex array, sampler 0, texture unit 0,
    // viewport, blending, depth, culling and scissor state changed.
    void present(GLuint texture, int width, int height, int windowWidth, int windowHeight);

private:
    GLuint program_ = 0, vao_ = 0, sampler_ = 0;
};

}  // namespace compat::d3d8
