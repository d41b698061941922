#include "tests/script_api/ScriptFixture.h"

#include "game_framework/DistortionMesh.h"
#include "game_framework/PhysCloth.h"
#include "game_framework/PhysTree.h"
#include "game_framework/WaterMesh.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/SpriteElementScript.h"

#include <string>

namespace {

class EffectsScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        scripttest::ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindSpriteElement(L);
        gf::bindDistortionMesh(L);
        gf::bindWaterMesh(L);
        wf::bindGeometry(L);
        gf::bindPhysCloth(L);
        gf::bindPhysTree(L);
        // A 64 x 32 picture without texture.
        ASSERT_TRUE(run("picture = CreateAnimation('none', 0, 0, 64, 32, 1, 0) picture:AddRef()"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(run("picture:Release() picture = nil"));
        collectGarbage();
        scripttest::ScriptFixture::TearDown();
    }
};

TEST_F(EffectsScriptTest, MeshesAndDisplacementOverloads)
{
    ASSERT_TRUE(run(R"(
        local m = DistortionMesh(picture, 3, 3)
        m:SetHotSpot(0, 0)
        m:setDisplacement(2, 1, 5, 5)
        mesh = m
        local w = WaterMesh(picture, 2, 2, 4, 1, 0)
        assert(w:getAmplitude() == 4 and w:getFrequency() == 1 and w:getWaveLength() == 0)
        w:setWaveLength(2) w:setAmplitude(0) w:setFrequency(0.5)
        assert(w:getWaveLength() == 2 and w:getAmplitude() == 0 and w:getFrequency() == 0.5)
        w:setAmplitude(1.5)
        assert(w:getAmplitude() == 1.5)
        w:SetAnimation(picture)
        w:Release()
    )"));
    gf::DistortionMesh* m = global<gf::DistortionMesh*>("mesh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getPositions()[7], ph::Vector<float>(37, 37));
    ASSERT_TRUE(run("mesh:setDisplacement(2, 1, 5, 5, 2)"));
    EXPECT_EQ(m->getPositions()[7], ph::Vector<float>(37, 21));
    ASSERT_TRUE(run("mesh:setDisplacement(2, 1, 5, 5, 1) mesh:Release() mesh = nil"));
}

// Meshes without cells are made and draw nothing; a cloth cannot do without them, nor without
// a picture: script errors with a clear message, and nothing is made.
TEST_F(EffectsScriptTest, MeshesWithoutCellsAndClothsThatCannotBe)
{
    ASSERT_TRUE(run(R"(
        local flat = CreateAnimation('none', 0, 0, 0, 32, 1, 0)
        for _, m in ipairs({DistortionMesh(picture, 1, 3), WaterMesh(picture, 3, 0, 1, 1, 1),
                            DistortionMesh(flat, 3, 3), WaterMesh(flat, 4, 4, 1, 1, 1)}) do
            m:setDisplacement(0, 0, 1, 1)
            m:Release()
        end
    )"));
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"DistortionMesh(picture, 2, 1048576)", "DistortionMesh: a grid of 2 x 1048576 has more than 1048576 vertices"},
        {"PhysCloth(picture, 4, 1, 1, 0, 4, 0.5, 1, true)", "PhysCloth: a grid needs at least 2 rows"},
        {"PhysCloth(CreateAnimation('none', 0, 0, 0, 32, 1, 0), 4, 4, 1, 0, 4, 0.5, 1, true)",
         "PhysCloth: the picture has no area"},
        {"PhysCloth(nil, 4, 4, 1, 0, 4, 0.5, 1, true)",
         "bad argument 'animation' to 'PhysCloth' (Animation expected, got nil)"},
    };
    for (const auto& c : cases)
        EXPECT_NE(errorOf(c.code).find(c.message), std::string::npos) << c.code << ": " << errorOf(c.code);
}

TEST_F(EffectsScriptTest, ClothAndTreeFromScript)
{
    ASSERT_TRUE(run(R"(
        local scene = SpriteElement()
        local cloth = PhysCloth(picture, 4, 3, 1, 0.1, 4, 0.5, 1, false)
        cloth.name = 'cloth'
        cloth:SetXY(10, 20)
        cloth:applyWind(1, 0, 1, 10, 2)
        cloth:cancelWind()
        scene:Add(cloth)
        cloth:Release()
        local tree = createPhysTree(Point(0, 10), Point(3, 0))
        tree:addLeaf('leaf', Point(10, 10), Point(0, 0))
        tree.name = 'tree'
        scene:Add(tree)
        local withBackground = createPhysTree('back', Point(0, 10), Point(0, 0))
        scene:Add(withBackground)
        local built = PhysTree(Point(0, 5), Point(0, 0))
        built:addBackground('back')
        scene:Add(built:Autorelease())
        assert(scene:GetChildByName('cloth', false):GetX() == 10)
        assert(scene:GetChildByName('tree', false) ~= nil)
        assert(built:GetChildByName('', false) ~= nil)
        scene:Release()
    )"));
}

}  // namespace
