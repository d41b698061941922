/*
 * Lets Lua create text fields and control their text, colours, font and input limits. The binding
 * function connects script names directly to the control's methods, except for reading the text,
 * which goes through a small adapter. Objects come from the factory, which gives them to the
 * autorelease pool.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/TextFieldScript.h"

#include "framework/gui/TextField.h"
#include "platform/RefCounter.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// Returns the text by value, so a script's string doesn't change when the field is edited later.
// The method and the property share it.
ph::string getText(const TextField& self)
{
    return self.GetText();
}

}  // namespace

TextField* CreateTextField()
{
    return ph::autorelease(new TextField);
}

// GUIControl has to be registered first as the base. No constructor is registered, so calling
// TextField() from a script doesn't work; CreateTextField is the way to make one here.
void bindTextField(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<TextField, bases<GUIControl>>("TextField")
            .def("GetRealStringHeight", &TextField::GetRealStringHeight)
            .def("SetColorAccept", &TextField::SetColorAccept)
            .def("SetColorDef", &TextField::SetColorDef)
            .def("GetText", &getText)
            .def("SetText", &TextField::SetText)
            .property("text", &getText, &TextField::SetText)
            .def("IsEditable", &TextField::IsEditable)
            .def("SetEditable", &TextField::SetEditable)
            .property("editable", &TextField::IsEditable, &TextField::SetEditable)
            .def("GetMaxLength", &TextField::GetMaxLength)
            .def("SetMaxLength", &TextField::SetMaxLength)
            .property("maxLength", &TextField::GetMaxLength, &TextField::SetMaxLength)
            .def("SetFontTracking", &TextField::SetFontTracking)
            .def("SetFontSpacing", &TextField::SetFontSpacing)
            .def("SetFontAngle", &TextField::SetFontAngle)
            .def("GetAcceptsSeparatorCharacters", &TextField::GetAcceptsSeparatorCharacters)
            .def("SetAcceptsSeparatorCharacters", &TextField::SetAcceptsSeparatorCharacters)
            .property("acceptsSeparatorCharacters", &TextField::GetAcceptsSeparatorCharacters,
                      &TextField::SetAcceptsSeparatorCharacters),
        def("CreateTextField", &CreateTextField)
    ];
}

}  // namespace wf
