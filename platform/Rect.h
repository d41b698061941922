#pragma once
// ph::Rect_t<T>: an axis-aligned rectangle made of an origin and a size (x, y, width, height).

#include "platform/Vector.h"

#include <algorithm>

namespace ph {

template <class T>
struct Rect_t {
    Vector<T> origin;
    Vector<T> size;

    constexpr Rect_t() = default;
    constexpr Rect_t(T x, T y, T width, T height) : origin(x, y), size(width, height) {}
    constexpr Rect_t(const Vector<T>& o, const Vector<T>& s) : origin(o), size(s) {}

    constexpr T minX() const { return origin.x; }
    constexpr T minY() const { return origin.y; }
    constexpr T maxX() const { return origin.x + size.x; }
    constexpr T maxY() const { return origin.y + size.y; }

    // All four edges count as inside.
    constexpr bool containsPoint(const Vector<T>& p) const
    {
        return origin.x <= p.x && p.x <= origin.x + size.x && origin.y <= p.y &&
               p.y <= origin.y + size.y;
    }

    constexpr Vector<T> getCenter() const
    {
        return Vector<T>(origin.x + size.x / 2, origin.y + size.y / 2);
    }

    // A rectangle of zero width and height stands for "no limit": intersecting with it gives
    // the other rectangle. Rectangles that only touch give a zero-width or zero-height
    // rectangle at the shared edge; disjoint ones give (0, 0, 0, 0).
    Rect_t intersect(const Rect_t& o) const
    {
        if (size.x == 0 && size.y == 0)
            return o;
        if (o.size.x == 0 && o.size.y == 0)
            return *this;
        const T x = std::max(origin.x, o.origin.x);
        const T w = std::min(origin.x + size.x, o.origin.x + o.size.x) - x;
        const T y = std::max(origin.y, o.origin.y);
        const T h = std::min(origin.y + size.y, o.origin.y + o.size.y) - y;
        if (w >= 0 && h >= 0)
            return Rect_t(x, y, w, h);
        return Rect_t(0, 0, 0, 0);
    }

    constexpr bool operator==(const Rect_t& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect_t& o) const { return !(*this == o); }
};

using Rectf = Rect_t<float>;

// The empty rectangle.
inline constexpr Rect_t<float> zeroRect{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace ph
