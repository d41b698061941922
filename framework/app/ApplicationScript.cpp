/*
 * Exposes the running application to Lua: one luabind class and a set of global functions, each
 * backed by a small free function that forwards to the engine, the script host, the resource cache
 * or the Application object. Class methods get their receiver from Lua, while the globals go
 * through the process-wide application pointer, and those that dereference it test it for null
 * first. Nothing reaches a script until bindApplication has put the names into its Lua state.
 */
#include "framework/app/ApplicationScript.h"

#include "engine/GE_Impl.h"
#include "framework/app/Application.h"
#include "framework/app/ScriptHost.h"
#include "framework/scene/SpriteElement.h"
#include "render/Animation.h"
#include "render/ResourceCache.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <vector>

namespace wf {

namespace {

// Leftovers of a screen-effect feature: the scripts can still write them, nothing reads them.
int screenExceptionValue = 0;
SpriteElement* maskStencilSpriteElement = nullptr;
pr::Animation* maskStencilAnimation = nullptr;
struct ScreenEffectRecord {
    pr::Animation* animation = nullptr;
};
std::vector<ScreenEffectRecord> screenEffectRecords;

// Null while there is no application. luabind turns a null pointer into nil, so a script can test
// the result before calling a method on it.
Application* getApplication() { return application; }

float getMousePosX() { return getMousePosition().x; }
float getMousePosY() { return getMousePosition().y; }

void setMousePos(float x, float y)
{
    // A call made while the application has no engine is dropped without an error.
    if (application && application->engine)
        application->engine->Input_SetMouseXY(x, y);
}

bool doFile(const ph::string& path) { return ScriptHost::instance().doFile(path); }

void setScreenEffect(int value)
{
    if (application)
        application->screenEffect = value;
}

void setScreenException(int value) { screenExceptionValue = value; }

pr::Animation* setMaskStencil(bool on)
{
    if (application)
        application->maskStencil = on;
    return maskStencilAnimation;
}

void getMaskStencilSpriteElement(SpriteElement* element) { maskStencilSpriteElement = element; }

pr::Animation* getAnimForScreenEffect(int index)
{
    // Indices count from zero, unlike Lua sequences. A negative or too large one gives null, which
    // the script sees as nil.
    if (index < 0 || static_cast<std::size_t>(index) >= screenEffectRecords.size())
        return nullptr;
    return screenEffectRecords[static_cast<std::size_t>(index)].animation;
}

// Constant, because the Windows shell creates the Direct3D 8 renderer and no other.
bool isOpenGL() { return false; }

// Methods whose receiver is the application; members of the shell bases are reached through
// these so that the binding always converts the receiver as an "Application".
void performExit(Application& app) { app.PerformExit(); }
bool isFullScreen(Application& app) { return app.IsFullScreen(); }
void setFullScreen(Application& app, bool on) { app.SetFullScreen(on); }
// The receiver is there just so that the function binds as a method; the cache it empties is the
// process-wide one.
void dropTextureCache(Application&)
{
    // Only the cache's references go: textures that scene objects hold stay alive.
    if (pr::resourceCache)
        pr::resourceCache->textures.clear();
}
void minimize(Application& app) { app.Minimize(); }
// Three pairs of sizes are kept apart: width and height are the application's own fields, the
// system pair is what the shell uses for a full-screen window, and the current pair is asked from
// the engine at each call.
int getScreenWidth(Application& app) { return app.width; }
int getScreenHeight(Application& app) { return app.height; }
int getSystemScreenWidth(Application& app) { return app.systemScreenWidth; }
int getSystemScreenHeight(Application& app) { return app.systemScreenHeight; }
int getCurrentScreenWidth(Application& app)
{
    // 0 means that there is no engine to ask, so a script that divides by this size has to check
    // it.
    return app.engine ? app.engine->System_GetIntState(GE_IntState::ScreenWidth) : 0;
}
int getCurrentScreenHeight(Application& app)
{
    return app.engine ? app.engine->System_GetIntState(GE_IntState::ScreenHeight) : 0;
}
void setAsScreensaver(Application& app, bool on) { app.setAsScreensaver(on); }
void setWallpaper(Application& app, const ph::string& file) { app.setWallpaper(file); }
void runProcess(Application& app, const ph::string& exe, const ph::string& commandLine)
{
    app.runProcess(exe, commandLine);
}
bool saveToDesktop(Application& app, const ph::string& file, bool failIfExists)
{
    return app.saveToDesktop(file, failIfExists);
}
bool saveToDocuments(Application& app, const ph::string& file, bool failIfExists)
{
    return app.saveToDocuments(file, failIfExists);
}
ph::string getSavePathToDocuments(Application& app, const ph::string& file) { return app.getSavePathToDocuments(file); }
ph::string getContentSavePath(Application& app) { return app.getContentSavePath(); }
void autohideCursor(Application& app) { app.autohideCursor(); }
// Returned by value: a script that changes the vector changes its own copy and leaves the
// application's scale as it was.
ph::Vector<float> getScale(Application& app) { return app.scale; }

}  // namespace

bool bindApplication(lua_State* L)
{
    using namespace luabind;
    // module without a name registers into the global table. The strings are what scripts look up
    // at run time, so a respelled one, SetScreenExeption included, fails only when a script
    // reaches the call. Each method is a free function whose first parameter is the receiver,
    // which lets Lua call it with the colon syntax.
    module(L)[
        class_<Application, CompositeObject>("Application")
            .def("PerformExit", &performExit)
            .def("IsFullScreen", &isFullScreen)
            .def("SetFullScreen", &setFullScreen)
            .def("DropTextureCache", &dropTextureCache)
            .def("Minimize", &minimize)
            .def("GetScreenWidth", &getScreenWidth)
            .def("GetScreenHeight", &getScreenHeight)
            .def("GetSystemScreenWidth", &getSystemScreenWidth)
            .def("GetSystemScreenHeight", &getSystemScreenHeight)
            .def("GetCurrentScreenWidth", &getCurrentScreenWidth)
            .def("GetCurrentScreenHeight", &getCurrentScreenHeight)
            .def("setAsScreensaver", &setAsScreensaver)
            .def("setWallpaper", &setWallpaper)
            .def("runProcess", &runProcess)
            .def("saveToDesktop", &saveToDesktop)
            .def("saveToDocuments", &saveToDocuments)
            .def("getSavePathToDocuments", &getSavePathToDocuments)
            .def("getContentSavePath", &getContentSavePath)
            .def("autohideCursor", &autohideCursor)
            .def("GetScale", &getScale),
        def("GetApplication", &getApplication),
        def("GetMousePosX", &getMousePosX),
        def("GetMousePosY", &getMousePosY),
        def("SetMousePos", &setMousePos),
        def("DoFile", &doFile),
        def("SetScreenEffect", &setScreenEffect),
        def("SetScreenExeption", &setScreenException),
        def("SetMaskStencil", &setMaskStencil),
        def("GetMaskStencilSpriteEl", &getMaskStencilSpriteElement),
        def("GetAnimForScreenEffect", &getAnimForScreenEffect),
        def("IsOpenGL", &isOpenGL)
    ];
    return true;
}

}  // namespace wf
