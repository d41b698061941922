#pragma once
// Test support for tasks, game objects and game screens: the screen fixture (a GFApp with its
// main stack, no window) with the registrations of events, tasks, particle elements, game
// objects and game screens added in the program's order.

#include "ScreenTestSupport.h"

#include "framework/scene/ParticleSystem.h"
#include "game_framework/Event.h"
#include "game_framework/EventDispatcher.h"
#include "game_framework/GameObject.h"
#include "game_framework/GameScreen.h"
#include "game_framework/Task.h"

namespace worldtest {

class WorldFixture : public screentest::ScreenFixture {
protected:
    void SetUp() override
    {
        screentest::ScreenFixture::SetUp();
        savedLevel = log4cplus::Logger::getRoot().getLogLevel();
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::INFO_LOG_LEVEL);
        savedVerbosity = ph::logVerbosity;
        ph::logVerbosity = ph::LogInfo;
        wf::bindParticleSystem(L);
        gf::bindEventDispatcher(L);
        gf::bindEvent(L);
        gf::bindGameScreen(L);
        gf::bindGameObject(L);
        gf::bindTask(L);
    }

    void TearDown() override
    {
        screentest::ScreenFixture::TearDown();
        log4cplus::Logger::getRoot().setLogLevel(savedLevel);
        ph::logVerbosity = savedVerbosity;
    }

    // Calls fn() and gives the message of the luabind::error it raises ("" when none), with the
    // error value taken off the stack.
    template <class F>
    std::string scriptErrorOf(F&& fn)
    {
        try {
            fn();
        } catch (const luabind::error& e) {
            const std::string text = wf::ScriptHost::topErrorText(e.state());
            wf::popLuaError(e);
            return text.empty() ? "(error)" : text;
        }
        return "";
    }

    log4cplus::LogLevel savedLevel = log4cplus::NOT_SET_LOG_LEVEL;
    int savedVerbosity = 0;
};

}  // namespace worldtest
