#pragma once
// Script registration of the class "Slider" (base "ProgressBar") and of the global factory
// CreateSlider.

struct lua_State;

namespace wf {

class Slider;

Slider* CreateSlider();
void bindSlider(lua_State* L);

}  // namespace wf
