/*
 * Checks numbers that scripts pass in and hands them back unchanged, so a check can stand inside
 * an expression. A value that fails goes through refuse, which throws a script error with the
 * function, the argument, what was expected and what arrived.
 */
#include "game_framework/NumberArguments.h"

#include "script_api/ScriptArguments.h"

#include <cmath>
#include <cstdio>

namespace gf {

namespace {

// Never returns, so code after a failed check can rely on the value.
[[noreturn]] void refuse(const char* function, const char* argument, const ph::string& expected,
                         const ph::string& got)
{
    throw wf::ScriptArgumentError(function, argument, expected.c_str(), got.c_str());
}

bool inRange(float value, float low, float high)
{
    // False for NaN as well.
    return value >= low && value <= high;
}

}  // namespace

ph::string describeNumber(float value)
{
    // Lua's 0/0 is a NaN with the sign bit set, which printf would show as "-nan".
    if (std::isnan(value))
        return "nan";
    char text[32];
    // Nine significant digits tell any two floats apart: 0.1f shows as 0.100000001. The longest
    // such text fits easily in 32 characters.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

float requireFinite(const char* function, const char* argument, float value)
{
    if (!std::isfinite(value))
        refuse(function, argument, "finite number", describeNumber(value));
    return value;
}

float requireInRange(const char* function, const char* argument, float value, float low, float high)
{
    if (!inRange(value, low, high))
        refuse(function, argument, "number from " + describeNumber(low) + " to " + describeNumber(high),
               describeNumber(value));
    return value;
}

const ph::Vector<float>& requirePointInRange(const char* function, const char* argument,
                                             const ph::Vector<float>& point, float limit)
{
    // Both coordinates are checked before the error is built, so the message shows the whole
    // point.
    if (!inRange(point.x, -limit, limit) || !inRange(point.y, -limit, limit))
        refuse(function, argument,
               "point with coordinates from " + describeNumber(-limit) + " to " + describeNumber(limit),
               "(" + describeNumber(point.x) + ", " + describeNumber(point.y) + ")");
    return point;
}

}  // namespace gf
