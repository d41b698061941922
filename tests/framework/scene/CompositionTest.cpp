/*
 * Tests a sequence that runs the effectors of its child elements on one timeline, with delay,
 * speed, duration, cycling and an end action. Frames go into the root, the sequence decides how
 * much of each reaches its children, and the x position of a child moving at 100 per second shows
 * how much arrived. Rewinding, parent links by name and blend colour are checked through nested
 * sequences as well. A second fixture renders on a recording device to see which clip each child
 * is drawn under.
 */
#include "framework/scene/CompositionElement.h"
#include "framework/scene/CompositionSequence.h"

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/WeakPointer.h"
#include "platform/AutoreleasePool.h"
#include "render/RenderContext.h"
#include "tests/framework/scene/SceneProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using wf::CompositionElement;
using wf::CompositionSequence;

// An end action that records the sequences it is called with and can act on them.
class EndAction : public wf::InvocationArg<CompositionSequence*> {
public:
    // The static count shows when an action is really deleted, which the recorded calls cannot
    // tell.
    EndAction() { ++live; }
    ~EndAction() override { --live; }
    static inline int live = 0;
    void invoke(CompositionSequence* sequence) override
    {
        // Recorded before the extra action runs, so the call counts even if that action destroys
        // the sequence. The pointers are only compared, never followed.
        calls.push_back(sequence);
        if (then)
            then(sequence);
    }
    std::vector<CompositionSequence*> calls;
    std::function<void(CompositionSequence*)> then;
};

// A root holding one sequence with one composition element whose effector moves it along x at
// 100 per second (keys 0 -> 0 and 4 -> 400) and runs, as scripts start their effectors.
class CompositionTest : public ::testing::Test {
protected:
    // Tests with a table call this again for each case to get a new tree. The members then point
    // to the new sequence and element, while "owned" goes on holding the objects of earlier cases.
    void SetUp() override
    {
        root = ph::adopt(new wf::CompositeObject);
        sequence = adopt(new CompositionSequence);
        root->Add(sequence);
        element = mover("A");
        sequence->AddElement(element);
        live = sequence;
    }

    // Moves ownership into "owned": the pointer adds a reference and Release drops the creation
    // one. The raw pointer returned stays valid until "owned" is cleared.
    template <class T>
    T* adopt(T* object)
    {
        owned.push_back(ph::Pointer<wf::Object>(object));
        object->Release();
        return object;
    }
    CompositionElement* mover(const char* name)
    {
        CompositionElement* e = adopt(new CompositionElement);
        e->SetName(name);
        e->GetEffector()->SetKey(wf::PositionX, 0.0f, 0.0f);
        e->GetEffector()->SetKey(wf::PositionX, 4.0f, 400.0f);
        // The effector runs from the start, but its time comes through the sequence, so nothing
        // moves before the sequence plays.
        e->GetEffector()->Play();
        return e;
    }
    void step(std::initializer_list<float> dts)
    {
        for (float dt : dts)
            root->update(dt);
    }
    // The sequence and the caller share the action, so its calls can still be read after the
    // sequence has let go of it.
    ph::Pointer<EndAction> endAction()
    {
        ph::Pointer<EndAction> action = ph::adopt(new EndAction);
        sequence->endAction = action;
        return action;
    }
    // Works after the sequence is deleted too: the weak pointer is null then, and the test on it
    // comes before the parent is read.
    bool inTree() const { return live.get() && live->Parent() == root.get(); }

    ph::AutoreleasePool pool;
    ph::Pointer<wf::CompositeObject> root;
    std::vector<ph::Pointer<wf::Object>> owned;
    CompositionSequence* sequence = nullptr;
    CompositionElement* element = nullptr;
    wf::WeakPointer<CompositionSequence> live;
};

TEST_F(CompositionTest, ANewElementOwnsItsEffectorAsAChildAndIgnoresTheMouse)
{
    // A weak pointer adds no reference, so it can show that the effector dies together with its
    // element despite the three references counted below.
    wf::WeakPointer<wf::Animator> effector;
    {
        ph::Pointer<CompositionElement> e = ph::adopt(new CompositionElement);
        effector = e->GetEffector();
        ASSERT_TRUE(effector.get());
        EXPECT_EQ(effector->Parent(), e.get());
        EXPECT_EQ(effector->boundElement(), e.get());
        EXPECT_EQ(effector->refCount(), 3);  // the creation reference, the pointer, the child list
        EXPECT_TRUE(e->GetIgnoresMouse());
    }
    EXPECT_FALSE(effector.get());

    ph::Pointer<CompositionSequence> s = ph::adopt(new CompositionSequence);
    // Two separate states: IsPaused answers for Pause and Resume, while "paused" is already set on
    // a new sequence and is cleared by Play.
    EXPECT_TRUE(s->IsPaused() == false && s->paused);
    EXPECT_EQ(s->sequenceFlags, static_cast<std::uint32_t>(CompositionSequence::Flag::DestroysOnEnd));
    EXPECT_EQ(s->GetDuration(), 1.0f);
    EXPECT_FALSE(s->isClipping());
    EXPECT_EQ(s->GetAnimation(), nullptr);
}

TEST_F(CompositionTest, NothingMovesUntilPlay)
{
    // No key gives 55, so as long as it stands the effector has not written; Play replaces it with
    // the first key's value.
    element->SetX(55.0f);
    step({0.5f, 0.5f});
    EXPECT_EQ(element->GetX(), 55.0f);
    EXPECT_EQ(sequence->GetCurrentTime(), 0.0f);
    sequence->Play();
    EXPECT_EQ(element->GetX(), 0.0f);
    step({0.5f});
    EXPECT_FLOAT_EQ(element->GetX(), 50.0f);
}

// The delay counts frame time as it comes in, while speed scales only what the children get. With
// a delay of 1 s, frames of 0.4 s and speed 2, the third frame ends the delay and moves by 0.4 * 2
// * 100 = 80. Were the delay scaled too, it would be over one frame earlier and x would be 160.
TEST_F(CompositionTest, DelayAndSpeedDecideHowFarTheChildrenMove)
{
    struct Case {
        const char* name;
        float delay;  // < 0: Play
        float speed;
        std::vector<float> steps;
        float x;
    };
    const Case cases[] = {
        {"play", -1.0f, 1.0f, {0.5f, 0.5f}, 100.0f},
        {"speed 2", -1.0f, 2.0f, {0.5f, 0.5f}, 200.0f},
        {"delay still waiting", 1.0f, 1.0f, {0.4f, 0.4f}, 0.0f},
        // The frame in which the delay runs out moves by its whole step.
        {"delay over", 1.0f, 1.0f, {0.4f, 0.4f, 0.4f}, 40.0f},
        {"delay in unscaled seconds", 1.0f, 2.0f, {0.4f, 0.4f, 0.4f}, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sequence->SetSpeed(c.speed);
        element->SetX(55.0f);
        if (c.delay < 0.0f)
            sequence->Play();
        else
            sequence->PlayAt(c.delay);
        EXPECT_EQ(element->GetX(), 0.0f);  // the rewound start shows from the first frame
        for (float dt : c.steps)
            root->update(dt);
        EXPECT_NEAR(element->GetX(), c.x, 1e-3f);
    }
}

TEST_F(CompositionTest, ATimedRunEndsOnceWithItsEndActionThenLeavesOrStops)
{
    struct Case {
        const char* name;
        bool destroysOnEnd;
        bool stays;
    };
    const Case cases[] = {{"destroys on end", true, false}, {"stops", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ph::Pointer<EndAction> action = endAction();
        sequence->SetDestroysOnEnd(c.destroysOnEnd);
        sequence->SetDuration(2.0f);
        sequence->Play();
        // Exactly 2.0 s is not yet the end. The next frame passes it, and the two frames after
        // that check that the action is not called again.
        step({1.0f, 1.0f});
        EXPECT_TRUE(action->calls.empty());
        EXPECT_TRUE(inTree());
        step({0.1f, 0.5f, 0.5f});
        ASSERT_EQ(action->calls.size(), 1u);
        EXPECT_EQ(action->calls[0], sequence);
        EXPECT_EQ(inTree(), c.stays);
        // A sequence that left the tree has nothing further to check. It still exists because
        // "owned" holds it.
        if (!c.stays)
            continue;
        EXPECT_TRUE(sequence->paused);
        // A stopped sequence can be played again from 0, and its end action stays set: 1.0 + 1.5 s
        // passes the 2 s duration and calls it a second time.
        sequence->Play();
        EXPECT_FALSE(sequence->paused);
        EXPECT_EQ(sequence->GetCurrentTime(), 0.0f);
        step({1.0f});
        EXPECT_FLOAT_EQ(element->GetX(), 100.0f);
        step({1.5f});
        EXPECT_EQ(action->calls.size(), 2u);
    }
}

TEST_F(CompositionTest, ACyclicRunRewindsItsChildrenInsteadOfEnding)
{
    ph::Pointer<EndAction> action = endAction();
    sequence->SetDuration(2.0f);
    sequence->SetCyclic(true);
    sequence->Play();
    step({1.0f, 1.0f});
    EXPECT_FLOAT_EQ(element->GetX(), 200.0f);
    // At 2.1 s the run starts over from 0, not from 0.1; the excess is dropped.
    step({0.1f});
    EXPECT_EQ(sequence->GetCurrentTime(), 0.0f);
    EXPECT_EQ(element->GetX(), 0.0f);
    step({0.5f});
    EXPECT_FLOAT_EQ(element->GetX(), 50.0f);
    // Passes the end once more (0.5 + 1.0 + 1.0 = 2.5 s). A cyclic run does not call its end
    // action and does not leave the tree.
    step({1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(action->calls.empty());
    EXPECT_TRUE(inTree());
    EXPECT_FALSE(sequence->paused);
}

// The callback may remove what is calling it: the sequence itself, or the action whose invoke is
// still running. Both must last until the call returns, and the sequence must then act on its
// state as the callback left it.
TEST_F(CompositionTest, TheEndActionMayDestroyTheSequenceOrClearItself)
{
    struct Case {
        const char* name;
        bool destroysOnEnd;
        std::function<void(CompositionSequence*)> then;
        bool stays;
    };
    const Case cases[] = {
        {"destroyed, destroys on end", true, [](CompositionSequence* s) { s->Destroy(); }, false},
        {"destroyed, stops", false, [](CompositionSequence* s) { s->Destroy(); }, false},
        {"cleared, destroys on end", true, [](CompositionSequence* s) { s->ClearEndAction(); }, false},
        {"cleared, stops", false, [](CompositionSequence* s) { s->ClearEndAction(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drains at the end of each case. Its name hides the step method, which is why the frame
        // below is sent to the root directly.
        ph::AutoreleasePool step;
        SetUp();
        owned.clear();  // the tree alone holds the sequence
        const int before = EndAction::live;
        // The returned pointer is a temporary, so from here on the sequence alone holds the
        // action, and ClearEndAction drops the last stored reference in the middle of the call.
        endAction()->then = c.then;
        sequence->SetDestroysOnEnd(c.destroysOnEnd);
        sequence->SetDuration(1.0f);
        sequence->Play();
        root->update(1.5f);
        EXPECT_EQ(inTree(), c.stays);
        if (c.stays) {
            EXPECT_EQ(EndAction::live, before);  // released once its call was over
            EXPECT_EQ(sequence->endAction.get(), nullptr);
        }
    }
}

TEST_F(CompositionTest, PauseFreezesUntilResumeAndPlayDoesNotUnfreeze)
{
    sequence->Play();
    step({0.5f});
    sequence->Pause();
    EXPECT_TRUE(sequence->IsPaused());
    step({0.5f});
    EXPECT_FLOAT_EQ(element->GetX(), 50.0f);
    // Playing while frozen rewinds the children at once but lets no time through. Only Resume
    // lifts the freeze, and the run then goes on from that rewound start.
    sequence->Play();
    EXPECT_EQ(element->GetX(), 0.0f);
    step({0.5f});
    EXPECT_EQ(element->GetX(), 0.0f);
    sequence->Resume();
    EXPECT_FALSE(sequence->IsPaused());
    step({0.5f});
    EXPECT_FLOAT_EQ(element->GetX(), 50.0f);
    // Without a pause Resume restarts.
    sequence->Resume();
    EXPECT_EQ(element->GetX(), 0.0f);
    // The object's pause flag is another one.
    sequence->Stop();
    EXPECT_FALSE(sequence->IsPaused());
}

// The short effector ends at 1 s. An untimed Play leaves it so; with a duration of 3 s Play
// stretches it to 3, while the mover, already 4 s long, keeps its length.
TEST_F(CompositionTest, PlayLengthensTheChildEffectorsOfATimedRunOnly)
{
    CompositionElement* shortOne = adopt(new CompositionElement);
    shortOne->GetEffector()->SetKey(wf::PositionY, 1.0f, 10.0f);
    sequence->AddElement(shortOne);
    sequence->Play();
    EXPECT_EQ(shortOne->GetEffector()->GetAnimationTime(), 1.0f);
    sequence->SetDuration(3.0f);
    sequence->Play();
    EXPECT_EQ(shortOne->GetEffector()->GetAnimationTime(), 3.0f);
    EXPECT_EQ(element->GetEffector()->GetAnimationTime(), 4.0f);  // never shortened
}

TEST_F(CompositionTest, AHiddenSequenceWaitsForItsLifeWindowBeforeItsChildrenMove)
{
    sequence->GetEffector()->SetLifeTime(1.0f, 10.0f);
    sequence->Hide();
    sequence->Play();
    EXPECT_FALSE(sequence->IsVisible());
    step({0.5f});
    EXPECT_FALSE(sequence->IsVisible());
    step({0.6f});
    EXPECT_TRUE(sequence->IsVisible());
    EXPECT_EQ(element->GetX(), 0.0f);
    step({0.5f});
    EXPECT_FLOAT_EQ(element->GetX(), 50.0f);
}

// The time is wrapped by the duration and counted from the start of the life window. For 5.5 s and
// a duration of 2 this leaves 1.5; for 3.5 s with a window from 1 s it leaves 0.5. Times before
// the window and negative times give 0. A duration of 0 does not wrap, just like none at all.
TEST_F(CompositionTest, RewindToATimeWrapsIntoTheDurationAndSeeksTheChildren)
{
    struct Case {
        const char* name;
        float duration;  // < 0: untimed
        float lifeStart;  // < 0: no life window
        float time;
        float current;
    };
    const Case cases[] = {
        {"wrapped", 2.0f, -1.0f, 5.5f, 1.5f},
        {"after the life window's start", 2.0f, 1.0f, 3.5f, 0.5f},
        {"before the life window's start", 2.0f, 1.0f, 0.5f, 0.0f},
        {"untimed", -1.0f, -1.0f, 5.5f, 5.5f},
        {"zero duration", 0.0f, -1.0f, 5.5f, 5.5f},
        {"negative", 2.0f, -1.0f, -1.0f, 0.0f},
        // Any time takes the same few steps; an exact multiple ends on the duration.
        {"huge", 2.0f, -1.0f, 1e8f, 2.0f},
        {"exact multiple", 2.0f, -1.0f, 6.0f, 2.0f},
        {"largest float", 2.0f, -1.0f, std::numeric_limits<float>::max(), 2.0f},
        // No point of the timeline: its end.
        {"infinity", 2.0f, -1.0f, std::numeric_limits<float>::infinity(), 2.0f},
        {"NaN", 2.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f},
        {"infinity untimed", -1.0f, -1.0f, std::numeric_limits<float>::infinity(), 4.0f},
        {"minus infinity", 2.0f, -1.0f, -std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.duration >= 0.0f)
            sequence->SetDuration(c.duration);
        if (c.lifeStart >= 0.0f)
            sequence->GetEffector()->SetLifeTime(c.lifeStart, 100.0f);
        // The helper started this effector. Stopping it first makes the last check of the loop
        // meaningful: a rewind to a time must not start it.
        element->GetEffector()->Stop();
        sequence->Rewind(c.time);
        EXPECT_FLOAT_EQ(sequence->GetCurrentTime(), c.current);
        // The mover's keys end at 4 s, so an untimed 5.5 leaves the effector at 4 and x at 400,
        // although the sequence itself reports 5.5.
        EXPECT_FLOAT_EQ(element->GetEffector()->getCurrentTime(), std::min(c.current, 4.0f));
        EXPECT_NEAR(element->GetX(), std::min(c.current, 4.0f) * 100.0f, 1e-3f);
        EXPECT_TRUE(element->GetEffector()->IsPaused());  // positioned, not started
    }
}

// The bool overload goes to the end for true and to the start for false and, unlike the one that
// takes a time, sets the effectors running. At the end each effector stands on its own end: x is
// 400, the key at 4 s, although the sequence lasts 3 s.
TEST_F(CompositionTest, RewindToAnEndStartsTheEffectors)
{
    sequence->SetDuration(3.0f);
    element->GetEffector()->Stop();
    sequence->Rewind(true);
    EXPECT_EQ(sequence->GetCurrentTime(), 3.0f);
    EXPECT_EQ(element->GetX(), 400.0f);
    EXPECT_FALSE(element->GetEffector()->IsPaused());
    element->GetEffector()->Stop();
    sequence->Rewind(false);
    EXPECT_EQ(sequence->GetCurrentTime(), 0.0f);
    EXPECT_EQ(element->GetX(), 0.0f);
    EXPECT_FALSE(element->GetEffector()->IsPaused());
    EXPECT_FALSE(sequence->GetEffector()->IsPaused());
}

// The outer sequence has no duration and passes 2.25 on as it is. The inner one wraps it by its
// own duration of 1 s and hands 0.25 down, so the deepest effector must show 0.25.
TEST_F(CompositionTest, NestedSequencesRewindTheirChildrenWithTheirOwnDuration)
{
    CompositionSequence* inner = adopt(new CompositionSequence);
    inner->SetDuration(1.0f);
    CompositionElement* deep = mover("deep");
    inner->AddElement(deep);
    sequence->AddElement(inner);
    sequence->RewindChildren(2.25f);
    EXPECT_FLOAT_EQ(element->GetEffector()->getCurrentTime(), 2.25f);
    EXPECT_FLOAT_EQ(inner->GetCurrentTime(), 0.25f);
    EXPECT_FLOAT_EQ(deep->GetEffector()->getCurrentTime(), 0.25f);
}

TEST_F(CompositionTest, ParentLinksAreMadeByNameAmongTheDirectChildrenOnce)
{
    CompositionElement* b = mover("B");
    CompositionSequence* inner = adopt(new CompositionSequence);
    inner->SetName("inner");
    CompositionElement* deep = mover("C");
    inner->AddElement(deep);
    wf::CompositeObject* plain = adopt(new wf::CompositeObject);
    plain->SetName("plain");
    sequence->AddElement(b);
    sequence->AddElement(inner);
    sequence->Add(plain);
    // The pending sort must be carried out while the links are resolved, which the needsSort check
    // below confirms.
    b->SetZ(5);  // a pending sort
    // Only the first pair can be linked. "C" sits in the nested sequence and is no direct child,
    // "missing" and "ghost" match nobody, and "plain" is a direct child but no composition
    // element.
    sequence->RegisterParentInfo("A", "B");
    sequence->RegisterParentInfo("C", "B");
    sequence->RegisterParentInfo("inner", "missing");
    sequence->RegisterParentInfo("inner", "plain");
    sequence->RegisterParentInfo("ghost", "B");
    sequence->ResolveParentInformation();
    EXPECT_EQ(element->getLink(), b);
    EXPECT_EQ(deep->getLink(), nullptr);
    EXPECT_EQ(inner->getLink(), nullptr);
    EXPECT_TRUE(sequence->parentInfos.empty());
    EXPECT_FALSE(sequence->needsSort);

    // The table was emptied by the first call, so resolving again must not bring back a link that
    // was taken away since.
    element->LinkTo(nullptr);
    sequence->ResolveParentInformation();
    EXPECT_EQ(element->getLink(), nullptr);

    // Unlike the links, this search goes into nested sequences, but it also returns only
    // composition elements, so "plain" gives null.
    EXPECT_EQ(sequence->GetElementByName("C"), deep);
    EXPECT_EQ(sequence->GetElementByName("plain"), nullptr);
    EXPECT_EQ(sequence->GetElementByName("nobody"), nullptr);
}

TEST_F(CompositionTest, BlendColourReachesEverySpriteThroughNestedSequences)
{
    wf::SpriteElement* sprite = adopt(new wf::SpriteElement);
    CompositionSequence* inner = adopt(new CompositionSequence);
    CompositionElement* deep = mover("deep");
    inner->AddElement(deep);
    sequence->Add(sprite);
    sequence->AddElement(inner);
    sequence->SetBlendColor(0x80FF0000u);
    // Covers the sequence itself, a bare sprite, a direct element, a nested sequence and the
    // element inside that. The flag is checked too, since a colour alone would not show that it
    // was marked as set.
    for (wf::SpriteElement* s : {static_cast<wf::SpriteElement*>(sequence), sprite,
                                 static_cast<wf::SpriteElement*>(element), static_cast<wf::SpriteElement*>(inner),
                                 static_cast<wf::SpriteElement*>(deep)}) {
        EXPECT_EQ(s->GetBlendColor(), 0x80FF0000u) << s->GetName();
        EXPECT_TRUE(s->spriteFlags & wf::SpriteElement::HasBlendColor);
    }
}

// Clipping on the engine's recording device: what clip each child is drawn under.
class CompositionClipTest : public ::testing::Test {
protected:
    // The recording device and the screen size have to be chosen before the device is created. The
    // size of 1024 by 768 is also the unclipped viewport the test expects later.
    void SetUp() override
    {
        compat::d3d8::resetRecordingOptions();
        compat::d3d8::selectRecordingDevice(true);
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->windowed = true;
        engine->screenWidth = 1024;
        engine->screenHeight = 768;
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        // Kept so that TearDown can put the former context back; this fixture's own context goes
        // away with it.
        previous = pr::renderContext;
        pr::renderContext = &context;
    }
    void TearDown() override
    {
        pr::renderContext = previous;
        // TearDown also runs when an assertion in SetUp has failed, so there may be no engine.
        if (engine) {
            engine->Gfx_ReleaseDevice();
            engine->Interface_Release();
        }
        compat::d3d8::selectRecordingDevice(false);
        compat::d3d8::resetRecordingOptions();
    }

    // A child that notes the clip in force when it is drawn.
    ph::Pointer<scenetest::ProbeOf<wf::Element>> witness(const char* name, int z)
    {
        auto probe = scenetest::make<scenetest::ProbeOf<wf::Element>>(name, z);
        probe->onDraw = [this](scenetest::ProbeOf<wf::Element>& self) {
            // The last viewport recorded so far is the one in force for this draw. Zeros in the
            // result would mean that none had been set.
            const auto calls =
                compat::d3d8::recordingLog().callsOf(compat::d3d8::RecordedCall::Kind::SetViewport);
            const D3DVIEWPORT8 v = calls.empty() ? D3DVIEWPORT8{} : calls.back().viewport;
            seen.push_back(self.name + " " + std::to_string(v.X) + "," + std::to_string(v.Y) + "," +
                           std::to_string(v.Width) + "," + std::to_string(v.Height));
        };
        return probe;
    }

    GE_Impl* engine = nullptr;
    pr::RenderContext context;
    pr::RenderContext* previous = nullptr;
    std::vector<std::string> seen;
    ph::AutoreleasePool pool;
};

// The orders 0, 1 and 2 place the inner sequence between two witnesses of the outer one. Leaving
// the inner clip sets the full screen and not the outer rectangle, so "after" is drawn under
// 0,0,1024,768. The second sequence, which has no clip of its own, must see the full screen as
// well.
TEST_F(CompositionClipTest, AnInnerClipEndsTheOuterOneForTheRestOfTheOuterSequence)
{
    ph::Pointer<CompositionSequence> outer = ph::adopt(new CompositionSequence);
    ph::Pointer<CompositionSequence> inner = ph::adopt(new CompositionSequence);
    outer->SetClippingRect(0, 0, 100, 100);
    inner->SetClippingRect(10, 20, 30, 40);
    inner->SetZ(1);
    auto before = witness("before", 0);
    auto within = witness("within", 0);
    auto after = witness("after", 2);
    outer->Add(before.get());
    outer->Add(inner.get());
    outer->Add(after.get());
    inner->Add(within.get());
    ph::Pointer<CompositionSequence> unclipped = ph::adopt(new CompositionSequence);
    auto free = witness("free", 0);
    unclipped->Add(free.get());

    // Drops the viewport calls made while the device was set up, so the witnesses can only report
    // those of the two renders.
    compat::d3d8::recordingLog().clear();
    outer->render(1);
    unclipped->render(1);
    const std::vector<std::string> expected = {"before 0,0,100,100", "within 10,20,30,40", "after 0,0,1024,768",
                                               "free 0,0,1024,768"};
    EXPECT_EQ(seen, expected);
}

}  // namespace
