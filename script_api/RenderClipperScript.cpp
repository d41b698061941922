/*
 * Makes the clipping rectangle operations callable from Lua on any registered class that lists
 * RenderClipper as a base; such classes must be registered after it.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/RenderClipperScript.h"

#include "render/RenderClipper.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// nil has no rectangle to copy: nothing changes.
void assignClippingRect(pr::RenderClipper& self, pr::RenderClipper* other)
{
    // Null is passed on without a requireObject check, so nil raises no argument error here.
    self.AssignClippingRect(other);
}

}  // namespace

void bindRenderClipper(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<pr::RenderClipper>("RenderClipper")
            .def("SetClippingRect", &pr::RenderClipper::SetClippingRect)
            .def("ResetClippingRect", &pr::RenderClipper::ResetClippingRect)
            .def("AssignClippingRect", &assignClippingRect)
    ];
}

}  // namespace wf
