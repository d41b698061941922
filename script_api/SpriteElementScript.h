#pragma once
// Script registration of the class "SpriteElement" (base "Element", constructor
// SpriteElement() with a ph::Pointer holder) and of the factory CreateSprite.

struct lua_State;

namespace wf {

class SpriteElement;

void bindSpriteElement(lua_State* L);

// A new sprite element without animation, handed to the current autorelease pool.
SpriteElement* CreateSprite();

}  // namespace wf
