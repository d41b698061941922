#pragma once
// Script registration of the class "GUIControl" (bases "Element" and "RenderClipper"): the
// rectangle, tag, actions, enabled bit, sounds, attributes, key equivalent and hover cursor
// shared by the framework's controls. No constructor and no factory of its own.

struct lua_State;

namespace wf {

void bindGUIControl(lua_State* L);

}  // namespace wf
