/*
 * Pins the noise functions to known values, so that a change in the arithmetic shows up at once.
 * The tests build up as the functions do: integer noise first, then its blend with both
 * neighbours, then the sum over octaves.
 */
#include "game_framework/Noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(NoiseTest, IntegerNoiseGoldenValues)
{
    // At 0 just the constant term is left, which can be worked out by hand.
    EXPECT_DOUBLE_EQ(gf::noise1D(0), 1.0 - 1376312589.0 / 1073741824.0);
    EXPECT_NEAR(gf::noise1D(0), -0.28179, 1e-5);
    // Both ends of the integer range are included and must give the same value.
    const struct {
        std::int32_t n;
        double expected;
    } cases[] = {
        {1, -0.30046474281698465},
        {-1, -0.2817909838631749},
        {2, -0.3194765327498317},
        {57, 0.22352086659520864},
        {1000, 0.6042823446914554},
        {-123456, 0.359222206287086},
        {std::numeric_limits<std::int32_t>::max(), 0.16327737551182508},
        {std::numeric_limits<std::int32_t>::min(), 0.16327737551182508},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(gf::noise1D(c.n), c.expected) << c.n;
}

TEST(NoiseTest, SmoothNoiseBlendsNeighbours)
{
    EXPECT_DOUBLE_EQ(gf::smoothNoise(0), -0.28645942360162735);
    EXPECT_DOUBLE_EQ(gf::smoothNoise(10), -0.5251487623900175);
    // The weights are 1/4, 1/2 and 1/4, so they add up to 1.
    EXPECT_DOUBLE_EQ(gf::smoothNoise(1), gf::noise1D(0) * 0.25 + gf::noise1D(1) * 0.5 + gf::noise1D(2) * 0.25);
}

TEST(NoiseTest, OctaveNoiseGoldenValues)
{
    // Octaves are weighted by rising powers of the persistence, starting with the first: 0.5 +
    // 0.25 + 0.125 = 0.875 for three. A fractional count is cut down, and zero or fewer gives 0.
    const struct {
        double x, base, persistence, octaves, expected;
    } cases[] = {
        {0, 2, 0.5, 3, -0.25065199565142393},   // 0.875 of smoothNoise(0)
        {0.3, 2, 0.5, 3, -0.26449309892486783},
        {1.75, 1.5, 0.5, 3, -0.3062201538905356},
        {-2.2, 2, 0.5, 3, -0.39384584325598554},
        {0.5, 2, 0.5, 1, -0.150274625280872},
        {0.5, 2, 0.5, 2.5, -0.27521155739668757},  // octaves 1 and 2
        {0.5, 2, 0.5, 0, 0.0},
        {0.5, 2, 0.5, -3, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(gf::noise1D(c.x, c.base, c.persistence, c.octaves), c.expected, 1e-12) << c.x;
        // Pure: the same arguments give the same result.
        EXPECT_EQ(gf::noise1D(c.x, c.base, c.persistence, c.octaves),
                  gf::noise1D(c.x, c.base, c.persistence, c.octaves));
    }
    // Far outside the integer range the lattice wraps instead of overflowing.
    const double far = gf::noise1D(1e30, 2, 0.5, 3);
    EXPECT_GE(far, -1.0);
    EXPECT_LE(far, 1.0);
    // A NaN position is treated as 0.
    EXPECT_EQ(gf::noise1D(std::numeric_limits<double>::quiet_NaN(), 2, 0.5, 3), gf::noise1D(0, 2, 0.5, 3));
}

}  // namespace
