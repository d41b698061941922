#pragma once
// gf::GFApp: the application of the game framework. The framework's application object plus a
// registry of named mouse cursors (GUI elements and game objects look their hover cursors up
// here), the main screen stack, and the key rule that gives the keyboard to the top screen.
// The game's own application class derives from it and creates the main stack.

#include "framework/app/Application.h"
#include "platform/Pointer.h"
#include "platform/String.h"

#include <map>

struct lua_State;

namespace wf {
class Cursor;
}

namespace gf {

class ScreenStack;

class GFApp : public wf::Application {
public:
    GFApp();
    // Releases the main stack (which clears it) and the cursors, gives back the references
    // the scripts still hold on objects built from script classes, then ends the application.
    ~GFApp() override;

    ScreenStack* getMainScreenStack() const;
    // The registered cursor of that name, or null; no reference is added.
    wf::Cursor* getCursorByName(const ph::string& name) const override;
    // Registers the cursor under its name, replacing (and releasing) an entry of the same
    // name. Null registers nothing.
    void addCursor(wf::Cursor* cursor);
    // Makes the cursor current, then registers it. Null does nothing.
    void setDefaultCursor(wf::Cursor* cursor);

    // The console while it is shown; else the top screen of the main stack (its next responder
    // the application); else the application.
    void updateKeyResponder() override;

    std::map<ph::string, ph::Pointer<wf::Cursor>> cursors;
    ph::Pointer<ScreenStack> mainScreenStack;
};

// Registers the Lua class "GFApp" (base "Application") and the globals trackMouse and
// stopMouseTracking.
bool bindGFApp(lua_State* L);

}  // namespace gf
