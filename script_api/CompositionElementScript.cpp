#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/CompositionElementScript.h"

#include "framework/scene/CompositionElement.h"
#include "platform/RefCounter.h"
#include "render/Animation.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// Kept for the scripts that still declare parents this way; the links are made by the
// sequence's RegisterParentInfo instead. Any arguments, nil among them, are accepted.
void setParentElement(CompositionElement&, CompositionElement*, CompositionElement*) {}

}  // namespace

CompositionElement* CreateCompositionElement(const ph::string& textureName)
{
    ph::Pointer<pr::Animation> animation = ph::adopt(new pr::Animation(textureName));
    return ph::autorelease(new CompositionElement(animation.get()));
}

void bindCompositionElement(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<CompositionElement, bases<SpriteElement>>("CompositionElement")
            .def("GetTexture", &CompositionElement::GetTexture)
            .def("GetEffector", &CompositionElement::GetEffector)
            .def("SetParentElement", &setParentElement),
        def("CreateCompositionElement", &CreateCompositionElement)
    ];
}

}  // namespace wf
