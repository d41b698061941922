/*
 * Keeps the named cursors and the main screen stack, and decides who receives the keyboard. Key
 * focus is derived afresh on each updateKeyResponder call from the console's visibility and the
 * top of the stack.
 */
#include "game_framework/GFApp.h"

#include "framework/app/Console.h"
#include "framework/app/Cursor.h"
#include "game_framework/Screen.h"
#include "game_framework/ScreenStack.h"

namespace gf {

GFApp::GFApp() = default;

GFApp::~GFApp()
{
    // The stack goes while the cursors and the base application still exist, so screens released
    // with it can still reach them.
    mainScreenStack = nullptr;
    cursors.clear();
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
