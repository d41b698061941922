#pragma once
// ph::AffineTransform: a 2D affine transform (a, b, c, d, tx, ty). A point (x, y) maps to
// (a*x + c*y + tx, b*x + d*y + ty). Angles are in radians.

#include "platform/Vector.h"

#include <cmath>

namespace ph {

struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    static constexpr AffineTransform identity() { return AffineTransform(); }

    // this := this followed by other (the result applies this first, then other).
    AffineTransform& concat(const AffineTransform& o)
    {
        const float na = a * o.a + b * o.c;
        const float nb = a * o.b + b * o.d;
        const float nc = c * o.a + d * o.c;
        const float nd = c * o.b + d * o.d;
        const float ntx = tx * o.a + ty * o.c + o.tx;
        const float nty = tx * o.b + ty * o.d + o.ty;
        a = na; b = nb; c = nc; d = nd; tx = ntx; ty = nty;
        return *this;
    }

    AffineTransform& scale(float sx, float sy) { return concat(AffineTransform(sx, 0, 0, sy, 0, 0)); }
    AffineTransform& translate(float x, float y) { return concat(AffineTransform(1, 0, 0, 1, x, y)); }
    AffineTransform& rotate(float angle)
    {
        const float cs = static_cast<float>(std::cos(static_cast<double>(angle)));
        const float sn = static_cast<float>(std::sin(static_cast<double>(angle)));
        return concat(AffineTransform(cs, sn, -sn, cs, 0, 0));
    }

    // The inverse of `in`. The determinant is not tested: callers invert transforms built from
    // non-zero scales; a singular one gives infinite or undefined values.
    static AffineTransform invert(const AffineTransform& in)
    {
        const float k = 1.0f / (in.a * in.d - in.b * in.c);
        return AffineTransform(in.d * k, -in.b * k, -in.c * k, in.a * k,
                               (in.c * in.ty - in.d * in.tx) * k, (in.b * in.tx - in.a * in.ty) * k);
    }
    AffineTransform inverted() const { return invert(*this); }

    Vector<float> apply(const Vector<float>& p) const
    {
        return Vector<float>(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
    }

    // Transforms four corner points in place.
    void applyToQuad(Vector<float>* points) const
    {
        for (int i = 0; i < 4; ++i)
            points[i] = apply(points[i]);
    }

    bool operator==(const AffineTransform& o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    bool operator!=(const AffineTransform& o) const { return !(*this == o); }
};

}  // namespace ph
