#pragma once
// Script registration of the class "ProgressBar" (base "GUIControl") and of the global factory
// CreateProgressBar.

struct lua_State;

namespace wf {

class ProgressBar;

ProgressBar* CreateProgressBar();
void bindProgressBar(lua_State* L);

}  // namespace wf
