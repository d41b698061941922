/*
 * Tests a single screen: its hit test, the sprites it creates, entering and leaving, fading out,
 * and the way its hooks reach Lua. A script-built screen passes a hook to the Lua method of that
 * name, and runs a default when the class has no such method or the Lua object is gone. The notes
 * written by the Lua methods show which of them ran. Lifetimes matter throughout: a screen built
 * by calling its class holds a creation reference until Autorelease or Release gives it back. The
 * checks that the Lua stack is empty show that a call cleaned up after itself, even after an
 * error.
 */
#include "ScreenTestSupport.h"

#include "framework/scene/SpriteElement.h"

#include <cmath>

namespace {

using screentest::Patch;
using screentest::PlainScreen;
using screentest::ScreenFixture;

using ScreenTest = ScreenFixture;

TEST_F(ScreenTest, TheOwnHitTestFindsOnlyPassiveVisiblyDrawnElements)
{
    ph::Pointer<PlainScreen> screen = ph::adopt(new PlainScreen("s"));
    ph::Pointer<Patch> patch = ph::adopt(new Patch("patch", 10, 10, 20, 20));
    screen->Add(patch.get());
    // The point (15, 15) lies inside the patch, which covers 10 to 30 on both axes, so only
    // opacity and passivity decide the result.
    app->mouseX = 15;
    app->mouseY = 15;

    struct Case {
        float opacity;
        bool passive;
        bool found;
    };
    // The limit lies between the first two cases: 0.15 is too faint and 0.16 is enough. An element
    // that takes the mouse itself is not reported even when fully opaque.
    for (const Case c : {Case{0.15f, true, false}, Case{0.16f, true, true}, Case{1.0f, false, false}}) {
        patch->SetOpacity(c.opacity);
        patch->SetIgnoresMouse(c.passive);
        // The hit test is done by update and its result remembered, so each change of the patch
        // needs an update before it shows.
        screen->update(0.0f);
        EXPECT_EQ(screen->GetElementUnderMouse() == patch.get(), c.found) << c.opacity << " " << c.passive;
        // The screen is hit anywhere while it found one of its elements, nowhere otherwise.
        EXPECT_EQ(screen->testPoint(ph::Vector<float>(500, 500)), c.found);
    }
}

TEST_F(ScreenTest, AnElementDestroyedAfterTheUpdateIsNotHandedOut)
{
    ph::Pointer<PlainScreen> screen = ph::adopt(new PlainScreen("s"));
    Patch* patch = new Patch("patch", 0, 0, 50, 50);
    screen->Add(patch);
    // From here the screen's child list is what keeps the patch alive.
    patch->Release();
    screen->update(0.0f);
    ASSERT_EQ(screen->GetElementUnderMouse(), patch);
    {
        ph::AutoreleasePool pool;
        // When the pool closes, nothing holds the patch any more. No update follows, so the
        // remembered element itself must turn null instead of pointing to freed memory.
        patch->Destroy();
    }
    EXPECT_EQ(screen->GetElementUnderMouse(), nullptr);
    EXPECT_FALSE(screen->testPoint(ph::Vector<float>(1, 1)));
}

TEST_F(ScreenTest, CreateObjectMakesAPassiveAutoreleasedChild)
{
    ph::Pointer<PlainScreen> screen = ph::adopt(new PlainScreen("s"));
    wf::SpriteElement* sprite = nullptr;
    {
        ph::AutoreleasePool pool;
        sprite = screen->CreateObject("thing", nullptr, 3, 4, 7, 90, 2, 3);
        EXPECT_EQ(sprite->refCount(), 2);  // the screen's child list and the pool
    }
    // The pool has given back its reference, 2 - 1 = 1, so the plain pointer now depends on the
    // screen keeping its child.
    EXPECT_EQ(sprite->refCount(), 1);
    EXPECT_EQ(sprite->Parent(), screen.get());
    EXPECT_EQ(sprite->GetName(), "thing");
    // The angle is passed in degrees and stored in radians: 90 * pi / 180 = 1.5707964.
    EXPECT_FLOAT_EQ(sprite->GetAngle(), 1.5707964f);
    EXPECT_EQ(sprite->GetZ(), 7);
    EXPECT_FLOAT_EQ(sprite->GetScaleX(), 2);
    EXPECT_FLOAT_EQ(sprite->GetScaleY(), 3);
    EXPECT_FLOAT_EQ(sprite->GetX(), 3);
    // Being passive, the sprite leaves the mouse to the screen and can be found by the screen's
    // own hit test.
    EXPECT_TRUE(sprite->GetIgnoresMouse());
    EXPECT_EQ(sprite->nextResponder, static_cast<wf::Responder*>(screen.get()));
    EXPECT_EQ(screen->GetElementByName("thing"), sprite);
    EXPECT_EQ(screen->FindFirstElementByString("nothing"), nullptr);
}

TEST_F(ScreenTest, ASpriteThatOutlivesItsScreenNoLongerLeadsToIt)
{
    // The screen's sprite moves under another parent, then the screen goes: the sprite's chain
    // must end instead of leading into the freed screen.
    ph::Pointer<wf::SpriteElement> sprite;
    ph::Pointer<wf::Element> elsewhere = ph::adopt(new wf::Element());
    {
        // Declared before the pool, so it is destroyed after the pool: the autoreleased sprite
        // gives up its extra reference while the screen still exists, and the screen goes last.
        ph::Pointer<PlainScreen> screen = ph::adopt(new PlainScreen("s"));
        ph::AutoreleasePool pool;
        sprite = screen->CreateObject("thing", nullptr, 0, 0, 0, 0, 1, 1);
        elsewhere->Add(sprite.get());
        // The new parent does not change the responder chain, so the sprite still points to the
        // screen it came from.
        ASSERT_EQ(sprite->nextResponder, static_cast<wf::Responder*>(screen.get()));
    }
    EXPECT_EQ(sprite->nextResponder, nullptr);
    EXPECT_EQ(sprite->nextResponder.get(), nullptr);
}

TEST_F(ScreenTest, EnterAndLeaveCallTheScriptOncePerChange)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 's') end\n"
        "function S:onEnter() note('enter') return true end\n"
        "function S:onLeave() note('leave') return true end\n"
        "s = S():Autorelease()\n"
        "r1 = s:Leave(); r2 = s:Enter(); r3 = s:Enter(); r4 = s:Leave(); r5 = s:Leave()");
    // Five calls make only two changes. Leaving before entering, entering twice and leaving twice
    // return false and run no hook.
    EXPECT_EQ(calls(), "enter,leave");
    EXPECT_FALSE(global<bool>("r1"));
    EXPECT_TRUE(global<bool>("r2"));
    EXPECT_FALSE(global<bool>("r3"));
    EXPECT_TRUE(global<bool>("r4"));
    EXPECT_FALSE(global<bool>("r5"));
}

TEST_F(ScreenTest, ScriptMethodsAndTheirDefaults)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 's') end\n"
        "function S:onLeftMouseDown(x, y) note('down ' .. x .. ' ' .. y) return true end\n"
        "function S:onKeyUp(key) note('up ' .. key) return false end\n"
        "function S:onRightMouseUp(x, y) end\n"  // no result: not a boolean
        "function S:onKeyDown(key) error('key failed') end\n"
        "s = S():Autorelease()");
    gf::ScriptedScreen* s = global<gf::ScriptedScreen*>("s");
    ASSERT_NE(s, nullptr);
    wf::InputEvent down(wf::InputEvent::MouseDown, 3, 4);
    // The event's position arrives in Lua as x and y and the key code as the only argument, and
    // the boolean the method returns becomes the result in C++.
    EXPECT_TRUE(s->mouseDown(down));
    wf::InputEvent up(wf::InputEvent::KeyUp, 0, 0, 65);
    EXPECT_FALSE(s->keyUp(up));
    EXPECT_EQ(calls(), "down 3 4,up 65");

    // Methods the class does not define run the registered defaults.
    EXPECT_FALSE(s->onLeftMouseUp(1, 1));
    EXPECT_FALSE(s->onRightMouseDown(1, 1));
    EXPECT_TRUE(s->Load());
    EXPECT_TRUE(s->onEnter());
    EXPECT_EQ(lua_gettop(L), 0);

    // Failures leave the hook: a missing result as a cast error, a Lua error as luabind::error
    // (reported first by the message handler).
    EXPECT_THROW(s->onRightMouseUp(1, 1), luabind::cast_failed);
    EXPECT_EQ(lua_gettop(L), 0);
    // EXPECT_THROW would not do here: luabind::error leaves the Lua error message on the stack,
    // and popLuaError has to remove it before the stack can be empty again.
    try {
        s->onKeyDown(1);
        ADD_FAILURE() << "no error";
    } catch (const luabind::error& e) {
        wf::popLuaError(e);
    }
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(logged("key failed"));
}

TEST_F(ScreenTest, AScreenWhoseScriptObjectWasCollectedRunsTheDefaults)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 's') end\n"
        "function S:onLeftMouseDown(x, y) note('down') return true end\n"
        "function S:Load() note('load') return false end\n"
        "s = S()");
    ph::Pointer<gf::ScriptedScreen> kept(global<gf::ScriptedScreen*>("s"));
    // The remaining pointer keeps the C++ object alive but not its Lua half, which can now be
    // collected.
    run("s = nil");
    fullCollect();
    fullCollect();
    ASSERT_FALSE(kept->hasScriptSelf());
    // The Lua methods would have returned true here and false from Load. The opposite results and
    // the empty list of notes show that the defaults ran.
    EXPECT_FALSE(kept->onLeftMouseDown(1, 1));
    EXPECT_TRUE(kept->Load());
    EXPECT_TRUE(kept->update(0.0f));
    EXPECT_EQ(calls(), "");
    // The creation reference of the script-built screen stays with it; give it back.
    kept->Release();
}

TEST_F(ScreenTest, FadeOutPopsAtOnceAndDestroysAQuarterSecondLater)
{
    PlainScreen* screen = new PlainScreen("s");
    stack->Push(screen);
    screen->Release();
    // Keeps the screen readable after the fade has destroyed it, for the checks at the end.
    ph::Pointer<PlainScreen> watch(screen);
    {
        ph::AutoreleasePool pool;
        // Stopping the screen first gives the IsPaused check below its meaning: FadeOut has to set
        // it running again.
        screen->Stop();
        screen->FadeOut();
    }
    EXPECT_EQ(stack->Top(), nullptr);
    EXPECT_EQ(screen->screenStackNoLog(), nullptr);
    EXPECT_FALSE(screen->IsPaused());
    // Off the stack but still in the scene, the screen goes on being updated, which the fade needs
    // to advance.
    EXPECT_EQ(screen->Parent(), app);
    // Four frames of 0.1 s make 0.4 s, well past the quarter second. Each has its own pool, so
    // objects let go in a frame are freed at its end.
    for (int i = 0; i < 4; ++i) {
        ph::AutoreleasePool pool;
        app->update(0.1f);
    }
    EXPECT_TRUE(screen->IsDead());
    EXPECT_EQ(screen->Parent(), nullptr);
    EXPECT_LT(screen->GetOpacity(), 0.05f);
}

TEST_F(ScreenTest, CreateScreenConstructsTheNamedClassAutoreleased)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 'made') end\n"
        "function NotAScreen() return 5 end\n"
        "function Nothing() return nil end");
    {
        ph::AutoreleasePool pool;
        // CreateScreen calls the global of the given name, so a plain function will do as well as
        // a class. A nil result is passed on as nil, but a number or an unknown name is an error.
        run("made = CreateScreen('S'); name = made:GetName(); none = CreateScreen('Nothing')");
        EXPECT_EQ(global<std::string>("name"), "made");
        EXPECT_EQ(luabind::type(luabind::globals(L)["none"]), LUA_TNIL);
        EXPECT_FALSE(fails("CreateScreen('NotAScreen')").empty());
        EXPECT_FALSE(fails("CreateScreen('Missing')").empty());
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace

namespace {

TEST_F(ScreenTest, AScreenThatOutlivesItsLuaStateFallsBackAndDiesQuietly)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 's') end\n"
        "function S:onKeyDown(key) return true end\n"
        "s = S()");
    ph::Pointer<gf::ScriptedScreen> kept(global<gf::ScriptedScreen*>("s"));
    kept->Release();  // the creation reference: only kept holds it after the close
    // Closing the state takes the Lua half of the screen away while the C++ object is still held,
    // so the hooks must fall back to their defaults instead of calling into a closed state.
    wf::ScriptHost::instance().close();
    EXPECT_FALSE(kept->hasScriptSelf());
    EXPECT_FALSE(kept->onKeyDown(65));
    // The last reference goes while no Lua state is open, so destroying the screen must not need
    // one.
    kept = nullptr;
    // Opens the host again so that whatever runs after this test finds a Lua state.
    wf::ScriptHost::instance().open();
}

}  // namespace

namespace {

TEST_F(ScreenTest, AScriptOverrideMayCallTheBaseMethod)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 's') end\n"
        "function S:Load() note('load') return Screen.Load(self) end\n"
        "s = S():Autorelease()");
    gf::ScriptedScreen* s = global<gf::ScriptedScreen*>("s");
    EXPECT_TRUE(s->Load());
    // One note means that Screen.Load(self) reached the base version; had it been sent back to the
    // override, the method would have called itself without end.
    EXPECT_EQ(calls(), "load");
}

}  // namespace

namespace {

TEST_F(ScreenTest, AFailingOnUpdateIsReportedAndTheSceneStillUpdates)
{
    run("class 'S' (Screen)\n"
        "function S:__init(n) Screen.__init(self, n) end\n"
        "function S:onUpdate(dt) note('update ' .. self:GetName()) if self:GetName() == 'broken' then error('update failed') end end\n"
        "function Broken() return S('broken') end\n"
        "function Healthy() return S('healthy') end");
    // CreateScreen takes only a name, so the two functions supply the constructor's argument.
    // Passing false leaves Broken unpaused under Healthy, and one application update reaches both.
    run("local stack = GetApplication():getMainScreenStack()\n"
        "stack:PushPause(CreateScreen('Broken'), false)\n"
        "stack:PushPause(CreateScreen('Healthy'), false)");
    ASSERT_EQ(stack->size(), 2u);
    gf::Screen* broken = stack->screens.front().get();
    ph::Pointer<Patch> patch = ph::adopt(new Patch("patch", 0, 0, 50, 50));
    broken->Add(patch.get());
    app->mouseX = 10;
    app->mouseY = 10;
    {
        ph::AutoreleasePool pool;
        EXPECT_TRUE(app->update(0.0f));
    }
    const std::string order = calls();
    // The notes are searched for one by one, so the test does not fix which screen is updated
    // first.
    EXPECT_NE(order.find("update broken"), std::string::npos) << order;
    EXPECT_NE(order.find("update healthy"), std::string::npos) << order;
    // Finding the patch shows that the rest of the broken screen's update, including its hit test,
    // ran in spite of the error in its hook.
    EXPECT_EQ(broken->GetElementUnderMouse(), patch.get());
    EXPECT_TRUE(logged("script error in onUpdate of screen broken"));
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
