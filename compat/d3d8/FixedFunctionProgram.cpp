#include "compat/d3d8/FixedFunctionProgram.h"

#include "compat/d3d8/GLProgram.h"

#include <cstring>

namespace compat::d3d8 {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTex0;
layout(location = 3) in vec2 aTex1;

// Direct3D matrices are uploaded as they are stored (row by row), which GLSL reads as their
// transpose; M * v then equals the row-vector product v * M.
uniform mat4 uTransform;
uniform mat4 uTexMatrix0;
uniform mat4 uTexMatrix1;
uniform ivec2 uTexTransform;
uniform ivec2 uTexCoordIndex;
uniform vec2 uPixelShift;
uniform int uLighting;

out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;

vec2 stageCoord(int index, int count, mat4 m) {
    vec2 t = index == 1 ? aTex1 : aTex0;
    if (count == 0) return t;
    // Two-component coordinates are extended with 1, so the third matrix row translates.
    vec4 r = m * vec4(t, 1.0, 0.0);
    return r.xy;
}

void main() {
    vec4 p = uTransform * vec4(aPosition, 1.0);
    // Rows are drawn top first (memory order), depth goes from 0..1 to GL's -1..1, and the
    // half-pixel shift puts Direct3D's integer pixel centres on GL's half-integer ones.
    gl_Position = vec4(p.x + uPixelShift.x * p.w, -p.y + uPixelShift.y * p.w, 2.0 * p.z - p.w, p.w);
    vColor = uLighting != 0 ? vec4(0.0, 0.0, 0.0, aColor.a) : aColor;
    vTex0 = stageCoord(uTexCoordIndex.x, uTexTransform.x, uTexMatrix0);
    vTex1 = stageCoord(uTexCoordIndex.y, uTexTransform.y, uTexMatrix1);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex0;
in vec2 vTex1;

uniform sampler2D uSampler0;
uniform sampler2D uSampler1;
uniform int uStageCount;
uniform ivec4 uColorOp[2];
uniform ivec4 uAlphaOp[2];
uniform vec4 uTextureFactor;
uniform int uAlphaFunc;
uniform int uAlphaRef;

out vec4 fragColor;

vec4 argument(int a, vec4 current, vec4 tex) {
    int which = a & 15;
    vec4 v = vec4(0.0);
    if (which == 0) v = vColor;
    else if (which == 1) v = current;
    else if (which == 2) v = tex;
    else if (which == 3) v = uTextureFactor;
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 operation(int op, vec4 a, vec4 b) {
    if (op == 2) return a;                                    // SELECTARG1
    if (op == 3) return b;                                    // SELECTARG2
    if (op == 4) return a * b;                                // MODULATE
    if (op == 5) return min(a * b * 2.0, vec4(1.0));          // MODULATE2X
    if (op == 6) return min(a * b * 4.0, vec4(1.0));          // MODULATE4X
    if (op == 7) return min(a + b, vec4(1.0));                // ADD
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);         // ADDSIGNED
    if (op == 9) return clamp((a + b - 0.5) * 2.0, 0.0, 1.0); // ADDSIGNED2X
    if (op == 10) return clamp(a - b, 0.0, 1.0);              // SUBTRACT
    if (op == 11) return min(a + b - a * b, vec4(1.0));       // ADDSMOOTH
    return a;
}

bool passes(int func, int a, int ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

vec4 stage(int s, vec4 current, vec4 tex) {
    ivec4 c = uColorOp[s];
    ivec4 a = uAlphaOp[s];
    // A stage that reads a texture it does not have passes its input on unchanged.
    if (c.w != 0) return current;
    vec3 rgb = operation(c.x, argument(c.y, current, tex), argument(c.z, current, tex)).rgb;
    float alpha = a.x == 1 ? current.a
                           : operation(a.x, argument(a.y, current, tex), argument(a.z, current, tex)).a;
    return vec4(rgb, alpha);
}

void main() {
    vec4 current = vColor;
    if (uStageCount > 0) current = stage(0, current, texture(uSampler0, vTex0));
    if (uStageCount > 1) current = stage(1, current, texture(uSampler1, vTex1));
    int alpha8 = int(floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5));
    if (!passes(uAlphaFunc, alpha8, uAlphaRef)) discard;
    fragColor = current;
}
)";

}  // namespace

void FixedFunctionProgram::destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    applied_ = false;
}

bool FixedFunctionProgram::create(std::string& error) {
    program_ = linkProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
    transform_ = at("uTransform");
    texMatrix_[0] = at("uTexMatrix0");
    texMatrix_[1] = at("uTexMatrix1");
    texTransform_ = at("uTexTransform");
    texCoordIndex_ = at("uTexCoordIndex");
    pixelShift_ = at("uPixelShift");
    lighting_ = at("uLighting");
    stageCount_ = at("uStageCount");
    colorOp_[0] = at("uColorOp[0]");
    colorOp_[1] = at("uColorOp[1]");
    alphaOp_[0] = at("uAlphaOp[0]");
    alphaOp_[1] = at("uAlphaOp[1]");
    textureFactor_ = at("uTextureFactor");
    alphaFunc_ = at("uAlphaFunc");
    alphaRef_ = at("uAlphaRef");
    glUseProgram(program_);
    glUniform1i(at("uSampler0"), 0);
    glUniform1i(at("uSampler1"), 1);
    return true;
}

void FixedFunctionProgram::use() { glUseProgram(program_); }

void FixedFunctionProgram::apply(const FixedFunctionState& s) {
    if (applied_ && std::memcmp(&s, &last_, sizeof(s)) == 0) return;
    glUniformMatrix4fv(transform_, 1, GL_FALSE, s.transform);
    glUniformMatrix4fv(texMatrix_[0], 1, GL_FALSE, s.texMatrix[0]);
    glUniformMatrix4fv(texMatrix_[1], 1, GL_FALSE, s.texMatrix[1]);
    glUniform2i(texTransform_, s.texTransform[0], s.texTransform[1]);
    glUniform2i(texCoordIndex_, s.texCoordIndex[0], s.texCoordIndex[1]);
    glUniform2f(pixelShift_, s.pixelShift[0], s.pixelShift[1]);
    glUniform1i(lighting_, s.lighting);
    glUniform1i(stageCount_, s.stageCount);
    for (int i = 0; i < 2; ++i) {
        glUniform4iv(colorOp_[i], 1, s.colorOp[i]);
        glUniform4iv(alphaOp_[i], 1, s.alphaOp[i]);
    }
    glUniform4fv(textureFactor_, 1, s.textureFactor);
    glUniform1i(alphaFunc_, s.alphaFunc);
    glUniform1i(alphaRef_, s.alphaRef);
    last_ = s;
    applied_ = true;
}

}  // namespace compat::d3d8
