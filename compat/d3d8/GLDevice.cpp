#include "compat/d3d8/GLDevice.h"

#include "compat/d3d8/GLImage.h"
#include "compat/d3d8/GLPresenter.h"
#include "compat/d3d8/PixelFormat.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace compat::d3d8 {

namespace {

constexpr size_t kVertexStream = 1 << 20;
constexpr size_t kIndexStream = 256 << 10;

GLenum blendFactor(DWORD f) {
    switch (f) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum blendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum compareFunc(DWORD f) {
    switch (f) {
        case D3DCMP_NEVER:
            return GL_NEVER;
        case D3DCMP_LESS:
            return GL_LESS;
        case D3DCMP_EQUAL:
            return GL_EQUAL;
        case D3DCMP_LESSEQUAL:
            return GL_LEQUAL;
        case D3DCMP_GREATER:
            return GL_GREATER;
        case D3DCMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLint addressMode(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

GLenum primitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

void multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    out = r;
}

bool readsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// With row vectors w = x * _14 + y * _24 + z * _34 + _44.
bool keepsWAtOne(const D3DMATRIX& m) { return m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._44 == 1.0f; }

// Every vertex of the draw has an opaque white diffuse colour; without one the colour reads as
// white too.
bool diffuseAllWhite(const DrawCall& dc) {
    if (dc.layout.diffuse < 0) return true;
    const BYTE* p = dc.vertices + dc.layout.diffuse;
    for (UINT i = 0; i < dc.vertexRange; ++i, p += dc.stride) {
        DWORD c;
        std::memcpy(&c, p, sizeof c);
        if (c != 0xFFFFFFFFu) return false;
    }
    return true;
}

// An alpha test that passes every fragment, or rejects only those whose alpha is 0 while such
// a fragment would blend to the pixel that is already there and write no depth, changes no
// pixel: the program can leave it out, and a program without a discard is cheaper.
bool alphaTestChangesNothing(DWORD func, DWORD ref, const RecordedState& s, bool depthWrites) {
    if (func == D3DCMP_ALWAYS || (func == D3DCMP_GREATEREQUAL && ref == 0)) return true;
    const bool rejectsOnlyZero = (func == D3DCMP_GREATEREQUAL && ref == 1) ||
                                 (func == D3DCMP_GREATER && ref == 0) || (func == D3DCMP_NOTEQUAL && ref == 0);
    if (!rejectsOnlyZero || depthWrites || !s.renderState(D3DRS_ALPHABLENDENABLE)) return false;
    const DWORD src = s.renderState(D3DRS_SRCBLEND), dst = s.renderState(D3DRS_DESTBLEND);
    const bool overBlend = (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) || src == D3DBLEND_BOTHSRCALPHA;
    return overBlend && s.renderState(D3DRS_BLENDOP) == D3DBLENDOP_ADD;
}

// Where the draws of a frame stream their vertices or indices: one buffer per frame, the two
// used in turn. Present waits for the frame before the one it shows, so the buffer of the frame
// before last is free again when its turn comes, with no fence of its own (a fence in the
// middle of a frame would make the software rasteriser cut its work there) and no new storage
// each time (which costs fresh, zeroed pages every frame).
struct StreamBuffer {
    GLuint name[2] = {0, 0};
    size_t capacity[2] = {0, 0};
    int current = 0;
    size_t offset = 0;
    bool renew = false;  // the turn came without the wait: take new storage
};

}  // namespace

// The framebuffer a device draws into.
struct GLDevice::Target {
    bool window = false;  // the window's own framebuffer
    GLImageObject* color = nullptr;
    GLint level = 0;
    GLImageObject* depth = nullptr;
    bool stencil = false;
};

// The fixed-function state of a draw in GL terms.
struct GLDevice::RasterState {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
    float minZ = 0, maxZ = 1;
    bool clockwiseFront = false;
    GLenum cull = GL_NONE;  // GL_FRONT, GL_BACK or none
    bool depthTest = false;
    GLenum depthFunc = GL_LESS;
    bool depthWrite = false;
    bool blend = false;
    GLenum srcFactor = GL_ONE, dstFactor = GL_ZERO, equation = GL_FUNC_ADD;
    bool writeAlpha = true;
};

// Everything a draw needs on the GL thread, vertices and indices included: the device's
// buffers may be written again before it runs.
struct GLDevice::DrawTask {
    RasterState raster;
    FixedFunctionKey key{};
    FixedFunctionUniforms uniforms{};
    struct Stage {
        GLImageObject* image = nullptr;  // null: the stage samples nothing
        DWORD sampler[6] = {};
    } stages[2];
    GLenum mode = GL_TRIANGLES;
    bool indexed = false;
    GLsizei elementCount = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    GLint baseVertex = 0;
    GLsizei stride = 0;
    int diffuse = -1;
    int texCoords[2] = {-1, -1};
    std::vector<BYTE> vertices, indices;
};

// The GL thread's part of the device: its GL objects and the state they were last given.
struct GLDevice::Gpu {
    explicit Gpu(GLContext& c) : context(c) {}

    bool init(std::string& error, GLint& windowAlphaBits);
    void destroy();
    void bindTarget(const Target& t);
    void applyRaster(const RasterState& r);
    void applySampler(int stage, const DWORD (&key)[6]);
    void draw(const DrawTask& t);
    void clear(GLbitfield mask, const float (&color)[4], float z, GLint stencil, const std::vector<std::array<GLint, 4>>& rects);
    void present(GLImageObject* image, bool shown, int width, int height, int windowWidth, int windowHeight);
    // Copies `bytes` into the frame's buffer, bound to `target`, and returns its offset there.
    // A buffer that runs out gets new, larger storage; the draws made before keep the data
    // they were given.
    size_t stream(GLenum target, StreamBuffer& buffer, const void* bytes, size_t size);
    // The next frame streams into the other buffer; `previousDone` tells whether the frame
    // that last used it has finished.
    static void nextFrame(StreamBuffer& buffer, bool previousDone);

    GLContext& context;
    FixedFunctionProgramCache programs;
    GLPresenter presenter;
    GLuint vao = 0, fbo = 0, samplers[2] = {0, 0};
    StreamBuffer vertices, indices;
    GLsync lastFrame = nullptr;  // completion of the last presented frame
    DWORD samplerKey[2][6] = {};
    bool samplerValid[2] = {false, false};
};

bool GLDevice::Gpu::init(std::string& error, GLint& windowAlphaBits) {
    // The state every sprite of the engine draws with, built now: it proves that programs can
    // be made here, and the first frame does not wait for it.
    FixedFunctionKey sprite{};
    sprite.stageCount = 2;
    sprite.alphaFunc = D3DCMP_ALWAYS;
    sprite.affine = 1;
    sprite.whiteDiffuse = 1;
    sprite.stages[0] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                        D3DTA_DIFFUSE, 0, 0, 0};
    sprite.stages[1].passThrough = 1;
    if (!programs.prepare(sprite, error) || !presenter.create(error)) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenFramebuffers(1, &fbo);
    glGenBuffers(2, vertices.name);
    glGenBuffers(2, indices.name);
    for (int i = 0; i < 2; ++i) {
        glBindBuffer(GL_ARRAY_BUFFER, vertices.name[i]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kVertexStream), nullptr, GL_STREAM_DRAW);
        vertices.capacity[i] = kVertexStream;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kIndexStream), nullptr, GL_STREAM_DRAW);
        indices.capacity[i] = kIndexStream;
    }
    glGenSamplers(2, samplers);
    glBindSampler(0, samplers[0]);
    glBindSampler(1, samplers[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint doubleBuffered = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &windowAlphaBits);
    glGetError();  // a window system without that query keeps its back buffers in textures
    glEnable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    return glGetError() == GL_NO_ERROR || (error = "OpenGL error while preparing", false);
}

void GLDevice::Gpu::destroy() {
    programs.destroy();
    presenter.destroy();
    if (lastFrame) glDeleteSync(lastFrame);
    glDeleteSamplers(2, samplers);
    glDeleteBuffers(2, vertices.name);
    glDeleteBuffers(2, indices.name);
    glDeleteFramebuffers(1, &fbo);
    glDeleteVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLDevice::GLDevice(IDirect3D8* d3d, const D3DCAPS8& caps, GLContextPtr context)
    : DeviceBase(d3d, caps, nullptr), context_(std::move(context)), gpu_(new Gpu(*context_)) {}

HRESULT GLDevice::create(IDirect3D8* d3d, const D3DCAPS8& caps, GLContextPtr context,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** ppDevice) {
    auto* device = new GLDevice(d3d, caps, std::move(context));
    std::string error = "the OpenGL context is gone";
    bool ready = false;
    Gpu* gpu = device->gpu_;
    GLint alphaBits = 0;
    device->context_->call([gpu, &error, &ready, &alphaBits] { ready = gpu->init(error, alphaBits); });
    device->windowAlphaBits_ = alphaBits;
    if (!ready) {
        PH_LOG(ph::LogError) << "Cannot prepare OpenGL for the Direct3D device: " << error;
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT hr = device->initialize(pp);
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *ppDevice = device;
    return D3D_OK;
}

GLDevice::~GLDevice() {
    // The resources of the base go first, while the context is still usable.
    releaseAll();
    Gpu* gpu = gpu_;
    context_->call([gpu] { gpu->destroy(); });
    delete gpu_;
}

void GLDevice::defaultBackBufferSize(UINT& width, UINT& height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(context_->window(), &w, &h);
    width = UINT(std::max(w, 1));
    height = UINT(std::max(h, 1));
}

HRESULT GLDevice::applyParameters(const D3DPRESENT_PARAMETERS& pp) {
    if (!context_->alive()) return D3DERR_DEVICELOST;
    // Full screen is a desktop-sized window; the back buffer is scaled into it at Present.
    bool fullscreen = !pp.Windowed;
    if (fullscreen != fullscreen_) {
        SDL_SetWindowFullscreen(context_->window(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        fullscreen_ = fullscreen;
    }
    vsync_ = pp.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ||
             pp.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE;
    const int interval = vsync_ ? 1 : 0;
    context_->post([interval] { SDL_GL_SetSwapInterval(interval); });
    return D3D_OK;
}

// Without a usable context (the window is gone) resources stay CPU memory only.
void GLDevice::attachTexture(Texture& texture) {
    if (context_->alive()) texture.setGpu(std::make_unique<GLImage>(context_, texture));
}

void GLDevice::attachSurface(Surface& surface) {
    if (!context_->alive()) return;
    auto image = std::make_unique<GLImage>(context_, surface);
    if (surface.role() == Surface::Role::BackBuffer) image->setBackBufferPlace(std::make_shared<BackBufferPlace>());
    surface.setGpu(std::move(image));
}

GLImage* GLDevice::imageOf(Surface* surface) {
    return surface ? dynamic_cast<GLImage*>(surface->gpu()) : nullptr;
}

bool GLDevice::drawsToWindow(Surface* color, GLImage* depth) {
    // The window has no depth buffer of the device's formats, and no scaling happens on the way.
    if (!color || depth) return false;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(context_->window(), &ww, &wh);
    const D3DSURFACE_DESC& d = color->desc();
    if (UINT(ww) != d.Width || UINT(wh) != d.Height) return false;
    return !PixelFormat::hasAlpha(d.Format) || windowAlphaBits_ >= 8;
}

void GLDevice::bindTargetFramebuffer() {
    Surface* color = renderTarget();
    Surface* depth = depthStencil();
    targetImage_ = imageOf(color);
    GLImage* depthImage = imageOf(depth);
    targetHeight_ = color ? GLint(color->desc().Height) : 0;
    windowTarget_ = false;
    Target t;
    if (targetImage_ && targetImage_->backBufferPlace() && drawsToWindow(color, depthImage)) {
        // A back buffer that is only presented: drawn where Present shows it, with no copy.
        windowTarget_ = true;
        targetHasAlpha_ = PixelFormat::hasAlpha(color->desc().Format);
        targetHasDepth_ = false;
        t.window = true;
    } else {
        t.color = targetImage_ ? targetImage_->object() : nullptr;
        t.level = color ? GLint(color->level()) : 0;
        t.depth = depthImage ? depthImage->object() : nullptr;
        t.stencil = depth && PixelFormat::hasStencil(depth->desc().Format);
        targetHasAlpha_ = color && PixelFormat::hasAlpha(color->desc().Format);
        targetHasDepth_ = depthImage != nullptr;
    }
    Gpu* gpu = gpu_;
    context_->post([gpu, t] { gpu->bindTarget(t); });
}

void GLDevice::Gpu::bindTarget(const Target& t) {
    if (t.window) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color ? t.color->name : 0,
                           t.level);
    GLuint rb = t.depth ? t.depth->name : 0;
    // The combined attachment point covers depth as well, so it is emptied first.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, t.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, rb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        PH_LOG(ph::LogError) << "The render target cannot be drawn into";
    }
}

void GLDevice::prepareTarget() {
    if (!targetImage_) return;
    const auto& place = targetImage_->backBufferPlace();
    if (!place) return;
    // The pixels move over when the back buffer is drawn in the other place from where they
    // are now (after a lock that wrote them, or a depth buffer attached or taken away).
    if (windowTarget_ && !place->inWindow)
        targetImage_->copyToWindow();
    else if (!windowTarget_ && !place->inTexture)
        targetImage_->copyFromWindow();
}

void GLDevice::markTargetDrawn() {
    if (!targetImage_) return;
    targetImage_->markGpuNewer();
    if (const auto& place = targetImage_->backBufferPlace()) {
        place->inWindow = windowTarget_;
        place->inTexture = !windowTarget_;
    }
}

void GLDevice::onRenderTargetChanged() {
    if (!context_->alive()) return;
    bindTargetFramebuffer();
}

size_t GLDevice::Gpu::stream(GLenum target, StreamBuffer& b, const void* bytes, size_t size) {
    glBindBuffer(target, b.name[b.current]);
    size_t& capacity = b.capacity[b.current];
    b.offset = (b.offset + 63) & ~size_t(63);
    if (b.renew || b.offset + size > capacity) {
        // Frames that need more than the buffer holds get twice the room from now on.
        if (b.offset + size > capacity) capacity = std::max(capacity * 2, size);
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
        b.offset = 0;
        b.renew = false;
    }
    void* p = glMapBufferRange(target, GLintptr(b.offset), GLsizeiptr(size),
                               GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (p) {
        std::memcpy(p, bytes, size);
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, GLintptr(b.offset), GLsizeiptr(size), bytes);
    }
    size_t at = b.offset;
    b.offset += size;
    return at;
}

void GLDevice::Gpu::nextFrame(StreamBuffer& b, bool previousDone) {
    b.current ^= 1;
    b.offset = 0;
    b.renew = !previousDone;
}

GLDevice::RasterState GLDevice::rasterState() const {
    const RecordedState& s = state();
    const D3DVIEWPORT8& vp = s.viewport;
    RasterState r;
    // In a texture rows count from the top in memory, as in Direct3D, so the viewport's Y is
    // used as it is; the window's framebuffer counts them from the bottom. The viewport also
    // clips: nothing is drawn outside it.
    r.x = GLint(vp.X);
    r.y = windowTarget_ ? targetHeight_ - GLint(vp.Y) - GLint(vp.Height) : GLint(vp.Y);
    r.width = GLsizei(vp.Width);
    r.height = GLsizei(vp.Height);
    r.minZ = vp.MinZ;
    r.maxZ = vp.MaxZ;

    // Drawn upside down into the window, triangles turn the other way round there.
    r.clockwiseFront = windowTarget_;
    switch (s.renderState(D3DRS_CULLMODE)) {
        case D3DCULL_NONE:
            r.cull = GL_NONE;
            break;
        case D3DCULL_CW:
            // With rows top-down, a triangle clockwise on screen has a positive area in GL's
            // terms, so it counts as counter-clockwise there.
            r.cull = GL_FRONT;
            break;
        default:
            r.cull = GL_BACK;
            break;
    }

    if (targetHasDepth_ && s.renderState(D3DRS_ZENABLE) != D3DZB_FALSE) {
        r.depthTest = true;
        r.depthFunc = compareFunc(s.renderState(D3DRS_ZFUNC));
        r.depthWrite = s.renderState(D3DRS_ZWRITEENABLE) != 0;
    }

    if (s.renderState(D3DRS_ALPHABLENDENABLE)) {
        r.blend = true;
        DWORD src = s.renderState(D3DRS_SRCBLEND), dst = s.renderState(D3DRS_DESTBLEND);
        if (src == D3DBLEND_BOTHSRCALPHA) {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        r.srcFactor = blendFactor(src);
        r.dstFactor = blendFactor(dst);
        r.equation = blendEquation(s.renderState(D3DRS_BLENDOP));
    }
    // Targets without alpha keep reading as opaque.
    r.writeAlpha = targetHasAlpha_;
    return r;
}

void GLDevice::Gpu::applyRaster(const RasterState& r) {
    glViewport(r.x, r.y, r.width, r.height);
    glScissor(r.x, r.y, r.width, r.height);
    glDepthRange(r.minZ, r.maxZ);
    glFrontFace(r.clockwiseFront ? GL_CW : GL_CCW);
    if (r.cull == GL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.cull);
    }
    if (r.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(r.depthFunc);
        glDepthMask(r.depthWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (r.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(r.srcFactor, r.dstFactor);
        glBlendEquation(r.equation);
    } else {
        glDisable(GL_BLEND);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, r.writeAlpha ? GL_TRUE : GL_FALSE);
}

void GLDevice::applyTextures(FixedFunctionKey& key, FixedFunctionUniforms& u, DrawTask& task) const {
    const RecordedState& s = state();
    key.stageCount = 0;
    for (int stage = 0; stage < 2; ++stage) {
        const DWORD* t = s.stageStates[stage];
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        Texture* texture = s.textures[stage] ? dynamic_cast<Texture*>(s.textures[stage]) : nullptr;
        GLImage* image = texture ? dynamic_cast<GLImage*>(texture->gpu()) : nullptr;
        bool reads = readsTexture(t[D3DTSS_COLORARG1]) || readsTexture(t[D3DTSS_COLORARG2]) ||
                     readsTexture(t[D3DTSS_ALPHAARG1]) || readsTexture(t[D3DTSS_ALPHAARG2]);
        FixedFunctionKey::Stage& k = key.stages[stage];
        ++key.stageCount;
        if (reads && !image) {
            // Passes its input through: nothing else of the stage matters.
            k.passThrough = 1;
            continue;
        }
        k.colorOp = std::uint8_t(std::min<DWORD>(t[D3DTSS_COLOROP], 255));
        k.colorArg1 = std::uint8_t(t[D3DTSS_COLORARG1] & 0x3F);
        k.colorArg2 = std::uint8_t(t[D3DTSS_COLORARG2] & 0x3F);
        k.alphaOp = std::uint8_t(std::min<DWORD>(t[D3DTSS_ALPHAOP], 255));
        k.alphaArg1 = std::uint8_t(t[D3DTSS_ALPHAARG1] & 0x3F);
        k.alphaArg2 = std::uint8_t(t[D3DTSS_ALPHAARG2] & 0x3F);
        if (!key.samples(stage)) continue;
        k.texCoordIndex = t[D3DTSS_TEXCOORDINDEX] == 1 ? 1 : 0;
        k.transformed = (t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != 0 ? 1 : 0;
        if (k.transformed) std::memcpy(u.texMatrix[stage], &s.textureMatrices[stage], sizeof(float) * 16);
        DrawTask::Stage& bound = task.stages[stage];
        bound.image = image->object();
        const DWORD sampler[6] = {t[D3DTSS_MINFILTER], t[D3DTSS_MAGFILTER], t[D3DTSS_MIPFILTER],
                                  t[D3DTSS_ADDRESSU],  t[D3DTSS_ADDRESSV],  t[D3DTSS_BORDERCOLOR]};
        std::memcpy(bound.sampler, sampler, sizeof(sampler));
    }
}

void GLDevice::Gpu::applySampler(int stage, const DWORD (&key)[6]) {
    if (samplerValid[stage] && std::memcmp(key, samplerKey[stage], sizeof(key)) == 0) return;
    GLuint sm = samplers[stage];
    bool minLinear = key[0] == D3DTEXF_LINEAR || key[0] == D3DTEXF_ANISOTROPIC;
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (key[2] == D3DTEXF_POINT)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (key[2] == D3DTEXF_LINEAR || key[2] == D3DTEXF_ANISOTROPIC)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    bool magLinear = key[1] == D3DTEXF_LINEAR || key[1] == D3DTEXF_ANISOTROPIC;
    glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, addressMode(key[3]));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, addressMode(key[4]));
    D3DCOLOR b = key[5];
    float border[4] = {float((b >> 16) & 0xFF) / 255.0f, float((b >> 8) & 0xFF) / 255.0f,
                       float(b & 0xFF) / 255.0f, float(b >> 24) / 255.0f};
    glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
    std::memcpy(samplerKey[stage], key, sizeof(key));
    samplerValid[stage] = true;
}

void GLDevice::onDraw(const DrawCall& dc) {
    if (!context_->alive()) return;
    const RecordedState& s = state();
    prepareTarget();
    auto task = std::make_shared<DrawTask>();
    task->raster = rasterState();

    FixedFunctionKey& key = task->key;
    FixedFunctionUniforms& u = task->uniforms;
    D3DMATRIX wvp;
    multiply(s.world, s.view, wvp);
    multiply(wvp, s.projection, wvp);
    std::memcpy(u.transform, &wvp, sizeof(u.transform));
    u.pixelShift[0] = 1.0f / float(std::max<DWORD>(s.viewport.Width, 1));
    u.pixelShift[1] = 1.0f / float(std::max<DWORD>(s.viewport.Height, 1));
    // Rows top first in a texture; in the window, whose rows go bottom up, the picture is
    // mirrored so that it shows the right way up.
    u.flipY = windowTarget_ ? 1.0f : -1.0f;
    if (windowTarget_) u.pixelShift[1] = -u.pixelShift[1];
    key.lighting = s.renderState(D3DRS_LIGHTING) ? 1 : 0;
    D3DCOLOR tf = s.renderState(D3DRS_TEXTUREFACTOR);
    u.textureFactor[0] = float((tf >> 16) & 0xFF) / 255.0f;
    u.textureFactor[1] = float((tf >> 8) & 0xFF) / 255.0f;
    u.textureFactor[2] = float(tf & 0xFF) / 255.0f;
    u.textureFactor[3] = float(tf >> 24) / 255.0f;
    DWORD alphaFunc = s.renderState(D3DRS_ALPHATESTENABLE) ? s.renderState(D3DRS_ALPHAFUNC) : D3DCMP_ALWAYS;
    key.alphaFunc = std::uint8_t(alphaFunc >= D3DCMP_NEVER && alphaFunc < D3DCMP_ALWAYS ? alphaFunc : D3DCMP_ALWAYS);
    u.alphaRef = key.alphaFunc == D3DCMP_ALWAYS ? 0 : int(s.renderState(D3DRS_ALPHAREF) & 0xFF);
    if (alphaTestChangesNothing(key.alphaFunc, DWORD(u.alphaRef), s, task->raster.depthTest && task->raster.depthWrite)) {
        key.alphaFunc = D3DCMP_ALWAYS;
        u.alphaRef = 0;
    }
    key.affine = keepsWAtOne(wvp) ? 1 : 0;
    key.whiteDiffuse = !key.lighting && diffuseAllWhite(dc) ? 1 : 0;
    applyTextures(key, u, *task);

    task->stride = GLsizei(dc.stride);
    task->diffuse = dc.layout.diffuse;
    task->texCoords[0] = dc.layout.texCoords[0];
    task->texCoords[1] = dc.layout.texCoords[1];
    task->vertices.assign(dc.vertices, dc.vertices + size_t(dc.vertexRange) * dc.stride);
    task->mode = primitiveMode(dc.type);
    task->elementCount = GLsizei(dc.elementCount);
    task->indexed = dc.indexed;
    if (dc.indexed) {
        task->indices.assign(dc.indices, dc.indices + size_t(dc.elementCount) * dc.indexSize);
        task->indexType = dc.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        task->baseVertex = -GLint(dc.indexBase);
    }
    Gpu* gpu = gpu_;
    context_->post([gpu, task] { gpu->draw(*task); });
    markTargetDrawn();
}

void GLDevice::Gpu::draw(const DrawTask& t) {
    applyRaster(t.raster);
    for (int stage = 0; stage < 2; ++stage) {
        const DrawTask::Stage& s = t.stages[stage];
        if (!s.image) continue;
        glActiveTexture(GLenum(GL_TEXTURE0 + stage));
        glBindTexture(GL_TEXTURE_2D, s.image->name);
        applySampler(stage, s.sampler);
    }
    FixedFunctionProgram* program = programs.get(t.key);
    if (!program) return;
    program->use();
    program->apply(t.uniforms);

    glBindVertexArray(vao);
    size_t voff = stream(GL_ARRAY_BUFFER, vertices, t.vertices.data(), t.vertices.size());
    auto at = [&](int offset) { return reinterpret_cast<const void*>(voff + size_t(offset)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, t.stride, at(0));
    if (t.diffuse >= 0) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, t.stride, at(t.diffuse));
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (int set = 0; set < 2; ++set) {
        GLuint loc = GLuint(2 + set);
        if (t.texCoords[set] >= 0) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, t.stride, at(t.texCoords[set]));
        } else {
            glDisableVertexAttribArray(loc);
            glVertexAttrib4f(loc, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }

    if (t.indexed) {
        size_t ioff = stream(GL_ELEMENT_ARRAY_BUFFER, indices, t.indices.data(), t.indices.size());
        glDrawElementsBaseVertex(t.mode, t.elementCount, t.indexType, reinterpret_cast<const void*>(ioff),
                                 t.baseVertex);
    } else {
        glDrawArrays(t.mode, 0, t.elementCount);
    }
}

void GLDevice::onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) {
    if (!context_->alive()) return;
    if (flags & D3DCLEAR_TARGET) {
        // A clear of the whole target needs none of the pixels before it.
        const Surface* target = renderTarget();
        const bool whole = target && rects.size() == 1 && rects[0].left == 0 && rects[0].top == 0 &&
                           rects[0].right == LONG(target->desc().Width) &&
                           rects[0].bottom == LONG(target->desc().Height);
        if (!whole) prepareTarget();
    }
    GLbitfield mask = 0;
    float rgba[4] = {0, 0, 0, 0};
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // A target without alpha stays opaque, whatever alpha the colour has.
        rgba[0] = float((color >> 16) & 0xFF) / 255.0f;
        rgba[1] = float((color >> 8) & 0xFF) / 255.0f;
        rgba[2] = float(color & 0xFF) / 255.0f;
        rgba[3] = targetHasAlpha_ ? float(color >> 24) / 255.0f : 1.0f;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && targetHasDepth_) mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & D3DCLEAR_STENCIL) && targetHasDepth_) mask |= GL_STENCIL_BUFFER_BIT;
    if (!mask) return;
    std::vector<std::array<GLint, 4>> boxes;
    boxes.reserve(rects.size());
    for (const RECT& r : rects) {
        const GLint y = windowTarget_ ? targetHeight_ - GLint(r.bottom) : GLint(r.top);
        boxes.push_back({GLint(r.left), y, GLint(r.right - r.left), GLint(r.bottom - r.top)});
    }
    Gpu* gpu = gpu_;
    const GLint s = GLint(stencil & 0xFF);
    context_->post([gpu, mask, rgba, z, s, boxes] { gpu->clear(mask, rgba, z, s, boxes); });
    if (flags & D3DCLEAR_TARGET) markTargetDrawn();
}

void GLDevice::Gpu::clear(GLbitfield mask, const float (&color)[4], float z, GLint stencil,
                          const std::vector<std::array<GLint, 4>>& rects) {
    if (mask & GL_COLOR_BUFFER_BIT) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color[0], color[1], color[2], color[3]);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        glStencilMask(0xFF);
        glClearStencil(stencil);
    }
    for (const auto& r : rects) {
        glScissor(r[0], r[1], r[2], r[3]);
        glClear(mask);
    }
}

HRESULT GLDevice::onPresent() {
    if (!context_->alive()) return D3DERR_DEVICELOST;
    Surface* bb = backBuffer();
    GLImage* image = imageOf(bb);
    if (!image) return D3DERR_INVALIDCALL;
    BackBufferPlace& place = *image->backBufferPlace();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(context_->window(), &ww, &wh);
    const bool shown = place.inWindow && UINT(ww) == bb->desc().Width && UINT(wh) == bb->desc().Height;
    if (!shown) {
        if (!place.inTexture) image->copyFromWindow();
        place.inWindow = false;
    }
    Gpu* gpu = gpu_;
    GLImageObject* picture = image->object();
    const int w = int(bb->desc().Width), h = int(bb->desc().Height);
    const std::uint64_t previous = lastPresent_;
    lastPresent_ = context_->post([gpu, picture, shown, w, h, ww, wh] { gpu->present(picture, shown, w, h, ww, wh); });
    // Back to the device's own target: Present's drawing used the window.
    bindTargetFramebuffer();
    // The frame just handed over is submitted while the next one is built; the one before it
    // must be through first, or the game would run ahead of the screen without limit.
    context_->waitFor(previous);
    return D3D_OK;
}

void GLDevice::Gpu::present(GLImageObject* image, bool shown, int width, int height, int windowWidth,
                            int windowHeight) {
    if (!shown) presenter.present(image->name, width, height, windowWidth, windowHeight);
    SDL_GL_SwapWindow(context.window());
    // The frame just presented is rasterised while the next one is submitted. Waiting here for
    // the one before keeps a single frame in the rasteriser: without a wait it queues frames
    // without limit.
    bool previousDone = true;  // before the first frame no buffer has been used
    if (lastFrame) {
        const GLenum waited =
            glClientWaitSync(lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(10) * 1000 * 1000 * 1000);
        previousDone = waited == GL_ALREADY_SIGNALED || waited == GL_CONDITION_SATISFIED;
        glDeleteSync(lastFrame);
    }
    lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The next frame streams into the buffers of the frame just waited for.
    nextFrame(vertices, previousDone);
    nextFrame(indices, previousDone);
    // Back to the device's own state: its draws set the rest themselves.
    glBindSampler(0, samplers[0]);
    glEnable(GL_SCISSOR_TEST);
}

}  // namespace compat::d3d8
