/*
 * Gives scripts rectangles, points, a colour packer and a hit test. For packing, a table's r, g, b
 * and optional a are read one by one through component and joined into a single 32-bit number.
 * Input that cannot be packed yields white rather than an error.
 */
#include "framework/app/LuaPointer.h"

#include "script_api/GeometryScript.h"

#include "platform/Rect.h"
#include "platform/Vector.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cmath>

namespace wf {

namespace {

using Point = ph::Vector<float>;
using Rect = ph::Rect_t<float>;

float rectMinX(const Rect& r) { return r.minX(); }
float rectMinY(const Rect& r) { return r.minY(); }
float rectMaxX(const Rect& r) { return r.maxX(); }
float rectMaxY(const Rect& r) { return r.maxY(); }
float rectWidth(const Rect& r) { return r.size.x; }
float rectHeight(const Rect& r) { return r.size.y; }

// A field of the table as an integer taken modulo 2^32, so that the packing below wraps like
// 32-bit arithmetic whatever the number is (the fraction is cut off, as Lua does).
bool component(const luabind::object& table, const char* key, std::uint32_t& out)
{
    const luabind::object field = table[key];
    if (luabind::type(field) != LUA_TNUMBER)
        return false;
    double n = std::trunc(luabind::object_cast<double>(field));
    // NaN and infinity count as a present field of value 0, so they do not trigger the white
    // fallback.
    if (!std::isfinite(n)) {
        out = 0;
        return true;
    }
    n = std::fmod(n, 4294967296.0);
    // fmod keeps the sign of its input: -1 stays -1 and becomes 4294967295 here, which brings it
    // into the range the unsigned cast needs.
    if (n < 0)
        n += 4294967296.0;
    out = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

unsigned long TableToDWORD(const luabind::object& value)
{
    const unsigned long white = 0xFFFFFFFFul;
    if (luabind::type(value) != LUA_TTABLE)
        return white;
    std::uint32_t r = 0, g = 0, b = 0, a = 0;
    if (!component(value, "r", r) || !component(value, "g", g) || !component(value, "b", b))
        return white;
    // Alpha alone may be left out, and then the colour is opaque.
    if (!component(value, "a", a))
        a = 255;
    // Components are added without clamping: r 255, g 128, b 0 and no alpha give 0xFFFF8000,
    // whereas r 256 carries 1 into the alpha byte.
    const std::uint32_t packed = a * 0x1000000u + r * 0x10000u + g * 0x100u + b;
    return packed;
}

bool TestPointInRect(float px, float py, float x, float y, float width, float height)
{
    // Both edges count as inside: with x 10 and width 20, px 10 and px 30 both hit. A width of -5
    // puts right at 5, below x, so no point matches.
    const float right = x + width;
    const float bottom = y + height;
    return x <= px && px <= right && y <= py && py <= bottom;
}

void bindGeometry(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<Rect>("Rect")
            .def_readwrite("origin", &Rect::origin)
            .def_readwrite("size", &Rect::size)
            .property("minX", &rectMinX)
            .property("minY", &rectMinY)
            .property("maxX", &rectMaxX)
            .property("maxY", &rectMaxY)
            .property("width", &rectWidth)
            .property("height", &rectHeight),
        class_<Point>("Point")
            .def(constructor<float, float>())
            .def_readwrite("x", &Point::x)
            .def_readwrite("y", &Point::y),
        def("TableToDWORD", &TableToDWORD),
        def("TestPointInRect", &TestPointInRect)
    ];
}

}  // namespace wf
