#include "compat/d3d8/GLImage.h"

#include "compat/d3d8/PixelFormat.h"
#include "compat/d3d8/Surface.h"
#include "compat/d3d8/Texture.h"

#include <algorithm>

namespace compat::d3d8 {

GLImage::GLImage(GLContextPtr context, Texture& texture)
    : context_(std::move(context)), texture_(&texture) {
    create(texture.levelCount());
}

GLImage::GLImage(GLContextPtr context, Surface& surface)
    : context_(std::move(context)), surface_(&surface) {
    create(1);
}

Surface* GLImage::levelSurface(UINT level) const {
    return texture_ ? texture_->level(level) : (level == 0 ? surface_ : nullptr);
}

void GLImage::create(UINT levels) {
    Surface* top = levelSurface(0);
    const D3DSURFACE_DESC& d = top->desc();
    if (PixelFormat::isDepth(d.Format)) {
        renderbuffer_ = true;
        GLenum internal = GL_DEPTH_COMPONENT16;
        if (PixelFormat::hasStencil(d.Format))
            internal = GL_DEPTH24_STENCIL8;
        else if (d.Format == D3DFMT_D24X8)
            internal = GL_DEPTH_COMPONENT24;
        else if (d.Format == D3DFMT_D32)
            internal = GL_DEPTH_COMPONENT32;
        glGenRenderbuffers(1, &name_);
        glBindRenderbuffer(GL_RENDERBUFFER, name_);
        glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(d.Width), GLsizei(d.Height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return;
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
    if (!PixelFormat::hasAlpha(d.Format)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    for (UINT level = 0; level < levels; ++level) {
        const D3DSURFACE_DESC& ld = levelSurface(level)->desc();
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(ld.Width), GLsizei(ld.Height), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        upload(level, RECT{0, 0, LONG(ld.Width), LONG(ld.Height)});
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

GLImage::~GLImage() {
    if (!name_ || !context_->makeCurrent()) return;
    if (renderbuffer_)
        glDeleteRenderbuffers(1, &name_);
    else
        glDeleteTextures(1, &name_);
}

void GLImage::upload(UINT level, RECT r) {
    Surface* s = levelSurface(level);
    if (!s || !s->hasStorage()) return;
    const D3DSURFACE_DESC& d = s->desc();
    const D3DFORMAT f = d.Format;
    if (PixelFormat::isBlockCompressed(f)) {
        // Whole blocks are decoded; cut to the level at its edges.
        r.left &= ~3;
        r.top &= ~3;
        r.right = std::min(LONG(d.Width), (r.right + 3) & ~3);
        r.bottom = std::min(LONG(d.Height), (r.bottom + 3) & ~3);
    }
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
    if (!w || !h) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // X8R8G8B8 render targets go through the conversion so that their alpha is stored as
    // opaque: blending with the destination alpha must see 1 there.
    const bool direct = f == D3DFMT_A8R8G8B8 || (f == D3DFMT_X8R8G8B8 && !s->isRenderTarget());
    if (direct) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(s->pitch() / 4));
        const BYTE* p = s->bits() + size_t(r.top) * s->pitch() + size_t(r.left) * 4;
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, GLsizei(w), GLsizei(h), GL_BGRA,
                        GL_UNSIGNED_BYTE, p);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    scratch_.resize(size_t(w) * h * 4);
    PixelFormat::toBgra(f, s->bits(), s->pitch(), UINT(r.left), UINT(r.top), w, h, scratch_.data(),
                        w * 4);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, GLsizei(w), GLsizei(h), GL_BGRA,
                    GL_UNSIGNED_BYTE, scratch_.data());
}

void GLImage::copyFromWindow() {
    const D3DSURFACE_DESC& d = levelSurface(0)->desc();
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->readFramebuffer());
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    const GLint w = GLint(d.Width), h = GLint(d.Height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    if (place_) place_->inTexture = true;
}

void GLImage::copyToWindow() {
    const D3DSURFACE_DESC& d = levelSurface(0)->desc();
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_->readFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLint w = GLint(d.Width), h = GLint(d.Height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    if (place_) place_->inWindow = true;
}

void GLImage::afterCpuWrite(UINT level, const RECT& dirty) {
    if (renderbuffer_ || !context_->makeCurrent()) return;
    // The texture gets the new pixels; the window catches up before the next draw into it.
    if (place_ && level == 0) place_->inWindow = false;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    upload(level, dirty);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void GLImage::beforeCpuAccess(UINT level) {
    if (!gpuNewer_ || level != 0 || renderbuffer_) return;
    if (place_ && !place_->inTexture && context_->makeCurrent()) copyFromWindow();
    gpuNewer_ = false;
    Surface* s = levelSurface(0);
    if (!s || !s->hasStorage() || !context_->makeCurrent()) return;
    const D3DSURFACE_DESC& d = s->desc();
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_->readFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (d.Format == D3DFMT_A8R8G8B8 || d.Format == D3DFMT_X8R8G8B8) {
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(s->pitch() / 4));
        glReadPixels(0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_BGRA, GL_UNSIGNED_BYTE, s->bits());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else {
        scratch_.resize(size_t(d.Width) * d.Height * 4);
        glReadPixels(0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_BGRA, GL_UNSIGNED_BYTE,
                     scratch_.data());
        PixelFormat::fromBgra(d.Format, scratch_.data(), d.Width * 4, d.Width, d.Height, s->bits(),
                              s->pitch());
    }
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
}

}  // namespace compat::d3d8
