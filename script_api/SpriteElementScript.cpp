/*
 * Lets Lua create sprite elements and set their animation, tint, blend mode and hit testing. A
 * script has two ways to get one: the registered constructor, whose object is held by a LuaHolder,
 * and CreateSprite, whose object belongs to the autorelease pool. Setters written here pass the
 * script's values on to the element's own methods.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/SpriteElementScript.h"

#include "framework/scene/SpriteElement.h"
#include "platform/RefCounter.h"
#include "render/Animation.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// Through the virtual slot: subclasses that tint their own way react.
void setBlendColor(SpriteElement& self, unsigned long argb)
{
    self.SetBlendColor(argb);
}

// nil removes the animation.
void setAnimation(SpriteElement& self, pr::Animation* animation)
{
    // luabind turns nil into a null pointer, which is passed on as it is.
    self.SetAnimation(animation);
}

}  // namespace

// Returns a plain pointer that carries no ownership; whoever keeps the element beyond the pool's
// life needs a reference of its own.
SpriteElement* CreateSprite()
{
    return ph::autorelease(new SpriteElement);
}

// Element has to be registered before this runs, since luabind looks up the base class at
// registration.
void bindSpriteElement(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<SpriteElement, bases<Element>, LuaHolder>("SpriteElement")
            .def(constructor<>())
            .def("GetAnimation", &SpriteElement::GetAnimation)
            .def("GetTexture", &SpriteElement::GetTexture)
            .def("SetAnimation", &setAnimation)
            .def("GetBlendColor", &SpriteElement::GetBlendColor)
            .def("SetBlendColor", &setBlendColor)
            .property("blendColor", &SpriteElement::GetBlendColor, &setBlendColor)
            .def("GetBlendMode", &SpriteElement::GetBlendMode)
            .def("SetBlendMode", &SpriteElement::SetBlendMode)
            .property("blendMode", &SpriteElement::GetBlendMode, &SpriteElement::SetBlendMode)
            .def("GetHitTestBoundsOnly", &SpriteElement::GetHitTestBoundsOnly)
            .def("SetHitTestBoundsOnly", &SpriteElement::SetHitTestBoundsOnly)
            .property("hitTestBoundsOnly", &SpriteElement::GetHitTestBoundsOnly,
                      &SpriteElement::SetHitTestBoundsOnly),
        def("CreateSprite", &CreateSprite)
    ];
}

}  // namespace wf
