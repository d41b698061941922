#pragma once
// Script registration of the class "GUIElement" (base "Element"): bounds, actions, the enabled
// bit and the hover cursor of the game's widgets. No constructor and no factory: only the
// widgets derived from it are made.

struct lua_State;

namespace wf {

void bindGUIElement(lua_State* L);

}  // namespace wf
