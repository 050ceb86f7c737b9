/*
 * Pins down the arithmetic and the decimal text of 128-bit money counts. Sums and products stop at
 * the largest count and differences stop at zero, so nothing wraps around. Text must survive a
 * round trip up to 2^128 - 1, and prices computed in double are rounded and clamped into the same
 * range.
 */
#include "sim/base/money.hpp"

#include <gtest/gtest.h>

#include <cmath>

using money::Money;
using money::u128;
using money::U128_MAX;

TEST(Money, AdditionAndMultiplicationSaturateAtTheLargestCount) {
    EXPECT_EQ(Money::max() + Money{1}, Money::max());
    EXPECT_EQ(Money{U128_MAX - 1} + Money{1}, Money::max());
    // This is 2^127 times 2, exactly one past the largest count.
    EXPECT_EQ(Money{U128_MAX / 2 + 1} * Money{2}, Money::max());
    EXPECT_EQ(Money{7} * Money{6}, Money{42});
    EXPECT_EQ(Money{3} - Money{5}, Money{0});
}

TEST(Money, DecimalTextRoundTripsAtTheEdges) {
    struct Case {
        const char* text;
        u128 value;
    };
    const Case cases[] = {
        {"0", 0},
        {"1", 1},
        {"18446744073709551616", static_cast<u128>(1) << 64},
        {"340282366920938463463374607431768211455", U128_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(money::to_string(c.value), c.text);
        ASSERT_TRUE(money::parse(c.text));
        EXPECT_TRUE(*money::parse(c.text) == c.value);
    }
    EXPECT_EQ(money::to_string(U128_MAX).size(), 39u);
}

TEST(Money, DecimalTextRefusesWhatIsNotACount) {
    // The last entry is 2^128, one more than fits.
    for (const char* bad : {"", "-1", "1_000", " 1", "12a", "340282366920938463463374607431768211456"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(money::parse(bad));
    }
}

TEST(Money, GrownPricesRoundHalvesAwayFromZeroAndAreAtLeastOne) {
    EXPECT_TRUE(money::grown(10.0, 1.5, 1.0) == 15);
    EXPECT_TRUE(money::grown(5.0, 1.5, 1.0) == 8);  // 7.5 rounds up
    EXPECT_TRUE(money::grown(0.2, 1.0, 3.0) == 1);  // raised to 1
    // The double overflows to infinity before it is converted.
    EXPECT_TRUE(money::grown(1e300, 1e10, 3.0) == U128_MAX);
    EXPECT_TRUE(money::from_double(std::nan("")) == 0);
    EXPECT_TRUE(money::from_double(-3.0) == 0);
}
