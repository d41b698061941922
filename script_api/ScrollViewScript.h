#pragma once
// Script registration of the class "ScrollView" (base "GUIControl") and of the global factory
// CreateScrollView.

struct lua_State;

namespace wf {

class ScrollView;

ScrollView* CreateScrollView();
void bindScrollView(lua_State* L);

}  // namespace wf
