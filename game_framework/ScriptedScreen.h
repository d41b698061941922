#pragma once
// gf::ScriptedScreen: a screen whose behaviour is written in a script class derived from the
// Lua class "Screen". Each hook calls the script method of the same name; a method that the
// script class does not define runs the default registered with the binding.
//
// The hooks catch nothing: a script error (reported first by the script host's message
// handler), a result that is not a boolean where one is needed, or a missing method leaves the
// call as the binding library's exception, and the frame's input step reports it. The one
// exception is onUpdate within the frame's update pass: its failure is reported there, so that
// one broken screen does not stop the rest of the scene from being updated.
//
// A screen whose script object is gone (collected while the C++ object lives on, or a screen
// that was never bound to one) and a screen reached after the Lua state has closed run the
// C++ defaults instead of calling into Lua.

#include "framework/app/LuaPointer.h"
#include "game_framework/Screen.h"

#include <luabind/luabind.hpp>
#include <luabind/wrapper_base.hpp>

namespace gf {

class ScriptedScreen : public Screen, public luabind::wrap_base {
public:
    explicit ScriptedScreen(const ph::string& name);
    ~ScriptedScreen() override;

    // onUpdate (its result is not used; a failure is reported), then the screen's own update.
    bool update(float dt) override;

    bool Load() override;
    void Unload() override;
    // onEnter once until the next Leave; false without calling it when already entered.
    bool Enter() override;
    // onLeave once after an Enter; false without calling it otherwise.
    bool Leave() override;
    void FadeIn() override;
    void FadeOut() override;

    virtual void onUpdate(float dt);
    virtual bool onLeftMouseDown(float x, float y);
    virtual bool onLeftMouseUp(float x, float y);
    virtual bool onRightMouseDown(float x, float y);
    virtual bool onRightMouseUp(float x, float y);
    virtual bool onKeyDown(int key);
    virtual bool onKeyUp(int key);
    virtual bool onEnter();
    virtual bool onLeave();

    // ---- responder part: the mouse buttons and keys go to the script --------------------------
    bool mouseDown(const wf::InputEvent& event) override;
    bool mouseUp(const wf::InputEvent& event) override;
    bool rightMouseDown(const wf::InputEvent& event) override;
    bool rightMouseUp(const wf::InputEvent& event) override;
    bool keyDown(const wf::InputEvent& event) override;
    bool keyUp(const wf::InputEvent& event) override;

    // ---- the defaults (what runs when the script class does not define a method) --------------
    // True, as the script's own onUpdate may return; the value is not used.
    static bool defaultOnUpdate(ScriptedScreen* self, float dt);
    static bool defaultMouse(ScriptedScreen* self, float x, float y);
    static bool defaultKey(ScriptedScreen* self, int key);
    static bool defaultTrue(ScriptedScreen* self);
    // Pops the screen off its stack when it stands on one.
    static void defaultUnload(ScriptedScreen* self);
    static void defaultFadeIn(ScriptedScreen* self);
    static void defaultFadeOut(ScriptedScreen* self);

    // True when a script object extends this screen and can be called now.
    bool hasScriptSelf() const;

protected:
    // onUpdate, with its failure reported (naming the screen) instead of leaving the frame.
    void runOnUpdate(float dt);

    // Calls the script method with a boolean result; fallback runs instead when there is no
    // script object to call.
    template <class... Args>
    bool callBool(const char* method, bool fallback, const Args&... args);
    template <class... Args>
    bool callVoid(const char* method, const Args&... args);
};

}  // namespace gf
