// The game application without a window: its key hook, its message screen and the
// game-screen search.

#include "framework/app/LuaPointer.h"

#include "GameProcess.h"
#include "engine/GE_Impl.h"
#include "framework/app/Console.h"
#include "framework/app/InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "game/HalvexApp.h"
#include "game/SimpleLabel.h"
#include "framework/gui/TextField.h"
#include "game/ScriptRegistration.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "platform/AutoreleasePool.h"
#include "platform/LogRecord.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace {

// At namespace scope, so it is built before main and lasts until the program exits, spanning the
// tests instead of being renewed for each one.
ph::LoggingScope loggingForTheRun;

// Gives each test a fresh Lua state and application. No pool stays open between steps: run and
// TearDown open their own, and a test that needs one for direct calls makes it itself.
class HalvexAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wf::ScriptHost& host = wf::ScriptHost::instance();
        host.close();
        host.open();
        L = host.state;
        // Must come before the script below, whose classes derive from the registered Screen.
        registerScriptApi(L);
        // The console is shared by the whole process, so a test that ended with it visible would
        // upset the toggle checks of the next.
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
        app = new HalvexApp();
        app->updateKeyResponder();
        // The hooks the application calls by name, each noting its call in the calls table.
        // isGameScreen is what decides which screen getGameScreen finds, here by the name 'game'.
        run("calls = {}\n"
            "function note(text) calls[#calls + 1] = text end\n"
            "class 'Plain' (Screen)\n"
            "function Plain:__init() Screen.__init(self, 'plain') end\n"
            "class 'Game' (Screen)\n"
            "function Game:__init() Screen.__init(self, 'game') end\n"
            "function isGameScreen(screen) return screen:GetName() == 'game' end\n"
            "function MessageBoxScreen() note('message screen') return CreateScreen('Plain') end\n"
            "function onKeyDown(app, key) note('key ' .. key .. ' ' .. tostring(app:getMainScreenStack() ~= nil)) end");
    }
    void TearDown() override
    {
        // Declared before the delete so that it ends after it and takes whatever the application
        // autoreleases on its way out.
        ph::AutoreleasePool pool;
        delete app;
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
    }
    // A Lua error becomes a test failure instead of stopping the test, and its message is popped
    // so that later checks of the stack height still hold.
    void run(const std::string& code)
    {
        ph::AutoreleasePool pool;
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    // Joins the noted calls with commas, so one comparison checks both their number and their
    // order, as in 'message screen,plain key 27'.
    std::string calls()
    {
        luabind::object list = luabind::globals(L)["calls"];
        std::string all;
        for (luabind::iterator i(list), end; i != end; ++i)
            all += (all.empty() ? "" : ",") + luabind::object_cast<std::string>(*i);
        return all;
    }

    lua_State* L = nullptr;
    HalvexApp* app = nullptr;
};

TEST_F(HalvexAppTest, TheLogicalSizeAndTheMainStackComeWithTheApplication)
{
    EXPECT_EQ(app->width, 1024);
    EXPECT_EQ(app->height, 768);
    ASSERT_NE(app->getMainScreenStack(), nullptr);
    // A count of one means the application is the stack's sole owner.
    EXPECT_EQ(app->getMainScreenStack()->refCount(), 1);
    EXPECT_EQ(app->getMainScreenStack()->GetRoot(), app);
}

TEST_F(HalvexAppTest, EveryKeyReachingTheApplicationCallsTheScriptThenTheConsoleKeyToggles)
{
    // 192 is the key that toggles the console: the first press shows it and the second hides it.
    // The 'true' in the noted text shows that the hook received an application whose main stack it
    // could reach.
    wf::InputEvent key(wf::InputEvent::KeyDown, 0, 0, 192);
    EXPECT_TRUE(app->keyDown(key));
    EXPECT_EQ(calls(), "key 192 true");
    EXPECT_TRUE(wf::Console::instance()->IsVisible());
    EXPECT_TRUE(app->keyDown(key));
    EXPECT_FALSE(wf::Console::instance()->IsVisible());

    // A failing hook is reported; the key is still the application's.
    run("function onKeyDown(app, key) error('hook failed') end");
    wf::InputEvent other(wf::InputEvent::KeyDown, 0, 0, 65);
    EXPECT_TRUE(app->keyDown(other));
    // The failed call must not leave its error message on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(HalvexAppTest, MessagesUseTheScriptsScreenOnceTheScriptsHaveStarted)
{
    {
        ph::AutoreleasePool pool;
        // Before the start-up script has run: a system message box (headless: standard error).
        app->DisplayMessage("caption", "text");
        // Neither the script's hook nor the stack may be touched while ScriptStarted is unset.
        EXPECT_EQ(calls(), "");
        EXPECT_EQ(app->getMainScreenStack()->Top(), nullptr);

        run("below = CreateScreen('Game')");
        gf::Screen* below = luabind::object_cast<gf::Screen*>(luabind::globals(L)["below"]);
        app->getMainScreenStack()->Push(below);

        // Set by hand, since no start-up script runs in this test.
        app->gameFlags |= HalvexApp::ScriptStarted;
        app->DisplayMessage("caption", "text");
        EXPECT_EQ(calls(), "message screen");
        gf::Screen* shown = app->getMainScreenStack()->Top();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetName(), "plain");
        EXPECT_TRUE(below->IsPaused());
        // The message screen is on top, so the search has to look further down the stack to find
        // the game screen.
        EXPECT_EQ(app->getGameScreen(), below);
    }
    // The stack keeps the message screen after the pool that made it, with its script part:
    // its script methods still answer after a full garbage collection.
    EXPECT_EQ(app->getMainScreenStack()->Top()->GetName(), "plain");
    EXPECT_EQ(app->getMainScreenStack()->size(), 2u);
    // Added to the class after the screen was made: the existing object must still find it through
    // its class.
    run("function Plain:onKeyDown(key) note('plain key ' .. key) return true end");
    // Twice, because Lua runs a userdata's finalizer in one collection and frees its memory only
    // in a later one.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Key events go to the current responder, so it must be chosen again now that the stack has
    // changed.
    app->updateKeyResponder();
    wf::InputEvent escape(wf::InputEvent::KeyDown, 0, 0, 27);
    app->handleEvent(app->runLoop.get(), &escape);
    // There is no 'key 27' entry: the screen's handler returned true, so the key went no further
    // and the application's hook was not called.
    EXPECT_EQ(calls(), "message screen,plain key 27");

    // No screen from the script: nothing happens.
    run("function MessageBoxScreen() return nil end");
    app->DisplayMessage("caption", "text");
    EXPECT_EQ(app->getMainScreenStack()->size(), 2u);
}

TEST_F(HalvexAppTest, TheMessageScreenGetsTheCaptionInItsLabelAndTheTextInItsTextField)
{
    // Both named controls sit inside a frame, so they are found only if the search goes below the
    // screen's direct children.
    run("class 'Box' (Screen)\n"
        "function Box:__init()\n"
        "  Screen.__init(self, 'box')\n"
        "  local frame = CreateSimplePanelSolid('frame', 400, 200, 0, 0, 0, 200)\n"
        "  self:Add(frame)\n"
        "  frame:Add(CreateSimpleLabel('lblTitle'))\n"
        "  local body = CreateTextField() body.name = 'lblText' frame:Add(body)\n"
        "end\n"
        "function MessageBoxScreen() return CreateScreen('Box') end");
    app->gameFlags |= HalvexApp::ScriptStarted;
    app->DisplayMessage("Display", "The window cannot leave full screen");
    gf::Screen* shown = app->getMainScreenStack()->Top();
    ASSERT_NE(shown, nullptr);
    // A cast to the wrong kind gives null, so the assertions below check the type as well as the
    // presence of each child.
    auto* title = dynamic_cast<SimpleLabel*>(shown->GetChildByName("lblTitle", true));
    auto* text = dynamic_cast<wf::TextField*>(shown->GetChildByName("lblText", true));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(title->GetText(), "Display");
    EXPECT_EQ(text->GetText(), "The window cannot leave full screen");

    // Named children of other kinds are left alone.
    run("function Box:__init()\n"
        "  Screen.__init(self, 'box')\n"
        "  local t = CreateTextField() t.name = 'lblTitle' self:Add(t)\n"
        "  self:Add(CreateSimpleLabel('lblText'))\n"
        "end");
    // The box is built anew with the two kinds swapped: lblTitle is now a text field and lblText a
    // label. A search by name alone would find both and treat them as the wrong type.
    app->DisplayMessage("Other", "text");
    shown = app->getMainScreenStack()->Top();
    EXPECT_EQ(dynamic_cast<wf::TextField*>(shown->GetChildByName("lblTitle", true))->GetText(), "");
    // A label starts out showing its own name, so 'lblText' here means its text was never set.
    EXPECT_EQ(dynamic_cast<SimpleLabel*>(shown->GetChildByName("lblText", true))->GetText(), "lblText");
}

}  // namespace
