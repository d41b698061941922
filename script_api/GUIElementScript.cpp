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

void setBounds(GUIElement& self, float x, float y, float width, float height)
{
    self.setBounds(ph::Rect_t<float>(x, y, width, height));
}

void setAction(GUIElement& self, const luabind::object& name)
{
    gui_script::setNamedAction(self.action, name);
}
void setActionWithTarget(GUIElement& self, const luabind::object& name, const luabind::object& target)
{
    gui_script::setMethodAction(self.action, "SetAction", name, target);
}
void setActionIn(GUIElement& self, const luabind::object& name)
{
    gui_script::setNamedAction(self.actionIn, name);
}
void setActionInWithTarget(GUIElement& self, const luabind::object& name, const luabind::object& target)
{
    gui_script::setMethodAction(self.actionIn, "SetActionIn", name, target);
}
void setActionOut(GUIElement& self, const luabind::object& name)
{
    gui_script::setNamedAction(self.actionOut, name);
}
void setActionOutWithTarget(GUIElement& self, const luabind::object& name, const luabind::object& target)
{
    gui_script::setMethodAction(self.actionOut, "SetActionOut", name, target);
}

void enable(GUIElement& self)
{
    self.SetEnabled(true);
}
void disable(GUIElement& self)
{
    self.SetEnabled(false);
}

}  // namespace

void bindGUIElement(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<GUIElement, bases<Element>>("GUIElement")
            .def("GetBounds", &GUIElement::GetBounds)
            .def("SetBounds", &setBounds)
            .def("GetAction", &getAction)
            .def("SetAction", &setAction)
            .def("SetAction", &setActionWithTarget)
            .def("SetActionIn", &setActionIn)
            .def("SetActionIn", &setActionInWithTarget)
            .def("SetActionOut", &setActionOut)
            .def("SetActionOut", &setActionOutWithTarget)
            .def("IsEnabled", &GUIElement::IsEnabled)
            .def("SetEnabled", &GUIElement::SetEnabled)
            .property("enabled", &GUIElement::IsEnabled, &GUIElement::SetEnabled)
            .def("Enable", &enable)
            .def("Disable", &disable)
            .def("SetCursorName", &GUIElement::SetCursorName)
    ];
}

}  // namespace wf
