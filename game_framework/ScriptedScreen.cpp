#include "framework/app/LuaPointer.h"

#include "game_framework/ScriptedScreen.h"

#include "framework/app/InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "game_framework/ScreenStack.h"
#include "script_api/ObjectConverter.h"

#include <lua.hpp>

#include <exception>

namespace gf {

// A screen built by a script whose state closes first loses its link to the script object
// there (the holder glue drops it for every script-built object), so it can outlive the state.
ScriptedScreen::ScriptedScreen(const ph::string& screenName) : Screen(screenName) {}

ScriptedScreen::~ScriptedScreen() = default;

bool ScriptedScreen::hasScriptSelf() const
{
    lua_State* L = wf::ScriptHost::instance().state;
    if (!L)
        return false;
    if (!wf::pushLuaSelf(L, *this))
        return false;
    lua_pop(L, 1);
    return true;
}

template <class... Args>
bool ScriptedScreen::callBool(const char* method, bool fallback, const Args&... args)
{
    if (!hasScriptSelf())
        return fallback;
    // Converted at once: the conversion makes the call, and a result that is not a boolean
    // raises luabind::cast_failed.
    const bool result = call<bool>(method, args...);
    return result;
}

template <class... Args>
bool ScriptedScreen::callVoid(const char* method, const Args&... args)
{
    if (!hasScriptSelf())
        return false;
    // Asked for an object result and dropped: the binding's call proxy for methods without a
    // result makes the call in a destructor that may not throw.
    luabind::object ignored = call<luabind::object>(method, args...);
    (void)ignored;
    return true;
}

void ScriptedScreen::runOnUpdate(float dt)
{
    try {
        onUpdate(dt);
    } catch (const luabind::error& e) {
        const ph::string text = wf::ScriptHost::topErrorText(e.state());
        wf::popLuaError(e);
        wf::ScriptHost::reportError("script error in onUpdate of screen " + name + ": " + text);
    } catch (const luabind::cast_failed& e) {
        wf::ScriptHost::reportError("script cast failed error in onUpdate of screen " + name + ": " + e.what());
    } catch (const std::exception& e) {
        wf::ScriptHost::reportError("error in onUpdate of screen " + name + ": " + e.what());
    }
}

bool ScriptedScreen::update(float dt)
{
    // Only the frame's update pass gets here: a failing onUpdate is reported, and the screen,
    // its children and the rest of the scene are still updated.
    runOnUpdate(dt);
    return Screen::update(dt);
}

bool ScriptedScreen::Load()
{
    return callBool("Load", true);
}

void ScriptedScreen::Unload()
{
    if (!callVoid("Unload"))
        defaultUnload(this);
}

bool ScriptedScreen::Enter()
{
    if (entered)
        return false;
    entered = true;
    return onEnter();
}

bool ScriptedScreen::Leave()
{
    if (!entered)
        return false;
    entered = false;
    return onLeave();
}

void ScriptedScreen::FadeIn()
{
    if (!callVoid("FadeIn"))
        Screen::FadeIn();
}

void ScriptedScreen::FadeOut()
{
    if (!callVoid("FadeOut"))
        Screen::FadeOut();
}

void ScriptedScreen::onUpdate(float dt)
{
    callVoid("onUpdate", dt);
}

bool ScriptedScreen::onLeftMouseDown(float x, float y)
{
    return callBool("onLeftMouseDown", false, x, y);
}

bool ScriptedScreen::onLeftMouseUp(float x, float y)
{
    return callBool("onLeftMouseUp", false, x, y);
}

bool ScriptedScreen::onRightMouseDown(float x, float y)
{
    return callBool("onRightMouseDown", false, x, y);
}

bool ScriptedScreen::onRightMouseUp(float x, float y)
{
    return callBool("onRightMouseUp", false, x, y);
}

bool ScriptedScreen::onKeyDown(int key)
{
    return callBool("onKeyDown", false, key);
}

bool ScriptedScreen::onKeyUp(int key)
{
    return callBool("onKeyUp", false, key);
}

bool ScriptedScreen::onEnter()
{
    return callBool("onEnter", true);
}

bool ScriptedScreen::onLeave()
{
    return callBool("onLeave", true);
}

bool ScriptedScreen::mouseDown(const wf::InputEvent& event)
{
    return onLeftMouseDown(event.x, event.y);
}

bool ScriptedScreen::mouseUp(const wf::InputEvent& event)
{
    return onLeftMouseUp(event.x, event.y);
}

bool ScriptedScreen::rightMouseDown(const wf::InputEvent& event)
{
    return onRightMouseDown(event.x, event.y);
}

bool ScriptedScreen::rightMouseUp(const wf::InputEvent& event)
{
    return onRightMouseUp(event.x, event.y);
}

bool ScriptedScreen::keyDown(const wf::InputEvent& event)
{
    return onKeyDown(event.key);
}

bool ScriptedScreen::keyUp(const wf::InputEvent& event)
{
    return onKeyUp(event.key);
}

bool ScriptedScreen::defaultOnUpdate(ScriptedScreen*, float)
{
    return true;
}

bool ScriptedScreen::defaultMouse(ScriptedScreen*, float, float)
{
    return false;
}

bool ScriptedScreen::defaultKey(ScriptedScreen*, int)
{
    return false;
}

bool ScriptedScreen::defaultTrue(ScriptedScreen*)
{
    return true;
}

void ScriptedScreen::defaultUnload(ScriptedScreen* self)
{
    if (self && self->screenStack)
        self->screenStack->popScreen(self);
}

void ScriptedScreen::defaultFadeIn(ScriptedScreen* self)
{
    if (self)
        self->Screen::FadeIn();
}

void ScriptedScreen::defaultFadeOut(ScriptedScreen* self)
{
    if (self)
        self->Screen::FadeOut();
}

}  // namespace gf
