#pragma once
// Up to 500 particles emitted from a moving point and drawn with one sprite, driven by a
// preset file whose first 128 bytes are the little-endian preset record.

#include <cstddef>
#include <cstdint>

namespace pr {
class Sprite;
}
class GE_Impl;

struct GE_ColorRGBA {
    float r, g, b, a;  // 0..1
    // trunc(a * 255) << 24 | trunc(r * 255) << 16 | trunc(g * 255) << 8 | trunc(b * 255), each
    // channel clamped to 0..255.
    std::uint32_t toArgb() const;
};

struct GE_Rect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty = true;
    // An empty box becomes the point; otherwise the box grows to include it.
    void extend(float x, float y);
    void clear() { x1 = y1 = x2 = y2 = 0; empty = true; }
};

struct GE_ParticlePreset {
    pr::Sprite* sprite;  // the drawing sprite (not stored in the file)
    std::int32_t emission;  // particles per second
    float lifetime;         // seconds the system emits; -1 = continuously
    float particleLifeMin, particleLifeMax;
    float direction;  // radians; 0 points up the screen
    float spread;     // radians, full width of the cone
    bool relative;    // direction relative to the emitter's movement
    float speedMin, speedMax;
    float gravityMin, gravityMax;
    float radialAccelMin, radialAccelMax;
    float tangentialAccelMin, tangentialAccelMax;
    float sizeStart, sizeEnd, sizeVariation;
    float spinStart, spinEnd, spinVariation;
    GE_ColorRGBA colorStart;  // a start red below 0: keep the sprite's colour, animate alpha
    GE_ColorRGBA colorEnd;
    float colorVariation, alphaVariation;

    static constexpr std::size_t fileSize = 128;

    // Reads the record from the first 128 bytes (little-endian). False, leaving out zeroed,
    // when fewer bytes are given.
    static bool parse(const void* bytes, std::size_t size, GE_ParticlePreset& out);
};

struct GE_Particle {
    float x, y;
    float velocityX, velocityY;
    float gravity;
    float radialAccel;
    float tangentialAccel;
    float spin, spinDelta;
    float size, sizeDelta;
    GE_ColorRGBA color, colorDelta;
    float age;
    float lifetime;
};

class GE_ParticleSystem {
public:
    static constexpr int maxParticles = 500;
    static constexpr float stopped = -2.0f;     // age of a stopped system
    static constexpr float continuous = -1.0f;  // age of a system that runs until stopped

    // Loads the preset through the engine's resources. A preset that cannot be loaded or is
    // shorter than its record gives a zeroed preset (an error record says why); the system
    // is stopped either way.
    GE_ParticleSystem(const char* presetPath, pr::Sprite* sprite);
    ~GE_ParticleSystem();

    GE_ParticleSystem(const GE_ParticleSystem&) = delete;
    GE_ParticleSystem& operator=(const GE_ParticleSystem&) = delete;

    void update(float dt);
    // moveParticles: live particles and the previous position move along. Otherwise the
    // previous position is the old current one while running, or the new one while stopped
    // (a stopped system leaves no trail).
    void moveTo(float x, float y, bool moveParticles);

    // Draws every live particle with the preset's sprite (pr::Sprite::renderEx), its four
    // vertex colours set per particle and restored afterwards. A template so that the engine
    // needs no link to the renderer; callers include the sprite's header.
    template <class SpriteT = pr::Sprite>
    void render();

    // The colour a particle is drawn with, given the sprite's own colour (vertex 0).
    std::uint32_t particleColor(const GE_Particle& particle, std::uint32_t spriteColor) const;

    GE_ParticlePreset preset;
    float age;  // stopped (-2), continuous (-1), or seconds since the start
    float emissionResidue;
    float prevX, prevY;
    float currentX, currentY;
    float offsetX, offsetY;  // added to every particle position when drawing
    float scale;             // applied to positions and sizes when drawing
    int liveCount;
    GE_Rect boundingBox;
    bool trackBoundingBox;  // rebuild boundingBox from the particles on every update
    float alpha;            // multiplied into the particle alpha when drawing with preset colours
    GE_Particle particles[maxParticles];

private:
    GE_Impl* engine;
};

template <class SpriteT>
void GE_ParticleSystem::render()
{
    if (liveCount <= 0 || !preset.sprite)
        return;
    SpriteT* sprite = static_cast<SpriteT*>(static_cast<void*>(preset.sprite));
    const std::uint32_t original = sprite->quad.v[0].color;
    for (int i = 0; i < liveCount; ++i) {
        const GE_Particle& p = particles[i];
        const std::uint32_t color = particleColor(p, original);
        for (auto& vertex : sprite->quad.v)
            vertex.color = color;
        sprite->renderEx(offsetX + scale * p.x, offsetY + scale * p.y, p.spin * p.age, p.size * scale, 0.0f);
    }
    for (auto& vertex : sprite->quad.v)
        vertex.color = original;
}
