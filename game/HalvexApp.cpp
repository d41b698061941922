#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/HalvexApp.h"

#include "game/CrashReporter.h"
#include "game/ScriptCalls.h"

#include "engine/GE_Impl.h"
#include "framework/app/InputEvent.h"
#include "framework/app/Localization.h"
#include "framework/app/ScriptHost.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "platform/AutoreleasePool.h"
#include "platform/FileSystem.h"
#include "platform/Stream.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <exception>


HalvexApp::HalvexApp()
{
    width = 1024;
    height = 768;
    mainScreenStack = ph::adopt(new gf::ScreenStack(this));
}

HalvexApp::~HalvexApp()
{
    ph::AutoreleasePool pool;
    // The screens leave before the exit function runs: the scripts cannot reach the stack
    // through the application any more at that point.
    mainScreenStack = nullptr;
    if (gameFlags & ScriptStarted)
        callScriptFunction(wf::ScriptHost::instance().state, "ApplicationWillExit", this);
    openPlayLink();
    // The rest of the scene (screens still fading out, for instance) goes while the pool is in
    // place and the Lua state, the caches and the device still exist.
    removeAllChildren();
}

bool HalvexApp::init()
{
    // First of all, so that a crash anywhere in the start-up leaves a snapshot in the program
    // folder.
    const char* programFolder = engine ? engine->System_GetStringState(GE_StringState::BaseDirectory) : nullptr;
    installCrashReporter(programFolder ? programFolder : "", "Tarnwick" + version, version);
    setName("");
    createUserDataFolder("Dovrane", "Quillmere - Tarnwick");
    if (engine) {
        const char* language = engine->Ini_ReadString("SYSTEM", "Language", "EN");
        if (language && *language)
            wf::Localization::instance().language = language;
        engine->System_SetStringState(GE_StringState::IconResource, MAKEINTRESOURCEA(101));
    }
    if (!wf::Application::init())
        return false;

    ph::AutoreleasePool pool;
    if (engine)
        engine->System_SetBoolState(GE_BoolState::ClampTextures, true);
    wf::ScriptHost& host = wf::ScriptHost::instance();
    if (lua_State* L = host.state) {
        // The start option "nologo" has set the global to false; anything else means true.
        luabind::object logo = luabind::globals(L)["_START_WITH_LOGO"];
        const bool optionSaysNo = luabind::type(logo) == LUA_TBOOLEAN && !luabind::object_cast<bool>(logo);
        if (!optionSaysNo)
            assignScriptGlobalBool(L, "_START_WITH_LOGO", true);
    }
    if (host.doFile("data/scripts/main.lua")) {
        callScriptFunction(host.state, "StartApplication", this);
        assignScriptGlobalBool(host.state, "DEBUG_MODE", false);
        gameFlags |= ScriptStarted;
    }
    setName(wf::Localization::instance().getXmlString("game_title"));
    return true;
}

void HalvexApp::DisplayMessage(const ph::string& caption, const ph::string& text)
{
    if (!(gameFlags & ScriptStarted)) {
        wf::displaySystemMessage(caption, text);
        return;
    }
    lua_State* L = wf::ScriptHost::instance().state;
    if (!L || !mainScreenStack)
        return;
    ph::AutoreleasePool pool;
    ph::Pointer<gf::Screen> screen;
    try {
        luabind::object made = luabind::call_function<luabind::object>(L, "MessageBoxScreen");
        screen = luabind::object_cast<gf::Screen*>(made);
        // The screen is held here while it is pushed: a factory-made screen lives in the
        // current pool, a script-built one by its Lua value.
        if (screen)
            mainScreenStack->PushPause(screen.get(), true);
    } catch (const luabind::error& e) {
        wf::popLuaError(e);
        wf::ScriptHost::reportError("script call function MessageBoxScreen runtime error");
        return;
    } catch (const luabind::cast_failed&) {
        wf::ScriptHost::reportError("script call function MessageBoxScreen cast failed error");
        return;
    }
    // The title and text go into the screen's "lblTitle" and "lblText" once the game's label
    // and text-field classes exist.
}

bool HalvexApp::keyDown(const wf::InputEvent& event)
{
    callScriptKeyHandler(wf::ScriptHost::instance().state, "onKeyDown", this, static_cast<int>(event.key));
    return wf::Application::keyDown(event);
}

bool HalvexApp::isGameScreenPredicate(gf::Screen* screen)
{
    lua_State* L = wf::ScriptHost::instance().state;
    if (!L)
        return false;
    try {
        return luabind::call_function<bool>(L, "isGameScreen", screen);
    } catch (const luabind::error& e) {
        wf::popLuaError(e);
        wf::ScriptHost::reportError("script call function isGameScreen runtime error");
    } catch (const luabind::cast_failed&) {
        wf::ScriptHost::reportError("script call function isGameScreen cast failed error");
    }
    return false;
}

gf::Screen* HalvexApp::getGameScreen()
{
    if (!mainScreenStack)
        return nullptr;
    return mainScreenStack->findFirst([this](gf::Screen* screen) { return isGameScreenPredicate(screen); });
}

void HalvexApp::openPlayLink()
{
    const ph::Pointer<ph::IInputStream> file = ph::adopt(ph::FileSystem::instance().openRead("play.url"));
    if (!file)
        return;
    ph::string line;
    if (!ph::readLine(file.get(), line) || !ph::readLine(file.get(), line))
        return;
    const std::size_t at = line.find("URL=");
    if (at == ph::string::npos)
        return;
    line.erase(at, 4);
    // The Windows shell opens web addresses only (http and https), handed to the desktop's
    // opener as one argument, never through a command shell.
    openURL(line);
}
