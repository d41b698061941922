/*
 * Drives an Animator by hand through small scenes and compares the element's properties with
 * values worked out from the keys. Keys go in through SetKey, Play sorts them and writes the start
 * value, and from then on updates or seek move the time while each track's setter carries the
 * value to the parent element. The cases pin down the mode bits, frame stepping, delays, life
 * windows, key evaluation and spline keys. The last part runs the same class from Lua and counts
 * references, because script holders, autorelease pools and parent lists all keep the animator
 * alive.
 */
#include "framework/scene/Animator.h"

#include "framework/app/LuaPointer.h"
#include "framework/app/ScriptHost.h"
#include "framework/scene/Element.h"
#include "platform/AutoreleasePool.h"
#include "tests/framework/app/LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include <cmath>

namespace {

// An element with an animator child inside a scene, driven by hand.
struct Rig {
    // Two keys, 0 at 0 s and 100 at 2 s: x grows by 50 per second and the duration is 2 s. The
    // expected numbers of the tests that keep these keys follow from that.
    Rig()
    {
        scene = ph::adopt(new wf::Element);
        element = ph::adopt(new wf::Element);
        animator = ph::adopt(new wf::Animator);
        scene->Add(element.get());
        element->Add(animator.get());
        animator->SetKey(wf::PositionX, 0, 0);
        animator->SetKey(wf::PositionX, 2, 100);
    }
    // Frames enter at the scene, so the animator gets its time through its parents and not by a
    // direct call.
    void run(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            scene->update(dt);
    }
    float x() const { return element->GetX(); }

    // Declared first and so destroyed last: references parked while the pointers below let go are
    // still drained.
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> scene;
    ph::Pointer<wf::Element> element;
    ph::Pointer<wf::Animator> animator;
};

TEST(AnimatorTest, ANewAnimatorWaitsPausedAndInvisible)
{
    wf::Animator a;
    EXPECT_TRUE(a.IsPaused());
    EXPECT_FALSE(a.IsVisible());
    a.SetKey(wf::PositionX, 1, 5);
    a.Play();  // no parent: nothing at all
    EXPECT_TRUE(a.IsPaused());
}

// One row of the mode table. modeAfter is separate from mode because a ping-pong run rewrites the
// mode at each bounce.
struct ModeCase {
    int mode;
    float dt;
    int frames;
    float expectedX;
    bool pausedAfter;
    int modeAfter;
};

// GoogleTest finds this overload by argument type and names a failing case with it. Without it the
// report would show the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << ", dt " << c.dt << ", " << c.frames << " frames";
}

class AnimatorModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AnimatorModes, PlaysTheKeysInTheirMode)
{
    const ModeCase c = GetParam();
    Rig rig;
    rig.animator->SetMode(c.mode);
    rig.animator->Play();
    // No frame has run yet: Play itself puts the start value on the element, which is the last
    // key's value when the Reverse bit is set.
    EXPECT_EQ(rig.x(), (c.mode & wf::Animator::Reverse) ? 100.0f : 0.0f);
    rig.run(c.dt, c.frames);
    EXPECT_NEAR(rig.x(), c.expectedX, 1e-3f);
    EXPECT_EQ(rig.animator->IsPaused(), c.pausedAfter);
    EXPECT_EQ(rig.animator->GetMode(), c.modeAfter);
}

// With dt 0.5 the fourth frame lands exactly on 2.0 s, which does not count as past the end; the
// fifth reaches 2.5 s and ends, loops or bounces. That is why mode 4 shows 0 after five frames and
// 25 after six. Mode 8 bounces at frame 5 (100), is back on 0 at frame 9, bounces again at frame
// 10 (still 0) and shows 25 at frame 11.
INSTANTIATE_TEST_SUITE_P(Modes, AnimatorModes,
                         ::testing::Values(
                             // once forward: 25 at 0.5 s, ends paused on 100
                             ModeCase{0, 0.5f, 1, 25, false, 0}, ModeCase{0, 0.5f, 5, 100, true, 0},
                             // reverse: starts on 100, ends paused on 0
                             ModeCase{1, 0.5f, 1, 75, false, 1}, ModeCase{1, 0.5f, 5, 0, true, 1},
                             // loop: the overshoot is dropped, the run goes on from 0
                             ModeCase{4, 0.5f, 5, 0, false, 4}, ModeCase{4, 0.5f, 6, 25, false, 4},
                             ModeCase{5, 0.5f, 5, 100, false, 5},
                             // ping-pong: back from the end with mode 9, then forward with 8
                             ModeCase{8, 0.5f, 5, 100, false, 9}, ModeCase{8, 0.5f, 6, 75, false, 9},
                             ModeCase{8, 0.5f, 10, 0, false, 8}, ModeCase{8, 0.5f, 11, 25, false, 8},
                             // loop plus ping-pong: the loop bit goes at the first bounce
                             ModeCase{12, 0.5f, 5, 100, false, 9}));

// At 10 frames per second a step needs 0.1 s. Three frames gather 0.09 s and move nothing; the
// fourth makes it 0.12 s and all of it is used, so x is 0.12 * 50 = 6 and not 5. Gathering then
// starts again from zero, which puts the next move at the eighth frame with x = 12.
TEST(AnimatorTest, SetFPSStepsWithTheWholeGatheredTime)
{
    Rig rig;
    rig.animator->setFPS(10);
    rig.animator->Play();
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
        rig.run(0.03f);
        xs.push_back(rig.x());
    }
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[2], 0);
    EXPECT_NEAR(xs[3], 6, 1e-3f);
    EXPECT_NEAR(xs[6], 6, 1e-3f);
    EXPECT_NEAR(xs[7], 12, 1e-3f);

    rig.animator->setFPS(0);  // an infinite step: nothing advances any more
    rig.run(1.0f, 3);
    EXPECT_NEAR(rig.x(), 12, 1e-3f);
}

TEST(AnimatorTest, PlayAtHoldsTheStartValueForTheDelay)
{
    Rig rig;
    // A value no key produces, so the 0 checked next can only come from PlayAt writing the start
    // value before the delay has run.
    rig.element->SetX(-50);
    rig.animator->PlayAt(1.0f);
    EXPECT_EQ(rig.x(), 0);
    // Three frames use up 0.75 s of the 1 s delay. The fourth ends it and moves by its full 0.25
    // s, giving 12.5.
    rig.run(0.25f, 3);
    EXPECT_EQ(rig.x(), 0);
    rig.run(0.25f);  // the delay runs out: this frame's whole dt counts
    EXPECT_NEAR(rig.x(), 12.5f, 1e-3f);
}

TEST(AnimatorTest, TheLifeWindowShowsTheElementOnlyInsideIt)
{
    Rig rig;
    // The extra key stretches the duration to 3 s, so the window from 1 to 2 ends before the run
    // does and the last hidden sample is due to the window alone.
    rig.animator->SetKey(wf::PositionX, 3, 150);
    rig.animator->SetLifeTime(1, 2);
    rig.animator->Play();
    std::vector<bool> visible;
    for (int i = 0; i < 6; ++i) {
        // Sampled before the frame runs, so the entries belong to 0, 0.5, 1, 1.5, 2 and 2.5 s.
        // Both ends of the window count as inside: the samples at 1 s and 2 s are visible.
        visible.push_back(rig.element->IsVisible());
        rig.run(0.5f);
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, false, true, true, true, false}));

    // A life window that ends after the duration extends it, even with no keys at all.
    wf::Animator longer;
    longer.SetLifeTime(0, 4);
    EXPECT_EQ(longer.GetAnimationTime(), 4.0f);
}

TEST(AnimatorTest, KeyEvaluationHoldsTheEndsAndStaysInsideTheKeys)
{
    Rig rig;
    rig.animator->EraseAllKeys();
    rig.animator->SetKey(wf::PositionX, 1, 10);
    rig.animator->SetKey(wf::PositionX, 2, 20);
    rig.animator->Play();
    // Before the first key the track holds that key's value; there is no extrapolation down to 5.
    // Past the last key it holds 20 in the same way.
    rig.animator->seek(0.5f);
    EXPECT_EQ(rig.x(), 10);
    rig.animator->seek(7);
    EXPECT_EQ(rig.x(), 20);

    // Keys of equal time: the first one's value, never NaN.
    rig.animator->EraseAllKeys();
    rig.animator->SetKey(wf::PositionX, 0, 0);
    rig.animator->SetKey(wf::PositionX, 1, 10);
    rig.animator->SetKey(wf::PositionX, 1, 20);
    rig.animator->SetKey(wf::PositionX, 2, 30);
    rig.animator->Play();
    rig.animator->seek(1);
    EXPECT_EQ(rig.x(), 10);
    // Beyond the equal pair the second of the two starts the segment: halfway from 20 at 1 s to 30
    // at 2 s is 25.
    rig.animator->seek(1.5f);
    EXPECT_EQ(rig.x(), 25);

    // Keys added after Play are sorted only by the next Play; until then nothing reads
    // outside the list.
    rig.animator->SetKey(wf::PositionX, 0.5f, 1000);
    // The late key sits at the end of the list, so the times read 0, 1, 1, 2, 0.5. What such a
    // list evaluates to is left open; the test only asks for a finite number at times around the
    // misplaced key.
    for (float t : {0.25f, 0.75f, 1.25f, 1.9f, 0.6f}) {
        rig.animator->seek(t);
        EXPECT_TRUE(std::isfinite(rig.x())) << t;
    }
    // This Play sorts the new key into its place, and seeking to its time then gives its value.
    rig.animator->Play();
    rig.animator->seek(0.5f);
    EXPECT_EQ(rig.x(), 1000);
}

// Seek takes whole durations off the time while it is greater than the duration, and each one
// taken off flips the direction in ping-pong mode. For mode 8 and time 3, one duration goes, the
// mode becomes 9 and the position is 1 s, so x is 50. For time 4 the position is 2 s and x is 100
// although the mode is now 9: the position counts from the first key in either direction.
TEST(AnimatorTest, SeekWrapsLikeRepeatedSubtractionWithoutLooping)
{
    Rig rig;
    struct Case {
        int mode;
        float time;
        float expectedX;
        int modeAfter;
    } cases[] = {
        {0, 5, 100, 0},     // clamped to the end
        {0, -3, 0, 0},      // clamped to the start
        {4, 5, 50, 4},      // 5 - 2 - 2
        {4, 4, 100, 4},     // an exact multiple ends on the duration
        {8, 3, 50, 9},      // one flip
        {8, 5, 50, 8},      // two flips
        {9, 3, 50, 8},
        {8, 4, 100, 9},
        // an endless time has no remainder: it goes to the end and flips nothing
        {4, INFINITY, 100, 4},
        {8, INFINITY, 100, 8},
        {0, INFINITY, 100, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because a ping-pong seek of the case before may have left the
        // direction bit flipped.
        rig.animator->SetMode(c.mode);
        rig.animator->seek(c.time);
        EXPECT_NEAR(rig.x(), c.expectedX, 1e-3f) << c.mode << " " << c.time;
        EXPECT_EQ(rig.animator->GetMode(), c.modeAfter) << c.mode << " " << c.time;
    }

    // Huge times over tiny durations finish at once.
    rig.animator->SetAnimationTime(1e-6f);
    for (int mode : {4, 8}) {
        rig.animator->SetMode(mode);
        rig.animator->seek(3e38f);
        EXPECT_LE(rig.animator->getCurrentTime(), 1e-6f);
    }
}

// Shifting by 1 puts the keys at 1 s and 3 s and lengthens the duration to match. After 1.5 s the
// run is half a second past the first key: 0.5 * 50 = 25.
TEST(AnimatorTest, ShiftMovesKeysAndDuration)
{
    Rig rig;
    rig.animator->Shift(1);
    EXPECT_EQ(rig.animator->GetAnimationTime(), 3.0f);
    EXPECT_EQ(rig.animator->track(wf::PositionX).minTime, 1.0f);
    EXPECT_EQ(rig.animator->track(wf::PositionX).maxTime, 3.0f);
    rig.animator->Play();
    rig.run(1.5f);
    EXPECT_NEAR(rig.x(), 25, 1e-3f);
}

TEST(AnimatorTest, DrivesEveryTrackThroughItsSetter)
{
    Rig rig;
    rig.animator->EraseAllKeys();
    // One key per track makes the track constant, so Play alone writes the final value. The value
    // depends on the id (3 gives 0.75), so a track wired to the wrong setter would show up.
    for (int id = wf::PositionX; id <= wf::ScaleY; ++id)
        rig.animator->SetKey(id, 1, 0.25f * id);
    rig.animator->Play();
    EXPECT_EQ(rig.element->GetX(), 0.25f);
    EXPECT_EQ(rig.element->GetY(), 0.5f);
    EXPECT_EQ(rig.element->GetAngle(), 0.75f);
    EXPECT_EQ(rig.element->GetOpacity(), 1.0f);  // 1.0, clamped anyway
    // Scale (5) first sets both axes, then ScaleX (6) and ScaleY (7) their own.
    EXPECT_EQ(rig.element->GetScaleX(), 1.5f);
    EXPECT_EQ(rig.element->GetScaleY(), 1.75f);
}

// Valid ids run from 1 to 7, and 0 and 8 lie just outside. An accepted key at 50 s would have
// stretched the duration, so an unchanged 2 s proves that none was stored.
TEST(AnimatorTest, BadTraceIdsAndCountsAreRefused)
{
    Rig rig;
    for (int id : {0, 8, -1, 1000}) {
        rig.animator->SetKey(id, 50, 1);
        rig.animator->reserve(id, 10);
    }
    rig.animator->reserve(wf::PositionY, -5);
    EXPECT_EQ(rig.animator->GetAnimationTime(), 2.0f);
    // A negative step count adds no keys, and a null animator makes the call below return without
    // effect.
    wf::MakePositionKeysBySpline(rig.animator.get(), {0, 0}, {1, 1}, {2, 2}, {3, 3}, -1, 1, 0);
    EXPECT_EQ(rig.animator->track(wf::PositionY).count, 0u);
    wf::MakePositionKeysBySpline(nullptr, {0, 0}, {1, 1}, {2, 2}, {3, 3}, 4, 1, 0);
}

TEST(AnimatorTest, SplineKeysFollowTheCurveInItsArgumentOrder)
{
    wf::Animator a;
    // p0, p1, then the end point, then the second control point.
    wf::MakePositionKeysBySpline(&a, {0, 0}, {0, 100}, {100, 100}, {100, 0}, 4, 2, 1);
    const wf::Animator::KeyTrack& xs = a.track(wf::PositionX);
    const wf::Animator::KeyTrack& ys = a.track(wf::PositionY);
    ASSERT_EQ(xs.count, 5u);
    ASSERT_EQ(ys.count, 5u);
    for (unsigned k = 0; k < 5; ++k)
        EXPECT_NEAR(xs.keys[k].time, 1 + 0.5f * k, 1e-5f);
    EXPECT_NEAR(xs.keys[0].value, 0, 1e-4f);
    EXPECT_NEAR(xs.keys[4].value, 100, 1e-3f);
    EXPECT_NEAR(ys.keys[4].value, 100, 1e-3f);
    // At t = 0.5: x = 3/8 * 100 (p2) + 1/8 * 100 (p3); y = 3/8 * 100 (p1) + 1/8 * 100 (p3).
    EXPECT_NEAR(xs.keys[2].value, 50, 1e-3f);
    EXPECT_NEAR(ys.keys[2].value, 50, 1e-3f);
    // At t = 0.25 the end point weighs 3 * 0.0625 * 0.75 = 0.140625 and the second control point
    // 0.015625, so x is 15.625.
    EXPECT_NEAR(xs.keys[1].value, 100 * (3 * 0.0625f * 0.75f + 0.015625f), 1e-3f);
}

// The animator outlives its element here, so its link to the element has to be cleared when the
// element dies and every later call has to cope with having no target.
TEST(AnimatorTest, AGoneElementIsNotDrivenAnyMore)
{
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Animator> animator = ph::adopt(new wf::Animator);
    animator->SetKey(wf::PositionX, 0, 1);
    animator->SetKey(wf::PositionX, 1, 2);
    {
        // Declared before the element and so drained after the element's pointer has let go.
        // Parked references are gone too when the block ends.
        ph::AutoreleasePool step;
        ph::Pointer<wf::Element> element = ph::adopt(new wf::Element);
        element->Add(animator.get());
        animator->Play();
        EXPECT_EQ(element->GetX(), 1);
        EXPECT_EQ(animator->boundElement(), element.get());
    }
    // The element is deleted; a script may still drive the animator.
    EXPECT_EQ(animator->boundElement(), nullptr);
    animator->SetToFinish();
    animator->seek(0.5f);
    animator->SetToStart();
    animator->update(0.1f);

    // Under a plain composite there is no element to drive.
    ph::Pointer<wf::CompositeObject> plain = ph::adopt(new wf::CompositeObject);
    plain->Add(animator.get());
    // The setters are chosen when the animator is attached, before any Play. A parent that is not
    // an Element leaves them null, and playing then writes nothing.
    EXPECT_EQ(animator->tracks[0].setter, nullptr);
    animator->Play();
    animator->update(0.5f);
}

// ---- Lua class -----------------------------------------------------------------------------

// luabind cannot take noexcept member functions directly.
void addRef(ph::RefCounter& object) { object.AddRef(); }
void release(ph::RefCounter& object) { object.Release(); }

// Holds the object beyond the Lua call so that the test can count its references. It is a global
// that outlives the fixture, so a test that fills it must also reset it.
ph::Pointer<wf::Object> adopted;
void adoptObject(wf::Object* object)
{
    adopted = object;
}

// Gives each test a fresh Lua state with the animator bound and an element published as the global
// "scene". The element stays owned by the fixture; Lua only sees a plain pointer.
class AnimatorScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script host is shared by the whole process. Closing it first drops the globals and
        // classes a previous test registered, and L must be read again after each open.
        host.close();
        host.open();
        L = host.state;
        using namespace luabind;
        // The object-model classes the animator's class builds on, as the script API registers
        // them.
        module(L)[
            class_<ph::RefCounter>("RefCounter")
                .def("AddRef", &addRef)
                .def("Release", &release),
            class_<wf::Object, bases<ph::RefCounter>>("Object")
                .def("IsPaused", &wf::Object::IsPaused),
            class_<wf::CompositeObject, bases<wf::Object>>("CompositeObject")
                .def("Add", &wf::CompositeObject::Add),
            class_<wf::Element, bases<wf::CompositeObject>>("Element")
                .def("GetX", &wf::Element::GetX)
                .def("GetY", &wf::Element::GetY),
            class_<ph::Vector<float>>("Point").def(constructor<float, float>()),
            def("Adopt", &adoptObject, luabind::adopt(_1))
        ];
        // Comes after the module above because luabind needs the base classes registered before a
        // class derived from them.
        wf::bindAnimator(L);
        luabind::globals(L)["scene"] = static_cast<wf::Element*>(element.get());
    }
    // Each test must leave the Lua stack balanced; a leftover value points to a call that did not
    // pop its results.
    void TearDown() override { EXPECT_EQ(lua_gettop(L), 0); }

    wf::ScriptHost& host = wf::ScriptHost::instance();
    lua_State* L = nullptr;
    wftest::LogCapture log;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> element = ph::adopt(new wf::Element);
};

// Runs each bound function once from a script. Track 1 is x and track 2 is y, and each has a
// single key, so Play shows 10 and 20 at once although the y key lies at 1 s. The later spline
// ends in (8, 8), which SetToFinish puts on the element.
TEST_F(AnimatorScriptTest, ScriptsBuildAndPlayAnimators)
{
    ASSERT_TRUE(host.doString(R"(
        local a = CreateAnimator()
        scene:Add(a)
        a:SetKey(1, 0, 10)
        a:SetKey(2, 1, 20)
        a:SetMode(0)
        a:setFPS(30)
        a:reserve(1, 8)
        a:SetAnimationTime(1)
        a:Play()
        assert(scene:GetX() == 10 and scene:GetY() == 20)
        a:SetToStart()
        a:EraseAllKeys()
        MakePositionKeysBySpline(a, Point(0, 0), Point(0, 0), Point(8, 8), Point(8, 8), 2, 1, 0)
        a:Shift(0)
        a:PlayAt(0.5)
        a:SetLifeTime(0, 5)
        a:SetToFinish()
        assert(scene:GetX() == 8 and scene:GetY() == 8)
        MakePositionKeysBySpline(nil, Point(0, 0), Point(0, 0), Point(8, 8), Point(8, 8), 2, 1, 0)
    )")) << (log.messages().empty() ? "" : log.messages()[0]);
    // The script's local is no longer needed for this: the parent's list keeps the animator.
    EXPECT_EQ(element->children.size(), 1u);
}

TEST_F(AnimatorScriptTest, FactoryObjectsDieWithThePoolAndConstructedOnesKeepTheirReference)
{
    wf::Animator* made = nullptr;
    {
        ph::AutoreleasePool step;
        ASSERT_TRUE(host.doString("made = CreateAnimator()"));
        made = luabind::object_cast<wf::Animator*>(luabind::globals(L)["made"]);
        // CreateAnimator leaves one reference, which the pool drops when the block ends. Add
        // brings a second, so the count is 1 again afterwards and the parent is the only owner.
        EXPECT_EQ(made->refCount(), 1);
        element->Add(made);
    }
    EXPECT_EQ(made->refCount(), 1);  // the parent's

    ASSERT_TRUE(host.doString("built = Animator()"));
    wf::Animator* built = luabind::object_cast<wf::Animator*>(luabind::globals(L)["built"]);
    EXPECT_EQ(built->refCount(), 2);  // the creator's and the holder's
    EXPECT_TRUE(built->IsPaused());
    // Collecting the Lua value gives back the holder's reference only. The creation reference
    // remains and has to be released by hand, as the next lines do.
    ASSERT_TRUE(host.doString("built = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(built->refCount(), 1);
    built->Release();

    // The same release done by the script: it drops the creation reference while the holder still
    // keeps the object, and the collection then ends it.
    ASSERT_TRUE(host.doString("local a = Animator() a:Release() a = nil collectgarbage()"));
}

// Before the call the object has two references, the creator's and the holder's. The callee adds
// one and the adopt policy takes the holder's away, which leaves 2. The Lua value can still be
// used, but collecting it no longer changes the count.
TEST_F(AnimatorScriptTest, AnAdoptingCallTakesTheHoldersReference)
{
    ASSERT_TRUE(host.doString("given = Animator() Adopt(given)"));
    ASSERT_TRUE(adopted);
    // The creation reference and the callee's; the Lua value now holds none.
    EXPECT_EQ(adopted->refCount(), 2);
    ASSERT_TRUE(host.doString("assert(given:IsPaused()) given = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(adopted->refCount(), 2);
    // Drops the creation reference first; the reset then lets go of the last one.
    adopted->Release();
    adopted.reset();
}

}  // namespace
