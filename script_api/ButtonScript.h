#pragma once
// Script registration of the class "wfButton" (base "GUIControl"), with its constructor
// wfButton(name, textureName), and of the global factory CreateButton.

#include "platform/String.h"

struct lua_State;

namespace wf {

class Button;

// The same button as the constructor makes, autoreleased.
Button* CreateButton(const ph::string& name, const ph::string& textureName);
void bindButton(lua_State* L);

}  // namespace wf
