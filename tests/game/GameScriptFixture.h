#pragma once
// The fixture of the game layer's script tests: a fresh Lua state with the program's whole
// script API, a game application without a window whose per-user folder is a temporary
// folder, an autorelease pool standing for the current step, and the log records made
// meanwhile.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "GameProcess.h"
#include "framework/app/Console.h"
#include "framework/app/ScriptHost.h"
#include "game/HalvexApp.h"
#include "game/ScriptRegistration.h"
#include "platform/AutoreleasePool.h"
#include "tests/framework/app/LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <optional>
#include <string>

namespace gametest {

template <class App = HalvexApp>
class GameScriptFixtureOf : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.close();
        host.open();
        L = host.state;
        ASSERT_NE(L, nullptr);
        registerScriptApi(L);
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
        app = new App();
        app->userDataPath = folder.path.string() + "/";
        pool.emplace();
    }
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(L), 0) << "a call left values on the Lua stack";
        pool.reset();
        {
            ph::AutoreleasePool last;
            delete app;
        }
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
    }

    // Runs a chunk through the script host; on failure the test sees the logged error.
    ::testing::AssertionResult run(const std::string& code)
    {
        log.clear();
        if (host.doString(code))
            return ::testing::AssertionSuccess();
        std::string text;
        for (const std::string& m : log.messages())
            text += m + "\n";
        return ::testing::AssertionFailure() << text;
    }

    // The message of the error the chunk raises, or "" when it runs through.
    std::string errorOf(const std::string& code)
    {
        const int top = lua_gettop(L);
        std::string message;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            const char* s = lua_tostring(L, -1);
            message = s ? s : "(non-string error)";
        }
        lua_settop(L, top);
        return message;
    }

    template <class T>
    T global(const char* name)
    {
        return luabind::object_cast<T>(luabind::globals(L)[name]);
    }

    bool logged(const std::string& part)
    {
        for (const std::string& m : log.messages())
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

    wf::ScriptHost& host = wf::ScriptHost::instance();
    lua_State* L = nullptr;
    App* app = nullptr;
    TempDir folder;
    wftest::LogCapture log;
    std::optional<ph::AutoreleasePool> pool;
};

using GameScriptFixture = GameScriptFixtureOf<>;

}  // namespace gametest
