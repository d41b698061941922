#pragma once
// One-dimensional value noise: the gusts of the cloth's wind.
//
// The integer noise of n is a hash of n mapped to (-1, 1]; smoothNoise blends it with its two
// neighbours; the octave form sums linearly interpolated smooth noise at the frequencies
// base^1, base^2, ... weighted by persistence^1, persistence^2, ... All are pure functions.

#include <cstdint>

namespace gf {

// 1 - v / 2^30, where v is the low 31 bits of a polynomial hash of n (wrapping 32-bit
// arithmetic); a value in (-1, 1].
double noise1D(std::int32_t n);

// noise1D(n - 1) / 4 + noise1D(n) / 2 + noise1D(n + 1) / 4.
double smoothNoise(std::int32_t n);

// The sum over the octaves i = 1, 2, ... while i < octaves + 1 of persistence^i times the smooth
// noise at base^i * x, linearly interpolated between neighbouring integers. 0 when octaves <= 0.
double noise1D(double x, double base, double persistence, double octaves);

}  // namespace gf
