#pragma once
// Script registration of the classes "Sprite" (base "RefCounter") and "Animation" (base
// "Sprite") and of the animation factories CreateAnimationByTextureName, Animation and
// CreateAnimation. The global "Animation" is the factory: it replaces the class's entry in the
// global table (objects are still seen as "Animation").

#include "platform/Pointer.h"
#include "platform/String.h"

struct lua_State;

namespace pr {
class Animation;
}

namespace wf {

void bindSpriteAndAnimation(lua_State* L);

// A grid animation over the cached texture of that name (none when the name gives no texture),
// handed to the current autorelease pool.
pr::Animation* CreateAnimation(const ph::string& textureName, float x, float y, float w, float h, int frames,
                               float fps);
// The whole image as one frame, owned by the returned pointer (not autoreleased): a Lua value
// made from it owns the animation.
ph::Pointer<pr::Animation> CreateAnimationByTextureName(const ph::string& textureName);

}  // namespace wf
