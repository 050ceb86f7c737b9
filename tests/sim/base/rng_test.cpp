/*
 * Pins exact generator outputs, zero-seed handling and float bounds, so changing the sequence
 * breaks these tests.
 */
#include "sim/base/rng.hpp"

#include <gtest/gtest.h>

TEST(Rng, OneDrawFromStateOneMatchesTheGenerator) {
    rng::Rng g{1};
    EXPECT_EQ(g.next(), 0x47E4CE4B896CDD1DULL);
    EXPECT_EQ(g.state, 0x2000001ULL);
}

TEST(Rng, AZeroSeedIsReplacedAndMixingIsReproducible) {
    EXPECT_EQ(rng::Rng::seeded(0).state, rng::GOLDEN);
    EXPECT_EQ(rng::mix(0, 0xD1B54A32D192ED03ULL), 0xD1B54A32D192ED03ULL);
    // Two zero inputs must still mix to a nonzero value.
    EXPECT_EQ(rng::mix(0, 0), rng::GOLDEN);
    rng::Rng a = rng::Rng::seeded(42), b = rng::Rng::seeded(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next());
}

TEST(Rng, UnitFloatsLieInTheHalfOpenInterval) {
    EXPECT_EQ(rng::unit(0), 0.0f);
    EXPECT_LT(rng::unit(~0ULL), 1.0f);
    // This is 1 - 2^-24, the largest float below 1; converting all 64 bits directly would round up
    // to 1.
    EXPECT_EQ(rng::unit(~0ULL), 16777215.0f / 16777216.0f);
}
