/*
 * Tests the countdown timers of the scene tree, first from C++ and then through their Lua
 * factories. Time passes only when a test calls update on root, which hands the step down to the
 * timers among its children; a timer that runs out calls its callback, and then leaves its parent
 * or, if cyclic, starts another period. Both fixtures own a root and an autorelease pool, and the
 * tests judge a timer by its callback's effects and by the children left in the tree. The script
 * fixture also opens a new Lua state for each test and publishes root there as a global.
 */
#include "framework/app/LuaPointer.h"

#include "framework/app/ScriptHost.h"
#include "framework/app/Timer.h"
#include "framework/scene/CompositeObject.h"
#include "platform/AutoreleasePool.h"
#include "platform/Pointer.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

// Lets a test pass a lambda where a timer expects an Invocation.
class LambdaInvocation : public wf::Invocation {
public:
    explicit LambdaInvocation(std::function<void()> body) : body(std::move(body)) {}
    void invoke() override
    {
        // The body may destroy the timer that holds the last other reference to this object.
        // Without this one, the std::function could be destroyed while it is still running.
        ph::Pointer<wf::Invocation> keep(this);
        body();
    }
    std::function<void()> body;
};

// The echo form: the callback also receives the timer that fired.
class LambdaEcho : public wf::InvocationArg<wf::Timer*> {
public:
    explicit LambdaEcho(std::function<void(wf::Timer*)> body) : body(std::move(body)) {}
    void invoke(wf::Timer* timer) override
    {
        ph::Pointer<wf::InvocationArg<wf::Timer*>> keep(this);
        body(timer);
    }
    std::function<void(wf::Timer*)> body;
};

// A parent in the tree and a timer under it whose callback counts and may run a test's code.
class TimerTest : public ::testing::Test {
protected:
    // The returned pointer carries no reference of its own. After the local one is gone, the timer
    // lives on through its parent, so a test must not use the pointer once the timer has been
    // removed and the pool has drained.
    wf::Timer* addTimer(float time, bool cyclic = false, std::function<void(wf::Timer*)> also = nullptr)
    {
        ph::Pointer<LambdaEcho> echo = ph::adopt(new LambdaEcho([this, also](wf::Timer* t) {
            ++fired;
            firedBy = t;
            if (also)
                also(t);
        }));
        ph::Pointer<wf::Timer> timer = ph::adopt(new wf::Timer(echo.get(), time));
        timer->setCyclic(cyclic);
        // One reference is the local pointer, the other the timer's own, which keeps the callback
        // alive after this function returns.
        EXPECT_EQ(echo->refCount(), 2);
        root->Add(timer.get());
        return timer.get();
    }
    // The update pass as the scene tree runs it; the number of children afterwards.
    std::size_t step(float dt)
    {
        root->update(dt);
        return root->children.size();
    }

    // Removed children go to the pool of the current step, as in the running program.
    ph::AutoreleasePool pool;
    // Declared after the pool and so destroyed before it: the pool is still there when root lets
    // go of its children.
    ph::Pointer<wf::CompositeObject> root = ph::adopt(new wf::CompositeObject());
    int fired = 0;
    wf::Timer* firedBy = nullptr;
};

TEST_F(TimerTest, OneShotFiresOnceAndLeavesItsParent)
{
    wf::Timer* timer = addTimer(1.0f);
    EXPECT_EQ(step(0.4f), 1u);
    EXPECT_EQ(step(0.4f), 1u);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(timer->GetTimeToFire(), 0.2f, 1e-5);
    // The third step takes 0.2 to -0.2, so the timer fires and is gone from root in the same
    // update.
    EXPECT_EQ(step(0.4f), 0u);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedBy, timer);  // the echo form passes the timer itself

    addTimer(0.0f);  // a time of 0 fires on the first update
    EXPECT_EQ(step(0.016f), 0u);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, CyclicTimerFiresOncePerUpdateAndCatchesUp)
{
    wf::Timer* timer = addTimer(0.5f, true);
    // 0.5 - 1.2 = -0.7, and one period added gives -0.2. The time covers two periods, but one
    // update fires once; the debt stays in the countdown.
    step(1.2f);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(timer->GetTimeToFire(), -0.2f, 1e-5);
    // Still due from the step before: -0.2 - 0.01 + 0.5 = 0.29, so even a tiny step fires.
    step(0.01f);
    EXPECT_EQ(fired, 2);
    EXPECT_NEAR(timer->GetTimeToFire(), 0.29f, 1e-5);
    EXPECT_EQ(root->children.size(), 1u);
}

TEST_F(TimerTest, CallbacksMayChangeTheTimer)
{
    // A new time from inside a cyclic callback: remaining t plus the new period t.
    wf::Timer* timer = addTimer(0.5f, true, [](wf::Timer* t) {
        // The test on the period limits the change to the first firing; later ones find 0.25 and
        // leave the timer alone.
        if (t->period == 0.5f)
            t->SetTimeToFire(0.25f);
    });
    step(0.5f);
    EXPECT_EQ(fired, 1);
    // The callback sets the countdown and the period to 0.25, and the cyclic reload after it adds
    // the new period: 0.25 + 0.25 = 0.5.
    EXPECT_NEAR(timer->GetTimeToFire(), 0.5f, 1e-5);
    step(0.49f);
    EXPECT_EQ(fired, 1);
    step(0.01f);
    EXPECT_EQ(fired, 2);

    // Made cyclic by its own callback, a one-shot timer stays.
    root->removeAllChildren();
    fired = 0;
    // Whether the timer stays is decided after the callback, so the flag set there already counts
    // for this firing.
    addTimer(0.1f, false, [](wf::Timer* t) { t->setCyclic(true); });
    EXPECT_EQ(step(0.1f), 1u);
    EXPECT_EQ(step(0.1f), 1u);
    EXPECT_EQ(fired, 2);

    // A callback that destroys its timer, whose parent held the last reference.
    root->removeAllChildren();
    fired = 0;
    // Destroy takes the timer out of root in the middle of root's own update pass, so both the
    // pass and the timer must cope with that.
    addTimer(0.1f, true, [](wf::Timer* t) { t->Destroy(); });
    EXPECT_EQ(step(0.2f), 0u);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, PausedParentHoldsTheCountdown)
{
    ph::Pointer<wf::CompositeObject> group = ph::adopt(new wf::CompositeObject());
    root->Add(group.get());
    ph::Pointer<LambdaInvocation> call = ph::adopt(new LambdaInvocation([this] { ++fired; }));
    ph::Pointer<wf::Timer> timer = ph::adopt(new wf::Timer(call.get(), 0.1f));
    group->Add(timer.get());
    group->SetPaused(true);
    // Ten times the timer's delay passes while the group is paused, and none of it counts: after
    // the pause the full 0.1 is still needed.
    root->update(1.0f);
    EXPECT_EQ(fired, 0);
    group->SetPaused(false);
    root->update(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(group->children.empty());
}

// ---- script API --------------------------------------------------------------------------

void addRef(ph::RefCounter& object)
{
    object.AddRef();
}

void release(ph::RefCounter& object)
{
    object.Release();
}

// Bound below as the Lua method Add, with the parent arriving as the script's self.
void addChild(wf::CompositeObject& parent, wf::Object* child)
{
    parent.Add(child);
}

class TimerScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is one shared instance, so it is closed and opened again to keep globals of an
        // earlier test out of this one.
        wf::ScriptHost& host = wf::ScriptHost::instance();
        host.close();
        host.open();
        L = host.state;
        // The object-model classes as far as these tests need them.
        luabind::module(L)[
            luabind::class_<ph::RefCounter>("RefCounter").def("AddRef", &addRef).def("Release", &release),
            luabind::class_<wf::Object, luabind::bases<ph::RefCounter>>("Object"),
            luabind::class_<wf::CompositeObject, luabind::bases<wf::Object>>("CompositeObject").def("Add", &addChild)
        ];
        // Comes after the object classes, so that a timer can be passed to root:Add as a
        // wf::Object.
        ASSERT_TRUE(wf::bindTimer(L));
        // A plain pointer gives Lua no ownership; the fixture's root has to outlive each use in a
        // script.
        luabind::globals(L)["root"] = root.get();
    }
    void TearDown() override
    {
        // The tree is emptied while the Lua state is still open, since the timers in it call
        // functions of that state.
        root->removeAllChildren();
        wf::ScriptHost::instance().close();
    }

    bool run(const std::string& code) { return wf::ScriptHost::instance().doString(code); }
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers, so a count of 22 reads as "22"; nil and booleans give
        // the marker text.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
        lua_pop(L, 1);
        return value;
    }

    lua_State* L = nullptr;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::CompositeObject> root = ph::adopt(new wf::CompositeObject());
};

TEST_F(TimerScriptTest, EveryFactoryFormCallsItsCallback)
{
    // The functions keep this chunk's local note, but note looks up the global log on each call,
    // so they write into the new table that each case installs.
    ASSERT_TRUE(run(R"lua(
        log = {}
        local function note(s) log[#log + 1] = s end
        function byName() note("name") end
        function echoByName(t) note("echo name " .. tostring(t.cyclic)) end
        target = { tag = "T" }
        function target:method() note("method " .. self.tag) end
        function target:echoMethod(t) note("echo method " .. self.tag .. " " .. t:GetTimeToFire()) end
    )lua"));
    struct Case {
        const char* call;
        const char* logged;
    };
    // With a target, a name is looked up as a method of it, and a function gets it as first
    // argument. The echo factories add the timer as the last argument.
    const Case cases[] = {
        {"CreateTimer(0.5, 'byName')", "name"},
        {"CreateTimer(0.5, 'method', target)", "method T"},
        {"CreateTimer(0.5, function() note('function') end)", "function"},
        {"CreateTimer(0.5, function(tg) note('function ' .. tg.tag) end, target)", "function T"},
        {"CreateEchoTimer(0.5, 'echoByName')", "echo name false"},
        {"CreateEchoTimer(0.5, 'echoMethod', target)", "echo method T 0"},
        {"CreateEchoTimer(0.5, function(t) note('echo function ' .. t.timeToFire) end)", "echo function 0"},
        {"CreateEchoTimer(0.5, function(tg, t) note('echo function ' .. tg.tag .. ' ' .. tostring(t.cyclic)) end, target)",
         "echo function T false"},
    };
    for (const Case& c : cases) {
        // A pool for each case, so that what the factory leaves to the pool is released before the
        // next case starts.
        ph::AutoreleasePool pool;
        ASSERT_TRUE(run(std::string("log = {}; local function note(s) log[#log + 1] = s end; _G.note = note\n"
                                    "local t = ") + c.call + "\n"
                        "root:Add(t)\n"
                        "t.timeToFire = 0.25\n"
                        "before = t:GetTimeToFire()"))
            << c.call;
        // The property replaced the 0.5 given to the factory, and the getter sees it. 0.25 is
        // exact in binary, so the update below brings the countdown to exactly 0, which the echo
        // cases log.
        EXPECT_EQ(global("before"), "0.25");
        root->update(0.25f);
        ASSERT_TRUE(run("text = table.concat(log, ',')"));
        EXPECT_EQ(global("text"), c.logged) << c.call;
        EXPECT_TRUE(root->children.empty()) << c.call;
    }
}

TEST_F(TimerScriptTest, FactoryTimersLiveOnlyWhenSomethingKeepsThem)
{
    ASSERT_TRUE(run("function tick() ticks = (ticks or 0) + 1 end"));
    {
        ph::AutoreleasePool pool;
        // A time of 0 would fire on the first update, so this timer would raise the tick count if
        // it ever reached the tree.
        ASSERT_TRUE(run("loose = CreateTimer(0, 'tick')"));
        ASSERT_TRUE(run("kept = CreateTimer(0.1, 'tick'); kept.cyclic = true; root:Add(kept)"));
    }
    // The loose timer went with the pool without firing; the kept one runs in the tree.
    ASSERT_EQ(root->children.size(), 1u);
    // Only root's reference is left: the Lua variable kept does not count as one.
    EXPECT_EQ(root->children[0]->refCount(), 1);
    root->update(0.1f);
    root->update(0.1f);
    EXPECT_EQ(global("ticks"), "2");
}

TEST_F(TimerScriptTest, ScriptErrorsAreReportedAndTheTimerGoesOn)
{
    {
        ph::AutoreleasePool pool;
        ASSERT_TRUE(run(R"lua(
            count = 0
            function failing() count = count + 1; error("timer callback broke") end
            local t = CreateTimer(0.1, 'failing'); t.cyclic = true; root:Add(t)
            local u = CreateEchoTimer(0.1, function(timer) count = count + 10; error("echo broke") end)
            u.cyclic = true; root:Add(u)
            local v = CreateTimer(0.1, 'noSuchFunction'); root:Add(v)
        )lua"));
    }
    // Compared after the updates: a failing callback must not leave its error message on the Lua
    // stack.
    const int top = lua_gettop(L);
    root->update(0.1f);
    root->update(0.1f);
    EXPECT_EQ(lua_gettop(L), top);
    // Each update adds 1 and 10 before the errors are raised, so two updates give 22: an error
    // stops neither the other timer nor the next period.
    EXPECT_EQ(global("count"), "22");
    // The one-shot timer whose function does not exist has left the tree like any other that
    // fired; the two cyclic ones remain.
    EXPECT_EQ(root->children.size(), 2u);
}

}  // namespace
