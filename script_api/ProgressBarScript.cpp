/*
 * Exposes the progress bar control to Lua, together with a factory for creating one from a script.
 * Each readable setting is offered both as a getter and setter pair and as a property over the
 * same two C++ methods, so either spelling has the same effect.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/ProgressBarScript.h"

#include "framework/gui/ProgressBar.h"
#include "platform/RefCounter.h"

#include <luabind/luabind.hpp>

namespace wf {

ProgressBar* CreateProgressBar()
{
    // The creation reference goes to autorelease, and the Lua value holds only a weak link. A
    // script that keeps the bar needs its own AddRef, or an owner that holds it.
    return ph::autorelease(new ProgressBar);
}

void bindProgressBar(lua_State* L)
{
    using namespace luabind;
    // GUIControl has to be registered before this, and this before bindSlider, which names
    // ProgressBar as its base.
    module(L)[
        class_<ProgressBar, bases<GUIControl>>("ProgressBar")
            .def("GetValue", &ProgressBar::GetValue)
            .def("SetValue", &ProgressBar::SetValue)
            .property("value", &ProgressBar::GetValue, &ProgressBar::SetValue)
            .def("GetProgress", &ProgressBar::GetProgress)
            .def("SetProgress", &ProgressBar::SetProgress)
            .property("progress", &ProgressBar::GetProgress, &ProgressBar::SetProgress)
            .def("GetVerticalMargin", &ProgressBar::GetVerticalMargin)
            .def("SetVerticalMargin", &ProgressBar::SetVerticalMargin)
            .property("verticalMargin", &ProgressBar::GetVerticalMargin, &ProgressBar::SetVerticalMargin)
            .def("GetHorizontalMargin", &ProgressBar::GetHorizontalMargin)
            .def("SetHorizontalMargin", &ProgressBar::SetHorizontalMargin)
            .property("horizontalMargin", &ProgressBar::GetHorizontalMargin, &ProgressBar::SetHorizontalMargin)
            .def("SetBackgroundTexture", &ProgressBar::SetBackgroundTexture)
            .def("SetProgressTexture", &ProgressBar::SetProgressTexture),
        def("CreateProgressBar", &CreateProgressBar)
    ];
}

}  // namespace wf
