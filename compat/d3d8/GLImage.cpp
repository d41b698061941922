/*
 * Keeps a GL texture or renderbuffer in step with the CPU copy of a surface. After a CPU write the
 * changed pixels are converted to B,G,R,A on the calling thread and posted as an upload; drawing
 * on the GPU only sets a flag, and the pixels are read back when the CPU next needs them. For a
 * back buffer, a shared place record says whether the window, the texture or both are current, and
 * a flipping blit copies between them. Uploads and blits are queued in order on the context's
 * thread, while the read-back makes the caller wait.
 */
#include "compat/d3d8/GLImage.h"

#include "compat/d3d8/PixelFormat.h"
#include "compat/d3d8/Surface.h"
#include "compat/d3d8/Texture.h"

#include <algorithm>
#include <cstring>

namespace compat::d3d8 {

namespace {

// Copies `w` x `h` pixels between the window's framebuffer (rows bottom-up) and `texture`
// (rows top-down), in the direction `toWindow` gives. GL thread.
void blitWindow(GLContext& context, GLuint texture, GLint w, GLint h, bool toWindow) {
    // The texture is hung on the context's helper framebuffer, and the window is framebuffer 0;
    // the direction only decides which of them is read.
    const GLenum textureSide = toWindow ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    const GLenum windowSide = toWindow ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glBindFramebuffer(windowSide, 0);
    glBindFramebuffer(textureSide, context.readFramebuffer());
    glFramebufferTexture2D(textureSide, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The scissor box would clip the blit. The test is left enabled afterwards whatever it was
    // before, and the colour mask is left fully open.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The destination runs from y = h down to 0, which turns the rows over: with h = 480, source
    // row 0 lands in row 479. Flipping is its own inverse, so the same call serves both
    // directions.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    // Detached so that the helper framebuffer does not keep hold of a texture that may be deleted
    // later.
    glFramebufferTexture2D(textureSide, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
}

}  // namespace

GLImage::GLImage(GLContextPtr context, Texture& texture)
    : context_(std::move(context)), texture_(&texture) {
    create(texture.levelCount());
}

GLImage::GLImage(GLContextPtr context, Surface& surface)
    : context_(std::move(context)), surface_(&surface) {
    create(1);
}

// A standalone surface has level 0 only; asking it for another level gives null.
Surface* GLImage::levelSurface(UINT level) const {
    return texture_ ? texture_->level(level) : (level == 0 ? surface_ : nullptr);
}

void GLImage::create(UINT levels) {
    object_ = new GLImageObject;
    GLImageObject* o = object_;
    Surface* top = levelSurface(0);
    const D3DSURFACE_DESC& d = top->desc();
    if (PixelFormat::isDepth(d.Format)) {
        o->renderbuffer = true;
        // Depth formats that match none of the cases below get 16 bits.
        GLenum internal = GL_DEPTH_COMPONENT16;
        if (PixelFormat::hasStencil(d.Format))
            internal = GL_DEPTH24_STENCIL8;
        else if (d.Format == D3DFMT_D24X8)
            internal = GL_DEPTH_COMPONENT24;
        else if (d.Format == D3DFMT_D32)
            internal = GL_DEPTH_COMPONENT32;
        const GLsizei w = GLsizei(d.Width), h = GLsizei(d.Height);
        context_->post([o, internal, w, h] {
            glGenRenderbuffers(1, &o->name);
            glBindRenderbuffer(GL_RENDERBUFFER, o->name);
            glRenderbufferStorage(GL_RENDERBUFFER, internal, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
        });
        // Depth images stop here: their contents are never uploaded from the CPU copy.
        return;
    }
    // The sizes are gathered here and captured by value, so the task need not touch the surfaces
    // from the GL thread.
    std::vector<std::pair<GLsizei, GLsizei>> sizes;
    for (UINT level = 0; level < levels; ++level) {
        const D3DSURFACE_DESC& ld = levelSurface(level)->desc();
        sizes.emplace_back(GLsizei(ld.Width), GLsizei(ld.Height));
    }
    const bool opaque = !PixelFormat::hasAlpha(d.Format);
    context_->post([o, sizes, opaque] {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &o->name);
        glBindTexture(GL_TEXTURE_2D, o->name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // The default maximum level is far higher, and a texture with a partial mipmap chain would
        // then be incomplete for mipmapped filters. Three levels give a maximum of 2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(sizes.size()) - 1);
        if (opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        for (size_t level = 0; level < sizes.size(); ++level)
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, sizes[level].first, sizes[level].second, 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    });
    // The storage made above has undefined contents. These uploads are queued behind the task that
    // makes it, so the name is set by the time they run.
    for (UINT level = 0; level < levels; ++level) {
        const D3DSURFACE_DESC& ld = levelSurface(level)->desc();
        upload(level, RECT{0, 0, LONG(ld.Width), LONG(ld.Height)});
    }
}

GLImage::~GLImage() {
    // The object goes with the last task that can still use it.
    std::shared_ptr<GLImageObject> o(object_);
    // Earlier tasks hold the bare pointer. They are queued ahead of this one, and its share in the
    // record keeps that pointer valid until they are done.
    context_->post([o] {
        if (!o->name) return;
        if (o->renderbuffer)
            glDeleteRenderbuffers(1, &o->name);
        else
            glDeleteTextures(1, &o->name);
    });
}

void GLImage::upload(UINT level, RECT r) {
    Surface* s = levelSurface(level);
    if (!s || !s->hasStorage()) return;
    const D3DSURFACE_DESC& d = s->desc();
    const D3DFORMAT f = d.Format;
    // Such formats can only be decoded in blocks of 4 x 4. In a level 10 wide, dirty columns 5 to
    // 9 widen to 4 to 12, and the right edge is then cut back to 10.
    if (PixelFormat::isBlockCompressed(f)) {
        // Whole blocks are decoded; cut to the level at its edges.
        r.left &= ~3;
        r.top &= ~3;
        r.right = std::min(LONG(d.Width), (r.right + 3) & ~3);
        r.bottom = std::min(LONG(d.Height), (r.bottom + 3) & ~3);
    }
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
    if (!w || !h) return;
    // The GL thread gets its own copy: the CPU copy may be written again before it runs.
    std::vector<BYTE> pixels(size_t(w) * h * 4);
    // X8R8G8B8 render targets go through the conversion so that their alpha is stored as
    // opaque: blending with the destination alpha must see 1 there.
    const bool direct = f == D3DFMT_A8R8G8B8 || (f == D3DFMT_X8R8G8B8 && !s->isRenderTarget());
    if (direct) {
        // Source rows are pitch bytes apart, while the copy is packed at w * 4 bytes, so the rows
        // are copied one by one.
        const BYTE* p = s->bits() + size_t(r.top) * s->pitch() + size_t(r.left) * 4;
        for (UINT y = 0; y < h; ++y) std::memcpy(&pixels[size_t(y) * w * 4], p + size_t(y) * s->pitch(), size_t(w) * 4);
    } else {
        PixelFormat::toBgra(f, s->bits(), s->pitch(), UINT(r.left), UINT(r.top), w, h, pixels.data(), w * 4);
    }
    // Shared so that copying the task does not copy the pixels; the buffer goes with the last copy
    // of the task.
    auto data = std::make_shared<std::vector<BYTE>>(std::move(pixels));
    GLImageObject* o = object_;
    context_->post([o, level, r, w, h, data] {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, o->name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, GLsizei(w), GLsizei(h), GL_BGRA,
                        GL_UNSIGNED_BYTE, data->data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    });
}

// The flag is set once the copy is queued, not when it has run: tasks posted later come after it
// and find the texture current. The window's flag stays as it is, so both places can be current at
// once.
void GLImage::copyFromWindow() {
    postWindowCopy(false);
    if (place_) place_->inTexture = true;
}

void GLImage::copyToWindow() {
    postWindowCopy(true);
    if (place_) place_->inWindow = true;
}

void GLImage::postWindowCopy(bool toWindow) {
    const D3DSURFACE_DESC& d = levelSurface(0)->desc();
    GLContext* context = context_.get();
    GLImageObject* o = object_;
    const GLint w = GLint(d.Width), h = GLint(d.Height);
    context_->post([context, o, w, h, toWindow] { blitWindow(*context, o->name, w, h, toWindow); });
}

void GLImage::afterCpuWrite(UINT level, const RECT& dirty) {
    // Depth images have no upload, and without a living context there is nothing to post to.
    if (object_->renderbuffer || !context_->alive()) return;
    // The texture gets the new pixels; the window catches up before the next draw into it.
    if (place_ && level == 0) place_->inWindow = false;
    upload(level, dirty);
}

// Brings the CPU copy up to date if level 0 was drawn into since the last read-back. Otherwise it
// returns at once, so repeated locks do not stall on the GL thread.
void GLImage::beforeCpuAccess(UINT level) {
    if (!gpuNewer_ || level != 0 || object_->renderbuffer) return;
    // The read-back below takes its pixels from the texture, so those that are only in the window
    // must be fetched first; the queue keeps the two in order.
    if (place_ && !place_->inTexture && context_->alive()) copyFromWindow();
    gpuNewer_ = false;
    Surface* s = levelSurface(0);
    if (!s || !s->hasStorage() || !context_->alive()) return;
    GLContext* context = context_.get();
    GLImageObject* o = object_;
    // The device's thread waits, so the read-back may write the CPU copy directly.
    context_->call([context, o, s] {
        const D3DSURFACE_DESC& d = s->desc();
        GLint previousRead = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, context->readFramebuffer());
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o->name, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (d.Format == D3DFMT_A8R8G8B8 || d.Format == D3DFMT_X8R8G8B8) {
            // Lets GL write rows at the surface's own pitch. The length counts pixels, so a pitch
            // of 2560 bytes gives 640; it goes back to 0 so that later reads are packed again.
            glPixelStorei(GL_PACK_ROW_LENGTH, GLint(s->pitch() / 4));
            glReadPixels(0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_BGRA, GL_UNSIGNED_BYTE, s->bits());
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        } else {
            // Other formats cannot take B,G,R,A bytes directly, so the pixels are read into a
            // packed buffer and converted from there.
            std::vector<BYTE> scratch(size_t(d.Width) * d.Height * 4);
            glReadPixels(0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_BGRA, GL_UNSIGNED_BYTE, scratch.data());
            PixelFormat::fromBgra(d.Format, scratch.data(), d.Width * 4, d.Width, d.Height, s->bits(), s->pitch());
        }
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    });
}

}  // namespace compat::d3d8
