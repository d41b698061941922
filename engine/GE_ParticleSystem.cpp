/*
 * Decodes a 128-byte preset record and simulates the particles it describes. The constructor loads
 * the preset and leaves the system stopped; setting age to 0 or to continuous starts emission.
 * Live particles fill the first liveCount slots of a fixed array, so particles join and leave at
 * its end. The previous and current positions span the emitter's path since the last update, and
 * update scatters new particles along it; moveTo therefore goes before the update that should see
 * the new position.
 */
#include "engine/GE_ParticleSystem.h"

#include "engine/GE_Impl.h"
#include "platform/LogRecord.h"

#include <cmath>
#include <cstring>

namespace {

const float pi = 3.14159265358979323846f;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// 01 02 00 00 gives 513.
std::uint32_t readU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

float readFloat(const unsigned char* p)
{
    std::uint32_t bits = readU32(p);
    float value;
    // Copying the bits avoids the undefined behaviour of reading an integer through a float
    // pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Truncates instead of rounding, so 0.5 gives 127. Both ends are clamped before the cast because
// converting an out-of-range float to an integer is undefined.
std::uint32_t channelByte(float value)
{
    float scaled = value * 255.0f;
    if (!(scaled > 0.0f))  // also NaN
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(scaled);
}

// A single refinement step from the classic bit-level first guess: cheap, and the look of the
// radial and tangential accelerations depends on exactly this approximation.
float approximateInverseSqrt(float l)
{
    std::int32_t bits;
    std::memcpy(&bits, &l, sizeof bits);
    std::int32_t guess = 0x5F3759DF - (bits >> 1);
    float m;
    std::memcpy(&m, &guess, sizeof m);
    // For l = 0 the result is large but finite, so a particle exactly on the emitter gets the
    // direction 0 * m = 0, where a true 1/sqrt would give NaN.
    return m * (1.5f - 0.4999f * l * m * m);
}

}  // namespace

std::uint32_t GE_ColorRGBA::toArgb() const
{
    return channelByte(a) << 24 | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

void GE_Rect::extend(float x, float y)
{
    // The first point has to seed both corners; growing from the cleared zeros would keep the
    // origin inside the box.
    if (empty) {
        x1 = x2 = x;
        y1 = y2 = y;
        empty = false;
        return;
    }
    if (x < x1)
        x1 = x;
    if (x > x2)
        x2 = x;
    if (y < y1)
        y1 = y;
    if (y > y2)
        y2 = y;
}

bool GE_ParticlePreset::parse(const void* bytes, std::size_t size, GE_ParticlePreset& out)
{
    // This also nulls the sprite, so a caller has to set it after parsing, not before.
    out = GE_ParticlePreset{};
    if (!bytes || size < fileSize)
        return false;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // Fields are read at fixed file offsets and not copied over the struct, whose leading pointer
    // varies in size between platforms. Bytes 0 to 3 are skipped, and the last float ends at 124 +
    // 4 = 128, which is fileSize.
    out.emission = static_cast<std::int32_t>(readU32(p + 4));
    out.lifetime = readFloat(p + 8);
    out.particleLifeMin = readFloat(p + 12);
    out.particleLifeMax = readFloat(p + 16);
    out.direction = readFloat(p + 20);
    out.spread = readFloat(p + 24);
    out.relative = p[28] != 0;
    out.speedMin = readFloat(p + 32);
    out.speedMax = readFloat(p + 36);
    out.gravityMin = readFloat(p + 40);
    out.gravityMax = readFloat(p + 44);
    out.radialAccelMin = readFloat(p + 48);
    out.radialAccelMax = readFloat(p + 52);
    out.tangentialAccelMin = readFloat(p + 56);
    out.tangentialAccelMax = readFloat(p + 60);
    out.sizeStart = readFloat(p + 64);
    out.sizeEnd = readFloat(p + 68);
    out.sizeVariation = readFloat(p + 72);
    out.spinStart = readFloat(p + 76);
    out.spinEnd = readFloat(p + 80);
    out.spinVariation = readFloat(p + 84);
    out.colorStart = {readFloat(p + 88), readFloat(p + 92), readFloat(p + 96), readFloat(p + 100)};
    out.colorEnd = {readFloat(p + 104), readFloat(p + 108), readFloat(p + 112), readFloat(p + 116)};
    out.colorVariation = readFloat(p + 120);
    out.alphaVariation = readFloat(p + 124);
    return true;
}

GE_ParticleSystem::GE_ParticleSystem(const char* presetPath, pr::Sprite* sprite)
    : preset{}, age(stopped), emissionResidue(0), prevX(0), prevY(0), currentX(0), currentY(0),
      offsetX(0), offsetY(0), scale(1.0f), liveCount(0), boundingBox(), trackBoundingBox(false),
      alpha(1.0f), particles{}, engine(GE_Acquire())
{
    const char* name = presetPath ? presetPath : "";
    unsigned size = 0;
    void* data = engine ? engine->Resource_LoadFile(name, &size) : nullptr;
    if (!data) {
        PH_LOG(ph::LogError) << "Particle preset " << name << " cannot be loaded";
    } else {
        if (!GE_ParticlePreset::parse(data, size, preset)) {
            PH_LOG(ph::LogError) << "Particle preset " << name << " is too short (" << size << " bytes, "
                                 << GE_ParticlePreset::fileSize << " expected)";
        }
        // The preset holds copies of the values, so the buffer can go whether or not parsing
        // succeeded.
        engine->Resource_FreeFile(data);
    }
    preset.sprite = sprite;
}

GE_ParticleSystem::~GE_ParticleSystem()
{
    if (engine)
        engine->Interface_Release();
}

// Runs in a fixed order: the system's own clock, the live particles, then emission. A system whose
// lifetime runs out here emits nothing in this step: with lifetime 1.0, age 0.9 and dt 0.2 it
// stops first. Its live particles still play out.
void GE_ParticleSystem::update(float dt)
{
    if (age >= 0.0f) {
        age += dt;
        if (age >= preset.lifetime)
            age = stopped;
    }
    if (trackBoundingBox)
        boundingBox.clear();

    for (int i = 0; i < liveCount;) {
        GE_Particle& p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap, and i stays put so that the moved one is
            // updated too. With five live and slot 1 expiring, slot 4 is copied to slot 1 and slot
            // 1 is visited again. Array order is not kept.
            --liveCount;
            particles[i] = particles[liveCount];
            continue;
        }
        float dx = p.x - currentX;
        float dy = p.y - currentY;
        float m = approximateInverseSqrt(dx * dx + dy * dy);
        float rx = dx * m;
        float ry = dy * m;
        // (rx, ry) points away from the emitter and (-ry, rx) is perpendicular to it, so a
        // positive radial acceleration pushes particles outwards.
        float ax = rx * p.radialAccel - ry * p.tangentialAccel;
        float ay = ry * p.radialAccel + rx * p.tangentialAccel;
        p.velocityX += ax * dt;
        p.velocityY += ay * dt;
        p.velocityY += p.gravity * dt;
        p.x += p.velocityX * dt;
        p.y += p.velocityY * dt;
        p.spin += p.spinDelta * dt;
        p.size += p.sizeDelta * dt;
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        if (trackBoundingBox)
            boundingBox.extend(p.x, p.y);
        ++i;
    }

    if (age != stopped && engine) {
        float n = static_cast<float>(preset.emission) * dt + emissionResidue;
        if (!(n > -1.0e9f && n < 1.0e9f))  // a broken preset must not make the count undefined
            n = 0.0f;
        int k = static_cast<int>(n);
        // The fraction is carried over so that low rates still emit: 24 per second at dt 0.0625
        // makes 1.5, which gives one particle now and, with the 0.5 left over, two next time.
        // Particles refused by the full array are dropped, not carried.
        emissionResidue = n - static_cast<float>(k);
        auto rnd = [this](float a, float b) { return engine->Random_NextFloat(a, b); };
        for (int j = 0; j < k && liveCount < maxParticles; ++j) {
            GE_Particle& p = particles[liveCount];
            p.age = 0.0f;
            p.lifetime = rnd(preset.particleLifeMin, preset.particleLifeMax);

            float t = rnd(0.0f, 1.0f);
            p.x = prevX + (currentX - prevX) * t;
            p.y = prevY + (currentY - prevY) * t;
            p.x += rnd(-2.0f, 2.0f);
            p.y += rnd(-2.0f, 2.0f);

            // Subtracting pi / 2 makes direction 0 point up, and half the spread centres the cone
            // on the direction.
            float angle = rnd(0.0f, preset.spread) + preset.direction - pi / 2 - preset.spread / 2;
            // The vector runs from the current position back to the previous one, so direction 0
            // throws particles behind the emitter. When it moves right, atan2 gives pi and the two
            // quarter turns cancel, leaving an angle that points left.
            if (preset.relative)
                angle += std::atan2(prevY - currentY, prevX - currentX) + pi / 2;
            float speed = rnd(preset.speedMin, preset.speedMax);
            p.velocityX = std::cos(angle) * speed;
            p.velocityY = std::sin(angle) * speed;

            p.gravity = rnd(preset.gravityMin, preset.gravityMax);
            p.radialAccel = rnd(preset.radialAccelMin, preset.radialAccelMax);
            p.tangentialAccel = rnd(preset.tangentialAccelMin, preset.tangentialAccelMax);

            // The variation sets how far towards the end value the random start may lie: start 1,
            // end 3 and variation 0.5 draw from 1 to 2. The delta then covers the rest within the
            // particle's lifetime. Spin and colour work the same way.
            p.size = rnd(preset.sizeStart, preset.sizeStart + (preset.sizeEnd - preset.sizeStart) * preset.sizeVariation);
            p.sizeDelta = (preset.sizeEnd - p.size) / p.lifetime;
            p.spin = rnd(preset.spinStart, preset.spinStart + (preset.spinEnd - preset.spinStart) * preset.spinVariation);
            p.spinDelta = (preset.spinEnd - p.spin) / p.lifetime;

            const GE_ColorRGBA& s = preset.colorStart;
            const GE_ColorRGBA& e = preset.colorEnd;
            p.color.r = rnd(s.r, s.r + (e.r - s.r) * preset.colorVariation);
            p.color.g = rnd(s.g, s.g + (e.g - s.g) * preset.colorVariation);
            p.color.b = rnd(s.b, s.b + (e.b - s.b) * preset.colorVariation);
            p.color.a = rnd(s.a, s.a + (e.a - s.a) * preset.alphaVariation);
            p.colorDelta.r = (e.r - p.color.r) / p.lifetime;
            p.colorDelta.g = (e.g - p.color.g) / p.lifetime;
            p.colorDelta.b = (e.b - p.color.b) / p.lifetime;
            p.colorDelta.a = (e.a - p.color.a) / p.lifetime;

            if (trackBoundingBox)
                boundingBox.extend(p.x, p.y);
            ++liveCount;
        }
    }

    // Closes the path, so an update without a new moveTo emits around the current point only.
    prevX = currentX;
    prevY = currentY;
}

void GE_ParticleSystem::moveTo(float x, float y, bool moveParticles)
{
    if (moveParticles) {
        float dx = x - currentX;
        float dy = y - currentY;
        for (int i = 0; i < liveCount; ++i) {
            particles[i].x += dx;
            particles[i].y += dy;
        }
        prevX += dx;
        prevY += dy;
    } else if (age == stopped) {
        prevX = x;
        prevY = y;
    } else {
        // Only the last leg is kept: after two moves between updates, particles spread from the
        // first new position to the second.
        prevX = currentX;
        prevY = currentY;
    }
    currentX = x;
    currentY = y;
}

std::uint32_t GE_ParticleSystem::particleColor(const GE_Particle& p, std::uint32_t spriteColor) const
{
    // In this mode the system's alpha is not applied: sprite colour 0xFF336699 with particle alpha
    // 0.5 gives 0x7F336699.
    if (preset.colorStart.r < 0.0f)
        return (spriteColor & 0x00FFFFFFu) | channelByte(p.color.a) << 24;
    return (p.color.toArgb() & 0x00FFFFFFu) | channelByte(alpha * p.color.a) << 24;
}
