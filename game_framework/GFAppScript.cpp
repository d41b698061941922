/*
 * Gives Lua access to the game application's cursors and screen stack, and adds two global
 * functions for mouse tracking. Those globals act on the one current application, whereas the
 * class methods act on the receiver the script passes.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/GFApp.h"
#include "game_framework/ScreenStack.h"

#include "framework/app/Cursor.h"
#include "framework/app/Invocation.h"

#include <luabind/luabind.hpp>

namespace gf {

namespace {

typedef wf::ScriptNamedInvocationTargetArg<ph::Vector<float>> TrackingListener;

// Mouse tracking with two methods of one script object, each called as
// object[name](object, position).
void trackMouse(const ph::string& moveMethodName, const ph::string& endMethodName, const luabind::object& target)
{
    // Without an application there is nothing to track with, so the call is silently ignored.
    if (!wf::application)
        return;
    // Each listener is created with one reference, which adopt takes over; this function's hold on
    // both ends when it returns, after the tracking call.
    const ph::Pointer<TrackingListener> moved = ph::adopt(new TrackingListener(moveMethodName, target));
    const ph::Pointer<TrackingListener> ended = ph::adopt(new TrackingListener(endMethodName, target));
    wf::application->startMouseTracking(moved.get(), ended.get());
}

void stopMouseTracking()
{
    if (wf::application)
        wf::application->stopMouseTracking();
}

// Members of the application part, reached with a "GFApp" receiver.
int getCursorDisplayMode(GFApp& app) { return app.GetCursorDisplayMode(); }
// Like its neighbours, a free function whose first parameter serves as the Lua receiver, so
// scripts call it as a method on the application object.
void setCursorDisplayMode(GFApp& app, int mode) { app.SetCursorDisplayMode(mode); }
void setCursorVisible(GFApp& app, bool on) { app.SetCursorVisible(on); }
bool getCursorVisible(GFApp& app) { return app.GetCursorVisible(); }

}  // namespace

bool bindGFApp(lua_State* L)
{
    using namespace luabind;
    // The base class must already be registered in this state. No constructor is defined, so
    // scripts can use an application handed to them but cannot create one.
    module(L)[
        class_<GFApp, bases<wf::Application>>("GFApp")
            .def("getMainScreenStack", &GFApp::getMainScreenStack)
            .def("getCursorByName", &GFApp::getCursorByName)
            .def("addCursor", &GFApp::addCursor)
            .def("setDefaultCursor", &GFApp::setDefaultCursor)
            .def("GetCursorDisplayMode", &getCursorDisplayMode)
            .def("SetCursorDisplayMode", &setCursorDisplayMode)
            .def("SetCursorVisible", &setCursorVisible)
            .def("GetCursorVisible", &getCursorVisible),
        def("trackMouse", &trackMouse),
        def("stopMouseTracking", &stopMouseTracking)
    ];
    return true;
}

}  // namespace gf
