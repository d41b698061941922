#pragma once
// ph::Vector<T>: a 2D value (positions, sizes, offsets, scale pairs).

namespace ph {

template <class T>
struct Vector {
    T x{};
    T y{};

    constexpr Vector() = default;
    constexpr Vector(T x_, T y_) : x(x_), y(y_) {}

    constexpr Vector operator-() const { return Vector(-x, -y); }
    constexpr Vector operator+(const Vector& o) const { return Vector(x + o.x, y + o.y); }
    constexpr Vector operator-(const Vector& o) const { return Vector(x - o.x, y - o.y); }
    constexpr Vector operator*(T s) const { return Vector(x * s, y * s); }
    constexpr Vector operator/(T s) const { return Vector(x / s, y / s); }
    Vector& operator+=(const Vector& o) { x += o.x; y += o.y; return *this; }
    Vector& operator-=(const Vector& o) { x -= o.x; y -= o.y; return *this; }
    Vector& operator*=(T s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector& o) const { return !(*this == o); }
};

// The component-wise quotient (b.x / a.x, b.y / a.y): turns window coordinates into logical ones.
template <class T>
constexpr Vector<T> divideComponents(const Vector<T>& a, const Vector<T>& b)
{
    return Vector<T>(b.x / a.x, b.y / a.y);
}

using Vectorf = Vector<float>;

}  // namespace ph
