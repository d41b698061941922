/*
 * Makes Slider usable from Lua, mostly by binding its member functions directly. Small free
 * functions take over where one exact parameter type has to be fixed for scripts. bindSlider
 * installs the error handlers, then registers class and factory in one module call; luabind needs
 * ProgressBar registered before it, as the base.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/SliderScript.h"

#include "framework/gui/Slider.h"
#include "platform/RefCounter.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

void setKnobTextureByName(Slider& self, const ph::string& textureName)
{
    self.SetKnobTexture(textureName);
}

// nil takes the knob away.
void setKnobAnimation(Slider& self, pr::Animation* animation)
{
    // A null pointer is passed on without requireObject, because nil is a meaningful argument
    // here.
    self.SetKnobTexture(animation);
}

// The slider's own background, which hides the bar's method of that name.
void setBackgroundTexture(Slider& self, const ph::string& textureName)
{
    self.SetBackgroundTexture(textureName);
}

}  // namespace

Slider* CreateSlider()
{
    // The pool takes over the reference from new, so a caller that keeps the slider must retain
    // it.
    return ph::autorelease(new Slider);
}

void bindSlider(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    // SetKnobTexture is registered twice; luabind picks the overload by argument type.
    module(L)[
        class_<Slider, bases<ProgressBar>>("Slider")
            .def("GetKnobSize", &Slider::GetKnobSize)
            .def("SetKnobSize", &Slider::SetKnobSize)
            .property("knobSize", &Slider::GetKnobSize, &Slider::SetKnobSize)
            .def("IsContinuous", &Slider::IsContinuous)
            .def("SetContinuous", &Slider::SetContinuous)
            .property("continuous", &Slider::IsContinuous, &Slider::SetContinuous)
            .def("IsHorizontal", &Slider::IsHorizontal)
            .def("SetHorizontal", &Slider::SetHorizontal)
            .property("horizontal", &Slider::IsHorizontal, &Slider::SetHorizontal)
            .def("SetBackgroundTexture", &setBackgroundTexture)
            .def("GetKnobTexture", &Slider::GetKnobTexture)
            .def("SetKnobTexture", &setKnobTextureByName)
            .def("SetKnobTexture", &setKnobAnimation),
        def("CreateSlider", &CreateSlider)
    ];
}

}  // namespace wf
