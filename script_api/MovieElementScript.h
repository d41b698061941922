#pragma once
// Script registration of the class "MovieElement" (base "SpriteElement", no constructor) and
// of its factory CreateMovie.

struct lua_State;

namespace wf {

class MovieElement;

void bindMovieElement(lua_State* L);

// A new, idle movie element. Not autoreleased: it lives until a script gives its creation
// reference up (Release, Autorelease) or something else takes and drops one.
MovieElement* CreateMovie();

}  // namespace wf
