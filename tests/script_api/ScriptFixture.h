#pragma once
// The fixture of the script API tests: a fresh Lua state of the script host per test, the
// registrations a test asks for, an autorelease pool standing for the current step, and the
// log records made meanwhile.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "framework/app/ScriptHost.h"
#include "platform/AutoreleasePool.h"
#include "tests/framework/app/LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

namespace scripttest {

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.close();
        host.open();
        L = host.state;
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(L), 0) << "a call left values on the Lua stack";
        host.close();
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

    void collectGarbage() { lua_gc(L, LUA_GCCOLLECT, 0); lua_gc(L, LUA_GCCOLLECT, 0); }

    wf::ScriptHost& host = wf::ScriptHost::instance();
    lua_State* L = nullptr;
    wftest::LogCapture log;
    ph::AutoreleasePool pool;
};

}  // namespace scripttest
