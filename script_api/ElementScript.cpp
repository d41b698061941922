/*
 * Exposes the placement, look and linking of scene elements to scripts. Getters and setters are
 * bound straight to Element, and a property beside them uses the same two methods, so element.x =
 * 5 and element:SetX(5) do the same work. Wrappers serve the center, which scripts reach only as a
 * property, and the two link calls, which differ in how they treat nil.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/ElementScript.h"

#include "framework/scene/Element.h"
#include "platform/Vector.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// Returns a copy, seen by scripts as the Point class that bindGeometry registers. Writing
// element.center.x therefore changes only the copy; to move the element a script assigns a whole
// point, such as element.center = Point(40, 25).
ph::Vector<float> center(const Element& self)
{
    return self.getCenter();
}

void setCenter(Element& self, const ph::Vector<float>& c)
{
    self.setCenter(c);
}

// nil removes the link.
void linkTo(Element& self, Element* target)
{
    self.LinkTo(target);
}

// Unlike LinkTo, this call takes no nil: a null target becomes a script error instead of removing
// a link.
void linkWithoutOffset(Element& self, Element* target)
{
    self.linkWithoutOffset(&requireObject(target, "linkWithoutOffset", "target", "Element"));
}

}  // namespace

// Must run after bindCompositeObject and before bindGUIControl and bindGUIElement, since luabind
// needs a base class registered ahead of those derived from it.
void bindElement(lua_State* L)
{
    // Needed for the error that linkWithoutOffset can throw; asking for it here means this binder
    // does not rely on another having done so.
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<Element, bases<CompositeObject>>("Element")
            .def("GetX", &Element::GetX)
            .def("SetX", &Element::SetX)
            .property("x", &Element::GetX, &Element::SetX)
            .def("GetY", &Element::GetY)
            .def("SetY", &Element::SetY)
            .property("y", &Element::GetY, &Element::SetY)
            .def("GetZ", &Element::GetZ)
            .def("SetZ", &Element::SetZ)
            .property("z", &Element::GetZ, &Element::SetZ)
            .def("GetScale", &Element::GetScale)
            .def("SetScale", &Element::SetScale)
            .property("scale", &Element::GetScale, &Element::SetScale)
            .def("GetScaleX", &Element::GetScaleX)
            .def("SetScaleX", &Element::SetScaleX)
            .property("scaleX", &Element::GetScaleX, &Element::SetScaleX)
            .def("GetScaleY", &Element::GetScaleY)
            .def("SetScaleY", &Element::SetScaleY)
            .property("scaleY", &Element::GetScaleY, &Element::SetScaleY)
            .def("GetAngle", &Element::GetAngle)
            .def("SetAngle", &Element::SetAngle)
            .property("angle", &Element::GetAngle, &Element::SetAngle)
            .def("GetTransparency", &Element::GetTransparency)
            .def("SetTransparency", &Element::SetTransparency)
            .property("transparency", &Element::GetTransparency, &Element::SetTransparency)
            .def("GetOpacity", &Element::GetOpacity)
            .def("SetOpacity", &Element::SetOpacity)
            .property("opacity", &Element::GetOpacity, &Element::SetOpacity)
            .def("GetIgnoresMouse", &Element::GetIgnoresMouse)
            .def("SetIgnoresMouse", &Element::SetIgnoresMouse)
            .property("ignoresMouse", &Element::GetIgnoresMouse, &Element::SetIgnoresMouse)
            .def("GetIgnoresParentOpacity", &Element::GetIgnoresParentOpacity)
            .def("SetIgnoresParentOpacity", &Element::SetIgnoresParentOpacity)
            .property("ignoresParentOpacity", &Element::GetIgnoresParentOpacity,
                      &Element::SetIgnoresParentOpacity)
            .property("center", &center, &setCenter)
            .def("SetXY", &Element::SetXY)
            .def("SetHotSpot", &Element::SetHotSpot)
            .def("SetScaleXY", &Element::SetScaleXY)
            .def("LinkTo", &linkTo)
            .def("linkWithoutOffset", &linkWithoutOffset)
    ];
}

}  // namespace wf
