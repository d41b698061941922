/*
 * Keeps the screens in a list whose back is the active one and moves them between the list and the
 * application's scene. A push loads, orders, records and attaches a screen, in that order, so a
 * failed load changes neither the list nor the old top. Popping and clearing are separate paths:
 * popping may resume the screen below, while clearing makes each screen leave and resumes none.
 * Screen methods can run script code that changes the list or drops references, so the methods
 * hold their own references or work on copies.
 */
#include "game_framework/ScreenStack.h"

#include "framework/app/Application.h"
#include "framework/app/ScriptHost.h"
#include "game_framework/Screen.h"
#include "platform/LogRecord.h"

#include <luabind/error.hpp>

#include <cstdint>
#include <exception>
#include <ios>

namespace gf {

namespace {

// Wraps a pointer so that the operator below is chosen and log records show each address as 0x
// followed by hex digits.
struct Address {
    const void* p;
};

std::ostream& operator<<(std::ostream& out, Address a)
{
    // Decimal is restored at the end, so counts written later in the same record are not printed
    // in hex.
    return out << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(a.p) << std::dec;
}

// The screen's count as the caller sees it: without the stack's own hold on it for the call.
std::int32_t callersCount(const Screen* screen)
{
    return screen->refCount() - 1;
}

// Goes through the global application, not the stack's own, and does nothing while there is none.
void updateKeyResponder()
{
    if (wf::application)
        wf::application->updateKeyResponder();
}

}  // namespace

ScreenStack::ScreenStack(wf::Application* app) : app(app)
{
    PH_LOG(ph::LogInfo) << "++ created [" << Address{this} << "] {ScreenStack}";
}

ScreenStack::~ScreenStack()
{
    clearWith(true);
    PH_LOG(ph::LogInfo) << "-- deleted [" << Address{this} << "] {ScreenStack}";
}

void ScreenStack::Push(Screen* screen)
{
    PushPause(screen, true);
}

void ScreenStack::PushPause(Screen* screen, bool pauseTop)
{
    if (!screen)
        return;
    // A script's Load may drop the last other reference to the screen.
    const ph::Pointer<Screen> keep(screen);
    // With a single outside reference the real count is 2 here and 1 is logged. The record at the
    // end of the push also counts the new list entry.
    PH_LOG(ph::LogInfo) << ">-- try push in stack(" << screens.size() << ") screen [" << Address{screen} << "] {"
                        << screen->GetName() << "} (refCount=" << callersCount(screen) << ")";
    // The flag outlives a pop, so pushing the screen again does not load it twice. After a failed
    // load it stays false, and the next push tries again.
    if (!screen->loaded) {
        if (!screen->Load())
            return;
        screen->loaded = true;
    }
    int newOrder = 0;
    // The top is read only after Load, which may itself have pushed or popped screens.
    if (Screen* top = Top()) {
        if (pauseTop)
            top->Stop();
        newOrder = top->GetZ() + 1;
    }
    // An order other than 0 counts as chosen by the caller and is kept. With the old top at Z 3, a
    // screen of order 0 gets 4, while one of order 7 stays at 7. A screen that already has a
    // parent needs its siblings sorted again, because the order is written directly.
    if (screen->order == 0 && newOrder != 0) {
        screen->order = newOrder;
        if (wf::CompositeObject* parent = screen->Parent())
            parent->needsSort = true;
    }
    screen->SetScreenStack(this);
    screens.push_back(keep);
    if (app)
        app->Add(screen);
    updateKeyResponder();
    PH_LOG(ph::LogInfo) << "==> OK pushed (" << screens.size() << ") screen [" << Address{screen} << "] {"
                        << screen->GetName() << "} (refCount=" << callersCount(screen) << ")";
}

Screen* ScreenStack::Top() const
{
    return screens.empty() ? nullptr : screens.back().get();
}

void ScreenStack::popScreen(Screen* screen)
{
    if (!screen)
        return;
    // The list entry may be the last reference, and the screen is still used after that entry is
    // gone.
    const ph::Pointer<Screen> keep(screen);
    PH_LOG(ph::LogInfo) << "--< pop from stack(" << screens.size() << ") screen [" << Address{screen} << "] {"
                        << screen->GetName() << "} (refCount=" << callersCount(screen) << ")";
    screen->SetScreenStack(nullptr);
    // With A, B and C pushed in turn, popping C makes B run again; popping B leaves C on top and A
    // as it was.
    if (screen == Top()) {
        screens.pop_back();
        if (Screen* top = Top())
            top->Go();
    } else {
        screens.remove_if([screen](const ph::Pointer<Screen>& entry) { return entry.get() == screen; });
    }
    PH_LOG(ph::LogInfo) << "<== OK popped (" << screens.size() << ") screen [" << Address{screen} << "]";
    updateKeyResponder();
}

void ScreenStack::Pop()
{
    // On an empty stack Top gives null, which popScreen ignores.
    popScreen(Top());
}

void ScreenStack::Clear()
{
    clearWith(false);
}

void ScreenStack::clearWith(bool reportErrors)
{
    // The back is read afresh in each pass, so a screen pushed by a Leave is cleared as well.
    while (!screens.empty()) {
        const ph::Pointer<Screen> screen = screens.back();
        if (!reportErrors) {
            // An error here goes to the caller of Clear before anything is removed, so this screen
            // and those below it are still on the stack.
            screen->Leave();
        } else {
            // The stack's destructor may not throw: a screen whose script fails to leave is
            // reported, and the others still leave.
            try {
                screen->Leave();
            } catch (const luabind::error& e) {
                // The text is read before the pop because the error value lies on the Lua stack.
                // The two luabind handlers must precede the one for std::exception, which is their
                // base class.
                const ph::string text = wf::ScriptHost::topErrorText(e.state());
                wf::popLuaError(e);
                wf::ScriptHost::reportError("script error while a screen leaves: " + text);
            } catch (const luabind::cast_failed& e) {
                wf::ScriptHost::reportError(ph::string("script cast failed error while a screen leaves: ") + e.what());
            } catch (const std::exception& e) {
                wf::ScriptHost::reportError(ph::string("error while a screen leaves: ") + e.what());
            }
        }
        screen->SetScreenStack(nullptr);
        if (app)
            app->Remove(screen.get());
        // Leave may have changed the stack; the entry of this screen goes.
        if (!screens.empty() && screens.back() == screen)
            screens.pop_back();
        else
            screens.remove_if([&screen](const ph::Pointer<Screen>& entry) { return entry == screen; });
    }
}

wf::Object* ScreenStack::GetRoot() const
{
    return app;
}

void ScreenStack::stopAllScreens(bool stop)
{
    // A copy: Stop and Go of a screen may be script code that changes the stack.
    const std::list<ph::Pointer<Screen>> all = screens;
    // Screens pushed during the loop are not visited; those popped meanwhile still are, kept alive
    // by the copy.
    for (const ph::Pointer<Screen>& screen : all) {
        if (stop)
            screen->Stop();
        else
            screen->Go();
    }
}

Screen* ScreenStack::findFirst(const std::function<bool(Screen*)>& predicate) const
{
    // The copy lets the predicate change the stack. The pointer returned carries no reference of
    // its own.
    const std::list<ph::Pointer<Screen>> all = screens;
    for (const ph::Pointer<Screen>& screen : all)
        if (predicate(screen.get()))
            return screen.get();
    return nullptr;
}

}  // namespace gf
