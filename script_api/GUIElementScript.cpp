/*
 * Connects scripts to the bounds, enabled bit, cursor and actions of game widgets. The action
 * setters are the gui_script templates instantiated for GUIElement, so they write its action,
 * actionIn and actionOut fields directly and need no setter methods on the class.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/GUIElementScript.h"

#include "framework/gui/GUIElement.h"
#include "script_api/GUIActionScript.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// The invocation classes have no script class of their own: the action arrives as a
// "RefCounter".
ph::RefCounter* getAction(const GUIElement& self)
{
    return self.GetAction();
}

// Takes four numbers, as bindGeometry gives Rect no constructor for scripts to use. Origin comes
// before size: 10, 20, 100, 50 is a box at (10, 20), 100 wide and 50 high.
void setBounds(GUIElement& self, float x, float y, float width, float height)
{
    self.setBounds(ph::Rect_t<float>(x, y, width, height));
}

}  // namespace

// Element, the base, has to be registered first.
void bindGUIElement(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<GUIElement, bases<Element>>("GUIElement")
            .def("GetBounds", &GUIElement::GetBounds)
            .def("SetBounds", &setBounds)
            .def("GetAction", &getAction)
            .def("SetAction", &gui_script::setAction<GUIElement>)
            .def("SetAction", &gui_script::setActionWithTarget<GUIElement>)
            .def("SetActionIn", &gui_script::setActionIn<GUIElement>)
            .def("SetActionIn", &gui_script::setActionInWithTarget<GUIElement>)
            .def("SetActionOut", &gui_script::setActionOut<GUIElement>)
            .def("SetActionOut", &gui_script::setActionOutWithTarget<GUIElement>)
            .def("IsEnabled", &GUIElement::IsEnabled)
            .def("SetEnabled", &GUIElement::SetEnabled)
            .property("enabled", &GUIElement::IsEnabled, &GUIElement::SetEnabled)
            .def("Enable", &gui_script::enable<GUIElement>)
            .def("Disable", &gui_script::disable<GUIElement>)
            .def("SetCursorName", &GUIElement::SetCursorName)
    ];
}

}  // namespace wf
