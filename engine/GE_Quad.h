#pragma once
// The records every drawing client fills and hands to GE_Impl::Gfx_SubmitQuad: a vertex with two
// sets of texture coordinates, a quad of four of them with its textures and blend flags.

#include <cstdint>

struct IDirect3DTexture8;

// 32 bytes, the vertex format XYZ | DIFFUSE | TEX2 of the batch.
struct GE_Vertex {
    float x, y, z;        // screen pixels; z in 0..1
    std::uint32_t color;  // ARGB
    float tx, ty;         // stage-0 texture coordinates
    float tx2, ty2;       // stage-1 texture coordinates
};
static_assert(sizeof(GE_Vertex) == 32, "the vertex buffer stride is 32 bytes");

// A quad's blend bits.
struct GE_BlendFlags {
    enum : int {
        ColorAdd = 0x1,    // stage-0 colour = texture + diffuse instead of texture * diffuse
        AlphaBlend = 0x2,  // destination INVSRCALPHA (normal blending); without it ONE (additive)
        ZWrite = 0x4,      // depth writes on
        Custom = 0x8,      // explicit factors from the bits below

        // Source factor n (the D3DBLEND value 1..10) is the lowest set bit 0x10 << (n - 1).
        SrcZero = 0x10,
        SrcOne = 0x20,
        SrcSrcColor = 0x40,
        SrcInvSrcColor = 0x80,
        SrcSrcAlpha = 0x100,
        SrcInvSrcAlpha = 0x200,
        SrcDestAlpha = 0x400,
        SrcInvDestAlpha = 0x800,
        SrcDestColor = 0x1000,
        SrcInvDestColor = 0x2000,
        // Destination factor n likewise from 0x4000 << (n - 1).
        DestZero = 0x4000,
        DestOne = 0x8000,
        DestSrcColor = 0x10000,
        DestInvSrcColor = 0x20000,
        DestSrcAlpha = 0x40000,
        DestInvSrcAlpha = 0x80000,
        DestDestAlpha = 0x100000,
        DestInvDestAlpha = 0x200000,
        DestDestColor = 0x400000,
        DestInvDestColor = 0x800000,

        // The values the program's own drawing uses.
        Sprite = AlphaBlend,
        FilledRect = ColorAdd | AlphaBlend,
    };
};

// A triangle of the (unused by the program) triangle batch.
struct GE_Triangle {
    GE_Vertex v[3];
    IDirect3DTexture8* texture;
    int blend;
};

struct GE_Quad {
    // Top-left, top-right, bottom-right, bottom-left; drawn as the triangles 0-1-2 and 2-3-0.
    GE_Vertex v[4];
    IDirect3DTexture8* texture;   // stage 0, or null for an untextured quad
    int blend;                    // GE_BlendFlags
    IDirect3DTexture8* texture2;  // stage 1, or null for none
    // Stage-1 coordinates become (tx2 * sx - texture2OffsetX, ty2 * sy - texture2OffsetY), the
    // factors coming from the two textures' sizes and this scale.
    float texture2OffsetX, texture2OffsetY;
    float texture2ScaleX, texture2ScaleY;

    // Everything zero except the second-texture scale, which is 1.
    GE_Quad()
        : v{}, texture(nullptr), blend(0), texture2(nullptr), texture2OffsetX(0.0f),
          texture2OffsetY(0.0f), texture2ScaleX(1.0f), texture2ScaleY(1.0f)
    {
    }
};
