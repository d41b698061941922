#include "game_framework/PhysCloth.h"

#include "tests/game_framework/ScreenTestSupport.h"

#include "framework/app/InputEvent.h"
#include "render/Animation.h"
#include "script_api/ScriptArguments.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

typedef ph::Vector<float> V;

struct ClothSpec {
    int cols = 5, rows = 5;
    float w = 200, h = 200;
    float density = 1, linearDamping = 0.1f, frequency = 4, damping = 0.5f, stretch = 1;
    bool fixedTop = true;
};

class ClothMaker {
protected:
    ph::Pointer<gf::PhysCloth> cloth(const ClothSpec& s)
    {
        pictures.push_back(ph::adopt(new pr::Animation(nullptr, 1, 1, 0, 0, s.w, s.h)));
        return ph::adopt(new gf::PhysCloth(pictures.back().get(), s.cols, s.rows, s.density, s.linearDamping,
                                           s.frequency, s.damping, s.stretch, s.fixedTop));
    }
    static void simulate(gf::PhysCloth& c, float seconds, float dt = 1.0f / 60.0f)
    {
        for (int n = 0; n * dt < seconds; ++n)
            ASSERT_TRUE(c.update(dt));
    }
    static float distance(V a, V b) { return std::hypot(a.x - b.x, a.y - b.y); }

    std::vector<ph::Pointer<pr::Animation>> pictures;
};

class PhysClothTest : public ::testing::Test, public ClothMaker {
protected:
    ph::AutoreleasePool pool;
};

TEST_F(PhysClothTest, SmallestClothNodesAndJoints)
{
    ClothSpec s;
    s.cols = 2;
    s.rows = 2;
    s.w = 100;
    s.h = 50;
    s.stretch = 1.2f;
    ph::Pointer<gf::PhysCloth> c = cloth(s);
    EXPECT_EQ(c->nodePosition(0, 0), V(0, 0));
    EXPECT_EQ(c->nodePosition(0, 1), V(100, 0));
    EXPECT_EQ(c->nodePosition(1, 0), V(0, 50));
    EXPECT_EQ(c->nodePosition(1, 1), V(100, 50));
    EXPECT_EQ(c->topJoints.size(), 2u);
    EXPECT_EQ(c->getWorld()->GetJointCount(), 6);
    EXPECT_EQ(c->getWorld()->GetBodyCount(), 4 + 4);  // ground, floor, two posts, the nodes
    ASSERT_EQ(c->getMesh()->getPositions().size(), 4u);
    EXPECT_EQ(c->getMesh()->Parent(), c.get());
    EXPECT_TRUE(c->getMesh()->GetIgnoresMouse());

    // Springs: the length may change around the rest length, which the vertical stretch scales.
    int springs = 0;
    for (b2Joint* j = c->getWorld()->GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() != e_distanceJoint)
            continue;
        auto* d = static_cast<b2DistanceJoint*>(j);
        ++springs;
        const bool vertical = d->GetBodyA()->GetPosition().x == d->GetBodyB()->GetPosition().x;
        EXPECT_NEAR(d->GetLength(), vertical ? 0.6f : 1.0f, 1e-6f);
        EXPECT_LT(d->GetMinLength(), d->GetLength());
        EXPECT_GT(d->GetMaxLength(), 1e30f);
        EXPECT_GT(d->GetStiffness(), 0.0f);
        EXPECT_GT(d->GetDamping(), 0.0f);
    }
    EXPECT_EQ(springs, 4);

    // A frequency of 0 keeps the joints rigid.
    s.frequency = 0;
    ph::Pointer<gf::PhysCloth> rigid = cloth(s);
    for (b2Joint* j = rigid->getWorld()->GetJointList(); j; j = j->GetNext())
        if (j->GetType() == e_distanceJoint) {
            auto* d = static_cast<b2DistanceJoint*>(j);
            EXPECT_FLOAT_EQ(d->GetMinLength(), d->GetLength());
            EXPECT_FLOAT_EQ(d->GetMaxLength(), d->GetLength());
        }
}

// Welded at the top, a springy cloth sags under its weight: the middle rows hang below their
// rest heights by less than a cell, the bottom row lies on the floor at the picture's bottom
// edge, and nothing leaves the frame between the posts. A rigid joint would keep the middle
// rows at rest; a joint without stiffness would let them fall to the floor.
TEST_F(PhysClothTest, HangingClothSagsWithinBounds)
{
    ClothSpec s;
    ph::Pointer<gf::PhysCloth> c = cloth(s);
    simulate(*c, 5);
    const float cellH = 50, cellW = 50;
    for (int col = 0; col < s.cols; ++col) {
        EXPECT_NEAR(c->nodePosition(0, col).x, col * cellW, 0.01f);
        EXPECT_NEAR(c->nodePosition(0, col).y, 0, 0.01f);
        for (int r = 1; r < s.rows - 1; ++r) {
            const float sag = c->nodePosition(r, col).y - r * cellH;
            EXPECT_GT(sag, 3.0f) << r << "," << col;
            EXPECT_LT(sag, cellH / 2) << r << "," << col;
        }
        const float bottom = c->nodePosition(s.rows - 1, col).y;
        EXPECT_GT(bottom, 190.0f);
        EXPECT_LE(bottom, 196.5f);  // the node's half size above the floor
        for (int r = 0; r < s.rows; ++r) {
            const V p = c->nodePosition(r, col);
            EXPECT_GT(p.x, -cellW) << r << "," << col;
            EXPECT_LT(p.x, s.w + cellW) << r << "," << col;
        }
    }

    // Stretched joints settle lower, still stopped by the floor.
    s.stretch = 1.2f;
    ph::Pointer<gf::PhysCloth> stretched = cloth(s);
    simulate(*stretched, 5);
    EXPECT_GT(stretched->nodePosition(2, 2).y, c->nodePosition(2, 2).y + 5);
    EXPECT_LE(stretched->nodePosition(4, 2).y, 196.5f);
}

// The mesh draws the nodes; the bounds (for hit testing) enclose them in scene coordinates.
TEST_F(PhysClothTest, MeshAndBoundsFollowTheNodes)
{
    ph::Pointer<gf::PhysCloth> c = cloth(ClothSpec());
    c->SetXY(100, 40);
    c->updateTransform(1);
    simulate(*c, 0.5f);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col) {
            const V p = c->nodePosition(r, col);
            EXPECT_EQ(c->getMesh()->getPositions()[col + r * 5], p);
            minX = std::min(minX, p.x + 100);
            maxX = std::max(maxX, p.x + 100);
            minY = std::min(minY, p.y + 40);
            maxY = std::max(maxY, p.y + 40);
        }
    const ph::Rect_t<float>& b = c->getBounds();
    EXPECT_FLOAT_EQ(b.origin.x, minX);
    EXPECT_FLOAT_EQ(b.origin.y, minY);
    EXPECT_FLOAT_EQ(b.origin.x + b.size.x, maxX);
    EXPECT_FLOAT_EQ(b.origin.y + b.size.y, maxY);
    EXPECT_TRUE(c->testPoint(V(minX, minY)));
    EXPECT_TRUE(c->testPoint(V(maxX, maxY)));
    EXPECT_TRUE(c->testPoint(V((minX + maxX) / 2, (minY + maxY) / 2)));
    EXPECT_FALSE(c->testPoint(V(minX - 1, minY)));
    EXPECT_FALSE(c->testPoint(V(maxX, maxY + 1)));
}

// A long frame is simulated in steps of at most 2/3 s: 1.5 s as 2/3, 2/3 and 1/6 s.
TEST_F(PhysClothTest, LongFramesAreSplitIntoSteps)
{
    ph::Pointer<gf::PhysCloth> framed = cloth(ClothSpec());
    ph::Pointer<gf::PhysCloth> stepped = cloth(ClothSpec());
    ph::Pointer<gf::PhysCloth> whole = cloth(ClothSpec());
    ASSERT_TRUE(framed->update(1.5f));
    const float steps[] = {0.6666667f, 0.6666667f, 1.5f - 2 * 0.6666667f};
    for (float dt : steps)
        stepped->getWorld()->Step(dt, 2, 2);
    whole->getWorld()->Step(1.5f, 2, 2);
    bool differsFromOneStep = false;
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(framed->nodePosition(r, col), stepped->nodePosition(r, col)) << r << "," << col;
            differsFromOneStep = differsFromOneStep || framed->nodePosition(r, col) != whole->nodePosition(r, col);
        }
    EXPECT_TRUE(differsFromOneStep);
}

TEST_F(PhysClothTest, ExpandRectStartsFromTheZeroRectangle)
{
    ph::Rect_t<float> r(0, 0, 0, 0);
    gf::expandRect(r, V(5, 7));
    EXPECT_EQ(r, ph::Rect_t<float>(5, 7, 0, 0));
    gf::expandRect(r, V(-1, 10));
    EXPECT_EQ(r, ph::Rect_t<float>(-1, 7, 6, 3));
    gf::expandRect(r, V(0, 8));
    EXPECT_EQ(r, ph::Rect_t<float>(-1, 7, 6, 3));
}

TEST_F(PhysClothTest, WindPushesAlongItsDirection)
{
    ph::Pointer<gf::PhysCloth> still = cloth(ClothSpec());
    ph::Pointer<gf::PhysCloth> calm = cloth(ClothSpec());
    ph::Pointer<gf::PhysCloth> windy = cloth(ClothSpec());
    calm->applyWind(0, 0, 1, 50, 2);
    EXPECT_TRUE(calm->windActive);
    EXPECT_EQ(calm->windDirection, V(0, 0));
    windy->applyWind(3, 4, 1, 50, 2);
    EXPECT_FLOAT_EQ(windy->windDirection.x, 0.6f);
    EXPECT_FLOAT_EQ(windy->windDirection.y, 0.8f);
    windy->applyWind(1, 0, 1, 200, 2);
    simulate(*still, 1);
    simulate(*calm, 1);
    simulate(*windy, 1);
    float shift = 0;
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col) {
            // A zero direction pushes nothing: the same simulation as without wind.
            EXPECT_EQ(calm->nodePosition(r, col), still->nodePosition(r, col));
            shift += windy->nodePosition(r, col).x - still->nodePosition(r, col).x;
        }
    EXPECT_GT(shift / 20, 5.0f);  // the mean shift of the four free rows

    windy->cancelWind();
    EXPECT_FALSE(windy->windActive);
    EXPECT_EQ(windy->windDirection, V(0, 0));
    EXPECT_EQ(windy->windSpeed, 0);
    EXPECT_EQ(windy->windStrength, 0);
    EXPECT_EQ(windy->windFrequency, 0);
    EXPECT_EQ(windy->windTime, 0);
}

// Sliding rings: the top row keeps its height, moves with the wind and stops at the post.
TEST_F(PhysClothTest, FreeTopSlidesUntilThePost)
{
    ClothSpec s;
    s.fixedTop = false;
    ph::Pointer<gf::PhysCloth> c = cloth(s);
    c->applyWind(1, 0, 1, 400, 2);
    simulate(*c, 4);
    const float post = s.w + 50 - 1;  // the right post's left face
    bool moved = false;
    for (int col = 0; col < s.cols; ++col) {
        const V p = c->nodePosition(0, col);
        EXPECT_NEAR(p.y, 0, 0.5f) << col;
        EXPECT_LT(p.x, post) << col;
        moved = moved || p.x > col * 50 + 10;
    }
    EXPECT_TRUE(moved);
}

TEST_F(PhysClothTest, RefusesClothsWithoutCells)
{
    ClothSpec s;
    s.rows = 1;
    EXPECT_THROW(cloth(s), gf::MeshSizeError);
    s.rows = 3;
    s.w = 0;
    EXPECT_THROW(cloth(s), gf::MeshSizeError);
    EXPECT_THROW(gf::PhysCloth(nullptr, 3, 3, 1, 0, 4, 0.5f, 1, true), wf::ScriptArgumentError);
}

// The grid is capped by what a frame can step; the message names the sizes. Larger grids are
// refused before anything is allocated.
TEST_F(PhysClothTest, RefusesGridsBeyondTheNodeCap)
{
    const struct {
        int cols, rows;
        bool accepted;
    } cases[] = {{20, 20, true}, {2, 200, true}, {200, 2, true}, {21, 20, false}, {20, 21, false},
                 {2, 201, false}, {1000, 1000, false}, {65536, 65536, false}, {2147483647, 2147483647, false}};
    for (const auto& c : cases) {
        ClothSpec s;
        s.cols = c.cols;
        s.rows = c.rows;
        if (c.accepted) {
            EXPECT_EQ(cloth(s)->bodies.size(), std::size_t(c.cols) * c.rows);
            continue;
        }
        try {
            cloth(s);
            ADD_FAILURE() << c.cols << " x " << c.rows << " accepted";
        } catch (const gf::MeshSizeError& e) {
            const std::string expected = "PhysCloth: " + std::to_string(c.cols) + " columns x " +
                                         std::to_string(c.rows) + " rows make " +
                                         std::to_string(static_cast<long long>(c.cols) * c.rows) +
                                         " nodes, more than the 400 of the largest cloth";
            EXPECT_EQ(e.what(), expected);
        }
    }
    ClothSpec huge;
    huge.w = 2e6f;
    EXPECT_THROW(cloth(huge), gf::MeshSizeError);
}

// At the cap, over a picture of one pixel (every node near every other), the cloth steps and
// every node stays a finite point.
TEST_F(PhysClothTest, ClothAtTheCapStepsOnATinyPicture)
{
    ClothSpec s;
    s.cols = 20;
    s.rows = 20;
    s.w = 1;
    s.h = 1;
    ph::Pointer<gf::PhysCloth> c = cloth(s);
    c->applyWind(1, 0.5f, 1, 200, 2);
    simulate(*c, 0.25f);
    for (int r = 0; r < s.rows; ++r)
        for (int col = 0; col < s.cols; ++col) {
            const V p = c->nodePosition(r, col);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << r << "," << col;
        }
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// A value that is not a finite number in its range is refused, naming the argument, before
// anything is built.
TEST_F(PhysClothTest, RefusesValuesOutOfTheirRanges)
{
    const struct {
        const char* argument;
        float ClothSpec::*field;
        const char* range;
    } arguments[] = {{"density", &ClothSpec::density, "0 to 1000000"},
                     {"linearDamping", &ClothSpec::linearDamping, "0 to 1000000"},
                     {"jointFrequency", &ClothSpec::frequency, "-1000000 to 1000000"},
                     {"jointDamping", &ClothSpec::damping, "0 to 1000000"},
                     {"verticalStretch", &ClothSpec::stretch, "0 to 1000000"}};
    const struct {
        float value;
        const char* text;
    } values[] = {{nan, "nan"}, {-nan, "nan"}, {inf, "inf"}, {-inf, "-inf"}, {2e6f, "2000000"}, {-2e6f, "-2000000"}};
    for (const auto& a : arguments)
        for (const auto& v : values) {
            ClothSpec s;
            s.*a.field = v.value;
            try {
                cloth(s);
                ADD_FAILURE() << a.argument << " " << v.text << " accepted";
            } catch (const wf::ScriptArgumentError& e) {
                EXPECT_EQ(e.what(), std::string("bad argument '") + a.argument + "' to 'PhysCloth' (number from " +
                                        a.range + " expected, got " + v.text + ")");
            }
        }
    // The lowest values that make sense: no negative mass, damping or stretch.
    for (float ClothSpec::*field : {&ClothSpec::density, &ClothSpec::linearDamping, &ClothSpec::damping,
                                    &ClothSpec::stretch}) {
        ClothSpec s;
        s.*field = -0.5f;
        EXPECT_THROW(cloth(s), wf::ScriptArgumentError);
    }
}

// The ends of every range, together and over the largest and smallest pictures, keep the
// physics finite.
TEST_F(PhysClothTest, ValuesAtTheEndsOfTheirRangesStayFinite)
{
    ClothSpec high;
    high.density = high.linearDamping = high.frequency = high.damping = high.stretch = 1e6f;
    ClothSpec low;
    low.density = low.linearDamping = low.damping = low.stretch = 0;
    low.frequency = -1e6f;
    ClothSpec wide = high;
    wide.w = wide.h = 1e6f;
    ClothSpec narrow = high;
    narrow.w = narrow.h = 1e-3f;
    ClothSpec soft;
    soft.frequency = 1e6f;
    soft.damping = 0;
    for (const ClothSpec& s : {high, low, wide, narrow, soft}) {
        ph::Pointer<gf::PhysCloth> c = cloth(s);
        c->applyWind(1e6f, -1e6f, 1e6f, 1e6f, 1e6f);
        simulate(*c, 0.5f);
        c->applyWind(-1e6f, 1e6f, -1e6f, -1e6f, -1e6f);
        simulate(*c, 0.5f);
        for (int r = 0; r < s.rows; ++r)
            for (int col = 0; col < s.cols; ++col) {
                const V p = c->nodePosition(r, col);
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << r << "," << col << " of " << s.w;
            }
        const ph::Rect_t<float>& b = c->getBounds();
        EXPECT_TRUE(std::isfinite(b.size.x) && std::isfinite(b.size.y));
    }
}

// Wind values are checked before the wind changes: a refused call leaves the wind blowing.
TEST_F(PhysClothTest, RefusedWindLeavesTheWindAsItWas)
{
    ph::Pointer<gf::PhysCloth> c = cloth(ClothSpec());
    c->applyWind(3, 4, 2, 50, 1.5f);
    c->update(0.1f);
    const float time = c->windTime;
    const char* names[] = {"dirX", "dirY", "speed", "strength", "frequency"};
    const struct {
        float value;
        const char* text;
    } values[] = {{nan, "nan"}, {inf, "inf"}, {-inf, "-inf"}, {1.5e6f, "1500000"}};
    for (int k = 0; k < 5; ++k)
        for (const auto& v : values) {
            float args[5] = {1, 0, 1, 10, 2};
            args[k] = v.value;
            try {
                c->applyWind(args[0], args[1], args[2], args[3], args[4]);
                ADD_FAILURE() << names[k] << " " << v.text << " accepted";
            } catch (const wf::ScriptArgumentError& e) {
                EXPECT_EQ(e.what(), std::string("bad argument '") + names[k] +
                                        "' to 'applyWind' (number from -1000000 to 1000000 expected, got " +
                                        v.text + ")");
            }
            EXPECT_TRUE(c->windActive);
            EXPECT_FLOAT_EQ(c->windDirection.x, 0.6f);
            EXPECT_FLOAT_EQ(c->windDirection.y, 0.8f);
            EXPECT_EQ(c->windSpeed, 2);
            EXPECT_EQ(c->windStrength, 50);
            EXPECT_EQ(c->windFrequency, 1.5f);
            EXPECT_EQ(c->windTime, time);
        }
}

// Grabbing needs the application: the mouse position and its mouse tracking.
class PhysClothGrabTest : public screentest::ScreenFixture, public ClothMaker {
protected:
    void mouse(float x, float y)
    {
        app->mouseX = x;
        app->mouseY = y;
    }
    void press(gf::PhysCloth& c)
    {
        wf::InputEvent e(wf::InputEvent::MouseDown, app->mouseX, app->mouseY);
        EXPECT_TRUE(c.mouseDown(e));
    }
};

// The node nearest to the mouse is held at the point under the mouse, which then follows it.
TEST_F(PhysClothGrabTest, GrabPullsTheNearestNodeTowardTheMouseUntilRelease)
{
    ph::AutoreleasePool pool;
    ph::Pointer<gf::PhysCloth> c = cloth(ClothSpec());
    const int joints = c->getWorld()->GetJointCount();
    mouse(195, 108);
    press(*c);
    EXPECT_EQ(c->grabbedIndex, 2 * 5 + 4);
    ASSERT_NE(c->mouseJoint, nullptr);
    EXPECT_TRUE(app->isTrackingMouse());
    EXPECT_EQ(c->topJoints.size(), 5u);
    mouse(275, 148);
    simulate(*c, 2);
    EXPECT_LT(distance(c->nodePosition(2, 4), V(280, 140)), 20.0f);

    app->stopMouseTracking();
    EXPECT_FALSE(app->isTrackingMouse());
    EXPECT_EQ(c->grabbedIndex, -1);
    EXPECT_EQ(c->mouseJoint, nullptr);
    EXPECT_EQ(c->getWorld()->GetJointCount(), joints);
    simulate(*c, 3);
    EXPECT_LT(distance(c->nodePosition(2, 4), V(200, 100)), 30.0f);  // back in the cloth
}

// A grabbed top-row node loses its hold for good and falls once released.
TEST_F(PhysClothGrabTest, GrabbedTopNodeStaysFree)
{
    ph::AutoreleasePool pool;
    ph::Pointer<gf::PhysCloth> c = cloth(ClothSpec());
    mouse(-5, -20);
    press(*c);
    EXPECT_EQ(c->grabbedIndex, 0);
    EXPECT_EQ(c->topJoints.size(), 4u);
    app->stopMouseTracking();
    simulate(*c, 2);
    EXPECT_GT(c->nodePosition(0, 0).y, 20.0f);
    EXPECT_NEAR(c->nodePosition(0, 1).y, 0, 0.01f);
}

// The upper rows are pulled toward a far mouse at most 1 m per frame; lower ones directly.
TEST_F(PhysClothGrabTest, PullOfUpperRowsIsLimited)
{
    ph::AutoreleasePool pool;
    const struct {
        int row;
        bool limited;
    } cases[] = {{3, true}, {9, true}, {10, false}, {12, false}};
    for (const auto& k : cases) {
        ClothSpec s;
        s.cols = 3;
        s.rows = 14;
        s.w = 100;
        s.h = 1300;
        ph::Pointer<gf::PhysCloth> c = cloth(s);
        const V start = c->nodePosition(k.row, 1);
        mouse(start.x, start.y);
        press(*c);
        ASSERT_EQ(c->grabbedIndex, k.row * 3 + 1);
        mouse(start.x + 1000, start.y - 500);
        const b2Vec2 node = c->node(k.row, 1)->GetPosition();
        ASSERT_TRUE(c->update(1.0f / 60.0f));
        const b2Vec2 target = c->mouseJoint->GetTarget();
        if (k.limited) {
            EXPECT_NEAR((target - node).Length(), 1.0f, 0.05f) << k.row;
        } else {
            EXPECT_NEAR(target.x, start.x * 0.01f + 10, 1e-4f) << k.row;
            EXPECT_NEAR(target.y, start.y * 0.01f - 5, 1e-4f) << k.row;
        }
        app->stopMouseTracking();
    }
}

// A cloth destroyed during a grab ends the tracking, so the release calls nothing.
TEST_F(PhysClothGrabTest, DestroyedWhileHeldStopsTracking)
{
    ph::AutoreleasePool pool;
    {
        ph::Pointer<gf::PhysCloth> c = cloth(ClothSpec());
        mouse(100, 100);
        press(*c);
        ASSERT_TRUE(app->isTrackingMouse());
    }
    EXPECT_FALSE(app->isTrackingMouse());
    EXPECT_EQ(app->trackingEnded.get(), nullptr);
    app->stopMouseTracking();
    send(wf::InputEvent::MouseUp);
}

}  // namespace
