#pragma once
// Script registration of the class "Cursor" (angle, name, image) and of the global factory
// CreateCursorByTextureName.

#include "platform/String.h"

struct lua_State;

namespace wf {

class Cursor;

// A new autoreleased cursor with that name and an image made from the texture name; null when
// either string is empty. A texture that cannot be loaded still gives a cursor (its image has
// no texture).
Cursor* CreateCursorByTextureName(const ph::string& name, const ph::string& textureName);

void bindCursor(lua_State* L);

}  // namespace wf
