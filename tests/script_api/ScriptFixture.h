#pragma once
// The fixture of the script API tests: a fresh Lua state of the script host per test, the
// registrations a test asks for, an autorelease pool standing for the current step, and the
// log records made meanwhile.
//
// Objects that scripts touched may keep links into the Lua state (registry slots, back
// references), so everything a test holds goes before the state closes: the fixture's
// releaseObjects (which derived fixtures extend with their own members), then the pool, then
// the state.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "framework/app/ScriptHost.h"
#include "platform/AutoreleasePool.h"
#include "tests/framework/app/LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <optional>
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
        pool.emplace();
    }
    void TearDown() override
    {
        if (host.state) {
            EXPECT_EQ(lua_gettop(host.state), 0) << "a call left values on the Lua stack";
        }
        releaseObjects();
        pool.reset();
        host.close();
        L = nullptr;
    }

    // Drops the test's own references to objects while the Lua state is still open.
    virtual void releaseObjects() {}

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
    // The current step; it ends in TearDown, before the state closes.
    std::optional<ph::AutoreleasePool> pool;
};

}  // namespace scripttest
