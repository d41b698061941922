#pragma once
// Test support for the screens, the screen stack and the game application base: a fresh Lua
// state with the registrations these classes need, a GFApp with a main stack (no window), Lua
// helpers and a collector of log messages.

#include "framework/app/LuaPointer.h"

#include "engine/GE_Impl.h"
#include "framework/app/ApplicationScript.h"
#include "framework/app/Console.h"
#include "framework/app/InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "framework/app/Timer.h"
#include "framework/scene/Animator.h"
#include "game_framework/GFApp.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "game_framework/ScriptedScreen.h"
#include "platform/AutoreleasePool.h"
#include "platform/LogRecord.h"
#include "script_api/AnimationHelpersScript.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/SpriteElementScript.h"
#include "tests/framework/app/LogCapture.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>
#include <vector>

namespace screentest {

// An element hit inside its rectangle; passive (IgnoresMouse) unless told otherwise.
class Patch : public wf::Element {
public:
    Patch(const std::string& n, float x, float y, float w, float h) : x0(x), y0(y), x1(x + w), y1(y + h)
    {
        SetName(n);
        SetIgnoresMouse(true);
    }
    bool testPoint(ph::Vector<float> p) const override { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    float x0, y0, x1, y1;
};

// A screen made in C++ (no script object): every hook runs its C++ default.
class PlainScreen : public gf::Screen {
public:
    explicit PlainScreen(const std::string& n) : gf::Screen(n) {}
    bool Load() override
    {
        ++loads;
        return loadResult;
    }
    bool Enter() override { return true; }
    bool Leave() override
    {
        ++leaves;
        return true;
    }
    int loads = 0;
    int leaves = 0;
    bool loadResult = true;
};

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        wf::ScriptHost& host = wf::ScriptHost::instance();
        host.close();
        host.open();
        L = host.state;
        ASSERT_NE(L, nullptr);
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindConsole(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindSpriteElement(L);
        wf::bindApplication(L);
        wf::bindAnimator(L);
        wf::bindTimer(L);
        gf::bindGFApp(L);
        wf::bindGeometry(L);
        wf::bindAnimationHelpers(L);
        gf::bindScreenStack(L);
        gf::bindScreens(L);
        app = new gf::GFApp();
        app->mainScreenStack = ph::adopt(new gf::ScreenStack(app));
        stack = app->mainScreenStack.get();
        wf::Console* console = wf::Console::instance();
        console->Hide();
        console->Stop();
        app->updateKeyResponder();
        ph::startLogging();
        capture = new wftest::CaptureAppender;
        appender = log4cplus::SharedAppenderPtr(capture);
        appender->setName("screenTestCapture");
        log4cplus::Logger::getRoot().addAppender(appender);
        run("calls = {}\n"
            "function note(text) calls[#calls + 1] = text end\n"
            "function joined() return table.concat(calls, ',') end");
    }
    void TearDown() override
    {
        {
            ph::AutoreleasePool pool;
            delete app;
        }
        log4cplus::Logger::getRoot().removeAppender(appender);
        wf::Console* console = wf::Console::instance();
        console->Hide();
        console->Stop();
    }

    // Runs a chunk inside an autorelease pool of its own, as every step of a frame does; a Lua
    // error fails the test with its message.
    void run(const std::string& code)
    {
        ph::AutoreleasePool pool;
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            ADD_FAILURE() << "Lua: " << (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        }
        lua_settop(L, top);
    }
    // Runs a chunk and gives its error message, or "" when it ran.
    std::string fails(const std::string& code)
    {
        const int top = lua_gettop(L);
        std::string message;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
            message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_settop(L, top);
        return message;
    }
    std::string calls()
    {
        return luabind::call_function<std::string>(L, "joined");
    }
    template <class T>
    T global(const char* name)
    {
        return luabind::object_cast<T>(luabind::globals(L)[name]);
    }
    void fullCollect() { lua_gc(L, LUA_GCCOLLECT, 0); }
    bool logged(const std::string& part) const
    {
        for (const std::string& m : capture->messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The mouse at (x, y), then one frame's update (twice: the screen finds its element in its
    // update, the application's hover test runs before it).
    void mouseAt(float x, float y)
    {
        app->engine->mouseX = x;
        app->engine->mouseY = y;
        app->runLoopUpdate(app->runLoop.get(), 0.0f);
        app->runLoopUpdate(app->runLoop.get(), 0.0f);
    }
    void send(int type, int key = 0)
    {
        wf::InputEvent e(type, app->mouseX, app->mouseY, key, 0, 0, 0);
        app->handleEvent(app->runLoop.get(), &e);
    }

    lua_State* L = nullptr;
    gf::GFApp* app = nullptr;
    gf::ScreenStack* stack = nullptr;
    wftest::CaptureAppender* capture = nullptr;
    log4cplus::SharedAppenderPtr appender;
};

}  // namespace screentest
