// The GLSL programs that reproduce the fixed-function pipeline subset of the device.
//
// Every combination of stage operations, arguments, active stages, coordinate sources, alpha
// test and lighting gets a program of its own, written for exactly that combination and kept
// for the next draw that uses it. A software rasteriser runs every branch of a program for
// every pixel, so a program that decided at run time would pay for all of them (and for a
// second texture fetch) on every pixel.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace compat::d3d8 {

// What selects the program, as plain bytes so that it can be compared and ordered whole.
struct FixedFunctionKey {
    struct Stage {
        std::uint8_t colorOp, colorArg1, colorArg2;  // D3DTOP and D3DTA values
        std::uint8_t alphaOp, alphaArg1, alphaArg2;
        std::uint8_t texCoordIndex;                  // 0 or 1
        std::uint8_t transformed;                    // the texture matrix applies
        std::uint8_t passThrough;                    // reads a texture it does not have
    };
    std::uint8_t stageCount;  // stages before the first disabled one (0 .. 2)
    std::uint8_t lighting;    // lighting on without lights: the colour becomes black
    std::uint8_t alphaFunc;   // D3DCMP value; ALWAYS when the test is off or cannot change a pixel
    // Every vertex has w = 1 after the transform, so interpolation without the perspective
    // divide gives the same values, for less work per pixel.
    std::uint8_t affine;
    // Every diffuse colour of the draw is opaque white: the program uses the constant, and the
    // colour is neither passed on nor interpolated.
    std::uint8_t whiteDiffuse;
    Stage stages[2];

    // True when the stage's program reads its texture.
    bool samples(int stage) const;
};

bool operator<(const FixedFunctionKey& a, const FixedFunctionKey& b);
bool operator==(const FixedFunctionKey& a, const FixedFunctionKey& b);

// The values a program reads at run time; they change from draw to draw without a new program.
struct FixedFunctionUniforms {
    float transform[16];     // world * view * projection (row-vector matrices)
    float texMatrix[2][16];  // per stage
    float pixelShift[2];     // moves sample points to Direct3D's pixel centres
    float flipY;             // -1 for rows top first (textures), 1 for the window
    float textureFactor[4];
    int alphaRef;
};

// One generated program.
class FixedFunctionProgram {
public:
    FixedFunctionProgram() = default;
    FixedFunctionProgram(const FixedFunctionProgram&) = delete;
    FixedFunctionProgram& operator=(const FixedFunctionProgram&) = delete;
    // destroy() frees the program with the context current; the destructor makes no GL call.
    ~FixedFunctionProgram() = default;
    void destroy();

    // Writes, compiles and links the program for `key`; on failure returns false with the
    // compiler's log in `error`.
    bool create(const FixedFunctionKey& key, std::string& error);
    void use();
    // Uploads the values that differ from the last ones this program received.
    void apply(const FixedFunctionUniforms& u);

    // The sources for `key`, as create() compiles them.
    static std::string vertexSource(const FixedFunctionKey& key);
    static std::string fragmentSource(const FixedFunctionKey& key);

private:
    GLuint program_ = 0;
    bool applied_ = false;
    FixedFunctionUniforms last_{};
    GLint transform_ = -1, texMatrix_[2] = {-1, -1}, pixelShift_ = -1, flipY_ = -1, textureFactor_ = -1,
          alphaRef_ = -1;
};

// The programs made so far, by key.
class FixedFunctionProgramCache {
public:
    FixedFunctionProgramCache() = default;
    FixedFunctionProgramCache(const FixedFunctionProgramCache&) = delete;
    FixedFunctionProgramCache& operator=(const FixedFunctionProgramCache&) = delete;
    // destroy() frees every program with the context current.
    void destroy();

    // The program for `key`, made on first use. Null when it cannot be built (the error is
    // logged once; later draws with the same key are skipped without another attempt).
    FixedFunctionProgram* get(const FixedFunctionKey& key);
    // Builds the program for `key` now; false with the compiler's log in `error`.
    bool prepare(const FixedFunctionKey& key, std::string& error);
    size_t size() const { return programs_.size(); }

private:
    std::map<FixedFunctionKey, std::unique_ptr<FixedFunctionProgram>> programs_;
    FixedFunctionProgram* lastProgram_ = nullptr;
    FixedFunctionKey lastKey_{};
    bool haveLast_ = false;
};

}  // namespace compat::d3d8
