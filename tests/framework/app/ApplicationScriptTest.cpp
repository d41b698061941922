/*
 * Checks the functions and the application object that wf::bindApplication gives to Lua. The
 * fixture opens a fresh script state, registers the base classes, binds, and then creates the
 * application without calling init. A test runs a short script that leaves its results in global
 * variables, reads them back with global, and compares them with the application's fields.
 */
#include "framework/app/ApplicationScript.h"

#include "engine/GE_Impl.h"
#include "framework/app/Application.h"
#include "framework/app/ScriptHost.h"
#include "framework/scene/CompositeObject.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

namespace {

class ApplicationScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wf::ScriptHost& host = wf::ScriptHost::instance();
        // Closing first drops globals and bindings left by an earlier test. The state pointer is
        // fetched after the reopening, since it belongs to the new state.
        host.close();
        host.open();
        L = host.state;
        // Bases come before the classes derived from them, and before bindApplication, because
        // luabind looks a base up when a class is registered.
        luabind::module(L)[
            luabind::class_<ph::RefCounter>("RefCounter"),
            luabind::class_<wf::Object, ph::RefCounter>("Object"),
            luabind::class_<wf::CompositeObject, wf::Object>("CompositeObject")
        ];
        ASSERT_TRUE(wf::bindApplication(L));
        app = new wf::Application();
    }
    // Gives back the reference held since new.
    void TearDown() override { app->Release(); }

    bool run(const char* code) { return wf::ScriptHost::instance().doString(code); }
    template <class T>
    T global(const char* name)
    {
        // Throws when the global does not hold a T, so a value that may be nil is checked by its
        // type instead.
        return luabind::object_cast<T>(luabind::globals(L)[name]);
    }

    lua_State* L = nullptr;
    wf::Application* app = nullptr;
    wftest::LogCapture log;
};

TEST_F(ApplicationScriptTest, ScriptsReachTheApplicationObject)
{
    ASSERT_TRUE(run("app = GetApplication()\n"
                    "w, h = app:GetScreenWidth(), app:GetScreenHeight()\n"
                    "full = app:IsFullScreen()\n"
                    "gl = IsOpenGL()"));
    EXPECT_EQ(global<int>("w"), 800);
    EXPECT_EQ(global<int>("h"), 600);
    EXPECT_FALSE(global<bool>("gl"));
    // The same address: the script works on the application itself, not on a copy.
    EXPECT_EQ(global<wf::Application*>("app"), app);

    // No loop is running here, so the request shows up as nothing but a flag on the run loop.
    ASSERT_TRUE(run("GetApplication():PerformExit()"));
    EXPECT_NE(app->runLoop->runFlags & wf::RunLoop::StopRequested, 0u);
}

TEST_F(ApplicationScriptTest, MousePositionIsLogicalWhileSetMousePosTakesPixels)
{
    app->appBaseFlags |= wf::ApplicationBase::ScalingActive;
    app->scale = ph::Vector<float>(1.5f, 1.5f);
    app->engine->mouseX = 300;
    app->engine->mouseY = 150;
    // Takes the engine's pixel position and stores it divided by the scale: 300 / 1.5 = 200 and
    // 150 / 1.5 = 100.
    app->mouseMovedTo();
    ASSERT_TRUE(run("x, y = GetMousePosX(), GetMousePosY()"));
    EXPECT_FLOAT_EQ(global<float>("x"), 200.0f);
    EXPECT_FLOAT_EQ(global<float>("y"), 100.0f);
}

TEST_F(ApplicationScriptTest, ScreenEffectLeftoversStoreAndAnswerNil)
{
    // Assigning the result of a call that returns nothing leaves the global nil, which the type
    // checks below look for.
    ASSERT_TRUE(run("SetScreenEffect(4)\n"
                    "SetScreenExeption(2)\n"
                    "stencil = SetMaskStencil(true)\n"
                    "GetMaskStencilSpriteEl(nil)\n"
                    "anim = GetAnimForScreenEffect(3)\n"
                    "anim2 = GetAnimForScreenEffect(-1)"));
    EXPECT_EQ(app->screenEffect, 4);
    EXPECT_TRUE(app->maskStencil);
    EXPECT_EQ(luabind::type(luabind::globals(L)["stencil"]), LUA_TNIL);
    EXPECT_EQ(luabind::type(luabind::globals(L)["anim"]), LUA_TNIL);
    EXPECT_EQ(luabind::type(luabind::globals(L)["anim2"]), LUA_TNIL);
}

TEST_F(ApplicationScriptTest, DoFileOfAMissingScriptIsFalse)
{
    // The missing file is reported through the return value and raises no error, so the
    // surrounding script still succeeds.
    ASSERT_TRUE(run("ok = DoFile('no/such/script.lua')"));
    EXPECT_FALSE(global<bool>("ok"));
}

TEST_F(ApplicationScriptTest, DropTextureCacheWithoutACacheDoesNothing)
{
    EXPECT_TRUE(run("GetApplication():DropTextureCache()"));
}

}  // namespace
