#pragma once
// How script numbers become C++ integers: the converter of every integral parameter (int,
// unsigned, short, long, long long, char and their unsigned forms) of every bound function.
//
// A Lua number is a double. luabind would truncate it into the parameter's type, so 3.5 became
// 3, and infinities, NaN and numbers beyond the type's range came out as whatever the
// conversion made of them (an index of math.huge or 2^53 picked element 0). Here a number
// reaches the function only when it is an integer inside the range of the parameter's type;
// any other is a script error naming the function, the argument and the number received:
//   bad argument #1 to 'get' (integer from -2147483648 to 2147483647 expected, got 3.5)
// Overload resolution is unchanged: every number matches an integral parameter as before, and
// the check comes when the chosen overload converts its arguments.
//
// Values that C++ takes from Lua outside a call (object_cast, results of call_function) fail
// as any other impossible cast does (luabind::cast_failed, or nothing from object_cast_nothrow).
//
// The build includes this header ahead of every unit that can reach luabind (the dep::luabind
// target in cmake/Dependencies.cmake), so every unit converts integers with these
// specialisations and none with luabind's own. It is header-only, so units outside the script
// API use it without linking it.

#include "script_api/RunningFunction.h"

#include <lua.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/error.hpp>
#include <luabind/typeid.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <typeinfo>

namespace wf {

namespace integer_detail {

// n is an integer that T holds exactly.
template <class T>
bool fits(lua_Number n)
{
    // NaN and fractions fail the first test, infinities the range test.
    if (!(n == std::floor(n)))
        return false;
    // 2^digits and its negative are exact doubles for every integral type; the range is
    // [-2^digits, 2^digits) when T is signed, [0, 2^digits) when not.
    const lua_Number limit = std::ldexp(lua_Number(1), std::numeric_limits<T>::digits);
    const lua_Number low = std::numeric_limits<T>::is_signed ? -limit : lua_Number(0);
    return n >= low && n < limit;
}

template <class T>
std::string expected()
{
    return "integer from " + std::to_string(+std::numeric_limits<T>::min()) + " to " +
           std::to_string(+std::numeric_limits<T>::max()) + " expected";
}

// The shortest text that reads back as n.
inline std::string numberText(lua_Number n)
{
    if (std::isnan(n))
        return "nan";
    if (std::isinf(n))
        return n > 0 ? "inf" : "-inf";
    char text[40];
    for (int digits = 14; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, n);
        if (std::strtod(text, nullptr) == n)
            break;
    }
    return text;
}

// Raises the script error about the number at stack index `index` of the running call.
[[noreturn]] inline void rejectArgument(lua_State* L, int index, lua_Number n, const std::string& expected)
{
    const RunningFunction running = RunningFunction::of(L);
    const std::string name = running.name.empty() ? "?" : running.name;
    std::string message;
    if (running.property) {
        message = "bad value for property '" + name + "'";
    } else {
        // As the script counts them: neither the object of a method call nor the instance
        // that a constructor fills is one of the arguments it wrote.
        const int position = (running.calledAsMethod || running.constructing) && index > 1 ? index - 1 : index;
        message = "bad argument #" + std::to_string(position) + " to '" + name + "'";
    }
    message += " (" + expected + ", got " + numberText(n) + ")";
    lua_pushlstring(L, message.data(), message.size());
    // The message is on top of the stack: luabind's call raises it as the Lua error.
    throw luabind::error(L);
}

}  // namespace integer_detail

// Arguments of a call sit at positive stack indices; a value that luabind fetches for C++
// (object_cast, the result of call_function) is on top, at a negative one.
template <class T>
struct IntegerConverter : luabind::native_converter_base<T, IntegerConverter<T>> {
    static int compute_score(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TNUMBER)
            return -1;
        // An argument matches as any number did; the value is checked once its overload is
        // chosen. A fetched value that does not fit is a failed cast.
        return index > 0 || integer_detail::fits<T>(lua_tonumber(L, index)) ? 0 : -1;
    }

    T from(lua_State* L, int index)
    {
        const lua_Number n = lua_tonumber(L, index);
        if (!integer_detail::fits<T>(n)) {
            if (index > 0)
                integer_detail::rejectArgument(L, index, n, integer_detail::expected<T>());
            throw luabind::cast_failed(L, typeid(T));
        }
        return static_cast<T>(n);
    }

    void to(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

}  // namespace wf

namespace luabind {

// luabind asks for the converter of the type itself, of its const form and of a const
// reference to it.
#define HALVEX_INTEGER_CONVERTER(T)                                      \
    template <>                                                          \
    struct default_converter<T> : wf::IntegerConverter<T> {};            \
    template <>                                                          \
    struct default_converter<T const> : wf::IntegerConverter<T> {};      \
    template <>                                                          \
    struct default_converter<T const&> : wf::IntegerConverter<T> {};

HALVEX_INTEGER_CONVERTER(char)
HALVEX_INTEGER_CONVERTER(signed char)
HALVEX_INTEGER_CONVERTER(unsigned char)
HALVEX_INTEGER_CONVERTER(short)
HALVEX_INTEGER_CONVERTER(unsigned short)
HALVEX_INTEGER_CONVERTER(int)
HALVEX_INTEGER_CONVERTER(unsigned int)
HALVEX_INTEGER_CONVERTER(long)
HALVEX_INTEGER_CONVERTER(unsigned long)
HALVEX_INTEGER_CONVERTER(long long)
HALVEX_INTEGER_CONVERTER(unsigned long long)

#undef HALVEX_INTEGER_CONVERTER

}  // namespace luabind
