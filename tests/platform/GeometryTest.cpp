/*
 * Fixes the conventions of the geometry types: rectangles are x, y, width and height with their
 * edges inside, and chained transform calls take effect in the order written. Transform results
 * are compared within a tolerance, the rest for equality. The last test turns to data blocks and
 * checks when they own the buffer they point to.
 */
#include "platform/Data.h"
#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ph::AffineTransform;
using ph::Rectf;
using ph::Vectorf;

constexpr float kPi = 3.14159265358979f;

TEST(GeometryTest, RectangleContainsPointsOnEveryEdge)
{
    // The far corner is (10 + 30, 20 + 40) = (40, 60), which gives the maxima and the centre (25,
    // 40) below.
    const Rectf r(10, 20, 30, 40);
    const struct { Vectorf p; bool inside; } cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{10, 60}, true}, {{40, 20}, true},
        {{25, 20}, true}, {{25, 40}, true}, {{9.99f, 30}, false}, {{40.01f, 30}, false},
        {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r.getCenter(), Vectorf(25, 40));
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.maxY(), 60);
}

TEST(GeometryTest, RectangleIntersection)
{
    // An empty rectangle acts as "no rectangle", so the other operand comes back unchanged.
    // Touching edges are not disjoint: they keep their position with a zero width or height, while
    // rectangles that are apart give all zeros.
    const struct { const char* name; Rectf a, b, expected; } cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"empty first gives the other", {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"empty second gives the first", {1, 2, 3, 4}, {7, 7, 0, 0}, {1, 2, 3, 4}},
        {"disjoint", {0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {"shared vertical edge", {0, 0, 10, 10}, {10, 2, 5, 5}, {10, 2, 0, 5}},
        {"shared horizontal edge", {0, 0, 10, 10}, {2, 10, 5, 5}, {2, 10, 5, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.intersect(c.b), c.expected) << c.name;
    EXPECT_EQ(ph::zeroRect, Rectf(0, 0, 0, 0));
}

// A float kPi / 2 is not exactly a right angle, so rotated coordinates miss whole numbers by a
// tiny amount.
void expectNear(const Vectorf& actual, const Vectorf& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(GeometryTest, TransformConcatOrder)
{
    AffineTransform translateThenRotate;
    // The origin first moves to (10, 0), and the quarter turn then carries it to (0, 10): a
    // positive angle turns +x towards +y.
    translateThenRotate.translate(10, 0).rotate(kPi / 2);
    expectNear(translateThenRotate.apply({0, 0}), {0, 10});

    AffineTransform rotateThenTranslate;
    rotateThenTranslate.rotate(kPi / 2).translate(10, 0);
    expectNear(rotateThenTranslate.apply({0, 0}), {10, 0});
    // Here (1, 0) turns to (0, 1) first and is then shifted to (10, 1).
    expectNear(rotateThenTranslate.apply({1, 0}), {10, 1});

    AffineTransform scaled;
    scaled.scale(2, 3).translate(1, 1);
    // (1, 1) scales to (2, 3) and moves to (3, 4).
    expectNear(scaled.apply({1, 1}), {3, 4});

    Vectorf quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The four corners are overwritten in place.
    scaled.applyToQuad(quad);
    expectNear(quad[0], {1, 1});
    expectNear(quad[2], {3, 4});
}

TEST(GeometryTest, InverseConcatenatedWithTheTransformIsTheIdentity)
{
    AffineTransform t;
    // The negative scale mirrors the plane (determinant 2.5 * -0.5 = -1.25), so the inverse is
    // checked for a flipped transform too.
    t.scale(2.5f, -0.5f).rotate(0.7f).translate(-13, 42);
    AffineTransform r = AffineTransform::invert(t);
    r.concat(t);
    const float got[] = {r.a, r.b, r.c, r.d, r.tx, r.ty};
    const float identity[] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], identity[i], 1e-4f) << i;
    expectNear(t.inverted().apply(t.apply({3, 4})), {3, 4});
}

TEST(GeometryTest, VectorOperations)
{
    EXPECT_EQ(-Vectorf(1, -2), Vectorf(-1, 2));
    // The first argument is the divisor: 10 / 2 = 5 and 10 / 4 = 2.5.
    EXPECT_EQ(ph::divideComponents(Vectorf(2, 4), Vectorf(10, 10)), Vectorf(5, 2.5f));
}

TEST(GeometryTest, DataBlocks)
{
    ph::Pointer<ph::Data<char>> empty = ph::adopt(new ph::Data<char>(0));
    EXPECT_EQ(empty->buffer, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_TRUE(empty->ownsBuffer());

    ph::Pointer<ph::Data<unsigned int>> pixels = ph::adopt(new ph::Data<unsigned int>(16));
    ASSERT_NE(pixels->buffer, nullptr);
    EXPECT_EQ(pixels->count, 16);
    // Touches the last of 16 elements; a block sized in bytes instead of elements would be overrun
    // here.
    pixels->buffer[15] = 0xFFFFFFFFu;

    unsigned int external[2] = {1, 2};
    ph::Pointer<ph::Data<unsigned int>> view = ph::adopt(new ph::Data<unsigned int>(external, 2, false));
    EXPECT_FALSE(view->ownsBuffer());
    view.reset();  // must not free the caller's array
    EXPECT_EQ(external[1], 2u);
}

}  // namespace
