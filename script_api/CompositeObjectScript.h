#pragma once
// Script registration of the class "CompositeObject" (base "Object"): Add, Remove and
// GetChildByName.

struct lua_State;

namespace wf {

void bindCompositeObject(lua_State* L);

}  // namespace wf
