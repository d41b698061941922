/*
 * Turns a key that describes a drawing state into a vertex and a fragment shader, links them and
 * keeps the result in a map under that key. A draw goes through the cache's get(), which on a miss
 * calls prepare() and through it create(); the program then needs use() before apply(), because
 * uniform uploads go to the bound program. Both shader writers branch on the same key fields,
 * which keeps the outputs of one equal to the inputs of the other. Values that vary without
 * changing the key travel as uniforms and are uploaded when they differ from the program's last
 * ones.
 */
#include "compat/d3d8/FixedFunctionProgram.h"

#include "compat/d3d8/GLProgram.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cstring>

namespace compat::d3d8 {

namespace {

constexpr int kSelectMask = 15, kComplement = 16, kAlphaReplicate = 32;
constexpr int kSelectDiffuse = 0, kSelectCurrent = 1, kSelectTexture = 2, kSelectFactor = 3;
constexpr int kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3;
constexpr int kCmpNever = 1, kCmpAlways = 8;

// Operations unknown to operation() count as well, because it returns the first argument for them.
// So does DISABLE, which is why callers test for a disabled alpha operation first.
bool usesArg1(int op) { return op != kOpSelectArg2; }
// The range 3 to 11 has to match the cases of operation() that read the second argument.
bool usesArg2(int op) { return op >= kOpSelectArg2 && op <= 11; }

bool selectsTexture(int arg) { return (arg & kSelectMask) == kSelectTexture; }

// The stage's texture is read when an argument its operations use selects it.
bool stageSamples(const FixedFunctionKey::Stage& s) {
    if (s.passThrough) return false;
    bool reads = (usesArg1(s.colorOp) && selectsTexture(s.colorArg1)) ||
                 (usesArg2(s.colorOp) && selectsTexture(s.colorArg2));
    // With the alpha operation disabled the alpha of `current` is kept, so alpha arguments that
    // name the texture do not cause a fetch.
    if (s.alphaOp != kOpDisable)
        reads = reads || (usesArg1(s.alphaOp) && selectsTexture(s.alphaArg1)) ||
                (usesArg2(s.alphaOp) && selectsTexture(s.alphaArg2));
    return reads;
}

// An argument as an expression over the current colour `current` and the stage's texel `tex`.
std::string argument(int a, const std::string& tex) {
    std::string v;
    switch (a & kSelectMask) {
        case kSelectDiffuse: v = "vColor"; break;
        case kSelectCurrent: v = "current"; break;
        case kSelectTexture: v = tex; break;
        case kSelectFactor: v = "uTextureFactor"; break;
        default: v = "vec4(0.0)"; break;
    }
    // The complement is applied before the alpha is spread, so the order of these two lines
    // matters. Argument 50 (2 + 16 + 32) on stage 0 becomes "vec4((vec4(1.0) - tex0).a)".
    if (a & kComplement) v = "(vec4(1.0) - " + v + ")";
    if (a & kAlphaReplicate) v = "vec4(" + v + ".a)";
    return v;
}

// The operation on the two argument expressions, over all four channels.
std::string operation(int op, const std::string& a, const std::string& b) {
    // With inputs in 0..1 a product or a sum cannot fall below 0, so min() is enough there; the
    // operations that subtract 0.5 or an argument can go negative and need clamp(). MODULATE2X of
    // 0.75 and 0.75 is 1.125 and is cut to 1.
    switch (op) {
        case 2: return a;                                                  // SELECTARG1
        case 3: return b;                                                  // SELECTARG2
        case 4: return "(" + a + " * " + b + ")";                          // MODULATE
        case 5: return "min(" + a + " * " + b + " * 2.0, vec4(1.0))";      // MODULATE2X
        case 6: return "min(" + a + " * " + b + " * 4.0, vec4(1.0))";      // MODULATE4X
        case 7: return "min(" + a + " + " + b + ", vec4(1.0))";            // ADD
        case 8: return "clamp(" + a + " + " + b + " - 0.5, 0.0, 1.0)";     // ADDSIGNED
        case 9: return "clamp((" + a + " + " + b + " - 0.5) * 2.0, 0.0, 1.0)";  // ADDSIGNED2X
        case 10: return "clamp(" + a + " - " + b + ", 0.0, 1.0)";          // SUBTRACT
        case 11: return "min(" + a + " + " + b + " - " + a + " * " + b + ", vec4(1.0))";  // ADDSMOOTH
        default: return a;
    }
}

// Null means that there is no comparison to write: fragmentSource() handles NEVER before it asks,
// and writes no test for ALWAYS or an unknown value.
const char* comparison(int func) {
    switch (func) {
        case 2: return "<";
        case 3: return "==";
        case 4: return "<=";
        case 5: return ">";
        case 6: return "!=";
        case 7: return ">=";
        default: return nullptr;
    }
}

// Stages of the common operations on plain arguments are written out as they are. Others
// (complements, the signed and smooth additions, subtraction, unknown values) go through the
// general code below with the stage's values as uniforms: written out, the compiler would
// regroup their arithmetic and round a few results one step differently from the same
// operations with other states.
bool isPlain(const FixedFunctionKey::Stage& s) {
    auto plainOp = [](int op) { return op >= kOpSelectArg1 && op <= 7; };
    // Alpha replication still counts as plain; a complement or a selector above 3 does not. Both
    // arguments are checked even when the operation reads just one.
    auto plainArg = [](int a) { return (a & kComplement) == 0 && (a & kSelectMask) <= kSelectFactor; };
    if (!plainOp(s.colorOp) || !plainArg(s.colorArg1) || !plainArg(s.colorArg2)) return false;
    if (s.alphaOp == kOpDisable) return true;
    return plainOp(s.alphaOp) && plainArg(s.alphaArg1) && plainArg(s.alphaArg2);
}

// This text repeats argument() and operation() in GLSL, with the flag values written as numbers,
// so a change to either side has to be made on both. Each ivec3 holds the operation and its two
// arguments in x, y and z. The functions name vColor and uTextureFactor, which must be declared
// ahead of this text.
const char* kGeneralStage = R"(
uniform ivec3 uColorOp[2];
uniform ivec3 uAlphaOp[2];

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

vec4 stage(int s, vec4 current, vec4 tex) {
    ivec3 c = uColorOp[s];
    ivec3 a = uAlphaOp[s];
    vec3 rgb = operation(c.x, argument(c.y, current, tex), argument(c.z, current, tex)).rgb;
    float alpha = a.x == 1 ? current.a
                           : operation(a.x, argument(a.y, current, tex), argument(a.z, current, tex)).a;
    return vec4(rgb, alpha);
}
)";

}  // namespace

bool FixedFunctionKey::samples(int stage) const {
    // The count is tested first, so a stage past the last active one is not examined.
    return stage < stageCount && stageSamples(stages[stage]);
}

bool operator<(const FixedFunctionKey& a, const FixedFunctionKey& b) {
    // All members are single bytes, so there is no padding to upset a bytewise comparison. Bytes
    // of inactive stages count too: two keys that differ only there get separate programs, so
    // whoever fills a key should give unused fields fixed values.
    return std::memcmp(&a, &b, sizeof(FixedFunctionKey)) < 0;
}

bool operator==(const FixedFunctionKey& a, const FixedFunctionKey& b) {
    return std::memcmp(&a, &b, sizeof(FixedFunctionKey)) == 0;
}

std::string FixedFunctionProgram::vertexSource(const FixedFunctionKey& key) {
    std::string s =
        "#version 330 core\n"
        "layout(location = 0) in vec3 aPosition;\n"
        "layout(location = 1) in vec4 aColor;\n"
        "layout(location = 2) in vec2 aTex0;\n"
        "layout(location = 3) in vec2 aTex1;\n"
        // Direct3D matrices are uploaded as they are stored (row by row), which GLSL reads as
        // their transpose; M * v then equals the row-vector product v * M.
        "uniform mat4 uTransform;\n"
        "uniform vec2 uPixelShift;\n"
        "uniform float uFlipY;\n";
    // The fragment shader puts the same qualifier on its inputs; the two have to agree.
    const std::string interpolation = key.affine ? "noperspective " : "";
    if (!key.whiteDiffuse) s += interpolation + "out vec4 vColor;\n";
    // A stage that is not sampled gets neither a coordinate output nor a matrix, and its matrix
    // location is then -1 in create().
    for (int i = 0; i < 2; ++i) {
        if (!key.samples(i)) continue;
        const std::string n = std::to_string(i);
        if (key.stages[i].transformed) s += "uniform mat4 uTexMatrix" + n + ";\n";
        s += interpolation + "out vec2 vTex" + n + ";\n";
    }
    // The pixel shift is multiplied by w so that it is a constant offset after the divide. For
    // depth, z = 1 with w = 2 gives 2 * 1 - 2 = 0, the middle of GL's range, just as 0.5 is the
    // middle of Direct3D's.
    s += "void main() {\n"
         "    vec4 p = uTransform * vec4(aPosition, 1.0);\n"
         // Rows are drawn top first into textures (memory order) and mirrored into the window,
         // depth goes from 0..1 to GL's -1..1, and the half-pixel shift puts Direct3D's integer
         // pixel centres on GL's half-integer ones.
         "    gl_Position = vec4(p.x + uPixelShift.x * p.w, uFlipY * p.y + uPixelShift.y * p.w, 2.0 * p.z - p.w, p.w);\n";
    // Under lighting the colour turns black but the vertex alpha survives for blending and the
    // alpha test. A key with whiteDiffuse set skips this, whatever its lighting field says.
    if (!key.whiteDiffuse)
        s += key.lighting ? "    vColor = vec4(0.0, 0.0, 0.0, aColor.a);\n" : "    vColor = aColor;\n";
    for (int i = 0; i < 2; ++i) {
        if (!key.samples(i)) continue;
        const std::string n = std::to_string(i);
        // Any index other than 1 reads the first set. With a matrix, (u, v) goes in as (u, v, 1,
        // 0), so the new u is u * m11 + v * m21 + m31.
        const std::string in = key.stages[i].texCoordIndex == 1 ? "aTex1" : "aTex0";
        // Two-component coordinates are extended with 1, so the third matrix row translates.
        if (key.stages[i].transformed)
            s += "    vTex" + n + " = (uTexMatrix" + n + " * vec4(" + in + ", 1.0, 0.0)).xy;\n";
        else
            s += "    vTex" + n + " = " + in + ";\n";
    }
    s += "}\n";
    return s;
}

std::string FixedFunctionProgram::fragmentSource(const FixedFunctionKey& key) {
    // One stage that is not plain is enough to bring in the general code, which is added once and
    // shared by the stages that need it.
    bool anyGeneral = false;
    for (int i = 0; i < key.stageCount; ++i)
        anyGeneral = anyGeneral || (!key.stages[i].passThrough && !isPlain(key.stages[i]));
    const std::string interpolation = key.affine ? "noperspective " : "";
    std::string s = "#version 330 core\n";
    // White times a texel is the texel exactly, so the compiler drops the multiplication.
    s += key.whiteDiffuse ? "#define vColor vec4(1.0)\n" : interpolation + "in vec4 vColor;\n";
    s += "uniform vec4 uTextureFactor;\n"
         "uniform int uAlphaRef;\n"
         "out vec4 fragColor;\n";
    for (int i = 0; i < 2; ++i) {
        if (!key.samples(i)) continue;
        const std::string n = std::to_string(i);
        s += interpolation + "in vec2 vTex" + n + ";\nuniform sampler2D uSampler" + n + ";\n";
    }
    if (anyGeneral) s += kGeneralStage;
    // The diffuse colour is the input of the first stage, so CURRENT means DIFFUSE there, and with
    // no active stage it is the result.
    s += "void main() {\n"
         "    vec4 current = vColor;\n";
    for (int i = 0; i < key.stageCount; ++i) {
        const FixedFunctionKey::Stage& st = key.stages[i];
        // A stage that reads a texture it does not have passes its input on unchanged.
        if (st.passThrough) continue;
        const std::string n = std::to_string(i);
        const std::string tex = "tex" + n;
        // The braces give each stage a scope of its own, so that `rgb` and `alpha` can be declared
        // again by the next.
        s += "    {\n";
        // The texel is declared even when nothing is fetched, because stage() takes it as a
        // parameter; zero stands in for it.
        s += "        vec4 " + tex + " = " +
             (key.samples(i) ? "texture(uSampler" + n + ", vTex" + n + ")" : std::string("vec4(0.0)")) + ";\n";
        if (!isPlain(st)) {
            s += "        current = stage(" + n + ", current, " + tex + ");\n"
                 "    }\n";
            continue;
        }
        // Colour and alpha are both worked out before `current` is overwritten, since the alpha
        // arguments may read it. Colour operation 4 on arguments 2 and 0 gives "(tex0 *
        // vColor).rgb" for stage 0.
        s += "        vec3 rgb = " +
             operation(st.colorOp, argument(st.colorArg1, tex), argument(st.colorArg2, tex)) + ".rgb;\n";
        if (st.alphaOp == kOpDisable)
            s += "        float alpha = current.a;\n";
        else
            s += "        float alpha = " +
                 operation(st.alphaOp, argument(st.alphaArg1, tex), argument(st.alphaArg2, tex)) + ".a;\n";
        s += "        current = vec4(rgb, alpha);\n"
             "    }\n";
    }
    if (key.alphaFunc == kCmpNever) {
        s += "    discard;\n";
    } else if (const char* cmp = comparison(key.alphaFunc)) {
        // Alpha is rounded to 0..255 and compared as an integer with the reference. An alpha of
        // 0.5 becomes floor(127.5 + 0.5) = 128, which passes ">=" against 128 and is discarded by
        // ">". The comparison states when a pixel passes, hence the negation.
        s += "    int alpha8 = int(floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5));\n"
             "    if (!(alpha8 " + std::string(cmp) + " uAlphaRef)) discard;\n";
    }
    s += "    fragColor = current;\n"
         "}\n";
    return s;
}

void FixedFunctionProgram::destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    // A program created afterwards starts without these uniform values, so the next apply() has to
    // upload them again.
    applied_ = false;
}

bool FixedFunctionProgram::create(const FixedFunctionKey& key, std::string& error) {
    program_ = linkProgram(vertexSource(key).c_str(), fragmentSource(key).c_str(), error);
    // program_ stays 0 on failure, so a later destroy() has nothing to delete.
    if (!program_) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
    transform_ = at("uTransform");
    texMatrix_[0] = at("uTexMatrix0");
    texMatrix_[1] = at("uTexMatrix1");
    pixelShift_ = at("uPixelShift");
    flipY_ = at("uFlipY");
    textureFactor_ = at("uTextureFactor");
    alphaRef_ = at("uAlphaRef");
    // glUniform calls act on the bound program, so it is bound before the values below are set. It
    // stays bound on return, replacing whichever program was in use.
    glUseProgram(program_);
    // Stage i samples texture unit i, so its texture has to be bound to that unit for a draw.
    glUniform1i(at("uSampler0"), 0);
    glUniform1i(at("uSampler1"), 1);
    // These values belong to the key and never change for this program, so they are set once here.
    // A program without the general code has no such uniforms; the locations are -1 and GL ignores
    // the calls.
    for (int i = 0; i < 2; ++i) {
        const FixedFunctionKey::Stage& st = key.stages[i];
        const std::string n = "[" + std::to_string(i) + "]";
        glUniform3i(at(("uColorOp" + n).c_str()), st.colorOp, st.colorArg1, st.colorArg2);
        glUniform3i(at(("uAlphaOp" + n).c_str()), st.alphaOp, st.alphaArg1, st.alphaArg2);
    }
    return true;
}

void FixedFunctionProgram::use() { glUseProgram(program_); }

void FixedFunctionProgram::apply(const FixedFunctionUniforms& u) {
    // The parameters are references, so an array keeps its type and sizeof covers it whole: 64
    // bytes for a matrix. Until the first apply() everything counts as changed, because last_ does
    // not yet describe what GL holds.
    auto changed = [&](const auto& now, const auto& before) {
        return !applied_ || std::memcmp(&now, &before, sizeof(now)) != 0;
    };
    // Locations of -1 (a value the program does not read) are ignored by GL.
    if (changed(u.transform, last_.transform)) glUniformMatrix4fv(transform_, 1, GL_FALSE, u.transform);
    for (int i = 0; i < 2; ++i)
        if (texMatrix_[i] >= 0 && changed(u.texMatrix[i], last_.texMatrix[i]))
            glUniformMatrix4fv(texMatrix_[i], 1, GL_FALSE, u.texMatrix[i]);
    if (changed(u.pixelShift, last_.pixelShift)) glUniform2f(pixelShift_, u.pixelShift[0], u.pixelShift[1]);
    if (changed(u.flipY, last_.flipY)) glUniform1f(flipY_, u.flipY);
    if (textureFactor_ >= 0 && changed(u.textureFactor, last_.textureFactor))
        glUniform4fv(textureFactor_, 1, u.textureFactor);
    if (alphaRef_ >= 0 && changed(u.alphaRef, last_.alphaRef)) glUniform1i(alphaRef_, u.alphaRef);
    // Values the program does not read are recorded too, which does no harm as they are never
    // uploaded.
    last_ = u;
    applied_ = true;
}

void FixedFunctionProgramCache::destroy() {
    for (auto& entry : programs_)
        if (entry.second) entry.second->destroy();
    programs_.clear();
    // lastProgram_ points at an object that the map owned, so the shortcut in get() has to be
    // reset along with the map.
    lastProgram_ = nullptr;
    haveLast_ = false;
}

bool FixedFunctionProgramCache::prepare(const FixedFunctionKey& key, std::string& error) {
    auto found = programs_.find(key);
    // A known key is answered without compiling: true for a program, false for the null entry of
    // an earlier failure.
    if (found != programs_.end()) return found->second != nullptr;
    auto program = std::make_unique<FixedFunctionProgram>();
    bool ok = program->create(key, error);
    // A failure is stored as a null pointer, which is what prevents a second attempt.
    programs_.emplace(key, ok ? std::move(program) : nullptr);
    return ok;
}

FixedFunctionProgram* FixedFunctionProgramCache::get(const FixedFunctionKey& key) {
    // Draws mostly repeat the state of the one before.
    if (haveLast_ && lastKey_ == key) return lastProgram_;
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        std::string error;
        if (!prepare(key, error))
            LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                            "Cannot build the OpenGL program for a drawing state: " << error);
        // prepare() adds an entry whether or not the build succeeded, so this lookup finds one and
        // can be dereferenced below.
        found = programs_.find(key);
    }
    lastKey_ = key;
    // The map holds pointers, so later insertions do not move the program and this copy stays
    // valid until destroy(). A null result is remembered in the same way.
    lastProgram_ = found->second.get();
    haveLast_ = true;
    return lastProgram_;
}

}  // namespace compat::d3d8
