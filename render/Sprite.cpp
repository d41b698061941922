/*
 * Draws rectangular pieces of textures by submitting quads to the engine. A sprite keeps one
 * prepared quad: the constructors and setters fill in texture, texture coordinates and colour, and
 * the render methods write the corner positions, plus second-texture offsets where needed, before
 * submit hands it over. Corners run top left, top right, bottom right, bottom left. texWidth and
 * texHeight are the surface sides the texture coordinates were divided by, so both must change
 * together. fillRect needs no sprite and builds a quad of its own.
 */
#include "render/Sprite.h"

#include "engine/GE_Impl.h"
#include "platform/StringUtils.h"
#include "render/ResourceCache.h"

#include <cmath>

namespace pr {

namespace {

// A surface side usable as a divisor: a texture whose creation failed reports 0.
float usableSide(int side)
{
    return side > 0 ? static_cast<float>(side) : 1.0f;
}

// Multiplies only the alpha byte and truncates: 0x80FFFFFF at factor 0.5 gives 128 * 0.5 = 64, so
// 0x40FFFFFF.
std::uint32_t scaledAlpha(std::uint32_t color, float alphaFactor)
{
    const float a = static_cast<float>(color >> 24) * alphaFactor;
    // Factors above 1 or below 0 (and NaN) must not wrap into the colour bytes.
    std::uint32_t alpha = 0;
    if (a >= 255.0f)
        alpha = 255;
    else if (a > 0.0f)
        alpha = static_cast<std::uint32_t>(a);
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

Sprite::Sprite(const ph::string& textureName)
{
    engine = GE_Acquire();
    initQuad();
    Texture* found = resourceCache ? resourceCache->getTexture(textureName) : nullptr;
    if (found) {
        // Must come before setTextureRegion, which divides by the surface sides that setTexture
        // stores. The region itself uses the image size, which may be smaller than the surface.
        setTexture(found);
        const float w = static_cast<float>(found->imageWidth());
        const float h = static_cast<float>(found->imageHeight());
        setTextureRegion(0, 0, w, h);
        // The hot spot is the image's centre, so render(x, y) centres a sprite made by name on
        // that point; the other constructor leaves it at the top left corner.
        hotX = w / 2;
        hotY = h / 2;
    } else {
        setTextureRegion(0, 0, 1, 1);
        hotX = 0;
        hotY = 0;
    }
}

Sprite::Sprite(Texture* tex, float x, float y, float w, float h)
{
    engine = GE_Acquire();
    // Set before initQuad, which takes the quad's texture handle from this member.
    texture = tex;
    initQuad();
    if (tex) {
        texWidth = usableSide(tex->surfaceWidth());
        texHeight = usableSide(tex->surfaceHeight());
    }
    setTextureRegion(x, y, w, h);
    hotX = 0;
    hotY = 0;
}

Sprite::~Sprite()
{
    // Gives the texture back while the sprite still holds its engine reference.
    texture = nullptr;
    if (engine)
        engine->Interface_Release();
}

void Sprite::initQuad()
{
    for (GE_Vertex& v : quad.v) {
        v.z = 0.5f;
        v.color = 0xFFFFFFFFu;
    }
    quad.blend = GE_BlendFlags::AlphaBlend;
    quad.texture = texture ? texture->getHandle() : nullptr;
    quad.texture2 = nullptr;
    quad.texture2OffsetX = quad.texture2OffsetY = 0.0f;
    quad.texture2ScaleX = quad.texture2ScaleY = 1.0f;
}

void Sprite::submit()
{
    if (engine)
        engine->Gfx_SubmitQuad(&quad);
}

// Computes where sampling of the second texture starts, as a fraction of its surface. With anchor
// 100, scale 2, origin 10 and a 64-pixel side the result is (100 / 2 - 10) / 64 = 0.625. Callers
// check engine and quad.texture2 first, as both are used here untested.
void Sprite::secondTextureOffset(float& ox, float& oy) const
{
    const float w2 = usableSide(engine->Texture_QueryWidth(quad.texture2));
    const float h2 = usableSide(engine->Texture_QueryHeight(quad.texture2));
    ox = (secondAnchorX / quad.texture2ScaleX - secondOriginX) / w2;
    oy = (secondAnchorY / quad.texture2ScaleY - secondOriginY) / h2;
}

void Sprite::render(float x, float y)
{
    const float left = x - hotX, top = y - hotY;
    quad.v[0].x = left;
    quad.v[0].y = top;
    quad.v[1].x = left + rectW;
    quad.v[1].y = top;
    quad.v[2].x = left + rectW;
    quad.v[2].y = top + rectH;
    quad.v[3].x = left;
    quad.v[3].y = top + rectH;
    if (quad.texture2 && engine)
        secondTextureOffset(quad.texture2OffsetX, quad.texture2OffsetY);
    submit();
}

void Sprite::renderAlpha(float x, float y, float alphaFactor)
{
    // One saved colour is enough because setColor gives all four corners the same one. It is put
    // back after the draw, so the fade lasts for this call only.
    const std::uint32_t saved = quad.v[0].color;
    const std::uint32_t drawn = scaledAlpha(saved, alphaFactor);
    for (GE_Vertex& v : quad.v)
        v.color = drawn;
    render(x, y);
    for (GE_Vertex& v : quad.v)
        v.color = saved;
}

void Sprite::renderEx(float x, float y, float rotation, float hscale, float vscale)
{
    // A vscale of 0 means "same as hscale", so uniform scaling needs only one factor.
    if (vscale == 0.0f)
        vscale = hscale;
    // Corners are taken relative to the hot spot, which makes it the fixed point of both scaling
    // and rotation and places it at (x, y).
    const float left = -hotX * hscale;
    const float top = -hotY * vscale;
    const float right = (rectW - hotX) * hscale;
    const float bottom = (rectH - hotY) * vscale;

    float cs = 1.0f, sn = 0.0f;
    if (rotation != 0.0f) {
        cs = std::cos(rotation);
        sn = std::sin(rotation);
        const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int i = 0; i < 4; ++i) {
            const float a = corners[i][0], b = corners[i][1];
            // Standard rotation in radians. At a quarter turn the offset (10, 0) becomes (0, 10),
            // which lies towards the bottom edge.
            quad.v[i].x = x + a * cs - b * sn;
            quad.v[i].y = y + a * sn + b * cs;
        }
    } else {
        quad.v[0].x = x + left;
        quad.v[0].y = y + top;
        quad.v[1].x = x + right;
        quad.v[1].y = y + top;
        quad.v[2].x = x + right;
        quad.v[2].y = y + bottom;
        quad.v[3].x = x + left;
        quad.v[3].y = y + bottom;
    }
    if (quad.texture2 && engine) {
        float ox, oy;
        secondTextureOffset(ox, oy);
        if (rotation != 0.0f) {
            // The offset is turned by the same angle as the corners; cs and sn are only computed
            // for a nonzero rotation.
            quad.texture2OffsetX = ox * cs - oy * sn;
            quad.texture2OffsetY = ox * sn + oy * cs;
        } else {
            quad.texture2OffsetX = ox;
            quad.texture2OffsetY = oy;
        }
    }
    submit();
}

void Sprite::renderStretch(float x1, float y1, float x2, float y2)
{
    quad.v[0].x = x1;
    quad.v[0].y = y1;
    quad.v[1].x = x2;
    quad.v[1].y = y1;
    quad.v[2].x = x2;
    quad.v[2].y = y2;
    quad.v[3].x = x1;
    quad.v[3].y = y2;
    // An empty target in either direction would divide by zero below; the quad is then submitted
    // with its previous second-texture offsets.
    if (quad.texture2 && engine && x2 != x1 && y2 != y1) {
        const float w1 = usableSide(engine->Texture_QueryWidth(quad.texture));
        const float h1 = usableSide(engine->Texture_QueryHeight(quad.texture));
        const float w2 = usableSide(engine->Texture_QueryWidth(quad.texture2));
        const float h2 = usableSide(engine->Texture_QueryHeight(quad.texture2));
        // Texels of the first texture per unit of target: a 64-texel region stretched over 128
        // units gives 0.5. With anchor 10, origin 1 and a 64-pixel second texture, the offset is
        // 0.5 * (10 - 1 / 0.5) / 64 = 0.0625.
        const float su = w1 * (quad.v[1].tx - quad.v[0].tx) / (x2 - x1);
        const float sv = h1 * (quad.v[2].ty - quad.v[1].ty) / (y2 - y1);
        if (su != 0.0f && sv != 0.0f) {
            quad.texture2OffsetX = su * (secondAnchorX - secondOriginX / su) / w2;
            quad.texture2OffsetY = sv * (secondAnchorY - secondOriginY / sv) / h2;
        }
    }
    submit();
}

void Sprite::renderStretchAlpha(float x1, float y1, float x2, float y2, float alphaFactor)
{
    const std::uint32_t saved = quad.v[0].color;
    const std::uint32_t drawn = scaledAlpha(saved, alphaFactor);
    for (GE_Vertex& v : quad.v)
        v.color = drawn;
    renderStretch(x1, y1, x2, y2);
    for (GE_Vertex& v : quad.v)
        v.color = saved;
}

void Sprite::setTexture(Texture* newTexture)
{
    texture = newTexture;  // retains the new one before releasing the old
    quad.texture = newTexture ? newTexture->getHandle() : nullptr;
    const float w = newTexture ? usableSide(newTexture->surfaceWidth()) : 1.0f;
    const float h = newTexture ? usableSide(newTexture->surfaceHeight()) : 1.0f;
    // Keeps the region on the same texels when the surface size changes: tx 0.5 on a 64-wide
    // surface is texel 32, and becomes 0.25 on a 128-wide one. texWidth and texHeight are updated
    // only after the loop, which still needs the old values.
    if (w != texWidth || h != texHeight) {
        for (GE_Vertex& v : quad.v) {
            v.tx = v.tx * texWidth / w;
            v.ty = v.ty * texHeight / h;
        }
        texWidth = w;
        texHeight = h;
    }
}

void Sprite::setTextureRegion(float x, float y, float w, float h)
{
    rectX = x;
    rectY = y;
    rectW = w;
    rectH = h;
    // Converts pixels to fractions of the surface: x 32 and w 16 on a 64-wide surface give 0.5 to
    // 0.75.
    const float u0 = x / texWidth, u1 = (x + w) / texWidth;
    const float v0 = y / texHeight, v1 = (y + h) / texHeight;
    quad.v[0].tx = u0;
    quad.v[0].ty = v0;
    quad.v[1].tx = u1;
    quad.v[1].ty = v0;
    quad.v[2].tx = u1;
    quad.v[2].ty = v1;
    quad.v[3].tx = u0;
    quad.v[3].ty = v1;
}

bool Sprite::testPixel(float x, float y) const
{
    if (!texture)
        return false;
    // x and y count from the region's top left corner, not the hot spot. Written as a negated test
    // so that NaN is rejected too.
    if (!(x >= 0.0f && x < rectW && y >= 0.0f && y < rectH))
        return false;
    const int sw = texture->surfaceWidth(), sh = texture->surfaceHeight();
    if (sw <= 0 || sh <= 0)
        return false;
    // Turns the point back into surface pixels: a region starting at 0.5 of a 64-wide surface and
    // x 5 give pixel 37.
    float tx = texWidth * quad.v[0].tx + x;
    float ty = texHeight * quad.v[0].ty + y;
    // Rectangles reaching past the surface (wrapped textures) read from the start again.
    if (tx >= static_cast<float>(sw))
        tx = std::fmod(tx, static_cast<float>(sw));
    if (ty >= static_cast<float>(sh))
        ty = std::fmod(ty, static_cast<float>(sh));
    return texture->isOpaqueAt(ph::Vector<int>(static_cast<int>(tx), static_cast<int>(ty)), 1);
}

void Sprite::copyQuad(GE_Quad* out) const
{
    if (!out)
        return;
    *out = quad;
    out->v[1].x = rectW;
    out->v[2].x = rectW;
    out->v[2].y = rectH;
    out->v[3].y = rectH;
}

void Sprite::generateAlphaTestCache(int value)
{
    if (texture)
        texture->generateAlphaTestCache(value);
}

void Sprite::SetColor(const ph::string& text)
{
    // Starts at 0, so the colour is defined even if the parser stores nothing.
    unsigned int value = 0;
    ph::parseHex(text, value);
    setColor(value);
}

void Sprite::setColor(std::uint32_t argb)
{
    for (GE_Vertex& v : quad.v)
        v.color = argb;
}

ph::string Sprite::GetColorStr() const
{
    return ph::toHexString(quad.v[0].color);
}

void fillRect(const ph::Rect_t<float>& rect, std::uint32_t argbColor)
{
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;
    GE_Quad q;
    const float x1 = rect.origin.x, y1 = rect.origin.y;
    // The size is added to the origin, so a rectangle at 10 with width 30 reaches 40.
    const float x2 = x1 + rect.size.x, y2 = y1 + rect.size.y;
    q.v[0].x = x1;
    q.v[0].y = y1;
    q.v[1].x = x2;
    q.v[1].y = y1;
    q.v[2].x = x2;
    q.v[2].y = y2;
    q.v[3].x = x1;
    q.v[3].y = y2;
    for (GE_Vertex& v : q.v) {
        v.z = 0.0f;
        v.color = argbColor;
    }
    q.texture = nullptr;
    q.blend = GE_BlendFlags::ColorAdd | GE_BlendFlags::AlphaBlend;
    engine->Gfx_SubmitQuad(&q);
    engine->Interface_Release();
}

}  // namespace pr
