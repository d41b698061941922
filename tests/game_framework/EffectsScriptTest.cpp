/*
 * Runs Lua snippets against the bound meshes, cloth and tree, so the script bindings are tested
 * together with the objects behind them. A snippet reports through run, which a script error or a
 * failed Lua assert turns into a test failure, or through errorOf, whose text is searched for the
 * expected message. Where the state is easier to read from C++, the snippet leaves the object in a
 * Lua global and the test fetches its pointer with global. The tests share one picture held by the
 * fixture, and release the objects they leave in globals themselves.
 */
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

#include <box2d/box2d.h>

#include <string>

namespace {

class EffectsScriptTest : public scripttest::ScriptFixture {
protected:
    // The bindings go into L before the script line runs, because that line already calls
    // CreateAnimation and AddRef. The reference taken by AddRef keeps the picture alive for the
    // whole test and is given back in TearDown.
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
        // Pairs with the AddRef in SetUp. Setting the global to nil as well leaves the Lua value
        // unreachable, so the collection that follows can take it while the script state is still
        // up.
        EXPECT_TRUE(run("picture:Release() picture = nil"));
        collectGarbage();
        scripttest::ScriptFixture::TearDown();
    }
};

TEST_F(EffectsScriptTest, MeshesAndDisplacementOverloads)
{
    // The global mesh outlives the chunk, where the local m would not, because the checks below
    // read the object from C++. The water mesh is finished within the chunk and is released there.
    // Its amplitude goes from 4 to 0 and then to 1.5, so a setter that skipped a zero, or failed
    // to replace one, would be noticed.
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
    // Row 2, column 1 of a grid with 3 columns is vertex 2 * 3 + 1 = 7. The cells are 32 x 16, so
    // it rests at (32, 32), and the displacement of (5, 5) puts it at (37, 37).
    EXPECT_EQ(m->getPositions()[7], ph::Vector<float>(37, 37));
    // Mode 2 counts from the centre of the picture, (32, 16), which gives (37, 21). The earlier
    // displacement does not add up with this one.
    ASSERT_TRUE(run("mesh:setDisplacement(2, 1, 5, 5, 2)"));
    EXPECT_EQ(m->getPositions()[7], ph::Vector<float>(37, 21));
    ASSERT_TRUE(run("mesh:setDisplacement(2, 1, 5, 5, 1) mesh:Release() mesh = nil"));
}

// Meshes without cells are made and draw nothing; a cloth cannot do without them, nor without
// a picture, nor beyond its node cap: script errors with a clear message, and nothing is made.
TEST_F(EffectsScriptTest, MeshesWithoutCellsAndClothsThatCannotBe)
{
    // The four grids lack cells for different reasons: a single row, no columns, and twice a
    // picture of width 0. Displacing vertex (0, 0) must be harmless although there is no such
    // vertex.
    ASSERT_TRUE(run(R"(
        local flat = CreateAnimation('none', 0, 0, 0, 32, 1, 0)
        for _, m in ipairs({DistortionMesh(picture, 1, 3), WaterMesh(picture, 3, 0, 1, 1, 1),
                            DistortionMesh(flat, 3, 3), WaterMesh(flat, 4, 4, 1, 1, 1)}) do
            m:setDisplacement(0, 0, 1, 1)
            m:Release()
        end
    )"));
    // The argument order differs between the types: DistortionMesh takes rows before columns,
    // PhysCloth columns before rows, so 4, 1 is a cloth with one row. The first case asks for 2 *
    // 1048576 = 2097152 vertices, twice the cap.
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
        {"PhysCloth(picture, 1000, 1000, 1, 0, 4, 0.5, 1, true)",
         "PhysCloth: 1000 columns x 1000 rows make 1000000 nodes, more than the 400 of the largest cloth"},
    };
    // Searching for the message instead of comparing the whole text leaves room for whatever
    // position Lua puts in front. The second errorOf runs only when the check fails.
    for (const auto& c : cases)
        EXPECT_NE(errorOf(c.code).find(c.message), std::string::npos) << c.code << ": " << errorOf(c.code);
}

// Every float that a script hands to the physics is checked where it enters: NaN and the
// infinities (as Lua makes them) are script errors naming the argument and the function, and
// the call changes nothing.
TEST_F(EffectsScriptTest, NonFiniteNumbersAreRefusedWhereTheyEnter)
{
    // Both objects stay in globals because the calls in the table below use them. The wind set
    // here, direction (1, 0) and strength 10, is the known state that the refused calls must leave
    // alone.
    ASSERT_TRUE(run(R"(
        cloth = PhysCloth(picture, 3, 3, 1, 0.1, 4, 0.5, 1, true)
        cloth:applyWind(1, 0, 1, 10, 2)
        tree = PhysTree(Point(0, 10), Point(0, 0))
    )"));
    // Negative infinity comes in two spellings, by division and from math.huge. The NaN is
    // expected without a sign, although C's own formatting may print one for 0/0.
    const struct {
        const char* lua;
        const char* text;
    } values[] = {{"0/0", "nan"}, {"1/0", "inf"}, {"-1/0", "-inf"}, {"-math.huge", "-inf"}};
    // Each row spoils one argument and keeps the others valid, so the name in the message can only
    // come from that argument. The ranges differ: most cloth settings start at 0, while
    // jointFrequency and the wind also take negative numbers. The rows with 'back' repeat the
    // createPhysTree checks for the form with a leading name, where the points sit one place
    // further on.
    const struct {
        const char* call;  // with @ for the value
        const char* argument;
        const char* function;
        const char* expected;  // with @ for the value's text
    } calls[] = {
        {"PhysCloth(picture, 3, 3, @, 0, 4, 0.5, 1, true)", "density", "PhysCloth", "number from 0 to 1000000 expected, got @"},
        {"PhysCloth(picture, 3, 3, 1, @, 4, 0.5, 1, true)", "linearDamping", "PhysCloth",
         "number from 0 to 1000000 expected, got @"},
        {"PhysCloth(picture, 3, 3, 1, 0, @, 0.5, 1, true)", "jointFrequency", "PhysCloth",
         "number from -1000000 to 1000000 expected, got @"},
        {"PhysCloth(picture, 3, 3, 1, 0, 4, @, 1, true)", "jointDamping", "PhysCloth",
         "number from 0 to 1000000 expected, got @"},
        {"PhysCloth(picture, 3, 3, 1, 0, 4, 0.5, @, true)", "verticalStretch", "PhysCloth",
         "number from 0 to 1000000 expected, got @"},
        {"cloth:applyWind(@, 0, 1, 1, 1)", "dirX", "applyWind", "number from -1000000 to 1000000 expected, got @"},
        {"cloth:applyWind(0, @, 1, 1, 1)", "dirY", "applyWind", "number from -1000000 to 1000000 expected, got @"},
        {"cloth:applyWind(1, 0, @, 1, 1)", "speed", "applyWind", "number from -1000000 to 1000000 expected, got @"},
        {"cloth:applyWind(1, 0, 1, @, 1)", "strength", "applyWind", "number from -1000000 to 1000000 expected, got @"},
        {"cloth:applyWind(1, 0, 1, 1, @)", "frequency", "applyWind", "number from -1000000 to 1000000 expected, got @"},
        {"PhysTree(Point(@, 10), Point(0, 0))", "gravity", "PhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 10)"},
        {"PhysTree(Point(0, @), Point(0, 0))", "gravity", "PhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
        {"PhysTree(Point(0, 10), Point(@, 0))", "randomForce", "PhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 0)"},
        {"PhysTree(Point(0, 10), Point(0, @))", "randomForce", "PhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
        {"createPhysTree(Point(@, 10), Point(0, 0))", "gravity", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 10)"},
        {"createPhysTree(Point(0, @), Point(0, 0))", "gravity", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
        {"createPhysTree(Point(0, 10), Point(@, 0))", "randomForce", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 0)"},
        {"createPhysTree(Point(0, 10), Point(0, @))", "randomForce", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
        {"createPhysTree('back', Point(@, 10), Point(0, 0))", "gravity", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 10)"},
        {"createPhysTree('back', Point(0, @), Point(0, 0))", "gravity", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
        {"createPhysTree('back', Point(0, 10), Point(@, 0))", "randomForce", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 0)"},
        {"createPhysTree('back', Point(0, 10), Point(0, @))", "randomForce", "createPhysTree",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
        {"tree:addLeaf('leaf', Point(@, 10), Point(0, 0))", "position", "addLeaf",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 10)"},
        {"tree:addLeaf('leaf', Point(10, @), Point(0, 0))", "position", "addLeaf",
         "point with coordinates from -1000000 to 1000000 expected, got (10, @)"},
        {"tree:addLeaf('leaf', Point(10, 10), Point(@, 0))", "pivotOffset", "addLeaf",
         "point with coordinates from -1000000 to 1000000 expected, got (@, 0)"},
        {"tree:addLeaf('leaf', Point(10, 10), Point(0, @))", "pivotOffset", "addLeaf",
         "point with coordinates from -1000000 to 1000000 expected, got (0, @)"},
    };
    // Takes the text by value, so the table stays intact for the next value. The loop ends because
    // none of the values put in contains an @ itself.
    const auto fill = [](std::string text, const char* with) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, with);
        return text;
    };
    // The 26 calls with 4 values each make 104 refusals, all on the same cloth and tree.
    for (const auto& c : calls)
        for (const auto& v : values) {
            // For example, the first applyWind row with 0/0 becomes cloth:applyWind(0/0, 0, 1, 1,
            // 1), and its error must contain: bad argument 'dirX' to 'applyWind' (number from
            // -1000000 to 1000000 expected, got nan).
            const std::string code = fill(c.call, v.lua);
            const std::string expected =
                std::string("bad argument '") + c.argument + "' to '" + c.function + "' (" + fill(c.expected, v.text) + ")";
            EXPECT_NE(errorOf(code).find(expected), std::string::npos) << code << ": " << errorOf(code);
        }

    // Some refused calls carried a valid strength of 1 or a dirX of 0 beside the bad number. Had
    // applyWind stored arguments before checking them all, those values would show here in place
    // of 10 and 1.
    gf::PhysCloth* cloth = global<gf::PhysCloth*>("cloth");
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->windDirection, ph::Vector<float>(1, 0));
    EXPECT_EQ(cloth->windStrength, 10);
    gf::PhysTree* tree = global<gf::PhysTree*>("tree");
    ASSERT_NE(tree, nullptr);
    // The leaf list and the Box2D world are checked separately, since a refused addLeaf could
    // leave a body behind without listing a leaf.
    EXPECT_TRUE(tree->getLeaves().empty());
    EXPECT_EQ(tree->getWorld()->GetBodyCount(), 0);
    // The raw pointers cloth and tree must not be used after this.
    ASSERT_TRUE(run("cloth:Release() cloth = nil tree:Release() tree = nil"));
}

TEST_F(EffectsScriptTest, ClothAndTreeFromScript)
{
    // Shows who holds what. The cloth is released right after scene:Add and is still found by
    // name, so the scene keeps a reference of its own. The tree from the PhysTree constructor is
    // handed over through Autorelease, while those from createPhysTree are added without any
    // release by the script. The lookups come before scene:Release, as they need the scene and its
    // children alive.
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
