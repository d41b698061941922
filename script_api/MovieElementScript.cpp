/*
 * Lets Lua scripts create movie elements and control their playback, repeat and volume, with every
 * method bound directly to MovieElement.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/MovieElementScript.h"

#include "framework/media/MovieElement.h"
#include "framework/scene/SpriteElement.h"

#include <luabind/luabind.hpp>

namespace wf {

MovieElement* CreateMovie()
{
    return new MovieElement;
}

void bindMovieElement(lua_State* L)
{
    using namespace luabind;
    // luabind looks up the base while registering a derived class, so SpriteElement must already
    // be registered in this Lua state when this runs.
    module(L)[
        // "Stop" and "Go" come from "Object" and reach the element's own overrides.
        class_<MovieElement, bases<SpriteElement>>("MovieElement")
            .def("PlayMovie", &MovieElement::PlayMovie)
            .def("StopMovie", &MovieElement::StopMovie)
            .def("IsPlaying", &MovieElement::IsPlaying)
            .def("SetRepeat", &MovieElement::SetRepeat)
            .def("setVolume", &MovieElement::setVolume),
        def("CreateMovie", &CreateMovie)
    ];
}

}  // namespace wf
