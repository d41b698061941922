/*
 * Runs the Lua shortcuts that animate an element and checks the element and animator they leave
 * behind. Each shortcut attaches an animator as a child of the element, so a test calls it through
 * a script, advances time with the element's update and then reads the element's values from C++.
 * Bad arguments and the world position query are covered as well.
 */
#include "script_api/AnimationHelpersScript.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ObjectScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "framework/scene/Animator.h"
#include "framework/scene/Element.h"

namespace {

class AnimationHelpersScriptTest : public scripttest::ScriptFixture {
protected:
    // Root holds e in its child list, and the Lua global e refers to the same element, so whatever
    // a script does to it shows in the C++ checks.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindAnimator(L);
        wf::bindGeometry(L);
        wf::bindAnimationHelpers(L);
        root->Add(e.get());
        luabind::globals(L)["e"] = e.get();
    }

    // EXPECT_EQ does not stop the test, hence the null result for an empty child list. The cast is
    // unchecked: it relies on the first child being an animator.
    wf::Animator* onlyAnimator() const
    {
        EXPECT_EQ(e->children.size(), 1u);
        return e->children.empty() ? nullptr : static_cast<wf::Animator*>(e->children[0].get());
    }

    void releaseObjects() override
    {
        e.reset();
        root.reset();
    }

    ph::Pointer<wf::Element> root = ph::adopt(new wf::Element);
    ph::Pointer<wf::Element> e = ph::adopt(new wf::Element);
};

TEST_F(AnimationHelpersScriptTest, MoveRunsFromTheCurrentPlaceAndLeavesThePausedAnimatorAttached)
{
    ASSERT_TRUE(run("a = moveElementTo(e, 2, 100, 50) assert(a ~= nil and not a:IsPaused())"));
    wf::Animator* a = onlyAnimator();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(global<wf::Animator*>("a"), a);
    EXPECT_EQ(a->refCount(), 1);  // the element's child list only
    // The move takes 2 seconds from (0, 0), so one second gives (50, 25) and the next gives (100,
    // 50). The pause is checked only after a further update beyond the end.
    e->update(1.0f);
    EXPECT_FLOAT_EQ(e->GetX(), 50);
    EXPECT_FLOAT_EQ(e->GetY(), 25);
    e->update(1.0f);
    EXPECT_FLOAT_EQ(e->GetX(), 100);
    EXPECT_FLOAT_EQ(e->GetY(), 50);
    e->update(1.0f);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_EQ(onlyAnimator(), a);
}

TEST_F(AnimationHelpersScriptTest, EachShortcutDrivesItsTracksFromItsStartValues)
{
    struct Case {
        const char* call;
        float x, y, angle, opacity, scaleX, scaleY;  // after half the run
    };
    // Each run lasts one second and is read at 0.5. Without start values the current ones count:
    // opacity 0.8 to 0.2 gives 0.5, scale (2, 3) to (4, 5) gives (3, 4). With them, (1, 1) to (3,
    // 5) gives (2, 3).
    const Case cases[] = {
        {"angleElementTo(e, 1, 2)", 0, 0, 1, 0.8f, 2, 3},
        {"opacityElementTo(e, 1, 0.2)", 0, 0, 0, 0.5f, 2, 3},
        {"opacityElementTo(e, 1, 0, 1)", 0, 0, 0, 0.5f, 2, 3},
        {"scaleElementTo(e, 1, 4, 5)", 0, 0, 0, 0.8f, 3, 4},
        {"scaleElementTo(e, 1, 1, 1, 3, 5)", 0, 0, 0, 0.8f, 2, 3},
    };
    for (const Case& c : cases) {
        // The animator of the previous pass must go, or onlyAnimator would find two children.
        e->removeAllChildren();
        e->SetOpacity(0.8f);
        e->SetScaleXY(2, 3);
        e->SetAngle(0);
        ASSERT_TRUE(run(std::string("a = ") + c.call + " assert(a ~= nil)")) << c.call;
        e->update(0.5f);
        EXPECT_FLOAT_EQ(e->GetAngle(), c.angle) << c.call;
        EXPECT_FLOAT_EQ(e->GetOpacity(), c.opacity) << c.call;
        EXPECT_FLOAT_EQ(e->GetScaleX(), c.scaleX) << c.call;
        EXPECT_FLOAT_EQ(e->GetScaleY(), c.scaleY) << c.call;
        ASSERT_NE(onlyAnimator(), nullptr);
        // Even the scale shortcuts leave the combined Scale track empty.
        EXPECT_EQ(onlyAnimator()->track(wf::Scale).count, 0u) << c.call;
    }
}

TEST_F(AnimationHelpersScriptTest, ZeroDurationOrNoElementGiveNilAndCreateNothing)
{
    e->SetOpacity(0.8f);
    EXPECT_TRUE(run(R"(
        assert(opacityElementTo(e, 0, 0.2) == nil)
        assert(moveElementTo(e, 0, 1, 1) == nil)
        assert(scaleElementTo(e, 0, 1, 1) == nil)
        assert(moveElementTo(nil, 1, 1, 1) == nil)
        assert(angleElementTo(nil, 1, 1) == nil)
        assert(opacityElementTo(nil, 1, 0, 1) == nil)
        assert(opacityElementTo(nil, 1, 1) == nil)
        assert(scaleElementTo(nil, 1, 1, 1, 2, 2) == nil)
        assert(scaleElementTo(nil, 1, 2, 2) == nil)
        assert(moveElementTo(e, -1, 5, 5) ~= nil)
    )"));
    // A zero duration does not jump to the target of 0.2 either.
    EXPECT_FLOAT_EQ(e->GetOpacity(), 0.8f);
    EXPECT_EQ(e->children.size(), 1u);  // the negative duration's
    EXPECT_NE(errorOf("moveElementTo(e, 1)"), "");
}

TEST_F(AnimationHelpersScriptTest, WorldPositionIsWhereTheHotSpotWasDrawn)
{
    // Root maps e's position to 100 + 2 * 10 = 120 and 0 + 2 * 20 = 40. The hot spot offset and
    // the rotation do not enter the result.
    root->SetXY(100, 0);
    root->SetScale(2);
    e->SetXY(10, 20);
    e->SetHotSpot(5, 5);
    e->SetAngle(1.0f);
    root->render(1);
    ASSERT_TRUE(run("p = getElementWorldPosition(e)"));
    const ph::Vector<float> p = global<ph::Vector<float>>("p");
    EXPECT_FLOAT_EQ(p.x, 120);
    EXPECT_FLOAT_EQ(p.y, 40);
    // Finding the text at position 0 makes this a prefix check.
    EXPECT_EQ(errorOf("getElementWorldPosition(nil)").rfind("bad argument 'element' to 'getElementWorldPosition'", 0),
              0u);
}

}  // namespace
