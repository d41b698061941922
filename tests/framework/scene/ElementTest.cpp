/*
 * Checks how a scene element places itself, fades, follows a link and is found under a point. The
 * placement tests build small trees, change them through setters, run render or updateTransform
 * with a rising stamp, and map points through the world transform. That pass brings the transform
 * up to date, so it has to come between a change and the points read from it. The hit tests depend
 * on it too, because Box measures its rectangle in world coordinates.
 */
#include "framework/scene/Element.h"

#include "SceneProbe.h"
#include "platform/AutoreleasePool.h"
#include "render/RenderClipper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using scenetest::Box;
using scenetest::make;

constexpr float kPi = 3.14159265358979f;

ph::Vector<float> world(const wf::Element& e, float x, float y)
{
    return e.getWorldTransform().apply(ph::Vector<float>(x, y));
}

#define EXPECT_POINT(p, ex, ey)            \
    do {                                   \
        EXPECT_NEAR((p).x, (ex), 1e-4f);   \
        EXPECT_NEAR((p).y, (ey), 1e-4f);   \
    } while (0)

// Counts the change notifications. positionChanged also passes the call on, so the base class
// still reacts to the move; opacityChanged only counts.
class Counting : public wf::Element {
public:
    void positionChanged(const ph::Vector<float>& old) override
    {
        ++positions;
        wf::Element::positionChanged(old);
    }
    void opacityChanged(float old) override { ++opacities; }
    int positions = 0;
    int opacities = 0;
};

TEST(ElementTest, PlacementFollowsHotSpotScaleAngleAndPosition)
{
    wf::Element e;
    e.SetHotSpot(10, 10);
    e.SetScale(2);
    e.SetXY(100, 100);
    EXPECT_TRUE(e.updateTransform(1));
    // The hot spot lands on the element's position, and other points keep their scaled distance
    // from it: (0, 0) is 10 left of and above the hot spot, so it goes to 100 - 10 * 2 = 80 on
    // both axes.
    EXPECT_POINT(world(e, 10, 10), 100, 100);
    EXPECT_POINT(world(e, 0, 0), 80, 80);

    // A positive angle turns clockwise on a screen whose y points down.
    wf::Element r;
    r.SetAngle(kPi / 2);
    r.updateTransform(1);
    EXPECT_POINT(world(r, 1, 0), 0, 1);
}

TEST(ElementTest, OnlyRealChangesNotifyAndRebuild)
{
    Counting e;
    e.SetXY(5, 6);
    EXPECT_TRUE(e.updateTransform(1));
    // Writing the values already held, through either setter, must not notify again. The count
    // stays at 1 from the first SetXY, which changed both coordinates in a single notification.
    e.SetXY(5, 6);
    e.SetX(5);
    EXPECT_EQ(e.positions, 1);
    EXPECT_FALSE(e.updateTransform(2));
    EXPECT_EQ(e.transformStamp, 1);  // visited and unchanged: stamp - 1
    e.SetOpacity(0.5f);
    e.SetOpacity(0.5f);
    EXPECT_EQ(e.opacities, 1);
}

TEST(ElementTest, OpacityIsClampedAndMultipliedDownTheTree)
{
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> parent = make<wf::Element>();
    ph::Pointer<wf::Element> child = make<wf::Element>();
    parent->Add(child.get());
    child->SetOpacity(1.5f);
    EXPECT_EQ(child->GetOpacity(), 1.0f);
    child->SetTransparency(-2);
    EXPECT_EQ(child->GetTransparency(), 0.0f);

    parent->SetOpacity(0.5f);
    child->SetOpacity(0.5f);
    // Transparency is a second factor and is not subtracted from 1: the parent's 0.5 * 0.5 * 0.8 =
    // 0.2. Once the parent is ignored, 0.5 * 0.8 = 0.4 is left.
    child->SetTransparency(0.8f);
    EXPECT_FLOAT_EQ(child->getEffectiveOpacity(), 0.2f);
    child->SetIgnoresParentOpacity(true);
    EXPECT_FLOAT_EQ(child->getEffectiveOpacity(), 0.4f);
}

TEST(ElementTest, AChildFollowsItsMovingParentInTheSameFrame)
{
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> parent = make<wf::Element>();
    ph::Pointer<wf::Element> child = make<wf::Element>();
    parent->Add(child.get());
    child->SetXY(1, 2);
    parent->render(1);
    EXPECT_POINT(world(*child, 0, 0), 1, 2);
    // Only the parent changes here. The child's own placement is untouched, yet its transform must
    // be rebuilt in the same pass, which its stamp of 2 confirms; otherwise it would stay at x = 1
    // instead of 1 + 50.
    parent->SetX(50);
    parent->render(2);
    EXPECT_EQ(child->transformStamp, 2);
    EXPECT_POINT(world(*child, 0, 0), 51, 2);
}

TEST(ElementTest, ALinkReplacesTheParentAtTheNextRecomputation)
{
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> scene = make<wf::Element>();
    ph::Pointer<wf::Element> follower = make<wf::Element>();
    ph::Pointer<wf::Element> leader = make<wf::Element>();
    scene->Add(follower.get());
    scene->Add(leader.get());
    leader->SetXY(100, 0);
    follower->SetXY(1, 1);
    scene->render(1);

    follower->LinkTo(leader.get());
    scene->render(2);
    EXPECT_POINT(world(*follower, 0, 0), 1, 1);  // static: nothing recomputed yet
    // The leader's move is what makes the follower recompute. Its own (1, 1) is now measured from
    // the leader at (100, 10), which gives (101, 11).
    leader->SetY(10);
    scene->render(3);
    EXPECT_POINT(world(*follower, 0, 0), 101, 11);

    follower->LinkTo(nullptr);
    follower->SetX(2);
    scene->render(4);
    EXPECT_POINT(world(*follower, 0, 0), 2, 1);
}

TEST(ElementTest, LinkWithoutOffsetReexpressesThePlacement)
{
    wf::Element target;
    target.SetXY(10, 20);
    target.SetHotSpot(3, 4);
    target.SetAngle(0.5f);
    target.SetScaleXY(2, 4);
    wf::Element e;
    e.SetXY(15, 30);
    e.SetAngle(1.5f);
    e.SetScaleXY(4, 2);
    // The new position is the plain difference plus the target's hot spot: (15 - 10 + 3, 30 - 20 +
    // 4) = (8, 14). The target's angle and scale do not enter into it. Angles are subtracted, 1.5
    // - 0.5, and scales divided per axis, 4 / 2 and 2 / 4.
    e.linkWithoutOffset(&target);
    EXPECT_EQ(e.getLink(), &target);
    EXPECT_POINT(e.getPosition(), 8, 14);
    EXPECT_FLOAT_EQ(e.GetAngle(), 1.0f);
    EXPECT_POINT(e.getScale(), 2, 0.5f);

    e.linkWithoutOffset(nullptr);  // no target: nothing changes
    EXPECT_EQ(e.getLink(), &target);
    EXPECT_POINT(e.getPosition(), 8, 14);
}

TEST(ElementTest, ALinkToADestroyedElementCountsAsNone)
{
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> parent = make<wf::Element>();
    ph::Pointer<wf::Element> e = make<wf::Element>();
    parent->Add(e.get());
    parent->SetX(7);
    {
        // The link owns no reference, so the leader dies with this block. getLink then reports
        // null and the element falls back to its parent, at x = 7.
        ph::Pointer<wf::Element> leader = make<wf::Element>();
        leader->SetX(1000);
        e->LinkTo(leader.get());
        EXPECT_EQ(e->getLink(), leader.get());
    }
    EXPECT_EQ(e->getLink(), nullptr);
    parent->render(1);
    EXPECT_POINT(world(*e, 0, 0), 7, 0);
}

TEST(ElementTest, LinkCyclesEndInsteadOfRecursing)
{
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> scene = make<wf::Element>();
    ph::Pointer<wf::Element> a = make<wf::Element>();
    ph::Pointer<wf::Element> b = make<wf::Element>();
    ph::Pointer<wf::Element> child = make<wf::Element>();
    scene->Add(a.get());
    scene->Add(b.get());
    a->Add(child.get());
    a->SetX(10);
    b->SetX(20);
    child->SetX(1);

    a->LinkTo(a.get());  // itself: the parent stays the reference
    scene->render(1);
    EXPECT_POINT(world(*a, 0, 0), 10, 0);

    // A cycle of two. Moving both makes both recompute while each refers to the other. Where they
    // end up is left open; the checks ask only that the passes return and the coordinates stay
    // finite.
    a->LinkTo(b.get());
    b->LinkTo(a.get());
    a->SetY(1);
    b->SetY(2);
    scene->render(2);
    scene->render(3);
    EXPECT_TRUE(std::isfinite(world(*a, 0, 0).x));
    EXPECT_TRUE(std::isfinite(world(*b, 0, 0).x));

    // This cycle runs through the tree: the child is placed by its parent a, and a by its link to
    // the child. Unlinking b leaves it as the only cycle.
    a->LinkTo(child.get());  // its own descendant
    b->LinkTo(nullptr);
    a->SetY(3);
    scene->render(4);
    scene->render(5);
    EXPECT_TRUE(std::isfinite(world(*child, 0, 0).x));
}

class ClippedBox : public Box, public pr::RenderClipper {
public:
    using Box::Box;
};

TEST(HitTest, FindsTheTopmostElementInReverseDrawingOrder)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Box> root = make<Box>("root", 100, 100);
    ph::Pointer<Box> front = make<Box>("front", 50, 50, 0);
    ph::Pointer<Box> behind = make<Box>("behind", 100, 100, -1);
    ph::Pointer<Box> a = make<Box>("A", 10, 10, 3);
    ph::Pointer<Box> b = make<Box>("B", 10, 10, 3);
    root->Add(behind.get());
    root->Add(front.get());
    root->Add(a.get());
    root->Add(b.get());
    // Needed before the hit tests, since Box::testPoint reads the world transform that this pass
    // computes.
    root->render(1);

    struct Case {
        float x, y;
        const char* expected;
    } cases[] = {
        {5, 5, "A"},         // equal orders: the one added first is tested first
        {30, 30, "front"},   // order 0 before the parent
        {70, 70, "root"},    // the parent before its behind-children
        {150, 150, nullptr},
    };
    for (const Case& c : cases) {
        wf::ElementHitTestPredicate hit(ph::Vector<float>(c.x, c.y));
        wf::Element* found = wf::hitTest(root.get(), hit);
        EXPECT_EQ(found ? found->GetName() : std::string("null"), c.expected ? c.expected : "null");
    }

    root->SetIgnoresMouse(true);
    wf::ElementHitTestPredicate hit(ph::Vector<float>(70, 70));
    EXPECT_EQ(wf::hitTest(root.get(), hit), behind.get());
    front->Hide();
    wf::ElementHitTestPredicate hidden(ph::Vector<float>(30, 30));
    EXPECT_EQ(wf::hitTest(root.get(), hidden), behind.get());
    EXPECT_EQ(wf::hitTest(nullptr, hidden), nullptr);
}

TEST(HitTest, IgnoresMouseStillSearchesTheChildren)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Box> panel = make<Box>("panel", 100, 100);
    ph::Pointer<Box> button = make<Box>("button", 10, 10);
    panel->Add(button.get());
    panel->SetIgnoresMouse(true);
    panel->render(1);
    wf::ElementHitTestPredicate onButton(ph::Vector<float>(5, 5));
    wf::ElementHitTestPredicate onPanel(ph::Vector<float>(50, 50));
    EXPECT_EQ(wf::hitTest(panel.get(), onButton), button.get());
    EXPECT_EQ(wf::hitTest(panel.get(), onPanel), nullptr);
}

TEST(HitTest, AClipRectangleCutsTheWholeSubtreeAndItsEdgesCountAsInside)
{
    ph::AutoreleasePool pool;
    ph::Pointer<ClippedBox> clip = make<ClippedBox>("clip", 200, 200);
    ph::Pointer<Box> child = make<Box>("child", 200, 200);
    clip->Add(child.get());
    // Origin and size, so the rectangle spans 10 to 60 on both axes. 60.9 still hits and 61 does
    // not: points count by whole pixel, with the last one included.
    clip->SetClippingRect(10, 10, 50, 50);
    clip->render(1);
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {
        {60, 60, true}, {60.9f, 30, true}, {61, 30, false}, {30, 61, false}, {9.5f, 30, false}, {10, 10, true},
    };
    for (const Case& c : cases) {
        wf::ElementHitTestPredicate p(ph::Vector<float>(c.x, c.y));
        EXPECT_EQ(wf::hitTest(clip.get(), p) == child.get(), c.hit) << c.x << "," << c.y;
    }
    clip->ResetClippingRect();
    wf::ElementHitTestPredicate outside(ph::Vector<float>(150, 150));
    EXPECT_EQ(wf::hitTest(clip.get(), outside), child.get());
}

}  // namespace
