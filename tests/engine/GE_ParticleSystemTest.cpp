/*
 * Checks the particle system's preset loading, emission arithmetic, movement, acceleration, colour
 * packing and drawing. The system tests build a 128-byte record in memory, write it to a temporary
 * folder and pass its path to GE_ParticleSystem. They then set age to start the system and call
 * update with chosen time steps, so that the expected counts can be worked out by hand. Several
 * write liveCount, particles or preset directly to reach a state without emission. Drawing goes
 * through render<FakeSprite>, whose sprite keeps a record of the calls.
 */
#include "engine/GE_ParticleSystem.h"

#include "EngineTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using enginetest::EngineRef;
using enginetest::TempFolder;

// The 128-byte record, written field by field in little-endian order.
class PresetBytes {
public:
    // Starts from 128 zero bytes, so a field that a test does not set reads as 0, 0.0f or false.
    PresetBytes() : bytes(128, '\0') {}
    // Returns the object itself so that calls can be chained. The offset is not checked and must
    // leave room for four bytes.
    PresetBytes& i32(std::size_t offset, std::int32_t value)
    {
        // The conversion keeps the bit pattern of a negative value, and the shifts below then work
        // on an unsigned number.
        std::uint32_t u = static_cast<std::uint32_t>(value);
        // Lowest byte first, whatever the byte order of the machine: 0x12345678 is stored as 78 56
        // 34 12.
        for (int k = 0; k < 4; ++k)
            bytes[offset + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
        return *this;
    }
    PresetBytes& f32(std::size_t offset, float value)
    {
        std::uint32_t u;
        // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, stored
        // as 00 00 80 3F.
        std::memcpy(&u, &value, 4);
        return i32(offset, static_cast<std::int32_t>(u));
    }
    PresetBytes& u8(std::size_t offset, unsigned char value)
    {
        bytes[offset] = static_cast<char>(value);
        return *this;
    }
    std::string bytes;
};

// Emits straight up at a fixed speed, particles live 10 s, white, no accelerations.
PresetBytes simplePreset(std::int32_t emission, float lifetime)
{
    PresetBytes p;
    // Minimum and maximum life are equal, which leaves the random choice no room. The same holds
    // for the two speeds below.
    p.i32(4, emission).f32(8, lifetime).f32(12, 10.0f).f32(16, 10.0f);
    p.f32(32, 50.0f).f32(36, 50.0f);
    p.f32(64, 1.0f).f32(68, 1.0f);
    // Two runs of four channels, the start colour at 88 to 100 and the end colour at 104 to 116.
    // The variations after them stay 0.
    for (std::size_t offset : {88, 92, 96, 100, 104, 108, 112, 116})
        p.f32(offset, 1.0f);
    return p;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    // A fixed seed makes the random draws repeat from run to run.
    void SetUp() override { engine->Random_SetSeed(1); }
    // A test that writes two presets must give the second another name, or it replaces the first
    // file.
    std::string presetFile(const PresetBytes& preset, const std::string& name = "preset.psi")
    {
        return folder.write(name, preset.bytes);
    }

    EngineRef engine;
    TempFolder folder;
};

TEST_F(ParticleSystemTest, ParsesTheRecordFieldByField)
{
    PresetBytes p;
    // Neighbouring fields get different values, so that a field read from the word beside its own
    // fails a check below.
    p.i32(0, 0x12345678).i32(4, 30).f32(8, -1.0f).f32(12, 0.5f).f32(16, 1.5f).f32(20, 0.25f).f32(24, 3.0f);
    p.u8(28, 1).u8(29, 0xAA).u8(30, 0xBB).u8(31, 0xCC);
    p.f32(32, 10).f32(36, 20).f32(40, -5).f32(44, 5).f32(48, 1).f32(52, 2).f32(56, 3).f32(60, 4);
    p.f32(64, 0.5f).f32(68, 2.0f).f32(72, 0.1f).f32(76, 6).f32(80, 7).f32(84, 0.2f);
    p.f32(88, -1.0f).f32(92, 0.2f).f32(96, 0.3f).f32(100, 0.4f);
    p.f32(104, 0.5f).f32(108, 0.6f).f32(112, 0.7f).f32(116, 0.8f).f32(120, 0.9f).f32(124, 0.95f);
    // Makes the buffer 140 bytes long: parse must accept more than 128 bytes and leave the rest
    // alone.
    p.bytes += "ignored tail";

    GE_ParticlePreset preset;
    ASSERT_TRUE(GE_ParticlePreset::parse(p.bytes.data(), p.bytes.size(), preset));
    EXPECT_EQ(preset.sprite, nullptr);  // the file's first word is never a pointer
    EXPECT_EQ(preset.emission, 30);
    EXPECT_EQ(preset.lifetime, -1.0f);
    EXPECT_EQ(preset.particleLifeMin, 0.5f);
    EXPECT_EQ(preset.particleLifeMax, 1.5f);
    EXPECT_EQ(preset.direction, 0.25f);
    EXPECT_EQ(preset.spread, 3.0f);
    EXPECT_TRUE(preset.relative);
    EXPECT_EQ(preset.speedMin, 10);
    EXPECT_EQ(preset.speedMax, 20);
    EXPECT_EQ(preset.gravityMin, -5);
    EXPECT_EQ(preset.tangentialAccelMax, 4);
    EXPECT_EQ(preset.sizeEnd, 2.0f);
    EXPECT_EQ(preset.spinVariation, 0.2f);
    EXPECT_EQ(preset.colorStart.r, -1.0f);
    EXPECT_EQ(preset.colorStart.a, 0.4f);
    EXPECT_EQ(preset.colorEnd.b, 0.7f);
    EXPECT_EQ(preset.colorVariation, 0.9f);
    EXPECT_EQ(preset.alphaVariation, 0.95f);

    // One byte short of a record: parse fails and also clears the output, whose emission was 30
    // from the call before.
    EXPECT_FALSE(GE_ParticlePreset::parse(p.bytes.data(), 127, preset));
    EXPECT_EQ(preset.emission, 0);
}

TEST_F(ParticleSystemTest, MissingOrShortPresetGivesAZeroedStoppedSystem)
{
    // The emission lies within the first 100 bytes, so a loader that kept part of the short file
    // would show 1000 here instead of 0.
    PresetBytes full = simplePreset(1000, -1.0f);
    std::string shortFile = folder.write("short.psi", full.bytes.substr(0, 100));
    for (const std::string& path : {folder.file("missing.psi"), shortFile}) {
        GE_ParticleSystem system(path.c_str(), nullptr);
        EXPECT_EQ(system.age, GE_ParticleSystem::stopped);
        EXPECT_EQ(system.preset.emission, 0);
        EXPECT_EQ(system.preset.lifetime, 0.0f);
        // Forces the system to run, to show that the zeroed preset emits nothing even then.
        system.age = GE_ParticleSystem::continuous;
        system.update(1.0f);
        EXPECT_EQ(system.liveCount, 0);
    }
}

TEST_F(ParticleSystemTest, EmissionCarriesTheResidue)
{
    GE_ParticleSystem system(presetFile(simplePreset(30, -1.0f)).c_str(), nullptr);
    system.age = GE_ParticleSystem::continuous;
    // 30 per second for 0.05 s is 1.5 particles: one is made and 0.5 is carried over.
    system.update(0.05f);
    EXPECT_EQ(system.liveCount, 1);
    EXPECT_FLOAT_EQ(system.emissionResidue, 0.5f);
    // 1.5 plus the carried 0.5 gives two more, three in total. The tolerance below allows for
    // float rounding.
    system.update(0.05f);
    EXPECT_EQ(system.liveCount, 3);
    EXPECT_NEAR(system.emissionResidue, 0.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, NoMoreThanFiveHundredAndTheResidueIsStillUsed)
{
    PresetBytes preset = simplePreset(100000, -1.0f);
    GE_ParticleSystem system(presetFile(preset).c_str(), nullptr);
    system.age = GE_ParticleSystem::continuous;
    // Asks for 100000 * 0.01 = 1000 particles at once, more than the array takes.
    system.update(0.01f);
    EXPECT_EQ(system.liveCount, GE_ParticleSystem::maxParticles);
    // The system works from its own preset member, so the rate can change between updates. The
    // residue is cleared to give the next step a known start.
    system.preset.emission = 30;
    system.emissionResidue = 0.0f;
    // Again 1.5 particles are due. The whole one is used up although there is no room for it, so
    // 0.5 remains and no backlog builds up. The particles live 10 s, so none has made room.
    system.update(0.05f);
    EXPECT_EQ(system.liveCount, GE_ParticleSystem::maxParticles);
    EXPECT_FLOAT_EQ(system.emissionResidue, 0.5f);
}

TEST_F(ParticleSystemTest, FiniteLifetimeStopsAndParticlesDie)
{
    PresetBytes preset = simplePreset(10, 2.0f);
    preset.f32(12, 0.5f).f32(16, 0.5f);  // particles live 0.5 s
    GE_ParticleSystem system(presetFile(preset).c_str(), nullptr);
    system.age = 0.0f;
    // 10 per second for one second makes ten particles. They outlast this step despite their 0.5 s
    // life, because a new particle is not aged in the update that makes it.
    system.update(1.0f);
    EXPECT_EQ(system.age, 1.0f);
    EXPECT_EQ(system.liveCount, 10);
    system.update(1.0f);  // the age reaches 2: stopped, nothing emitted, the old ones die
    EXPECT_EQ(system.age, GE_ParticleSystem::stopped);
    EXPECT_EQ(system.liveCount, 0);

    GE_ParticleSystem endless(presetFile(simplePreset(10, -1.0f), "endless.psi").c_str(), nullptr);
    endless.age = GE_ParticleSystem::continuous;
    // Five seconds pass, yet the marker in age must stay as it is: an endless system does not
    // count its time there.
    for (int i = 0; i < 5; ++i)
        endless.update(1.0f);
    EXPECT_EQ(endless.age, GE_ParticleSystem::continuous);
}

TEST_F(ParticleSystemTest, StoppedSystemMovedAndStartedEmitsAtTheNewPlace)
{
    GE_ParticleSystem system(presetFile(simplePreset(100, -1.0f)).c_str(), nullptr);
    // The move comes before the start, so the first particles must not appear at or near the old
    // position.
    system.moveTo(500.0f, 300.0f, false);
    system.age = GE_ParticleSystem::continuous;
    // 100 per second for 0.1 s gives the ten particles expected below.
    system.update(0.1f);
    ASSERT_EQ(system.liveCount, 10);
    for (int i = 0; i < system.liveCount; ++i) {
        // Within the +-2 jitter of the new place; a particle does not move in the update
        // that makes it.
        EXPECT_NEAR(system.particles[i].x, 500.0f, 2.0f);
        EXPECT_NEAR(system.particles[i].y, 300.0f, 2.0f);
    }

    // Moving with the particles shifts them all.
    const float before = system.particles[0].x;
    // With true the live particles are shifted by the emitter's own step, here 10 to the right,
    // and the previous position follows as well.
    system.moveTo(510.0f, 300.0f, true);
    EXPECT_FLOAT_EQ(system.particles[0].x, before + 10.0f);
    EXPECT_FLOAT_EQ(system.prevX, 510.0f);
}

TEST_F(ParticleSystemTest, ParticleAtTheEmitterGetsNoRadialAcceleration)
{
    // Zero emission keeps update from adding particles, so slot 0, filled by hand, is the single
    // live one.
    PresetBytes preset = simplePreset(0, -1.0f);
    GE_ParticleSystem system(presetFile(preset).c_str(), nullptr);
    system.liveCount = 1;
    GE_Particle& p = system.particles[0];
    p = GE_Particle{};
    p.lifetime = 10.0f;
    p.radialAccel = 100.0f;
    p.tangentialAccel = 100.0f;
    // The particle sits exactly on the emitter, where the direction has length 0. Neither
    // acceleration may act, since dividing by that length would give NaN.
    system.update(0.1f);
    EXPECT_EQ(system.particles[0].velocityX, 0.0f);
    EXPECT_EQ(system.particles[0].velocityY, 0.0f);

    // Away from the emitter the radial acceleration pushes outward (approximately unit length).
    p = GE_Particle{};
    // The direction is now (1, 0), so 100 * 0.1 s adds about 10 to the horizontal speed. The
    // tangential part was reset to 0, so the vertical speed stays near 0.
    p.x = 10.0f;
    p.lifetime = 10.0f;
    p.radialAccel = 100.0f;
    system.update(0.1f);
    EXPECT_NEAR(system.particles[0].velocityX, 10.0f, 0.05f);  // the one-step approximation
    EXPECT_NEAR(system.particles[0].velocityY, 0.0f, 1e-4f);
}

TEST(ParticleColor, PackingClampsEachChannel)
{
    // Alpha is the top byte, then red, green and blue. Channels are cut, not rounded: 0.5 * 255 =
    // 127.5 gives 7F.
    EXPECT_EQ((GE_ColorRGBA{1.0f, 0.5f, 0.0f, 1.0f}).toArgb(), 0xFFFF7F00u);
    // 2.0 and 1.5 are held at FF and -1.0 at 00, so no channel spills into its neighbour.
    EXPECT_EQ((GE_ColorRGBA{2.0f, -1.0f, 0.5f, 1.5f}).toArgb(), 0xFFFF007Fu);
    // NaN fails comparisons and has no defined conversion to an integer, so the clamp has to turn
    // it into 0.
    EXPECT_EQ((GE_ColorRGBA{NAN, 0.0f, 0.0f, -3.0f}).toArgb(), 0x00000000u);
}

TEST(ParticleBox, ExtendGrowsFromTheFirstPoint)
{
    GE_Rect box;
    // The first point sets both corners. Growing from a corner at 0 would leave x1 at 0 instead of
    // 5.
    box.extend(5, 6);
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.x1, 5);
    EXPECT_EQ(box.x2, 5);
    // Sides move outward alone: x1 drops to -1 and y2 rises to 10, while y1 keeps 6.
    box.extend(-1, 10);
    EXPECT_EQ(box.x1, -1);
    EXPECT_EQ(box.y2, 10);
    EXPECT_EQ(box.y1, 6);
}

// Stands in for the renderer's sprite: the same members the particle system uses.
struct FakeSprite {
    struct {
        GE_Vertex v[4];
    } quad{};
    // Holds the colours by value, because render rewrites the same quad for the next particle.
    struct Call {
        float x, y, rotation, hscale, vscale;
        std::uint32_t colors[4];
    };
    std::vector<Call> calls;
    void renderEx(float x, float y, float rotation, float hscale, float vscale)
    {
        Call call{x, y, rotation, hscale, vscale, {}};
        for (int k = 0; k < 4; ++k)
            call.colors[k] = quad.v[k].color;
        calls.push_back(call);
    }
};

TEST_F(ParticleSystemTest, RenderColoursEachParticleAndRestoresTheSprite)
{
    FakeSprite sprite;
    for (auto& v : sprite.quad.v)
        v.color = 0x80102030u;
    // The cast gets the fake past the constructor's type. This system may be drawn through
    // render<FakeSprite> alone, which uses the pointer as what it really is.
    GE_ParticleSystem system(presetFile(simplePreset(0, -1.0f)).c_str(), reinterpret_cast<pr::Sprite*>(&sprite));
    system.render<FakeSprite>();
    EXPECT_TRUE(sprite.calls.empty());

    system.liveCount = 2;
    system.particles[0] = GE_Particle{};
    system.particles[0].x = 10;
    system.particles[0].y = 20;
    system.particles[0].size = 2;
    system.particles[0].spin = 0.5f;
    system.particles[0].age = 2;
    system.particles[0].color = {1.0f, 0.0f, 0.0f, 1.0f};
    system.particles[1] = system.particles[0];
    system.particles[1].color = {0.0f, 1.0f, 0.0f, 0.5f};
    // Positions are scaled before the offset is added: 10 * 2 + 100 = 120 across, and 20 * 2 + 0 =
    // 40 down.
    system.offsetX = 100;
    system.scale = 2;
    system.alpha = 0.5f;
    // Rotation is spin times age, 0.5 * 2 = 1, and the horizontal scale is size times system
    // scale, 2 * 2 = 4.
    system.render<FakeSprite>();
    ASSERT_EQ(sprite.calls.size(), 2u);
    EXPECT_FLOAT_EQ(sprite.calls[0].x, 120.0f);
    EXPECT_FLOAT_EQ(sprite.calls[0].y, 40.0f);
    EXPECT_FLOAT_EQ(sprite.calls[0].rotation, 1.0f);
    EXPECT_FLOAT_EQ(sprite.calls[0].hscale, 4.0f);
    EXPECT_EQ(sprite.calls[0].vscale, 0.0f);
    EXPECT_EQ(sprite.calls[0].colors[3], 0x7FFF0000u);  // 255 * 0.5 * 1.0 = 127
    EXPECT_EQ(sprite.calls[1].colors[0], 0x3F00FF00u);  // 255 * 0.5 * 0.5 = 63
    // The sprite is not the system's own, so its colours must come back unchanged after drawing.
    for (auto& v : sprite.quad.v)
        EXPECT_EQ(v.color, 0x80102030u);

    // A start red below 0 keeps the sprite's colour and animates alpha only.
    sprite.calls.clear();
    system.preset.colorStart.r = -1.0f;
    system.render<FakeSprite>();
    // The alpha byte comes from the particle alone: 1.0 gives FF and 0.5 gives 7F. Neither the
    // system's alpha of 0.5 nor the sprite's own 80 takes part.
    EXPECT_EQ(sprite.calls[0].colors[0], 0xFF102030u);
    EXPECT_EQ(sprite.calls[1].colors[0], 0x7F102030u);
}

}  // namespace
