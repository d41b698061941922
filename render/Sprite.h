#pragma once
// pr::Sprite: a textured quad with a texture rectangle and a hot spot, drawn through the
// engine's quad batch. pr::fillRect: an untextured filled rectangle.
//
// Vertices are numbered top-left, top-right, bottom-right, bottom-left. A sprite made from a
// name that gives no texture still draws (an untextured, white quad) and testPixel answers
// false. Owners that use a second texture set quad.texture2 and the second-texture origin and
// anchor fields directly; render, renderEx and renderStretch then compute its offset.

#include "engine/GE_Quad.h"
#include "platform/Rect.h"
#include "platform/RefCounter.h"
#include "platform/String.h"
#include "render/Texture.h"

#include <cstdint>

class GE_Impl;

namespace pr {

class Sprite : public ph::RefCounter {
public:
    // The cached texture of that name (pr::ResourceCache), the whole image as the rectangle and
    // the hot spot at its centre; without a texture the rectangle (0, 0, 1, 1), hot spot (0, 0).
    explicit Sprite(const ph::string& textureName);
    // The rectangle (x, y, w, h) of the texture (which may be null), hot spot (0, 0).
    Sprite(Texture* texture, float x, float y, float w, float h);
    ~Sprite() override;

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    void render(float x, float y);
    // Vertex 0's colour with its alpha scaled by alphaFactor (clamped to 0..255) for this draw.
    void renderAlpha(float x, float y, float alphaFactor);
    // vscale 0 means vscale = hscale. Rotation in radians about (x, y), the hot spot's place.
    void renderEx(float x, float y, float rotation, float hscale = 1.0f, float vscale = 0.0f);
    void renderStretch(float x1, float y1, float x2, float y2);
    void renderStretchAlpha(float x1, float y1, float x2, float y2, float alphaFactor);

    // Retains the new texture; texture coordinates are rescaled so the same texels stay shown
    // when the surface size changes.
    void setTexture(Texture* newTexture);
    void setTextureRegion(float x, float y, float w, float h);
    // Local pixel (0 <= x < w, 0 <= y < h) of the rectangle is opaque (alpha >= 1).
    bool testPixel(float x, float y) const;
    // The quad as last placed, with x of vertices 1 and 2 set to the rectangle width and y of
    // vertices 2 and 3 to its height.
    void copyQuad(GE_Quad* out) const;
    void generateAlphaTestCache(int value);

    // ---- script-level accessors --------------------------------------------------------
    void SetHotSpot(float x, float y) { hotX = x; hotY = y; }
    void SetBlendMode(int blend) { quad.blend = blend; }
    int GetBlendMode() const { return quad.blend; }
    float GetWidth() const { return rectW; }
    float GetHeight() const { return rectH; }
    float GetHotX() const { return hotX; }
    float GetHotY() const { return hotY; }
    // ARGB of vertex 0.
    std::uint32_t GetColor() const { return quad.v[0].color; }
    // Hexadecimal text (ph::parseHex, from 0) as the colour of all four vertices.
    void SetColor(const ph::string& text);
    void setColor(std::uint32_t argb);
    // Eight upper-case hexadecimal digits of vertex 0's colour.
    ph::string GetColorStr() const;

    Texture* getTexture() const { return texture.get(); }
    GE_Impl* getEngine() const { return engine; }

    GE_Quad quad;
    float rectX = 0, rectY = 0, rectW = 0, rectH = 0;  // texture rectangle, texels
    float texWidth = 1, texHeight = 1;                 // surface size the coordinates refer to
    float hotX = 0, hotY = 0;
    float secondOriginX = 0, secondOriginY = 0;
    float secondAnchorX = 0, secondAnchorY = 0;
    ph::Pointer<Texture> texture;

protected:
    GE_Impl* engine = nullptr;

private:
    void initQuad();
    void submit();
    void secondTextureOffset(float& ox, float& oy) const;
};

// An untextured quad over the rectangle, every vertex with the colour and z 0, blend
// ColorAdd | AlphaBlend.
void fillRect(const ph::Rect_t<float>& rect, std::uint32_t argbColor);

}  // namespace pr
