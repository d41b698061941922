#pragma once
// HalvexApp: the game's application. It fixes the logical screen size, owns the main screen
// stack, and adds the game's start-up and exit: the per-user folder, the start-up script
// "data/scripts/main.lua" with its entry function StartApplication, the exit function
// ApplicationWillExit, the link of "play.url" opened at exit, a script hook for every key press
// that reaches the application, and messages shown on a script-built message screen once the
// scripts run.

#include "framework/app/LuaPointer.h"
#include "game_framework/GFApp.h"

#include <luabind/object.hpp>

#include <cstdint>

namespace wf {
class SpriteElement;
}

namespace gf {
class Screen;
}

class HalvexApp : public gf::GFApp {
public:
    enum : std::uint32_t {
        ScriptStarted = 0x1,  // StartApplication has returned
    };

    // 1024 x 768, and a new main screen stack for this application.
    HalvexApp();
    // Inside one autorelease pool: the main stack goes, ApplicationWillExit runs (when the
    // scripts had started), the exit link opens and the scene is taken down; then the
    // framework shuts down.
    ~HalvexApp() override;

    // The start-up hook: per-user folder, language, icon, the framework's start-up, then the
    // start-up script. False only when the framework cannot start; a failing script still
    // gives true.
    bool init() override;
    // A system message box before the scripts run; afterwards the screen that the script
    // function MessageBoxScreen makes, pushed over the current top.
    void DisplayMessage(const ph::string& caption, const ph::string& text) override;
    // The script function onKeyDown(app, key), then the application's own key handling.
    bool keyDown(const wf::InputEvent& event) override;

    // The first screen from the bottom of the main stack for which the script function
    // isGameScreen(screen) is true, or null.
    gf::Screen* getGameScreen();
    bool isGameScreenPredicate(gf::Screen* screen);
    wf::SpriteElement* getSecondSprite() const { return secondSprite; }
    // Opens the address after "URL=" on the second line of "play.url" (web addresses only).
    void openPlayLink();

    // Returned by getSecondSprite; nothing sets it.
    wf::SpriteElement* secondSprite = nullptr;
    std::uint32_t gameFlags = 0;
};

// The game's script module: the profile files and their streams ("IInputStream",
// "OutputStream"), "vector_string", the class "HalvexApp", the two link openers, "FillCredits",
// "CaseInsensitiveCompare", "isThisElement" and "getHalvex". Always true.
bool bindHalvexApp(lua_State* L);

// The application when it is the game's, else null.
HalvexApp* getHalvex();
// True for a (full or light) userdata that is an element of any kind.
bool isThisElement(const luabind::object& value);
