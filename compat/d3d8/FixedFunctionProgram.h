// The GLSL program that reproduces the fixed-function pipeline subset of the device.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace compat::d3d8 {

// Everything the program reads, as plain values so that a change can be found by comparing
// the whole record.
struct FixedFunctionState {
    float transform[16];          // world * view * projection (row-vector matrices)
    float texMatrix[2][16];       // per stage
    int texTransform[2];          // D3DTSS_TEXTURETRANSFORMFLAGS count, 0 = none
    int texCoordIndex[2];         // coordinate set used by each stage (0 or 1)
    float pixelShift[2];          // moves sample points to Direct3D's pixel centres
    int lighting;                 // lighting on without lights: the colour becomes black
    int stageCount;               // stages before the first disabled one (0 .. 2)
    int colorOp[2][4];            // op, arg1, arg2, texture missing (pass the input through)
    int alphaOp[2][4];
    float textureFactor[4];
    int alphaFunc;                // D3DCMP value; ALWAYS when the test is off
    int alphaRef;
};

class FixedFunctionProgram {
public:
    FixedFunctionProgram() = default;
    FixedFunctionProgram(const FixedFunctionProgram&) = delete;
    FixedFunctionProgram& operator=(const FixedFunctionProgram&) = delete;
    // destroy() frees the program with the context current; the destructor makes no GL call.
    ~FixedFunctionProgram() = default;
    void destroy();

    // Compiles and links; on failure returns false with the compiler's log in `error`.
    bool create(std::string& error);
    void use();
    // Uploads the state when it differs from the last one uploaded.
    void apply(const FixedFunctionState& s);

private:
    GLuint program_ = 0;
    bool applied_ = false;
    FixedFunctionState last_{};
    GLint transform_ = -1, texMatrix_[2] = {-1, -1}, texTransform_ = -1, texCoordIndex_ = -1,
          pixelShift_ = -1, lighting_ = -1, stageCount_ = -1, colorOp_[2] = {-1, -1},
          alphaOp_[2] = {-1, -1}, textureFactor_ = -1, alphaFunc_ = -1, alphaRef_ = -1;
};

}  // namespace compat::d3d8
