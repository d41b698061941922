/*
 * Checks through Lua that a particle system from its factory keeps the sprite it was given and
 * starts with an empty emitter rectangle, which can then be set from four numbers or from a
 * rectangle value. The set-up opens the Lua state first and registers the classes after it, bases
 * before derived ones. The script leaves its object in a global, and the C++ side fetches that to
 * check the shape flag and the reference count.
 */
#include "tests/script_api/ScriptFixture.h"

#include "framework/scene/ParticleSystem.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/SpriteAnimationScript.h"

namespace {

class ParticleSystemScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        scripttest::ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindParticleSystem(L);
        wf::bindGeometry(L);
    }
};

TEST_F(ParticleSystemScriptTest, TheFactoryAndTheEmitterRectangle)
{
    EXPECT_TRUE(run(R"(
        local sprite = CreateAnimation('none', 0, 0, 8, 8, 1, 0)
        glow = CreateParticleSystem('missing.psi', sprite)
        assert(glow:GetParticleSprite() == sprite)
        local r = glow:GetEmiterRect()
        assert(r.minX == 0 and r.minY == 0 and r.width == 0 and r.height == 0)
        glow:SetEmiterRect(1, 2, 30, 40, false)
        r = glow:GetEmiterRect()
        assert(r.minX == 1 and r.minY == 2 and r.width == 30 and r.height == 40)
        r.size = Point(7, 8)
        glow:SetEmiterRect(r, true)
        assert(glow:GetEmiterRect().width == 7 and glow:GetEmiterRect().minX == 1)
        glow:MoveTo(10, 20)
        glow:Fire()
        assert(not glow.paused)
        glow:SetXY(3, 4)
        assert(glow.x == 3)
    )"));
    wf::ParticleSystem* glow = global<wf::ParticleSystem*>("glow");
    ASSERT_NE(glow, nullptr);
    // The second SetEmiterRect passed true as its last argument, the first one false.
    EXPECT_TRUE(glow->elliptic);
    // Handed to the pool of the step: nothing else holds it.
    EXPECT_EQ(glow->refCount(), 1);
}

}  // namespace
