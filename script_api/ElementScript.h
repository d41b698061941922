#pragma once
// Script registration of the class "Element" (base "CompositeObject"): placement, scale, angle,
// opacity, mouse and opacity flags, hot spot and links, each getter/setter pair also as a
// property.

struct lua_State;

namespace wf {

void bindElement(lua_State* L);

}  // namespace wf
