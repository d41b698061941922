#pragma once
// The fixture of the game layer's script tests: the script API tests' fixture with the
// program's whole script API registered, a game application without a window whose per-user
// folder is a temporary folder, and the pool of the current step.
//
// SetUp and TearDown are this fixture's own: the registrations and the application come before
// the step's pool, the application goes after it under a pool of its own, and the state stays
// open until the next test opens a fresh one.

#include "tests/script_api/ScriptFixture.h"

#include "GameProcess.h"
#include "framework/app/Console.h"
#include "game/HalvexApp.h"
#include "game/ScriptRegistration.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace gametest {

template <class App = HalvexApp>
class GameScriptFixtureOf : public scripttest::ScriptFixture {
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

    bool logged(const std::string& part)
    {
        for (const std::string& m : log.messages())
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

    App* app = nullptr;
    TempDir folder;
};

using GameScriptFixture = GameScriptFixtureOf<>;

}  // namespace gametest
