#pragma once
// The credits: the script function FillCredits calls the methods of a script's credits object
// (addImage, addSpace, addTitle, addHeading2) with the game's credits, section by section.

#include <luabind/object.hpp>

// False without calling anything when credits is not a (full or light) userdata; false after
// the calls made so far when one of them fails; true when every call returned.
bool FillCredits(const luabind::object& credits);
