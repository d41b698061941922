#include "framework/app/LuaPointer.h"

#include "game_framework/GFApp.h"

#include "framework/app/Console.h"
#include "framework/app/Cursor.h"
#include "framework/app/ScriptHost.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"
#include "platform/AutoreleasePool.h"

#include <luabind/get_main_thread.hpp>

#include <vector>

namespace gf {

namespace {

// The scripts end with the application, so the references they still hold on the objects
// built from script classes go back now. Without this such an object outlives them: a screen
// made by calling its class and pushed keeps its own script object alive, and that script
// object is what holds the screen's creation reference, so neither can ever go first.
// Given back while the state is still open, for whatever the objects' ends let go of there.
void releaseScriptReferences()
{
    lua_State* L = wf::ScriptHost::instance().state;
    if (!L)
        return;
    lua_State* main = luabind::get_main_thread(L);
    std::vector<ph::WeakLink*> held;
    for (const wf::holder_detail::ScriptLink& entry : wf::holder_detail::scriptLinks()) {
        if (!entry.link->alive() || entry.link->scriptReferences <= 0 || !wf::hasLuaSelf(*entry.object))
            continue;
        if (luabind::detail::wrap_access::ref(*entry.object).state() != main)
            continue;
        entry.link->retain();
        held.push_back(entry.link);
    }
    ph::AutoreleasePool pool;
    // One object's end may end others of the list: each is asked through its own link.
    for (ph::WeakLink* link : held) {
        while (link->alive() && link->scriptReferences > 0) {
            link->scriptReferences -= 1;
            link->object()->Release();
        }
        link->release();
    }
}

}  // namespace

GFApp::GFApp() = default;

GFApp::~GFApp()
{
    mainScreenStack = nullptr;
    cursors.clear();
    releaseScriptReferences();
}

ScreenStack* GFApp::getMainScreenStack() const
{
    return mainScreenStack.get();
}

wf::Cursor* GFApp::getCursorByName(const ph::string& cursorName) const
{
    const auto found = cursors.find(cursorName);
    return found == cursors.end() ? nullptr : found->second.get();
}

void GFApp::addCursor(wf::Cursor* newCursor)
{
    if (!newCursor)
        return;
    cursors[newCursor->GetName()] = newCursor;
}

void GFApp::setDefaultCursor(wf::Cursor* newCursor)
{
    if (!newCursor)
        return;
    setCursor(newCursor);
    addCursor(newCursor);
}

void GFApp::updateKeyResponder()
{
    wf::Console* console = wf::Console::instance();
    if (console->IsVisible()) {
        keyResponder = static_cast<wf::Responder*>(console);
        // The console's chain continues at the application, bypassing the screens.
        console->nextResponder = asResponder();
        return;
    }
    // A missing or empty stack falls through to the application below.
    if (mainScreenStack) {
        if (Screen* top = mainScreenStack->Top()) {
            top->nextResponder = asResponder();
            keyResponder = static_cast<wf::Responder*>(top);
            return;
        }
    }
    keyResponder = asResponder();
}

}  // namespace gf
