#include "game_framework/PhysTree.h"

#include "tests/game_framework/MeshTestSupport.h"

#include "render/ResourceCache.h"
#include "script_api/ScriptArguments.h"
#include "tests/framework/app/LogCapture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace {

typedef ph::Vector<float> V;

// Leaves and backgrounds are made from texture names: the cache holds textures of the sizes
// the tests need under their names.
class PhysTreeTest : public meshtest::RecordingDeviceFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the cache and torn down after it, so the cached
        // textures, which are built on the engine's device, live entirely within its lifetime.
        meshtest::RecordingDeviceFixture::SetUp();
        pr::resourceCache = new pr::ResourceCache;
        texture("leaf.png", 20, 40);
        texture("tree.png", 300, 400);
    }
    void TearDown() override
    {
        delete pr::resourceCache;
        // The cache is a plain global pointer, so it is cleared after the delete to keep it from
        // dangling between tests.
        pr::resourceCache = nullptr;
        meshtest::RecordingDeviceFixture::TearDown();
    }
    void texture(const char* name, int w, int h)
    {
        pr::resourceCache->textures[name] =
            ph::adopt<pr::Texture>(new pr::DX8Texture(ph::Vector<int>(w, h), engine->device));
    }
    ph::Pointer<gf::PhysTree> tree(V gravity, V randomForce)
    {
        return ph::adopt(new gf::PhysTree(gravity, randomForce));
    }
    static void simulate(gf::PhysTree& t, float seconds, float dt = 1.0f / 60.0f)
    {
        // The elapsed time is computed as n * dt instead of being summed, so rounding errors do
        // not pile up. A failed ASSERT_TRUE leaves only this helper; the calling test is marked as
        // failed but runs on.
        for (int n = 0; n * dt < seconds; ++n)
            ASSERT_TRUE(t.update(dt));
    }
    static b2Vec2 pivotOf(gf::PhysTree& t, std::size_t leaf)
    {
        for (b2Joint* j = t.getWorld()->GetJointList(); j; j = j->GetNext())
            if (j->GetBodyB() == t.getLeafBodies()[leaf])
                return j->GetAnchorA();
        // Without a matching joint the result is NaN, which fails every EXPECT_NEAR it is used in,
        // so a missing joint cannot pass unnoticed.
        return b2Vec2(NAN, NAN);
    }

    wftest::LogCapture log;
};

TEST_F(PhysTreeTest, LeafHangsFromItsPivot)
{
    ph::Pointer<gf::PhysTree> t = tree(V(0, 10), V(0, 0));
    t->addLeaf("leaf.png", V(100, 100), V(10, 0));
    ASSERT_EQ(t->getLeaves().size(), 1u);
    ASSERT_EQ(t->getLeafBodies().size(), 1u);
    const wf::SpriteElement& leaf = *t->getLeaves()[0];
    EXPECT_EQ(leaf.Parent(), t.get());
    EXPECT_EQ(leaf.GetZ(), 2);
    EXPECT_EQ(leaf.getCenter(), V(10, 20));  // the picture's centre
    EXPECT_EQ(leaf.getPosition(), V(100, 100));
    // The middle of the top edge: straight above the centre.
    const b2Vec2 pivot = pivotOf(*t, 0);
    // The pivot is given from the picture's top-left corner. With the centre (10, 20) placed at
    // (100, 100), pivot (10, 0) lands at x = 100 + 10 - 10 = 100 and y = 100 + 0 - 20 = 80.
    EXPECT_NEAR(pivot.x * 100, 100, 1e-3f);
    EXPECT_NEAR(pivot.y * 100, 80, 1e-3f);
    // One body is the leaf, the other is the one its joint is anchored to.
    EXPECT_EQ(t->getWorld()->GetBodyCount(), 2);

    // The pivot is straight above the centre, so gravity has no lever to turn the leaf and it must
    // stay exactly where it was put.
    simulate(*t, 1);
    EXPECT_NEAR(leaf.getPosition().x, 100, 1e-3f);
    EXPECT_NEAR(leaf.getPosition().y, 100, 1e-3f);
    EXPECT_NEAR(leaf.GetAngle(), 0, 1e-4f);
}

// A leaf hung from a corner swings: its centre stays on the circle around the pivot and the
// sprite takes the body's place and angle every frame.
TEST_F(PhysTreeTest, LeavesStayOnTheirPivotsRadiusAndTakeTheirBodiesAngles)
{
    ph::Pointer<gf::PhysTree> t = tree(V(0, 10), V(0, 0));
    t->addLeaf("leaf.png", V(50, 50), V(0, 0));
    // The opposite corner has the same distance to the centre, sqrt(10² + 20²), about 22.4 pixels,
    // so one radius serves both leaves. This one starts above its pivot and tips over.
    t->addLeaf("leaf.png", V(180, 140), V(20, 40));
    const float radius = std::sqrt(10.0f * 10.0f + 20.0f * 20.0f);
    float turned = 0;
    for (int n = 0; n < 120; ++n) {
        ASSERT_TRUE(t->update(1.0f / 60.0f));
        for (std::size_t i = 0; i < 2; ++i) {
            const wf::SpriteElement& leaf = *t->getLeaves()[i];
            const b2Body* body = t->getLeafBodies()[i];
            const b2Vec2 pivot = pivotOf(*t, i);
            EXPECT_FLOAT_EQ(leaf.getPosition().x, body->GetPosition().x * 100);
            EXPECT_FLOAT_EQ(leaf.getPosition().y, body->GetPosition().y * 100);
            EXPECT_FLOAT_EQ(leaf.GetAngle(), body->GetAngle());
            const float r = std::hypot(leaf.getPosition().x - pivot.x * 100, leaf.getPosition().y - pivot.y * 100);
            // Half a pixel of tolerance leaves room for the small drift of a joint solved in
            // steps.
            EXPECT_NEAR(r, radius, 0.5f) << "leaf " << i << " frame " << n;
        }
        turned = std::max(turned, std::fabs(t->getLeaves()[0]->GetAngle()));
    }
    // A leaf that never moved would also keep its radius; a turn of more than 0.3 radians, about
    // 17 degrees, shows that it really swung.
    EXPECT_GT(turned, 0.3f);
}

// Two leaves in the same place hang through each other without pushing apart.
TEST_F(PhysTreeTest, LeavesNeverCollide)
{
    ph::Pointer<gf::PhysTree> t = tree(V(0, 10), V(0, 0));
    t->addLeaf("leaf.png", V(30, 30), V(10, 0));
    t->addLeaf("leaf.png", V(30, 30), V(10, 0));
    simulate(*t, 1);
    // Both leaves are balanced below their pivots, so only a contact between them could move them
    // from (30, 30).
    for (const auto& leaf : t->getLeaves()) {
        EXPECT_NEAR(leaf->getPosition().x, 30, 1e-3f);
        EXPECT_NEAR(leaf->getPosition().y, 30, 1e-3f);
    }
}

// The push of one frame is a whole multiple of dt between 0 and (n - 1) dt on each axis, never
// negative; bounds below 1 push nothing. Measured against an unpushed twin after one frame.
TEST_F(PhysTreeTest, RandomPushesStayInTheirRange)
{
    const float dt = 0.05f;
    const struct {
        V force;
        // The largest expected multiple of dt, from the size of the bound cut to a whole number: 5
        // and -5 allow 4, 3 allows 2, while 0.5 and -0.9 are cut to 0 and allow none.
        int maxX, maxY;
    } cases[] = {{V(5, 0), 4, 0}, {V(0.5f, 0), 0, 0}, {V(-5, 3), 4, 2}, {V(0, -0.9f), 0, 0}};
    for (const auto& c : cases) {
        // A fixed seed per case makes the sequence of std::rand repeatable, so the check for
        // variation does not depend on luck.
        std::srand(7);
        bool varied = false;
        float first = -1;
        for (int trial = 0; trial < 40; ++trial) {
            // Each trial needs a fresh pair, because a tree used again would carry over the speed
            // of its earlier pushes.
            ph::Pointer<gf::PhysTree> pushed = tree(V(0, 0), c.force);
            ph::Pointer<gf::PhysTree> twin = tree(V(0, 0), V(0, 0));
            pushed->addLeaf("leaf.png", V(10, 10), V(10, 0));
            twin->addLeaf("leaf.png", V(10, 10), V(10, 0));
            ASSERT_TRUE(pushed->update(dt));
            ASSERT_TRUE(twin->update(dt));
            const b2Vec2 k =
                pushed->getLeafBodies()[0]->GetLinearVelocity() - twin->getLeafBodies()[0]->GetLinearVelocity();
            // Dividing by dt turns the speed gained into the drawn number: 0.15 / 0.05 = 3.
            const float steps[] = {k.x / dt, k.y / dt};
            const int bounds[] = {c.maxX, c.maxY};
            for (int axis = 0; axis < 2; ++axis) {
                EXPECT_GE(steps[axis], -1e-3f);
                EXPECT_LE(steps[axis], bounds[axis] + 1e-3f);
                EXPECT_NEAR(steps[axis], std::round(steps[axis]), 1e-3f);
            }
            if (first < 0)
                first = steps[0];
            varied = varied || steps[0] != first;
        }
        // Forty draws from 0 to 4 must not all be equal, while a bound of 0 must give the same
        // result each time. Only the x axis is watched.
        EXPECT_EQ(varied, c.maxX > 0) << c.force.x;
    }
}

TEST_F(PhysTreeTest, FactoryWithBackgroundBehindTheLeaves)
{
    // The trees are held by plain pointers and not released here, so the pool is declared first
    // and outlasts their use.
    ph::AutoreleasePool step;
    gf::PhysTree* plain = gf::createPhysTree(V(0, 10), V(0, 0));
    EXPECT_EQ(plain->children.size(), 0u);

    gf::PhysTree* t = gf::createPhysTree("tree.png", V(0, 10), V(2, 0));
    t->addLeaf("leaf.png", V(40, 40), V(10, 0));
    ASSERT_EQ(t->children.size(), 2u);
    const wf::SpriteElement* back = nullptr;
    // The background is found by elimination: of the two children, it is the one that is not the
    // leaf.
    for (const auto& child : t->children)
        if (child.get() != t->getLeaves()[0].get())
            back = static_cast<const wf::SpriteElement*>(child.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetZ(), 1);
    // Unlike a leaf, the background is placed by its top-left corner, so it starts at the tree's
    // origin.
    EXPECT_EQ(back->getCenter(), V(0, 0));
    EXPECT_EQ(back->getPosition(), V(0, 0));
    ASSERT_NE(back->GetAnimation(), nullptr);
    EXPECT_FLOAT_EQ(back->GetAnimation()->GetWidth(), 300);
    EXPECT_LT(back->GetZ(), t->getLeaves()[0]->GetZ());
}

TEST_F(PhysTreeTest, DeadTreeStaysForItsParentToRemove)
{
    ph::Pointer<gf::PhysTree> t = tree(V(0, 10), V(5, 5));
    t->addLeaf("leaf.png", V(10, 10), V(0, 0));
    t->dead = true;
    // The leaf hangs from a corner, so a live tree would have swung it within 0.1 s. The dead one
    // returns true and leaves it in place.
    EXPECT_TRUE(t->update(0.1f));
    EXPECT_EQ(t->getLeaves()[0]->getPosition(), V(10, 10));
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Every coordinate of the tree's vectors and of a leaf's points is refused, naming the argument
// and the function called, when it is not a finite number within the physical range; nothing is
// made or added then.
TEST_F(PhysTreeTest, RefusesPointsOutOfRange)
{
    const struct {
        float value;
        const char* text;
    } values[] = {{nan, "nan"}, {-nan, "nan"}, {inf, "inf"}, {-inf, "-inf"}, {1.5e6f, "1500000"}};
    const auto expectRefused = [](const std::function<void()>& call, const std::string& function,
                                  const std::string& argument, const std::string& got) {
        try {
            call();
            ADD_FAILURE() << function << " " << argument << " " << got << " accepted";
        } catch (const wf::ScriptArgumentError& e) {
            EXPECT_EQ(e.what(), "bad argument '" + argument + "' to '" + function +
                                    "' (point with coordinates from -1000000 to 1000000 expected, got " + got +
                                    ")");
        }
    };
    ph::Pointer<gf::PhysTree> t = tree(V(0, 10), V(0, 0));
    for (const auto& v : values) {
        const std::string x = std::string("(") + v.text + ", 1)";
        const std::string y = std::string("(1, ") + v.text + ")";
        for (bool onX : {true, false}) {
            const V bad = onX ? V(v.value, 1) : V(1, v.value);
            const std::string& got = onX ? x : y;
            expectRefused([&] { gf::PhysTree(bad, V(0, 0)); }, "PhysTree", "gravity", got);
            expectRefused([&] { gf::PhysTree(V(0, 10), bad); }, "PhysTree", "randomForce", got);
            expectRefused([&] { gf::createPhysTree(bad, V(0, 0)); }, "createPhysTree", "gravity", got);
            expectRefused([&] { gf::createPhysTree("tree.png", V(0, 0), bad); }, "createPhysTree", "randomForce",
                          got);
            expectRefused([&] { t->addLeaf("leaf.png", bad, V(0, 0)); }, "addLeaf", "position", got);
            expectRefused([&] { t->addLeaf("leaf.png", V(10, 10), bad); }, "addLeaf", "pivotOffset", got);
        }
    }
    EXPECT_TRUE(t->getLeaves().empty());
    EXPECT_TRUE(t->children.empty());
    EXPECT_EQ(t->getWorld()->GetBodyCount(), 0);
}

// The ends of the ranges keep the physics finite: the strongest gravity and pushes on leaves at
// the far corners, hanging from pivots across the whole range.
TEST_F(PhysTreeTest, PointsAtTheEndsOfTheRangeStayFinite)
{
    ph::Pointer<gf::PhysTree> t = tree(V(1e6f, -1e6f), V(1e6f, -1e6f));
    t->addLeaf("tree.png", V(1e6f, -1e6f), V(-1e6f, 1e6f));
    t->addLeaf("leaf.png", V(-1e6f, 1e6f), V(1e6f, -1e6f));
    t->addLeaf("leaf.png", V(0, 0), V(0, 0));
    simulate(*t, 1);
    for (const auto& leaf : t->getLeaves()) {
        EXPECT_TRUE(std::isfinite(leaf->getPosition().x) && std::isfinite(leaf->getPosition().y));
        EXPECT_TRUE(std::isfinite(leaf->GetAngle()));
    }
}

// A tree holds as many leaves as a frame can step, heaped in one place (every leaf near every
// other); one more is refused with the count in the message, and the tree goes on.
TEST_F(PhysTreeTest, LeavesAreCappedAndTheCapSteps)
{
    ph::Pointer<gf::PhysTree> t = tree(V(0, 10), V(5, 5));
    for (int i = 0; i < gf::PhysTree::maxLeaves; ++i)
        t->addLeaf("leaf.png", V(100, 100), V(static_cast<float>(i % 20), 0));
    try {
        t->addLeaf("leaf.png", V(100, 100), V(10, 0));
        ADD_FAILURE() << "leaf 257 accepted";
    } catch (const wf::ScriptArgumentError& e) {
        EXPECT_STREQ(e.what(), "addLeaf: the tree has 256 leaves, the most it can have (256)");
    }
    EXPECT_EQ(t->getLeaves().size(), 256u);
    EXPECT_EQ(t->getLeafBodies().size(), 256u);
    EXPECT_EQ(t->getWorld()->GetBodyCount(), 512);
    EXPECT_EQ(t->children.size(), 256u);
    simulate(*t, 0.25f);
    for (const auto& leaf : t->getLeaves())
        EXPECT_TRUE(std::isfinite(leaf->getPosition().x) && std::isfinite(leaf->getPosition().y));
}

}  // namespace
