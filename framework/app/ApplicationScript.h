#pragma once
// The script API of the application: the Lua class "Application" (base "CompositeObject") and
// the global functions GetApplication, GetMousePosX, GetMousePosY, SetMousePos, DoFile,
// SetScreenEffect, SetScreenExeption, SetMaskStencil, GetMaskStencilSpriteEl,
// GetAnimForScreenEffect and IsOpenGL.

struct lua_State;

namespace wf {

// Registers the class and the globals; needs "CompositeObject" registered first. True.
bool bindApplication(lua_State* L);

}  // namespace wf
