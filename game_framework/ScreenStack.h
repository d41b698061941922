#pragma once
// gf::ScreenStack: the game's screens in the order they were pushed; the last one is the top,
// the active screen. A push loads a screen once, pauses the screen below it unless told
// otherwise, places the new screen in front of the old top, attaches it to the application (the
// scene root) and hands it the keyboard. A pop only takes a screen off the stack: it stays in
// the scene until it is destroyed (normally by its fade-out). Clearing makes every screen leave
// and takes it out of the scene.

#include "platform/Pointer.h"
#include "platform/RefCounter.h"

#include <functional>
#include <list>

struct lua_State;

namespace wf {
class Application;
class Object;
}  // namespace wf

namespace gf {

class Screen;

class ScreenStack : public ph::RefCounter {
public:
    explicit ScreenStack(wf::Application* app);
    // Clears the stack. A script error raised while a screen leaves is reported, and the
    // remaining screens still leave.
    ~ScreenStack() override;

    ScreenStack(const ScreenStack&) = delete;
    ScreenStack& operator=(const ScreenStack&) = delete;

    void Push(Screen* screen);
    // Loads the screen when it never loaded (a failed load pushes nothing), pauses the old top
    // when pauseTop is set, gives an order-0 screen the order above the old top, appends it,
    // attaches it to the application and updates the key responder. A null screen is ignored
    // (the script binding raises an error for it instead).
    void PushPause(Screen* screen, bool pauseTop);
    // The top screen, or null when the stack is empty.
    Screen* Top() const;
    // Takes the screen off the stack: the top (the screen below then runs again), or every
    // entry of it further down (nothing resumes). The screen stays in the scene.
    void popScreen(Screen* screen);
    // Pops the top; nothing on an empty stack.
    void Pop();
    // Each screen from the top down leaves, loses its stack and leaves the application.
    void Clear();
    wf::Object* GetRoot() const;
    // Stop (or Go) on every screen, from the bottom up.
    void stopAllScreens(bool stop);
    // The first screen from the bottom up for which the predicate holds, or null.
    Screen* findFirst(const std::function<bool(Screen*)>& predicate) const;

    bool empty() const { return screens.empty(); }
    std::size_t size() const { return screens.size(); }

    // Back is the top; one reference per entry.
    std::list<ph::Pointer<Screen>> screens;
    // Not owning.
    wf::Application* app;

private:
    // Leave on the top screen, then off the stack and out of the application.
    void clearWith(bool reportErrors);
};

// Registers the Lua class "ScreenStack" (base "RefCounter", no constructor).
bool bindScreenStack(lua_State* L);

}  // namespace gf
