/*
 * Gives Lua scripts the button class and its factory. A script call lands either directly on a
 * Button method or on a small wrapper, which settles on one overload or checks an object argument
 * before it reaches the button. CreateButton leaves the creation reference to the autorelease
 * pool, so the button outlasts the pool's next drain only if something else has retained it.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/ButtonScript.h"

#include "framework/gui/Button.h"
#include "platform/RefCounter.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

ph::string getTitle(const Button& self)
{
    return self.GetTitle();
}
void setTextureByName(Button& self, const ph::string& textureName)
{
    self.SetTexture(textureName);
}
// Shares the Lua name SetTexture with the string form, so luabind picks between them by argument
// type. A nil animation stops here with a script error.
void setTextureAnimation(Button& self, pr::Animation* animation)
{
    self.SetTexture(&requireObject(animation, "SetTexture", "animation", "Animation"));
}
void setMode(Button& self, int mode)
{
    self.SetMode(mode);
}

}  // namespace

Button* CreateButton(const ph::string& name, const ph::string& textureName)
{
    return ph::autorelease(new Button(name, textureName));
}

// GUIControl must already be registered, because luabind links a class to its bases at
// registration.
void bindButton(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<Button, bases<GUIControl>, LuaHolder>("wfButton")
            .def(constructor<const ph::string&, const ph::string&>())
            .def("GetCaption", &Button::GetCaption)
            .def("GetCaptionMouseOver", &Button::GetCaptionMouseOver)
            .def("GetCaptionMouseDown", &Button::GetCaptionMouseDown)
            .def("GetCaptionDisable", &Button::GetCaptionDisable)
            .def("GetHint", &Button::GetHint)
            .def("GetTitle", &getTitle)
            .def("SetTitle", &Button::SetTitle)
            .property("title", &getTitle, &Button::SetTitle)
            .def("SetTexture", &setTextureByName)
            .def("SetTexture", &setTextureAnimation)
            .def("GetTexture", &Button::GetTexture)
            .def("SetMode", &setMode),
        def("CreateButton", &CreateButton)
    ];
}

}  // namespace wf
