#pragma once
// Script registration of the classes "RefCounter" (AddRef, Release, Autorelease) and "Object"
// (name, order, visibility, pause, parent links, tostring).

#include "platform/String.h"

struct lua_State;

namespace wf {

class Object;

void bindObject(lua_State* L);

// "Object " followed by the address in upper-case hexadecimal, as many digits as a pointer has
// (eight on a 32-bit build).
ph::string objectDescription(const Object& object);

}  // namespace wf
