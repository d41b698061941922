/*
 * Drives composition sequences and their elements from Lua and checks who keeps them alive, when a
 * sequence calls its end action, which overload a call reaches and how nil arguments are refused.
 * Scripts add sequences to the Lua global root; updating root from C++ then moves them through
 * time and past their end. Results are read back through Lua globals, weak pointers and reference
 * counts.
 */
#include "script_api/CompositeObjectScript.h"
#include "script_api/CompositionElementScript.h"
#include "script_api/CompositionSequenceScript.h"
#include "script_api/ElementScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/RenderClipperScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/SpriteElementScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "framework/scene/Animator.h"
#include "framework/scene/CompositionSequence.h"
#include "framework/scene/WeakPointer.h"

namespace {

using wf::CompositionElement;
using wf::CompositionSequence;

class CompositionScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindSpriteElement(L);
        wf::bindRenderClipper(L);
        wf::bindAnimator(L);
        wf::bindCompositionElement(L);
        wf::bindCompositionSequence(L);
        luabind::globals(L)["root"] = static_cast<wf::Element*>(root.get());
    }

    CompositionSequence* sequence(const char* name) { return global<CompositionSequence*>(name); }
    void releaseObjects() override { root.reset(); }

    ph::Pointer<wf::Element> root = ph::adopt(new wf::Element);
};

TEST_F(CompositionScriptTest, FactoryObjectsLiveWithThePoolUnlessTheSceneTakesThem)
{
    // Weak pointers watch the objects without adding to the counts compared below.
    wf::WeakPointer<wf::Object> loose, added;
    wf::WeakPointer<wf::Object> element;
    {
        // Factory objects belong to this pool. When it ends, loose loses its only reference, while
        // added is kept by root and element by added, each with a count of 1.
        ph::AutoreleasePool step;
        ASSERT_TRUE(run(R"(
            loose = CreateCompositionSequence()
            added = CreateCompositionSequence()
            root:Add(added)
            element = CreateCompositionElement('missing')
            added:AddElement(element)
            assert(element:GetTexture():GetFrames() == 1)
            assert(element:GetEffector():Parent():GetTexture() ~= nil)
            added:SetClippingRect(1, 2, 3, 4)
        )"));
        // The raw pointers must be taken before the pool ends, because the global loose then
        // refers to a destroyed object.
        loose = global<wf::Object*>("loose");
        added = global<wf::Object*>("added");
        element = global<wf::Object*>("element");
        EXPECT_EQ(loose->refCount(), 1);  // the pool's only
        // The element keeps the one reference to its animation.
        EXPECT_EQ(static_cast<CompositionElement*>(element.get())->GetAnimation()->refCount(), 1);
    }
    EXPECT_FALSE(loose.get());
    ASSERT_TRUE(added.get());
    ASSERT_TRUE(element.get());
    EXPECT_EQ(added->refCount(), 1);
    EXPECT_EQ(element->refCount(), 1);
    EXPECT_TRUE(static_cast<CompositionSequence*>(added.get())->isClipping());
    EXPECT_TRUE(run("loose = nil"));
}

TEST_F(CompositionScriptTest, TheEndActionCallsTheMethodOfItsTargetWithTheSequence)
{
    // The first end action is replaced before the sequence plays, so one call that also records
    // the name proves that only the last one set is kept. With destruction on end turned off, the
    // same sequence can be played again for each later step.
    ASSERT_TRUE(run(R"(
        listener = { calls = 0 }
        function listener:done(s) self.calls = self.calls + 1 self.seen = s:GetName() end
        function listener:fail(s) self.calls = self.calls + 1 error('boom') end
        seq = CreateCompositionSequence()
        seq.name = 'intro'
        root:Add(seq)
        seq:SetDuration(1)
        seq:SetDestroysOnEnd(false)
        seq:SetEndAction('fail', listener)
        seq:SetEndAction('done', listener)
        seq:Play()
    )"));
    CompositionSequence* s = sequence("seq");
    // Holding the action here keeps it alive after its replacement, so its count can be seen to
    // drop from 2 to 1.
    ph::Pointer<wf::InvocationArg<CompositionSequence*>> first = s->endAction;
    EXPECT_EQ(first->refCount(), 2);  // the sequence's and this test's
    // A step of 1.5 passes the end of the one-second duration in a single update.
    root->update(1.5f);
    EXPECT_TRUE(run("assert(listener.calls == 1 and listener.seen == 'intro') assert(seq.paused)"));

    // Replaced, the previous action is released; a script error inside the action is dropped.
    EXPECT_TRUE(run("seq:SetEndAction('fail', listener) seq:Play()"));
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(s->endAction->refCount(), 1);
    root->update(1.5f);
    // fail counts the call before raising its error, so 2 shows that it ran, and the pause shows
    // that the error did not disturb the end of the sequence.
    EXPECT_TRUE(run("assert(listener.calls == 2) assert(seq.paused)"));

    // A missing method is dropped as well; a cleared action is not called.
    EXPECT_TRUE(run("seq:SetEndAction('nothing', listener) seq:Play()"));
    root->update(1.5f);
    EXPECT_TRUE(run("seq:SetEndAction('done', listener) seq:ClearEndAction() seq:Play()"));
    root->update(1.5f);
    EXPECT_TRUE(run("assert(listener.calls == 2)"));

    // The action may destroy its sequence.
    wf::WeakPointer<wf::Object> watched = s;
    {
        // The sequence is destroyed from inside its own update. Draining an inner pool first
        // settles any references autoreleased on the way, so the count below is down to the
        // creation reference.
        ph::AutoreleasePool step;
        EXPECT_TRUE(run(R"(
            function listener:finish(s) self.calls = self.calls + 1 s:Destroy() end
            seq:SetEndAction('finish', listener)
            seq:Play()
        )"));
        root->update(1.5f);
    }
    ASSERT_TRUE(watched.get());  // the creation reference is still with the test's pool
    EXPECT_EQ(watched->Parent(), nullptr);
    EXPECT_EQ(watched->refCount(), 1);
    EXPECT_TRUE(run("assert(listener.calls == 3) seq = nil"));
}

TEST_F(CompositionScriptTest, MethodsReachTheirOverloadsAndProperties)
{
    // Rewind chooses by argument type. With true it goes to the end, 3, and sets the effector
    // running; with a number it sets the time and leaves a stopped effector stopped. On a duration
    // of 3, 4.5 lands at 1.5. Stop does not pause the sequence itself, unlike Pause. An unknown
    // parent name must pass through ResolveParentInformation without an error.
    EXPECT_TRUE(run(R"(
        local s = CreateCompositionSequence()
        root:Add(s)
        local e = CreateCompositionElement('missing')
        e.name = 'e'
        s:AddElement(e)
        s.duration = 3
        assert(s:GetDuration() == 3)
        s:Rewind(true)
        assert(s:GetCurrentTime() == 3 and not s:GetEffector():IsPaused())
        s:GetEffector():Stop()
        s:Rewind(0)
        assert(s:GetCurrentTime() == 0 and s:GetEffector():IsPaused())
        s:Rewind(4.5)
        assert(s:GetCurrentTime() == 1.5)
        s:RewindChildren(true)
        assert(not e:GetEffector():IsPaused())
        s.speed = 2
        s.cyclic = true
        assert(s:GetSpeed() == 2 and s:IsCyclic() and s.cyclic)
        s:SetDestroysOnEnd(false)
        assert(not s:DestroysOnEnd())
        s:Stop()
        assert(not s:IsPaused())
        s:Pause()
        assert(s:IsPaused())
        s:Resume()
        assert(not s:IsPaused())
        s:PlayAt(1)
        assert(not s.paused)
        s:SetZeroDuration()
        assert(s.duration == 0)
        assert(s:GetElementByName('e'):GetEffector() ~= nil)
        assert(s:GetElementByName('nobody') == nil)
        s:RegisterParentInfo('e', 'nobody')
        s:ResolveParentInformation()
        e:SetParentElement(nil, nil)
        e:SetParentElement(e, s)
    )"));
}

TEST_F(CompositionScriptTest, NilForARequiredObjectIsAScriptErrorNamingTheArgument)
{
    ASSERT_TRUE(run("seq = CreateCompositionSequence() root:Add(seq)"));
    struct Case {
        const char* code;
        const char* prefix;
    };
    // An explicit nil matches the signature and is then refused by argument name. Leaving the
    // argument out matches no signature, so the message is luabind's general one.
    const Case cases[] = {
        {"seq:AddElement(nil)", "bad argument 'element' to 'AddElement'"},
        {"seq:SetEndAction('done', nil)", "bad argument 'target' to 'SetEndAction'"},
        {"seq:SetEndAction('done')", "No matching overload"},
    };
    for (const Case& c : cases) {
        const std::string message = errorOf(c.code);
        EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << c.code << " -> " << message;
    }
    // Neither refused SetEndAction call may leave an action behind.
    EXPECT_EQ(sequence("seq")->endAction.get(), nullptr);
    EXPECT_TRUE(run("seq = nil"));
}

}  // namespace
