// The running game application reaches scripts as the most derived class that has a Lua class
// ("GFApp"; the game's own class has none), wherever it comes from: GetApplication, the screen
// stack's root, a pushed screen's parent.

#include "framework/app/LuaPointer.h"

#include "framework/app/Console.h"
#include "framework/app/ScriptHost.h"
#include "game/HalvexApp.h"
#include "game/ScriptRegistration.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "platform/AutoreleasePool.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

namespace {

// Runs Lua chunks against a freshly opened script host and a live HalvexApp, then checks from C++
// what the scripts reached and which reference counts are left. SetUp registers the script API
// before it creates the application, and TearDown deletes the application before it closes the
// host. Both tests enter Lua through errorOf, which turns a failed assert or a raised error into
// text that can be compared.
class ApplicationClassScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is shared by the whole process, so it is closed first to start from a new Lua
        // state.
        wf::ScriptHost& host = wf::ScriptHost::instance();
        host.close();
        host.open();
        L = host.state;
        registerScriptApi(L);
        wf::Console::instance()->Hide();
        app = new HalvexApp();
    }
    void TearDown() override
    {
        {
            // The inner block ends the pool before the host closes, so objects autoreleased during
            // the deletion do not outlast the Lua state.
            ph::AutoreleasePool pool;
            delete app;
        }
        wf::ScriptHost::instance().close();
        wf::Console::instance()->Hide();
    }
    // The error the chunk raises, or "" when it runs through.
    std::string errorOf(const std::string& code)
    {
        // References the chunk leaves to the pool are gone on return, so counts read afterwards do
        // not include them.
        ph::AutoreleasePool pool;
        std::string message;
        if (luaL_dostring(L, code.c_str()) != 0) {
            // lua_tostring gives null for an error value such as a table, and a std::string must
            // not be built from null.
            message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
            lua_pop(L, 1);
        }
        return message;
    }

    lua_State* L = nullptr;
    HalvexApp* app = nullptr;
};

TEST_F(ApplicationClassScriptTest, TheGameApplicationArrivesAsGFAppFromEveryRoad)
{
    EXPECT_EQ(errorOf(R"(
        local app = GetApplication()
        local stack = app:getMainScreenStack()
        assert(stack ~= nil and stack:Top() == nil)
        assert(app:GetScreenWidth() == 1024)
        local root = stack:GetRoot()
        assert(root:getMainScreenStack() ~= nil)
        class 'Shown' (Screen)
        function Shown:__init() Screen.__init(self, 'shown') end
        local s = Shown()
        stack:Push(s)
        s:Release()
        local parent = stack:Top():Parent()
        assert(parent:getMainScreenStack():Top():GetName() == 'shown')
        parent:SetCursorVisible(true)
        assert(stack:GetRoot():GetScreenHeight() == 768)
    )"),
              "");
    ASSERT_NE(app->getMainScreenStack()->Top(), nullptr);
    // The screen's parent is the application itself, not the stack it was pushed on.
    EXPECT_EQ(app->getMainScreenStack()->Top()->Parent(), static_cast<wf::CompositeObject*>(app));
}

TEST_F(ApplicationClassScriptTest, ScriptsCannotReleaseTheApplicationOrTheConsole)
{
    // A baseline, since the console outlives single tests and its count need not be 1.
    const int consoleCount = wf::Console::instance()->refCount();
    for (const char* code : {"GetApplication():Release()", "GetApplication():getMainScreenStack():Release()",
                             "Console:Release()", "Console:Autorelease()"}) {
        // Repeated, because a refused release that still lowered the count would add up and show
        // in the counts below.
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(errorOf(code).find("holds no reference"), std::string::npos) << code;
    }
    EXPECT_EQ(app->refCount(), 1);
    EXPECT_EQ(app->getMainScreenStack()->refCount(), 1);
    // CreateScreen hands the creation reference of the screen it builds to the pool.
    EXPECT_NE(errorOf("class 'P' (Screen) function P:__init() Screen.__init(self, 'p') end "
                      "local s = CreateScreen('P') GetApplication():getMainScreenStack():Push(s) s:Release()")
                  .find("holds no reference"),
              std::string::npos);
    // Push ran before the refused Release raised its error, so the screen is on the stack although
    // the chunk failed.
    ASSERT_NE(app->getMainScreenStack()->Top(), nullptr);
    EXPECT_EQ(app->getMainScreenStack()->Top()->refCount(), 2);  // the stack's and the application's
    EXPECT_EQ(wf::Console::instance()->refCount(), consoleCount);
    EXPECT_EQ(errorOf("Console:Log('still here')"), "");
}

}  // namespace
