#pragma once
// Script registration of the geometry value types "Point" (ph::Vector<float>) and "Rect"
// (ph::Rect_t<float>), and of the globals TableToDWORD and TestPointInRect.

#include <cstdint>

struct lua_State;

namespace luabind {
namespace adl {
class object;
}
using adl::object;
}  // namespace luabind

namespace wf {

void bindGeometry(lua_State* L);

// A colour table {r = .., g = .., b = .., a = ..} packed as a * 2^24 + r * 2^16 + g * 2^8 + b
// in 32-bit arithmetic (components are neither clamped nor masked). Anything that is not a
// table with numeric r, g and b gives 0xFFFFFFFF; a missing or non-numeric a counts as 255.
unsigned long TableToDWORD(const luabind::object& value);

// x <= px <= x + width and y <= py <= y + height (edges inside), in single precision.
bool TestPointInRect(float px, float py, float x, float y, float width, float height);

}  // namespace wf
