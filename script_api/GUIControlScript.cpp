#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/GUIControlScript.h"

#include "framework/gui/GUIControl.h"
#include "script_api/GUIActionScript.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// The invocation classes have no script class of their own: the action arrives as a
// "RefCounter".
ph::RefCounter* getAction(const GUIControl& self)
{
    return self.GetAction();
}

// The type of the value chooses the map: a number is a float attribute, a string a text one.
void setAttribute(GUIControl& self, const ph::string& name, const luabind::object& value)
{
    switch (luabind::type(value)) {
    case LUA_TNUMBER:
        self.SetAttribute(name, luabind::object_cast<float>(value));
        return;
    case LUA_TSTRING:
        self.SetAttribute(name, luabind::object_cast<ph::string>(value));
        return;
    default:
        throw ScriptArgumentError("SetAttribute", "value", "number or string", value);
    }
}

}  // namespace

void bindGUIControl(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    // The paired action setters are told apart by argument count. SetAction("name", nil) still has
    // two arguments, so it raises an error about the target instead of naming a global function;
    // SetAction(nil) and SetAction(nil, target) both clear the action.
    module(L)[
        class_<GUIControl, bases<Element, pr::RenderClipper>>("GUIControl")
            .def("SetRect", &GUIControl::SetRect)
            .def("GetRect", &GUIControl::GetRect)
            .def("GetTag", &GUIControl::GetTag)
            .def("SetTag", &GUIControl::SetTag)
            .property("tag", &GUIControl::GetTag, &GUIControl::SetTag)
            .def("GetAction", &getAction)
            .def("SetAction", &gui_script::setAction<GUIControl>)
            .def("SetAction", &gui_script::setActionWithTarget<GUIControl>)
            .def("SetActionIn", &gui_script::setActionIn<GUIControl>)
            .def("SetActionIn", &gui_script::setActionInWithTarget<GUIControl>)
            .def("SetActionOut", &gui_script::setActionOut<GUIControl>)
            .def("SetActionOut", &gui_script::setActionOutWithTarget<GUIControl>)
            .def("IsEnabled", &GUIControl::IsEnabled)
            .def("SetEnabled", &GUIControl::SetEnabled)
            .property("enabled", &GUIControl::IsEnabled, &GUIControl::SetEnabled)
            .def("Enable", &gui_script::enable<GUIControl>)
            .def("Disable", &gui_script::disable<GUIControl>)
            .def("SetActionSound", &GUIControl::SetActionSound)
            .def("SetOverSound", &GUIControl::SetOverSound)
            .def("SetAttribute", &setAttribute)
            .def("GetKeyEquivalent", &GUIControl::GetKeyEquivalent)
            .def("SetKeyEquivalent", &GUIControl::SetKeyEquivalent)
            .property("keyEquivalent", &GUIControl::GetKeyEquivalent, &GUIControl::SetKeyEquivalent)
            .def("SetCursorName", &GUIControl::SetCursorName)
    ];
}

}  // namespace wf
