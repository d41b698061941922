/*
 * Pushes, pops, clears and destroys a stack of screens, and checks what each step does to pausing,
 * draw order, key input, reference counts and the scene. Screens come either from C++, where
 * counters record the hooks, or from Lua classes whose methods note their calls in a table the
 * test reads back. A pushed screen is held both by the stack and by the application's list of
 * children. Clearing the stack takes its screens out of both, while popping takes a screen off the
 * stack alone.
 */
#include "ScreenTestSupport.h"

#include <algorithm>

namespace {

using screentest::PlainScreen;
using screentest::ScreenFixture;

using ScreenStackTest = ScreenFixture;

// A C++ screen pushed on the main stack; the stack and the application keep it.
PlainScreen* pushNew(gf::ScreenStack* stack, const std::string& name, int order = 0, bool pauseTop = true)
{
    PlainScreen* screen = new PlainScreen(name);
    screen->order = order;
    stack->PushPause(screen, pauseTop);
    // Gives back the creation reference, so the returned raw pointer is good only while the stack
    // or the application still holds the screen.
    screen->Release();
    return screen;
}

// Compares addresses only and never reads through child.
bool isChildOf(wf::CompositeObject* parent, wf::Object* child)
{
    return std::any_of(parent->children.begin(), parent->children.end(),
                       [child](const ph::Pointer<wf::Object>& c) { return c.get() == child; });
}

TEST_F(ScreenStackTest, PushPausesTheOldTopAndPlacesTheNewScreenAboveIt)
{
    PlainScreen* first = pushNew(stack, "first");
    EXPECT_FALSE(first->IsPaused());
    EXPECT_EQ(first->order, 0);
    EXPECT_EQ(first->screenStackNoLog(), stack);
    EXPECT_TRUE(isChildOf(app, first));
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(first));

    // The new order is counted from the old top's: 3 here, so the second screen, which comes with
    // order 0, gets 3 + 1 = 4.
    first->order = 3;
    PlainScreen* second = pushNew(stack, "second");
    EXPECT_TRUE(first->IsPaused());
    EXPECT_EQ(second->order, 4);
    EXPECT_EQ(stack->Top(), second);
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(second));
    EXPECT_EQ(second->nextResponder, app->asResponder());

    // An order other than 0 is the screen's own choice and is kept, so 9 does not become 5.
    PlainScreen* own = pushNew(stack, "own order", 9);
    EXPECT_EQ(own->order, 9);

    // Over a top of order -1 the new order would be 0: the screen keeps its 0.
    {
        ph::AutoreleasePool pool;
        stack->Clear();
    }
    PlainScreen* low = pushNew(stack, "low", -1);
    PlainScreen* above = pushNew(stack, "above", 0, false);
    EXPECT_EQ(above->order, 0);
    EXPECT_FALSE(low->IsPaused());
}

TEST_F(ScreenStackTest, AScreenLoadsOnceAndAFailedLoadPushesNothing)
{
    PlainScreen* first = pushNew(stack, "first");
    // The test keeps its own reference, because a refused push leaves nobody else holding the
    // screen it inspects afterwards.
    ph::Pointer<PlainScreen> refusing = ph::adopt(new PlainScreen("refusing"));
    refusing->loadResult = false;
    stack->Push(refusing.get());
    EXPECT_EQ(stack->size(), 1u);
    EXPECT_FALSE(first->IsPaused());
    EXPECT_FALSE(refusing->loaded);

    ph::Pointer<PlainScreen> again = ph::adopt(new PlainScreen("again"));
    stack->Push(again.get());
    stack->Pop();
    // The second push finds the screen already loaded and skips Load, so the counter stays at 1.
    stack->Push(again.get());
    EXPECT_EQ(again->loads, 1);
}

TEST_F(ScreenStackTest, PopResumesTheScreenBelowAndLeavesThePoppedOneInTheScene)
{
    PlainScreen* bottom = pushNew(stack, "bottom");
    PlainScreen* middle = pushNew(stack, "middle");
    PlainScreen* top = pushNew(stack, "top");
    // pushNew has given up the creation reference; this one keeps the screen alive while it is
    // taken off the stack and pushed again below.
    ph::Pointer<PlainScreen> keepMiddle(middle);

    // Out of the middle: nothing resumes.
    stack->popScreen(middle);
    EXPECT_EQ(stack->size(), 2u);
    EXPECT_TRUE(bottom->IsPaused());
    EXPECT_EQ(middle->screenStackNoLog(), nullptr);

    stack->Pop();
    EXPECT_EQ(stack->Top(), bottom);
    EXPECT_FALSE(bottom->IsPaused());
    EXPECT_TRUE(isChildOf(app, top));
    EXPECT_TRUE(top->IsVisible());
    // Pop does not call Leave: the screen stays visible in the scene until something else removes
    // it.
    EXPECT_EQ(top->leaves, 0);
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(bottom));

    // Pushed twice, popped once: once in the list, and without its stack.
    stack->Push(middle);
    // The list is now bottom, middle, middle; popScreen takes out one entry of the two, which
    // leaves 2.
    stack->Push(middle);
    stack->popScreen(middle);
    EXPECT_EQ(stack->size(), 2u);
    EXPECT_EQ(stack->Top(), middle);
    EXPECT_EQ(middle->screenStackNoLog(), nullptr);

    stack->Pop();
    stack->Pop();
    stack->Pop();  // empty: nothing happens
    stack->Pop();
    EXPECT_TRUE(stack->empty());
    // With no screen left, keys go back to the application itself.
    EXPECT_EQ(app->getKeyResponder(), app->asResponder());
}

TEST_F(ScreenStackTest, ClearMakesTheScreensLeaveTopFirstAndTakesThemOutOfTheScene)
{
    run("class 'S' (Screen)\n"
        "function S:__init(n) Screen.__init(self, n) end\n"
        "function S:onLeave() note('leave ' .. self:GetName()) return true end\n"
        "local stack = GetApplication():getMainScreenStack()\n"
        "local a, b = S('a'):Autorelease(), S('b'):Autorelease()\n"
        "a:Enter(); b:Enter()\n"
        "stack:Push(a); stack:Push(b)\n"
        "a = nil; b = nil");
    // Collects what Lua no longer refers to, so the leave notes below show that the screens kept
    // their script methods without a Lua variable holding them.
    fullCollect();
    ASSERT_EQ(stack->size(), 2u);
    gf::Screen* a = stack->screens.front().get();
    {
        ph::AutoreleasePool pool;
        stack->Clear();
        EXPECT_FALSE(isChildOf(app, a));
    }
    EXPECT_EQ(calls(), "leave b,leave a");
    EXPECT_TRUE(stack->empty());
}

TEST_F(ScreenStackTest, AScriptBuiltScreenPushedByTheScriptLivesOnWithItsMethods)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 'pushed') self.greeting = 'hello' end\n"
        "function S:onKeyDown(key) note(self.greeting .. ' ' .. key) return true end\n"
        "GetApplication():getMainScreenStack():Push(S())");
    fullCollect();
    // Lua frees a userdata only in the cycle after its finalizer ran, hence the second collection.
    fullCollect();
    ASSERT_EQ(stack->size(), 1u);
    gf::Screen* pushed = stack->Top();
    EXPECT_EQ(pushed->refCount(), 3);  // creation reference, the stack, the application's list
    // The handler reads self.greeting, so the note proves that fields set in __init outlived the
    // collections too.
    send(wf::InputEvent::KeyDown, 65);
    EXPECT_EQ(calls(), "hello 65");
    run("top = GetApplication():getMainScreenStack():Top(); greeting = top.greeting");
    EXPECT_EQ(global<std::string>("greeting"), "hello");
    EXPECT_EQ(luabind::type(luabind::globals(L)["top"]), LUA_TUSERDATA);
    // The creation reference stays with a screen built by calling its class; the script gives
    // it back here.
    run("top:Release(); top = nil");
    EXPECT_EQ(pushed->refCount(), 2);
    // The first Pop empties the stack; the second shows that a script may pop an empty one.
    run("GetApplication():getMainScreenStack():Pop(); GetApplication():getMainScreenStack():Pop()");
    EXPECT_TRUE(stack->empty());
}

TEST_F(ScreenStackTest, DestroyingTheStackReportsAFailingLeaveAndGoesOn)
{
    run("class 'S' (Screen)\n"
        "function S:__init(n) Screen.__init(self, n) end\n"
        "function S:onLeave() note('leave ' .. self:GetName()) if self:GetName() == 'bad' then error('cannot leave') end return true end\n"
        "local stack = GetApplication():getMainScreenStack()\n"
        "local a, b = S('good'):Autorelease(), S('bad'):Autorelease()\n"
        "a:Enter(); b:Enter(); stack:Push(a); stack:Push(b)");
    {
        ph::AutoreleasePool pool;
        // Dropping the application's reference destroys the stack, so the fixture's stack pointer
        // must not be used after this. The failing screen is on top and leaves first; the one
        // below must still get its turn.
        EXPECT_NO_THROW(app->mainScreenStack = nullptr);
    }
    EXPECT_EQ(calls(), "leave bad,leave good");
    EXPECT_TRUE(logged("cannot leave"));
    EXPECT_TRUE(logged("script error while a screen leaves"));
    // The caught error must leave no value behind on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScreenStackTest, StopAllScreensAndFindFirstWalkFromTheBottom)
{
    PlainScreen* a = pushNew(stack, "a");
    PlainScreen* b = pushNew(stack, "b", 0, false);
    stack->stopAllScreens(true);
    EXPECT_TRUE(a->IsPaused() && b->IsPaused());
    stack->stopAllScreens(false);
    EXPECT_FALSE(a->IsPaused() || b->IsPaused());
    // The predicate accepts every screen, so the result shows which one is visited first: the
    // bottom.
    EXPECT_EQ(stack->findFirst([](gf::Screen*) { return true; }), a);
    EXPECT_EQ(stack->findFirst([](gf::Screen* s) { return s->GetName() == "b"; }), b);
    EXPECT_EQ(stack->findFirst([](gf::Screen*) { return false; }), nullptr);
    EXPECT_EQ(stack->GetRoot(), app);
}

TEST_F(ScreenStackTest, PushOfNilIsAScriptErrorNamingTheArgument)
{
    const char* const cases[][2] = {
        {"GetApplication():getMainScreenStack():Push(nil)", "bad argument 'screen' to 'Push' (Screen expected, got nil)"},
        {"GetApplication():getMainScreenStack():PushPause(nil, true)",
         "bad argument 'screen' to 'PushPause' (Screen expected, got nil)"},
    };
    // rfind from position 0 is a starts-with test, so text after the expected message is allowed.
    for (const auto& c : cases)
        EXPECT_EQ(fails(c[0]).rfind(c[1], 0), 0u) << c[0] << " -> " << fails(c[0]);
    EXPECT_TRUE(stack->empty());
}

TEST_F(ScreenStackTest, PushAndPopRecordsShowTheCallersReferenceCount)
{
    // Info records on for this test.
    const int savedVerbosity = ph::logVerbosity;
    // Both settings outlive the test, so they are saved here and put back at its end. The checks
    // between are EXPECT, not ASSERT, so that a failing one still reaches the restoring lines.
    const log4cplus::LogLevel savedLevel = log4cplus::Logger::getRoot().getLogLevel();
    ph::logVerbosity = ph::LogInfo;
    log4cplus::Logger::getRoot().setLogLevel(log4cplus::INFO_LOG_LEVEL);
    PlainScreen* screen = new PlainScreen("counted");
    stack->Push(screen);  // the caller's reference, then the stack's and the application's
    EXPECT_TRUE(logged("{counted} (refCount=1)"));
    EXPECT_TRUE(logged("==> OK pushed (1) screen"));
    EXPECT_TRUE(logged("{counted} (refCount=3)"));
    screen->Release();
    // Forgets the push records, so the checks below can match only what Pop writes.
    capture->messages.clear();
    stack->Pop();
    EXPECT_TRUE(logged("--< pop from stack(1) screen"));
    // The caller's reference is gone, and the record still counts those of the stack and the
    // application: 3 - 1 = 2.
    EXPECT_TRUE(logged("{counted} (refCount=2)"));
    ph::logVerbosity = savedVerbosity;
    log4cplus::Logger::getRoot().setLogLevel(savedLevel);
}

}  // namespace
