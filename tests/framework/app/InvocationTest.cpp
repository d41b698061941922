/*
 * Exercises the callback objects that wrap Lua functions, named Lua functions, Lua methods and C++
 * member functions, with and without an argument. Each Lua test starts from a reopened script host
 * with a few recording and failing callbacks, then reads the effect from Lua globals and from the
 * captured log. A table test runs the script variants over missing, working and failing callbacks,
 * comparing runs, reports and thrown errors. The last tests cover lifetime: callbacks that outlive
 * their coroutine, and invocations whose only holder is cleared while they run.
 */
#include "framework/app/Invocation.h"

#include "LogCapture.h"
#include "framework/app/LuaPointer.h"
#include "platform/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <luabind/luabind.hpp>

// The game framework's task callbacks let errors leave; double stands in for such a type here.
template <>
struct wf::NamedCallErrorsLeave<double> : std::true_type {};
// Both specialisations must stand before the first use of these templates with double. The tests
// use float for the variants that contain their errors.
template <>
struct wf::MethodCallErrorsLeave<double> : std::true_type {};

namespace {

// Gives each test a fresh Lua state and checks at the end that the Lua stack is back at its
// starting height, so a value left behind by an invocation fails the test that leaked it.
class InvocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is a single shared instance, so closing it first discards the globals of the
        // previous test.
        host.close();
        host.open();
        L = host.state;
        // Registers ph::Vector<float> with luabind so that it can be passed to a Lua callback and
        // read back from the target.
        luabind::module(L)[
            luabind::class_<ph::Vector<float>>("Point")
                .def(luabind::constructor<float, float>())
                .def_readwrite("x", &ph::Vector<float>::x)
                .def_readwrite("y", &ph::Vector<float>::y)
        ];
        // Count keeps its first argument in last and its second in second, which shows the order
        // in which target and argument are passed. Level 0 in error() leaves out the source
        // position, so the messages can be compared exactly.
        ASSERT_TRUE(host.doString(R"(
            calls = 0
            last = nil
            function Count(a, b) calls = calls + 1; last = a; second = b end
            function Fail() error("callback failed", 0) end
            Target = { hits = 0 }
            function Target:Hit(arg) self.hits = self.hits + 1; self.arg = arg end
            function Target:Fail() error("method failed", 0) end
        )"));
        // Recorded after the setup code, so only what the test itself leaves on the stack counts.
        top = lua_gettop(L);
    }
    void TearDown() override { EXPECT_EQ(lua_gettop(L), top); }

    luabind::object global(const char* name) { return luabind::globals(L)[name]; }
    // Reads a global by name. A missing or non-numeric value gives -1, which cannot be mistaken
    // for a counter still at 0.
    double number(const char* code)
    {
        luabind::object v = luabind::globals(L)[code];
        return luabind::type(v) == LUA_TNUMBER ? luabind::object_cast<double>(v) : -1.0;
    }
    double targetHits() { return luabind::object_cast<double>(global("Target")["hits"]); }

    wf::ScriptHost& host = wf::ScriptHost::instance();
    lua_State* L = nullptr;
    wftest::LogCapture log;
    int top = 0;
};

TEST_F(InvocationTest, LuaValueVariantsWithoutArgument)
{
    // nil and false do nothing and report nothing.
    for (const char* name : {"Missing", "falseValue"}) {
        // Has to run before global(name) is evaluated in the second round, where it supplies a
        // real false instead of nil.
        host.doString("falseValue = false");
        ph::Pointer<wf::Invocation> nothing = ph::adopt<wf::Invocation>(new wf::ScriptInvocation(global(name)));
        nothing->invoke();
        EXPECT_EQ(nothing->getTarget(), nullptr);
    }
    EXPECT_EQ(number("calls"), 0);
    EXPECT_TRUE(log.messages().empty());

    ph::Pointer<wf::Invocation> count = ph::adopt<wf::Invocation>(new wf::ScriptInvocation(global("Count")));
    count->invoke();
    count->invoke();
    EXPECT_EQ(number("calls"), 2);

    // A failing function is reported once by the message handler and nothing leaves invoke.
    ph::Pointer<wf::Invocation> fail = ph::adopt<wf::Invocation>(new wf::ScriptInvocation(global("Fail")));
    EXPECT_NO_THROW(fail->invoke());
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "callback failed");

    ph::Pointer<wf::Invocation> withTarget =
        ph::adopt<wf::Invocation>(new wf::ScriptInvocationTarget(global("Count"), global("Target")));
    withTarget->invoke();
    EXPECT_EQ(number("calls"), 3);
    // The target is passed as the function's first argument.
    EXPECT_TRUE(luabind::globals(L)["last"] == global("Target"));
    ph::Pointer<wf::Invocation> nilTarget =
        ph::adopt<wf::Invocation>(new wf::ScriptInvocationTarget(global("Count"), global("Missing")));
    nilTarget->invoke();
    // Still 3: a nil target suppresses the call although the function itself exists.
    EXPECT_EQ(number("calls"), 3);
}

TEST_F(InvocationTest, NamedVariantsWithoutArgument)
{
    ph::Pointer<wf::Invocation> named = ph::adopt<wf::Invocation>(new wf::ScriptNamedInvocation("Count"));
    named->invoke();
    EXPECT_EQ(number("calls"), 1);
    EXPECT_TRUE(log.messages().empty());

    ph::Pointer<wf::Invocation> missing = ph::adopt<wf::Invocation>(new wf::ScriptNamedInvocation("Nowhere"));
    EXPECT_NO_THROW(missing->invoke());
    // A missing name gives two lines: the message handler's error text first, then the variant's
    // own line with the function name.
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_NE(log.messages()[0].find("attempt to call a nil value"), std::string::npos);
    EXPECT_EQ(log.messages()[1], "script call function Nowhere runtime error");
    log.clear();

    ph::Pointer<wf::Invocation> method =
        ph::adopt<wf::Invocation>(new wf::ScriptNamedInvocationTarget("Hit", global("Target")));
    method->invoke();
    EXPECT_EQ(targetHits(), 1);

    // A target without the method: the handler's report and nothing else.
    ph::Pointer<wf::Invocation> lacking =
        ph::adopt<wf::Invocation>(new wf::ScriptNamedInvocationTarget("Absent", global("Target")));
    EXPECT_NO_THROW(lacking->invoke());
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find("Absent"), std::string::npos) << log.messages()[0];
    log.clear();

    // A target that cannot be indexed is a script error too, not a crash.
    host.doString("aNumber = 5");
    // This local hides the fixture's number() helper for the rest of the test.
    ph::Pointer<wf::Invocation> number =
        ph::adopt<wf::Invocation>(new wf::ScriptNamedInvocationTarget("Hit", global("aNumber")));
    EXPECT_NO_THROW(number->invoke());
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(InvocationTest, VariantsWithAnArgument)
{
    ph::Pointer<wf::InvocationArg<float>> direct =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptInvocationArg<float>(global("Count")));
    // 2.5 is exact in both float and double, so the value read back from Lua can be compared for
    // equality.
    direct->invoke(2.5f);
    EXPECT_EQ(number("last"), 2.5);

    // No validity test: a nil function is a reported script error, once per call.
    ph::Pointer<wf::InvocationArg<float>> nilFunction =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptInvocationArg<float>(global("Missing")));
    nilFunction->invoke(1.0f);
    nilFunction->invoke(1.0f);
    EXPECT_EQ(log.messages().size(), 2u);
    log.clear();

    ph::Pointer<wf::InvocationArg<float>> withTarget =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptInvocationTargetArg<float>(global("Count"), global("Target")));
    // Count receives the target first and the value second, so 4 ends up in second and not in
    // last.
    withTarget->invoke(4.0f);
    EXPECT_TRUE(luabind::globals(L)["last"] == global("Target"));
    EXPECT_EQ(number("second"), 4.0);

    ph::Pointer<wf::InvocationArg<float>> named =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptNamedInvocationArg<float>("Count"));
    named->invoke(6.0f);
    EXPECT_EQ(number("last"), 6.0);
    ph::Pointer<wf::InvocationArg<float>> namedMissing =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptNamedInvocationArg<float>("Nowhere"));
    EXPECT_NO_THROW(namedMissing->invoke(1.0f));
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[1], "script call function Nowhere runtime error");
    log.clear();

    ph::Pointer<wf::InvocationArg<float>> method =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptNamedInvocationTargetArg<float>("Hit", global("Target")));
    // Called as a method: self is Target, which counts the hit, and the value arrives as arg.
    method->invoke(8.0f);
    EXPECT_EQ(targetHits(), 1);
    EXPECT_EQ(luabind::object_cast<double>(global("Target")["arg"]), 8.0);
    ph::Pointer<wf::InvocationArg<float>> failing =
        ph::adopt<wf::InvocationArg<float>>(new wf::ScriptNamedInvocationTargetArg<float>("Fail", global("Target")));
    EXPECT_NO_THROW(failing->invoke(1.0f));
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(InvocationTest, VectorMethodCallbacksLetTheErrorLeave)
{
    // With a vector argument the method variant reports an error and also throws it, unlike the
    // float variant above.
    ph::Pointer<wf::InvocationArg<ph::Vector<float>>> ok = ph::adopt<wf::InvocationArg<ph::Vector<float>>>(
        new wf::ScriptNamedInvocationTargetArg<ph::Vector<float>>("Hit", global("Target")));
    ok->invoke(ph::Vector<float>(3, 4));
    EXPECT_EQ(luabind::object_cast<ph::Vector<float>>(global("Target")["arg"]).y, 4.0f);

    ph::Pointer<wf::InvocationArg<ph::Vector<float>>> failing = ph::adopt<wf::InvocationArg<ph::Vector<float>>>(
        new wf::ScriptNamedInvocationTargetArg<ph::Vector<float>>("Fail", global("Target")));
    bool thrown = false;
    try {
        failing->invoke(ph::Vector<float>(1, 2));
    } catch (const luabind::error& e) {
        thrown = true;
        // The error value waits on the stack for the catcher.
        EXPECT_EQ(wf::ScriptHost::topErrorText(e.state()), "method failed");
        // Must follow the text check, since it takes the error value off the stack. Without it the
        // height check in TearDown would fail.
        wf::popLuaError(e);
    }
    EXPECT_TRUE(thrown);
    // Throwing does not replace the report: the handler has logged the message once by the time
    // the exception is caught.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "method failed");
}

// Every script variant over a missing, a working and a failing callback: how often the Lua
// side runs, how many lines are reported, and whether the exception leaves invoke.
TEST_F(InvocationTest, EveryScriptVariantOverMissingWorkingAndFailingCallbacks)
{
    // Bad counts its run before raising the error, so a failing callback still counts as one run.
    ASSERT_TRUE(host.doString(R"(
        runs = 0
        function Good(...) runs = runs + 1 end
        function Bad(...) runs = runs + 1; error("bad", 0) end
        Target.Good = Good
        Target.Bad = Bad
    )"));
    // The values 0, 1 and 2 also index Row::messages, so the order here must match the order of
    // the numbers in each row.
    enum Which { Missing, Working, Failing };
    auto fn = [&](Which w) { return global(w == Missing ? "Nothing" : w == Working ? "Good" : "Bad"); };
    auto name = [](Which w) { return std::string(w == Missing ? "Nothing" : w == Working ? "Good" : "Bad"); };
    // For the method variants, Missing means a nil target, not a missing method. Those rows
    // therefore expect no report, as nothing is called.
    auto target = [&](Which w) { return w == Missing ? global("Nothing") : global("Target"); };
    auto method = [](Which w) { return std::string(w == Failing ? "Bad" : "Good"); };

    struct Row {
        const char* variant;
        std::function<void(Which)> invoke;
        int messages[3];  // for Missing, Working, Failing
        bool leaves;      // a failing call throws out of invoke
    };
    // A 2 stands for the handler's text plus the line naming the function, which the contained
    // named variants add. When errors leave, only the handler's line remains, hence 1. The 1 under
    // Missing for ScriptInvocationArg comes from calling nil without a test.
    const Row rows[] = {
        {"ScriptInvocation", [&](Which w) { wf::ScriptInvocation(fn(w)).invoke(); }, {0, 0, 1}, false},
        {"ScriptInvocationTarget", [&](Which w) { wf::ScriptInvocationTarget(fn(w), global("Target")).invoke(); },
         {0, 0, 1}, false},
        {"ScriptNamedInvocation", [&](Which w) { wf::ScriptNamedInvocation(name(w)).invoke(); }, {2, 0, 2}, false},
        {"ScriptNamedInvocationTarget",
         [&](Which w) { wf::ScriptNamedInvocationTarget(method(w), target(w)).invoke(); }, {0, 0, 1}, false},
        {"ScriptInvocationArg", [&](Which w) { wf::ScriptInvocationArg<float>(fn(w)).invoke(1); }, {1, 0, 1}, false},
        {"ScriptInvocationTargetArg",
         [&](Which w) { wf::ScriptInvocationTargetArg<float>(fn(w), global("Target")).invoke(1); }, {0, 0, 1}, false},
        {"ScriptNamedInvocationArg", [&](Which w) { wf::ScriptNamedInvocationArg<float>(name(w)).invoke(1); },
         {2, 0, 2}, false},
        {"ScriptNamedInvocationTargetArg",
         [&](Which w) { wf::ScriptNamedInvocationTargetArg<float>(method(w), target(w)).invoke(1); }, {0, 0, 1},
         false},
        {"ScriptNamedInvocationArg, errors leave",
         [&](Which w) { wf::ScriptNamedInvocationArg<double>(name(w)).invoke(1); }, {1, 0, 1}, true},
        {"ScriptNamedInvocationTargetArg, errors leave",
         [&](Which w) { wf::ScriptNamedInvocationTargetArg<double>(method(w), target(w)).invoke(1); }, {0, 0, 1},
         true},
    };
    for (const Row& row : rows) {
        for (Which w : {Missing, Working, Failing}) {
            log.clear();
            // The counter is reset for each combination, so a run is never credited to the wrong
            // row.
            host.doString("runs = 0");
            bool thrown = false;
            try {
                row.invoke(w);
            } catch (const luabind::error& e) {
                thrown = true;
                // Restores the stack height before it is checked below, and lets the next
                // combination start level.
                wf::popLuaError(e);
            }
            const int expectedRuns = w == Missing ? 0 : 1;
            EXPECT_EQ(number("runs"), expectedRuns) << row.variant << " " << w;
            EXPECT_EQ(static_cast<int>(log.messages().size()), row.messages[w]) << row.variant << " " << w;
            // An error can only leave if one was raised, and a report is the sign of that. For the
            // double variants with Missing, the named function reports 1 and throws, while the nil
            // target reports 0 and does not.
            const bool expectThrow = row.leaves && w != Working && row.messages[w] > 0;
            EXPECT_EQ(thrown, expectThrow) << row.variant << " " << w;
            EXPECT_EQ(lua_gettop(L), top) << row.variant << " " << w;
        }
    }
}

// ---- Lifetime -------------------------------------------------------------------------------

ph::Pointer<wf::Invocation> stored;

// Called from Lua to keep a callback in the file-level holder, replacing whatever was stored there
// before.
void storeCallback(const luabind::object& f)
{
    stored = ph::adopt<wf::Invocation>(new wf::ScriptInvocation(f));
}

// Called from Lua while the stored invocation may be running, to drop the holder's reference in
// mid-call.
void clearStored()
{
    stored.reset();
}

TEST_F(InvocationTest, ACallbackMadeInsideACoroutineOutlivesIt)
{
    luabind::module(L)[luabind::def("StoreCallback", &storeCallback)];
    // The function is created on the coroutine's own Lua state. Two full collections after co is
    // cleared let that state be freed, so the later calls work only if the invocation does not
    // depend on it. The captured counter must survive too, which gives 2 after two calls.
    ASSERT_TRUE(host.doString(R"(
        local co = coroutine.create(function()
            local counter = 0
            StoreCallback(function() counter = counter + 1; calls = counter end)
        end)
        assert(coroutine.resume(co))
        co = nil
        collectgarbage() collectgarbage()
    )"));
    ASSERT_TRUE(stored);
    stored->invoke();
    stored->invoke();
    EXPECT_EQ(number("calls"), 2);
    // Releases the Lua function while the state that owns it is still open; the next SetUp closes
    // that state.
    stored.reset();
}

TEST_F(InvocationTest, AnInvocationClearedByItsOwnCallbackLivesUntilTheCallReturns)
{
    luabind::module(L)[luabind::def("ClearStored", &clearStored)];
    // The assignment after ClearStored() shows that the function carries on once the holder is
    // empty: calls can become 99 only if the rest of the body runs.
    ASSERT_TRUE(host.doString("function ClearSelf() ClearStored(); calls = 99 end"));
    stored = ph::adopt<wf::Invocation>(new wf::ScriptInvocation(global("ClearSelf")));
    stored->invoke();
    EXPECT_FALSE(stored);
    EXPECT_EQ(number("calls"), 99);

    // The same for the variant that finds its function by name. Here it is enough that the call
    // returns normally and the holder is empty.
    stored = ph::adopt<wf::Invocation>(new wf::ScriptNamedInvocation("ClearSelf"));
    stored->invoke();
    EXPECT_FALSE(stored);
}

// Target of the native invocations and also their holder. clearAction resets the very pointer
// through which it is being called, so the invocation has to stay alive by itself until the member
// function returns.
struct Owner {
    ph::Pointer<wf::Invocation> action;
    ph::Pointer<wf::InvocationArg<float>> setter;
    int calls = 0;
    float value = 0;
    void clearAction()
    {
        ++calls;
        action.reset();
    }
    void set(float v) { value = v; }
};

TEST(NativeInvocationTest, CallsItsTargetAndSurvivesBeingClearedByIt)
{
    ph::AutoreleasePool pool;
    Owner owner;
    {
        // The inner pool owns the reference made by create(). Retaining raises the count from 1 to
        // 2, and the end of this scope brings it back to 1, leaving the owner as the only holder.
        ph::AutoreleasePool creation;
        wf::InvocationImplVoid<Owner>* created = wf::InvocationImplVoid<Owner>::create(&owner, &Owner::clearAction);
        // Created in the pool: the holder takes its own reference.
        EXPECT_EQ(created->refCount(), 1);
        owner.action = ph::retain<wf::Invocation>(created);
    }
    // A precondition for the next step: with a second reference left, clearing the action would
    // not test survival at all.
    ASSERT_EQ(owner.action->refCount(), 1);
    EXPECT_EQ(owner.action->getTarget(), &owner);
    // The call drops the only reference from inside.
    owner.action->invoke();
    EXPECT_EQ(owner.calls, 1);
    EXPECT_FALSE(owner.action);

    // Created under the outer pool, which keeps its own reference until the test ends, so this
    // part checks just the passing of the value.
    owner.setter = ph::retain<wf::InvocationArg<float>>(wf::InvocationImplArg<Owner, float>::create(&owner, &Owner::set));
    owner.setter->invoke(3.0f);
    EXPECT_EQ(owner.value, 3.0f);

    // With a null target invoke must return without calling the member function, which would
    // otherwise write through a null pointer.
    wf::InvocationImplArg<Owner, float> noTarget(nullptr, &Owner::set);
    noTarget.invoke(1.0f);
    EXPECT_EQ(noTarget.getTarget(), nullptr);
}

}  // namespace
