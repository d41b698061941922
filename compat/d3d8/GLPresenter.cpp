/*
 * Draws a texture into the window's framebuffer at the largest size that keeps its shape, centred
 * on black. create() must succeed before present() is used. destroy() sets the names it frees to
 * zero, so it can be repeated or follow a failed create(). All three need the GL context current
 * on the calling thread.
 */
#include "compat/d3d8/GLPresenter.h"

#include "compat/d3d8/GLProgram.h"

#include <algorithm>

namespace compat::d3d8 {

namespace {

// There is no vertex buffer: the bits of the ids 0 to 3 give the corners (-1,-1), (1,-1), (-1,1)
// and (1,1). The bottom corners get v = 1, the image's last row.
const char* kVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    // A strip over the whole viewport; the image's first row goes to the top of the window.
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vUV = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uImage, vUV).rgb, 1.0); }
)";

}  // namespace

void GLPresenter::destroy() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
    program_ = vao_ = sampler_ = 0;
}

bool GLPresenter::create(std::string& error) {
    program_ = linkProgram(kVertex, kFragment, error);
    if (!program_) return false;
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uImage"), 0);
    glGenVertexArrays(1, &vao_);
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void GLPresenter::present(GLuint texture, int width, int height, int windowWidth, int windowHeight) {
    // The smaller ratio makes both sides fit: 640 x 480 in 1920 x 1080 scales by 2.25 to 1440 x
    // 1080, with dx = 240. Width and height must not be zero.
    double scale = std::min(double(windowWidth) / width, double(windowHeight) / height);
    int dw = int(width * scale + 0.5), dh = int(height * scale + 0.5);
    int dx = (windowWidth - dw) / 2, dy = (windowHeight - dh) / 2;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Scissor and colour mask would limit the clear as well as the draw.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // One to one copies stay exact; scaled ones are filtered.
    GLint filter = (dw == width && dh == height) ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, filter);
    glViewport(dx, dy, dw, dh);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A bound sampler object overrides the texture's own filter and wrap settings.
    glBindSampler(0, sampler_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace compat::d3d8
