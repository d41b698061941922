/*
 * Runs particle elements on an engine with the recording device and checks the state of the
 * engine's own particle system and the quads drawn. A test writes a preset file, hangs an element
 * made from it under the root, advances time with step() and draws with frame(). The first step
 * only fires the system, so emission counts from the second one. Emitter positions are read after
 * frame(), because drawing moves the emitter.
 */
#include "framework/scene/ParticleSystem.h"

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "engine/GE_ParticleSystem.h"
#include "platform/AutoreleasePool.h"
#include "render/Animation.h"
#include "tests/engine/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace rec = compat::d3d8;

// A preset record: emission per second, the system's lifetime, the particles' life; particles
// fly straight up at 50 pixels per second, white and opaque.
std::string presetBytes(std::int32_t emission, float lifetime, float particleLife)
{
    // Bytes that no put() reaches stay zero. Numbers are stored low byte first: 100 becomes 64 00
    // 00 00, and 1.0f, copied by its bit pattern 0x3F800000, becomes 00 00 80 3F.
    std::string bytes(128, '\0');
    auto put = [&](std::size_t offset, std::uint32_t u) {
        for (int k = 0; k < 4; ++k)
            bytes[offset + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    };
    auto putFloat = [&](std::size_t offset, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put(offset, u);
    };
    put(4, static_cast<std::uint32_t>(emission));
    putFloat(8, lifetime);
    putFloat(12, particleLife);
    putFloat(16, particleLife);
    putFloat(32, 50.0f);
    putFloat(36, 50.0f);
    putFloat(64, 1.0f);
    putFloat(68, 1.0f);
    for (std::size_t offset : {88, 92, 96, 100, 104, 108, 112, 116})
        putFloat(offset, 1.0f);
    return bytes;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/particle-element-XXXXXX";
        folder = mkdtemp(pattern);
        ASSERT_NO_FATAL_FAILURE(enginetest::startRecordingEngine(engine));
        engine->Random_SetSeed(7);
        dot = ph::adopt(new pr::Animation(nullptr, 1, 1, 0, 0, 8, 8));
        root = ph::adopt(new wf::Element);
    }
    void TearDown() override
    {
        // The tree goes first, then the sprite it draws with, and the engine last. Left to the
        // fixture's destructor, both pointers would be released after the engine had stopped.
        root.reset();
        dot.reset();
        enginetest::stopRecordingEngine(engine);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string preset(std::int32_t emission, float lifetime, float particleLife)
    {
        const std::string path = folder + "/p" + std::to_string(++files) + ".psi";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(path, std::ios::binary) << presetBytes(emission, lifetime, particleLife);
        return path;
    }
    // A particle element under the root, holding one reference of the test's own.
    ph::Pointer<wf::ParticleSystem> element(const std::string& path, pr::Animation* sprite)
    {
        ph::Pointer<wf::ParticleSystem> p = ph::adopt(new wf::ParticleSystem(path, sprite));
        root->Add(p.get());
        return p;
    }
    void step(float dt)
    {
        ph::AutoreleasePool pool;
        root->update(dt);
    }
    // Renders the root as one frame; the quads drawn, four vertices each.
    std::vector<std::vector<rec::RecordedVertex>> frame()
    {
        EXPECT_TRUE(engine->Gfx_BeginScene());
        // Cleared after the scene has begun and read after it has finished, so the log holds this
        // frame's draws. One draw can carry several quads, and the loop drops a tail of fewer than
        // four vertices.
        rec::recordingLog().clear();
        root->render(++stamp);
        engine->Gfx_FinishScene();
        std::vector<std::vector<rec::RecordedVertex>> quads;
        for (const rec::RecordedDraw& d : rec::recordingLog().draws)
            for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4)
                quads.emplace_back(d.vertices.begin() + i, d.vertices.begin() + i + 4);
        return quads;
    }

    std::string folder;
    int files = 0;
    GE_Impl* engine = nullptr;
    ph::Pointer<pr::Animation> dot;
    ph::Pointer<wf::Element> root;
    int stamp = 0;
};

TEST_F(ParticleSystemTest, TheFirstUpdateOnlyFiresTheSystem)
{
    struct Case {
        float lifetime;
        float age;
    };
    // A lifetime of -1 makes the fired system continuous; with 3 its age starts at 0. In both
    // cases the first step emits nothing, and the second gives 100 per second * 0.1 s = 10
    // particles.
    for (const Case c : {Case{-1.0f, GE_ParticleSystem::continuous}, Case{3.0f, 0.0f}}) {
        ph::Pointer<wf::ParticleSystem> p = element(preset(100, c.lifetime, 1.0f), dot.get());
        EXPECT_EQ(p->engineSystem()->age, GE_ParticleSystem::stopped);
        step(0.1f);
        EXPECT_EQ(p->engineSystem()->age, c.age) << c.lifetime;
        EXPECT_TRUE(p->particleFlags & wf::ParticleSystem::Fired);
        EXPECT_EQ(p->engineSystem()->liveCount, 0);
        step(0.1f);
        EXPECT_EQ(p->engineSystem()->liveCount, 10);
        ph::AutoreleasePool pool;
        p->Destroy();
    }
}

TEST_F(ParticleSystemTest, AFiniteSystemLeavesItsParentWhenItsLastParticleHasDied)
{
    ph::Pointer<wf::ParticleSystem> p = element(preset(20, 0.5f, 0.3f), dot.get());
    step(0.1f);  // fired
    int updates = 0;
    // The test's own reference keeps the element readable after it has left the tree. The limit of
    // 100 ends the loop should it never leave.
    while (p->Parent() && updates < 100) {
        step(0.1f);
        ++updates;
        if (p->Parent()) {
            // Still there: either running or some particle is alive.
            EXPECT_TRUE(p->engineSystem()->age != GE_ParticleSystem::stopped || p->engineSystem()->liveCount > 0);
        }
    }
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_EQ(p->engineSystem()->liveCount, 0);
    // 0.5 s of emission (the last particle comes at 0.4 s), then its 0.3 s of life.
    EXPECT_GE(updates, 7);
    // Two counts are accepted because 0.1f is not exact in binary, so the summed steps may cross a
    // limit one step later than the decimal sum suggests.
    EXPECT_LE(updates, 8);

    // An endless system never ends by itself.
    ph::Pointer<wf::ParticleSystem> endless = element(preset(0, -1.0f, 0.3f), dot.get());
    for (int i = 0; i < 30; ++i)
        step(0.5f);
    EXPECT_EQ(endless->Parent(), root.get());
}

TEST_F(ParticleSystemTest, TheEmitterTakesRandomPointsOfItsRectangleOrEllipse)
{
    ph::Pointer<wf::ParticleSystem> p = element(preset(0, -1.0f, 1.0f), dot.get());
    p->SetXY(300, 200);
    EXPECT_FALSE(p->HasEmiterRect());
    const ph::Rect_t<float> none = p->GetEmiterRect();
    EXPECT_EQ(none.origin.x, 0);
    EXPECT_EQ(none.origin.y, 0);
    EXPECT_EQ(none.size.x, 0);
    EXPECT_EQ(none.size.y, 0);

    p->SetEmiterRect(0, 0, 100, 50, false);
    EXPECT_EQ(p->GetEmiterRect().size.x, 100);
    step(0.0f);
    std::set<float> xs, ys;
    for (int i = 0; i < 400; ++i) {
        step(0.02f);
        frame();
        // The checks fit a point picked in hundredths of each side, from 1 to 100: 37 hundredths
        // would give x = 37 or y = 50 * 0.37 = 18.5. Hence x is whole, y is a multiple of 0.5, and
        // 0 does not occur.
        const float x = p->engineSystem()->currentX - 300.0f;
        const float y = p->engineSystem()->currentY - 200.0f;
        EXPECT_EQ(x, std::floor(x));
        EXPECT_GE(x, 1.0f);
        EXPECT_LE(x, 100.0f);
        EXPECT_EQ(y * 2.0f, std::floor(y * 2.0f));
        EXPECT_GE(y, 0.5f);
        EXPECT_LE(y, 50.0f);
        xs.insert(x);
        ys.insert(y);
    }
    EXPECT_GT(xs.size(), 50u);
    EXPECT_GT(ys.size(), 50u);

    p->SetEmiterRect(ph::Rect_t<float>(0, 0, 100, 100), true);
    std::set<float> angles;
    for (int i = 0; i < 400; ++i) {
        step(0.02f);
        frame();
        // In a 100 x 100 rectangle the centre is (50, 50), and the points lie on the outline at
        // radius 50, none inside. A hundred even directions are about 0.063 radians apart, so
        // rounding to thousandths removes float noise without merging neighbours.
        const float dx = p->engineSystem()->currentX - 300.0f - 50.0f;
        const float dy = p->engineSystem()->currentY - 200.0f - 50.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 50.0f, 1e-3f);
        angles.insert(std::round(std::atan2(dx, dy) * 1000.0f));
    }
    EXPECT_LE(angles.size(), 100u);
    EXPECT_GT(angles.size(), 50u);
}

TEST_F(ParticleSystemTest, TheEmitterIsTheOriginTimesTheElementsScale)
{
    ph::Pointer<wf::ParticleSystem> p = element(preset(10, -1.0f, 1.0f), dot.get());
    p->SetXY(100, 0);
    p->SetScale(2);
    frame();
    EXPECT_FLOAT_EQ(p->engineSystem()->currentX, 200.0f);
    EXPECT_FLOAT_EQ(p->engineSystem()->currentY, 0.0f);
    // Still stopped when it first moved there: no trail from the old place.
    EXPECT_FLOAT_EQ(p->engineSystem()->prevX, 200.0f);
    step(0.0f);

    // MoveTo takes the live particles along.
    step(1.0f);
    ASSERT_GT(p->engineSystem()->liveCount, 0);
    const float before = p->engineSystem()->particles[0].x;
    // The target is in the engine's scaled coordinates: the emitter stands at 200, not at the
    // element's 100, so 230 is a shift of 30.
    p->MoveTo(230.0f, 0.0f);
    EXPECT_FLOAT_EQ(p->engineSystem()->particles[0].x, before + 30.0f);
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnAtTheElementsOpacity)
{
    ph::Pointer<wf::ParticleSystem> p = element(preset(10, -1.0f, 5.0f), dot.get());
    p->SetXY(50, 50);
    p->SetOpacity(0.5f);
    // The element's opacity takes the place of this alpha while drawing and does not multiply it:
    // 0.5 * 255 is cut to 127, where 0.8 * 0.5 would give 102. The last check shows that 0.8 is
    // back afterwards.
    p->engineSystem()->alpha = 0.8f;
    step(0.0f);
    frame();
    step(1.0f);
    const auto quads = frame();
    ASSERT_EQ(static_cast<int>(quads.size()), p->engineSystem()->liveCount);
    ASSERT_FALSE(quads.empty());
    for (const auto& q : quads)
        EXPECT_EQ(q[0].color >> 24, 127u);
    EXPECT_FLOAT_EQ(p->engineSystem()->alpha, 0.8f);
}

TEST_F(ParticleSystemTest, AHiddenSystemFreezesAndResumesWhenShown)
{
    ph::Pointer<wf::ParticleSystem> p = element(preset(10, -1.0f, 5.0f), dot.get());
    step(0.0f);
    step(0.5f);
    const int count = p->engineSystem()->liveCount;
    ASSERT_GT(count, 0);
    const float y = p->engineSystem()->particles[0].y;
    p->Hide();
    // These 2.5 hidden seconds would emit about 25 more particles if time passed. Once shown, half
    // a second moves the first particle up, to a smaller y; its life of 5 seconds outlasts the
    // test.
    for (int i = 0; i < 5; ++i)
        step(0.5f);
    EXPECT_EQ(p->engineSystem()->liveCount, count);
    EXPECT_EQ(p->engineSystem()->particles[0].y, y);
    EXPECT_TRUE(frame().empty());
    p->Show();
    step(0.5f);
    EXPECT_GT(p->engineSystem()->liveCount, count);
    EXPECT_LT(p->engineSystem()->particles[0].y, y);
}

TEST_F(ParticleSystemTest, WithoutASpriteItRunsAndDrawsNothing)
{
    ph::Pointer<wf::ParticleSystem> p = element(preset(10, -1.0f, 5.0f), nullptr);
    EXPECT_EQ(p->GetParticleSprite(), nullptr);
    step(0.0f);
    step(1.0f);
    EXPECT_GT(p->engineSystem()->liveCount, 0);
    EXPECT_TRUE(frame().empty());
}

TEST_F(ParticleSystemTest, AMissingPresetGivesAStoppedSystemThatEnds)
{
    ph::Pointer<wf::ParticleSystem> p = element(folder + "/missing.psi", dot.get());
    step(0.0f);
    // The second update finds the system stopped with no live particle and takes it out of the
    // tree; the test's own reference keeps p valid.
    step(0.1f);
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_TRUE(frame().empty());
}

TEST_F(ParticleSystemTest, TheFactoryHandsTheElementToThePool)
{
    wf::ParticleSystem* made = nullptr;
    ph::Pointer<wf::ParticleSystem> kept;
    {
        ph::AutoreleasePool pool;
        made = wf::CreateParticleSystem(preset(1, -1.0f, 1.0f), dot.get());
        EXPECT_EQ(made->refCount(), 1);
        // The count of 1 belongs to the pool, so the element outlives the block only because kept
        // adds a reference here. Closing the pool takes the count from 2 back to 1.
        kept = made;
        EXPECT_EQ(made->GetParticleSprite(), dot.get());
    }
    EXPECT_EQ(kept->refCount(), 1);
}

}  // namespace
