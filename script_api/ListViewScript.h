#pragma once
// Script registration of the class "ListView" (base "GUIControl") and of the global factory
// CreateListView.

struct lua_State;

namespace wf {

class ListView;

ListView* CreateListView();
void bindListView(lua_State* L);

}  // namespace wf
