#pragma once
// Script registration of the class "TextField" (base "GUIControl") and of the global factory
// CreateTextField.

struct lua_State;

namespace wf {

class TextField;

// A new autoreleased, empty text field in "SystemFont".
TextField* CreateTextField();

void bindTextField(lua_State* L);

}  // namespace wf
