/*
 * Checks how an event dispatcher keeps its listener lists and walks them, first with native
 * lambdas and then through the Lua bindings. In the native half, listeners append their names to
 * calls, and the tests compare that list with the expected order. In the script half, each test
 * gets a fresh Lua state holding a plain pointer to the fixture's dispatcher, so listeners must be
 * dropped before the state closes, and the state closed before the dispatcher goes. Many tests
 * also compare reference counts, which show who still holds a listener or an event after a
 * dispatch.
 */
#include "game_framework/EventDispatcher.h"

#include "framework/app/LuaPointer.h"
#include "framework/app/ScriptHost.h"
#include "game_framework/Event.h"
#include "platform/Pointer.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Listener = gf::EventDispatcher::Listener;

// A native listener that runs a test's lambda.
class LambdaListener : public Listener {
public:
    explicit LambdaListener(std::function<void(gf::Event*)> body) : body(std::move(body)) {}
    void invoke(gf::Event* event) override
    {
        // The body may drop the last outside reference to this listener. This extra one keeps the
        // std::function member alive until the call has returned.
        ph::Pointer<Listener> keep(this);
        body(event);
    }
    std::function<void(gf::Event*)> body;
};

ph::Pointer<Listener> listener(std::function<void(gf::Event*)> body)
{
    // adopt takes over the reference that new starts with, so the count is 1 here and 2 once a
    // dispatcher holds the listener under one type.
    return ph::adopt<Listener>(new LambdaListener(std::move(body)));
}

ph::Pointer<gf::Event> event(const char* type)
{
    return ph::adopt(new gf::Event(type));
}

class EventDispatcherTest : public ::testing::Test {
protected:
    // A listener that writes its name into calls.
    ph::Pointer<Listener> named(const std::string& name, std::function<void(gf::Event*)> also = nullptr)
    {
        // Captures the fixture through this, so the listener must not run after the test object is
        // gone. The name is written before the extra action, so it is in calls even if that action
        // throws or changes the lists.
        return listener([this, name, also](gf::Event* e) {
            calls.push_back(name);
            if (also)
                also(e);
        });
    }

    gf::EventDispatcher dispatcher;
    std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, ListenersRunInOrderUntilOneStops)
{
    auto first = named("first", [](gf::Event* e) { e->Stop(true); });
    auto second = named("second");
    dispatcher.addEventListener("Click", first.get());
    dispatcher.addEventListener("Click", second.get());
    EXPECT_EQ(first->refCount(), 2);  // the dispatcher holds one reference

    auto e = event("Click");
    EXPECT_TRUE(dispatcher.dispatchEvent(e.get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(e->GetOrigin(), &dispatcher);
    EXPECT_EQ(e->GetPhase(), 0);
    EXPECT_EQ(e->refCount(), 1);  // held only for the walk

    // Already stopped: the first listener still runs, and only that one.
    calls.clear();
    auto stopped = event("Click");
    stopped->Stop(true);
    // Without first, the one listener left is second, which does not stop the event itself. It
    // must still run, so a stop set before the dispatch does not hold back the first call.
    dispatcher.removeEventListener("Click", first.get());
    EXPECT_TRUE(dispatcher.dispatchEvent(stopped.get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST_F(EventDispatcherTest, RemovalAndEmptyLists)
{
    auto twice = named("twice");
    auto other = named("other");
    dispatcher.addEventListener("A", twice.get());
    dispatcher.addEventListener("A", twice.get());
    dispatcher.addEventListener("B", twice.get());
    dispatcher.addEventListener("A", other.get());
    // Adding the same listener again makes a second entry: two under A give two calls, in the
    // order of adding.
    EXPECT_TRUE(dispatcher.dispatchEvent(event("A").get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"twice", "twice", "other"}));

    dispatcher.removeEventListener("A", twice.get());  // both entries, type A only
    // The count was 4: the test's own, two under A and one under B. Removing from A gives back two
    // of them.
    EXPECT_EQ(twice->refCount(), 2);
    calls.clear();
    dispatcher.dispatchEvent(event("A").get());
    dispatcher.dispatchEvent(event("B").get());
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "twice"}));

    // An emptied list keeps its entry: dispatching still counts as delivered.
    dispatcher.removeEventListener("A", other.get());
    dispatcher.removeEventListener("Unknown", other.get());
    calls.clear();
    EXPECT_TRUE(dispatcher.hasEventListener("A"));
    EXPECT_TRUE(dispatcher.dispatchEvent(event("A").get()));
    EXPECT_TRUE(calls.empty());

    dispatcher.removeAllEventListeners();
    // Clearing everything drops the entries too, so this dispatch reports false where the emptied
    // list above reported true.
    EXPECT_FALSE(dispatcher.dispatchEvent(event("A").get()));
    EXPECT_FALSE(dispatcher.hasEventListener("B"));
    EXPECT_EQ(twice->refCount(), 1);
    EXPECT_EQ(other->refCount(), 1);
}

TEST_F(EventDispatcherTest, OriginIsTheLatestDispatcherWhileItLives)
{
    auto e = event("X");
    dispatcher.dispatchEvent(e.get());
    {
        gf::EventDispatcher second;
        second.dispatchEvent(e.get());  // no listeners: false, but the origin is set first
        EXPECT_EQ(e->GetOrigin(), &second);
    }
    // The event outlives the dispatcher that sent it last: no origin, not the earlier one.
    EXPECT_EQ(e->GetOrigin(), nullptr);
    // The lost origin is not final: the next dispatch sets it again.
    dispatcher.dispatchEvent(e.get());
    EXPECT_EQ(e->GetOrigin(), &dispatcher);
}

TEST_F(EventDispatcherTest, NullListenersAndEventsAreRefused)
{
    // The null must be refused before a list is made for the type, since even an empty list makes
    // hasEventListener answer true.
    dispatcher.addEventListener("A", nullptr);
    EXPECT_FALSE(dispatcher.hasEventListener("A"));
    EXPECT_FALSE(dispatcher.dispatchEvent(nullptr));
}

TEST_F(EventDispatcherTest, ListenersMayChangeTheListsWhileADispatchRuns)
{
    ph::Pointer<Listener> late = named("late");
    ph::Pointer<Listener> victim = named("victim");
    // Runs first and edits list A in the middle of the walk. The walk goes over a copy, so late is
    // not called although it has just been added, and victim is called although it has just been
    // removed.
    ph::Pointer<Listener> changer = named("changer", [&](gf::Event*) {
        dispatcher.addEventListener("A", late.get());
        dispatcher.removeEventListener("A", victim.get());
        victim = nullptr;  // the dispatch's copy is now the victim's last holder
    });
    dispatcher.addEventListener("A", changer.get());
    dispatcher.addEventListener("A", victim.get());

    dispatcher.dispatchEvent(event("A").get());
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "victim"}));  // the list as it was
    calls.clear();
    // The changer has to go before the next dispatch: run again, it would add late once more and
    // pass the now null victim to removeEventListener.
    changer = nullptr;
    dispatcher.removeAllEventListeners();
    dispatcher.addEventListener("A", late.get());
    dispatcher.dispatchEvent(event("A").get());
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));

    // A listener that clears everything, itself included, and the owner going away.
    auto* owner = new gf::EventDispatcher();
    ph::Pointer<Listener> clearer = listener([&](gf::Event*) {
        owner->removeAllEventListeners();
        delete owner;
    });
    owner->addEventListener("A", clearer.get());
    owner->addEventListener("A", late.get());
    // From here the owner's list is the clearer's one lasting holder. Once the lambda empties that
    // list, the clearer lives on through the references taken for the running dispatch.
    clearer = nullptr;
    calls.clear();
    // The walk has to go on to late and return true without reading any member of the deleted
    // owner.
    EXPECT_TRUE(owner->dispatchEvent(event("A").get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(EventDispatcherTest, AListenersFailureLeavesTheDispatch)
{
    auto failing = listener([](gf::Event*) { throw std::runtime_error("listener failed"); });
    auto after = named("after");
    dispatcher.addEventListener("A", failing.get());
    dispatcher.addEventListener("A", after.get());
    auto e = event("A");
    // The exception goes through to the caller, so after is not reached. The reference taken on
    // the event for the walk is given back on the way out, which the count of 1 below proves.
    EXPECT_THROW(dispatcher.dispatchEvent(e.get()), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(e->refCount(), 1);
}

// ---- script API --------------------------------------------------------------------------

void addRef(ph::RefCounter& object)
{
    // A free function whose first parameter is the object can be given to luabind's def as a
    // method, so a script can write e:AddRef().
    object.AddRef();
}

void release(ph::RefCounter& object)
{
    object.Release();
}

class EventScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wf::ScriptHost& host = wf::ScriptHost::instance();
        // Closing first drops any state an earlier test left, so its globals and classes do not
        // carry over. L is read after open, because that makes the new state.
        host.close();
        host.open();
        L = host.state;
        // The base class that the object-model registration provides in the program.
        luabind::module(L)[
            luabind::class_<ph::RefCounter>("RefCounter")
                .def("AddRef", &addRef)
                .def("Release", &release)
        ];
        // These come after RefCounter because luabind wants a base class registered before the
        // classes that name it. A failed ASSERT in SetUp makes gtest skip the test body.
        ASSERT_TRUE(gf::bindEventDispatcher(L));
        ASSERT_TRUE(gf::bindEvent(L));
        // The script gets a plain pointer and no ownership, so the state must be closed while the
        // dispatcher still exists.
        luabind::globals(L)["dispatcher"] = &dispatcher;
    }
    void TearDown() override
    {
        // Script listeners hold references into the Lua state, so the dispatcher lets go of them
        // before close.
        dispatcher.removeAllEventListeners();
        wf::ScriptHost::instance().close();
    }

    bool run(const char* code) { return wf::ScriptHost::instance().doString(code); }
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers. The text is copied before the pop, since Lua
        // guarantees the pointer only while the value is on the stack.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
        lua_pop(L, 1);
        return value;
    }

    // A listener that calls target:onEvent(event), as game objects attach them.
    ph::Pointer<Listener> scriptListener(const char* targetName)
    {
        // The table is looked up now, so the global must already exist, and giving the name
        // another value later does not change this listener's target.
        luabind::object target = luabind::globals(L)[targetName];
        return ph::adopt<Listener>(new wf::ScriptNamedInvocationTargetArg<gf::Event*>("onEvent", target));
    }

    lua_State* L = nullptr;
    gf::EventDispatcher dispatcher;
};

TEST_F(EventScriptTest, ScriptBuiltEventsAndTheirProperties)
{
    // The origin is nil before the dispatch and set after it, even though no listener took the
    // event. The script ends by releasing the reference that building the event gave it.
    ASSERT_TRUE(run(R"lua(
        local e = Event("Task.Done")
        before = tostring(e:GetOrigin()) .. " " .. e.type .. " " .. e:GetType() .. " " .. e.phase .. " " .. tostring(e.stopped)
        result = tostring(dispatcher:dispatchEvent(e))
        e:Stop(true)
        after = tostring(e.origin ~= nil) .. " " .. tostring(e:IsStopped()) .. " " .. e:GetPhase()
        e:Release()
    )lua"));
    EXPECT_EQ(global("before"), "nil Task.Done Task.Done 0 false");
    EXPECT_EQ(global("result"), "false");  // no listener for the type
    EXPECT_EQ(global("after"), "true true 0");
}

TEST_F(EventScriptTest, NilListenerIsRefusedAndOtherValuesAreScriptErrors)
{
    // nil converts to a null listener, which the dispatcher ignores, so the script runs on. The
    // number 5 converts to no listener at all, so the call itself fails.
    EXPECT_TRUE(run("dispatcher:addEventListener('A', nil)"));
    EXPECT_FALSE(dispatcher.hasEventListener("A"));
    EXPECT_FALSE(run("dispatcher:addEventListener('A', 5)"));
    EXPECT_FALSE(dispatcher.hasEventListener("A"));
}

TEST_F(EventScriptTest, ScriptListenersSeeNativeAndScriptDerivedEvents)
{
    ASSERT_TRUE(run(R"lua(
        seen = {}
        watcher = {}
        function watcher:onEvent(e)
            seen[#seen + 1] = e.type .. ":" .. tostring(e.extra)
            if e.extra == 42 then e:Stop(true) end
        end

        class 'Special' (Event)
        function Special:__init()
            Event.__init(self, "Special.Happened")
            self.extra = 42
        end
    )lua"));
    auto l = scriptListener("watcher");
    dispatcher.addEventListener("Native", l.get());
    dispatcher.addEventListener("Special.Happened", l.get());
    // Registered twice on purpose: the first call sees extra equal to 42 and stops the event, so a
    // second entry in seen would mean the stop was ignored.
    dispatcher.addEventListener("Special.Happened", l.get());

    // An event made in C++ reaches the script as a plain "Event".
    auto native = event("Native");
    EXPECT_TRUE(dispatcher.dispatchEvent(native.get()));
    EXPECT_EQ(native->refCount(), 1);

    // A script-derived event reaches the listener as the script's own object.
    ASSERT_TRUE(run(R"lua(
        local s = Special()
        dispatcher:dispatchEvent(s)
        stoppedAfter = tostring(s.stopped)
        s:Release()
    )lua"));
    EXPECT_EQ(global("stoppedAfter"), "true");
    ASSERT_TRUE(run("text = table.concat(seen, ',')"));
    EXPECT_EQ(global("text"), "Native:nil,Special.Happened:42");  // stopped after the first
}

TEST_F(EventScriptTest, ScriptBuiltEventsKeptPastTheirStateDieWithoutIt)
{
    ASSERT_TRUE(run(R"lua(
        class 'Kept' (Event)
        function Kept:__init() Event.__init(self, "Kept") self.extra = 1 end
        kept = Kept()
        plain = Event("Plain")
    )lua"));
    // Both pointers are taken and retained while the state is open, because the globals cannot be
    // read after close.
    ph::Pointer<gf::Event> derived = ph::retain(luabind::object_cast<gf::Event*>(luabind::globals(L)["kept"]));
    ph::Pointer<gf::Event> plain = ph::retain(luabind::object_cast<gf::Event*>(luabind::globals(L)["plain"]));
    wf::ScriptHost::instance().close();
    // The Lua values are gone; the creation references and ours remain, and the events' links
    // into the closed state went with it.
    EXPECT_EQ(derived->refCount(), 2);
    EXPECT_EQ(plain->refCount(), 2);
    // Gives back the creation reference that the script kept. The reset below then drops the last
    // one, so both events are destroyed with no Lua state open.
    derived->Release();
    plain->Release();
    derived.reset();
    plain.reset();
}

TEST_F(EventScriptTest, ScriptErrorsOfListenersLeaveTheDispatch)
{
    ASSERT_TRUE(run(R"lua(
        broken = {}
        function broken:onEvent(e) error("listener broke") end
    )lua"));
    auto l = scriptListener("broken");
    dispatcher.addEventListener("A", l.get());
    auto e = event("A");
    // Remembered so that the check after the catch can tell whether the failed call left anything
    // on the Lua stack.
    const int top = lua_gettop(L);
    try {
        dispatcher.dispatchEvent(e.get());
        ADD_FAILURE() << "the script error did not leave dispatchEvent";
    } catch (const luabind::error& error) {
        // The message is still on the Lua stack while the exception is handled, so it must be read
        // before popLuaError takes it off.
        EXPECT_NE(wf::ScriptHost::topErrorText(error.state()).find("listener broke"), std::string::npos);
        wf::popLuaError(error);
    }
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(e->refCount(), 1);
}

}  // namespace
