#pragma once
// Script registration of the class "RenderClipper" (no base): SetClippingRect,
// ResetClippingRect and AssignClippingRect. Its methods reach scripts through the classes
// that list it as a base.

struct lua_State;

namespace wf {

void bindRenderClipper(lua_State* L);

}  // namespace wf
