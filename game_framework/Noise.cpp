#include "game_framework/Noise.h"

#include <cmath>

namespace gf {

namespace {

// The integer lattice point at or below t, wrapped into the 32-bit range so that any finite
// input has a well-defined neighbour pair; NaN and infinities give 0.
std::int32_t latticePoint(double t)
{
    const double k = std::floor(t);
    if (!std::isfinite(k))
        return 0;
    const double wrapped = std::fmod(k, 4294967296.0);
    const std::int64_t whole = static_cast<std::int64_t>(wrapped);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

}  // namespace

double noise1D(std::int32_t n)
{
    // Arithmetic shift of the signed value, then unsigned arithmetic, which wraps.
    const std::uint32_t h = static_cast<std::uint32_t>(n ^ (n >> 13));
    const std::uint32_t v = (h * (h * h * 60493u + 19990303u) - 771171059u) & 0x7FFFFFFFu;
    return 1.0 - static_cast<double>(v) / 1073741824.0;
}

double smoothNoise(std::int32_t n)
{
    // Neighbours wrap as the hash's own arithmetic does.
    const std::int32_t before = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1u);
    const std::int32_t after = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
    return noise1D(before) * 0.25 + noise1D(n) * 0.5 + noise1D(after) * 0.25;
}

double noise1D(double x, double base, double persistence, double octaves)
{
    double total = 0.0;
    for (int i = 1; i < octaves + 1; ++i) {
        const double f = std::pow(base, i);
        const double t = f * x;
        const std::int32_t k = latticePoint(t);
        const std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) + 1u);
        double s = t - std::floor(t);
        if (!std::isfinite(s))
            s = 0.0;
        total += std::pow(persistence, i) * (smoothNoise(k) * (1.0 - s) + smoothNoise(next) * s);
    }
    return total;
}

}  // namespace gf
