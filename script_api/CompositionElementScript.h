#pragma once
// Script registration of the class "CompositionElement" (base "SpriteElement", no constructor)
// and of the factory CreateCompositionElement.

#include "platform/String.h"

struct lua_State;

namespace wf {

class CompositionElement;

void bindCompositionElement(lua_State* L);

// A composition element over a new animation of the named texture, handed to the current
// autorelease pool.
CompositionElement* CreateCompositionElement(const ph::string& textureName);

}  // namespace wf
