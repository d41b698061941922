#pragma once
// Checks of the numbers that scripts hand to the effects. A float parameter takes any Lua number,
// NaN and the infinities included (and a double too large for a float arrives as an infinity);
// the physics cannot work with them: Box2D ends the program on a non-finite body position, and
// a NaN that reaches the solver spreads through the whole world and slows every step down. Such
// values are refused where they enter, with a script error naming the argument.
//
// Physical values (pixels, metres per second squared, densities, frequencies, damping) are also
// bounded by maxPhysicalValue: the physics multiplies them with each other (a mass by the square
// of a spring's angular frequency, a leaf's mass by the gravity, a distance by itself), and the
// bound keeps every such product far inside the float range. It is far beyond any value a scene
// needs: 10 km in pixels, 100 000 g.

#include "platform/String.h"
#include "platform/Vector.h"

namespace gf {

constexpr float maxPhysicalValue = 1.0e6f;

// The number as a script error shows it: "nan", "inf", "-inf" or the shortest exact form.
ph::string describeNumber(float value);

// The value when it is finite, else a wf::ScriptArgumentError
// "bad argument '<argument>' to '<function>' (finite number expected, got <value>)".
float requireFinite(const char* function, const char* argument, float value);

// The value when it lies in [low, high] (so it is finite), else
// "bad argument '<argument>' to '<function>' (number from <low> to <high> expected, got <value>)".
float requireInRange(const char* function, const char* argument, float value, float low, float high);

// The point when both coordinates lie in [-limit, limit], else "bad argument '<argument>' to
// '<function>' (point with coordinates from -<limit> to <limit> expected, got (<x>, <y>))".
const ph::Vector<float>& requirePointInRange(const char* function, const char* argument,
                                             const ph::Vector<float>& point, float limit = maxPhysicalValue);

}  // namespace gf
