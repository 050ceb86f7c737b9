/*
 * Checks the money rules of the game: prices that grow by step, coin and potion drops, the
 * splitting of a drop into coin pieces, and prestige rewards. Amounts are 128-bit integers, and
 * most are compared as decimal text so that a failure shows readable numbers. Tables give worked
 * values and the edges of each rule, while a fixed pseudo-random series checks the splitting rules
 * over values of very different size. Saturation recurs throughout: prices, drops and points stop
 * at a maximum instead of wrapping.
 */
#include "sim/economy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "sim/money.hpp"
#include "sim/rng.hpp"

using money::u128;
using money::U128_MAX;

namespace {

// Turns an amount into decimal digits, which is how the tests compare and report values too wide
// for 64 bits.
std::string text(u128 v) { return money::to_string(v); }

std::string text(const std::vector<u128>& pieces) {
    std::string out = "[";
    for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? ", " : "") + text(pieces[i]);
    return out + "]";
}

// The start value is a u128 because std::accumulate adds in the type of its start value; a plain 0
// would add in int.
u128 sum(const std::vector<u128>& pieces) { return std::accumulate(pieces.begin(), pieces.end(), u128{0}); }

// A list of pieces written as runs: {{2500, 3}, {50, 10}} is three of 2500 then ten of 50.
std::vector<u128> runs(std::initializer_list<std::pair<u128, std::size_t>> parts) {
    std::vector<u128> out;
    // Runs are appended in the order given, so they must be written from the largest coin down to
    // match the order of a split.
    for (const auto& [denom, n] : parts) out.insert(out.end(), n, denom);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Grown prices

TEST(GrownPrices, RoundHalvesAwayFromZeroAreAtLeastOneAndStopGrowingAtTheCap) {
    struct Case {
        const char* what;
        u128 got;
        u128 want;
    };
    // A combo step multiplies the base of 10 by 1.14. Step 2 is 10 * 1.14 * 1.14 = 12.996, which
    // rounds to 13. The step count is capped at 2000, and 1.14^2000 is near 10^114, far above the
    // largest u128 at about 3.4 * 10^38, so that price saturates.
    const Case cases[] = {
        {"combo step 0", world::combo_price(0), 10},
        {"combo step 1 (11.4)", world::combo_price(1), 11},
        {"combo step 2 (12.996)", world::combo_price(2), 13},
        {"combo step 10", world::combo_price(10), 37},
        {"0.4 rounds to 0, raised to 1", world::grown_price(0.4, 0), 1},
        {"7.5 rounds up", world::grown_price(7.5, 0), 8},
        {"step 5000 prices as step 2000", world::combo_price(5000), world::combo_price(2000)},
        {"the largest count prices as 2000", world::grown_price_by(3.0, 1.5, 0xFFFFFFFFu),
         world::grown_price_by(3.0, 1.5, 2000)},
        {"1.14^2000 * 10 saturates", world::combo_price(2000), U128_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(c.got), text(c.want));
    }
    // Below the cap the exponent still counts: 1999 and 2000 differ for a slow growth.
    EXPECT_NE(text(world::grown_price_by(1.0, 1.01, 1999)), text(world::grown_price_by(1.0, 1.01, 2000)));
}

// ---------------------------------------------------------------------------------------------------
// Drops

TEST(CoinDrop, SpreadsTwentyPercentAroundTheStageMeanWithClampedRolls) {
    struct Case {
        std::uint32_t stage;
        float u;
        u128 want;
    };
    // The roll maps 0 to 80 percent of the mean and 1 to 120 percent. Stage 2 has a mean of 11.3,
    // so the ends are 9.04 and 13.56, rounded to 9 and 14. Rolls outside 0 to 1 are clamped, NaN
    // counts as 0, and stage 0 counts as stage 1.
    const Case cases[] = {
        {1, 0.5f, 10}, {1, 0.0f, 8},  {1, 1.0f, 12}, {0, 0.5f, 10}, {1, -3.0f, 8}, {1, 7.0f, 12},
        {1, NAN, 8},   {2, 0.0f, 9},  {2, 1.0f, 14},  // 9.04 and 13.56
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " u " << c.u);
        EXPECT_EQ(text(world::coin_drop(c.stage, c.u)), text(c.want));
    }
}

TEST(CoinDrop, ReachesTheLargestDropExactlyAndNeverPassesIt) {
    const u128 max = world::MAX_DROP;
    // The highest roll reaches the cap from stage 584 on, every roll from stage 587 on.
    EXPECT_LT(world::coin_drop(583, 1.0f), max);
    EXPECT_EQ(text(world::coin_drop(584, 1.0f)), text(max));
    EXPECT_LT(world::coin_drop(586, 0.0f), max);
    EXPECT_EQ(text(world::coin_drop(587, 0.0f)), text(max));
    // Far past the cap the roll no longer matters: even the lowest one gives the full maximum.
    for (float u : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(u);
        EXPECT_EQ(text(world::coin_drop(5000, u)), text(max));
        EXPECT_EQ(text(world::coin_drop(0xFFFFFFFFu, u)), text(max));
    }
    EXPECT_EQ(text(max), "95458828164010286408287448546250");
    // The cap exists as an integer and as a double. Both forms must agree, or a comparison in
    // floating point would stop at another amount than the integer one.
    EXPECT_EQ(money::to_double(max), world::MAX_DROP_F64);
}

TEST(CoinDrop, TheMeanGrowsByTheSinglePrecisionRateUpToTheCap) {
    EXPECT_EQ(world::coin_mean(1), 10.0);
    EXPECT_EQ(world::coin_mean(0), 10.0);
    // The factor is the float 1.13f widened to double. Writing 1.13 as a double would give a
    // slightly different mean.
    EXPECT_EQ(world::coin_mean(2), 10.0 * 1.1299999952316284);
    // Growth stops after 700 steps from stage 1, so stage 701 is the last one with a higher mean
    // than the stage before.
    EXPECT_NE(world::coin_mean(700), world::coin_mean(701));
    EXPECT_EQ(world::coin_mean(701), world::coin_mean(702));
    EXPECT_EQ(world::coin_mean(701), world::coin_mean(0xFFFFFFFFu));
}

TEST(PotionDrop, DoublesFromOneInTenToCertainty) {
    // The chance in thousandths is 100 doubled n times and cut at 1000: n = 3 gives 800, n = 4
    // would give 1600. Huge counts must stay at 1000, although doubling that often would overflow.
    const std::pair<std::size_t, std::uint32_t> cases[] = {{0, 100},  {1, 200},    {2, 400},  {3, 800},
                                                           {4, 1000}, {10, 1000}, {11, 1000}, {100, 1000},
                                                           {SIZE_MAX, 1000}};
    for (const auto& [n, want] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(world::potion_drop_permille(n), want);
    }
}

// ---------------------------------------------------------------------------------------------------
// Coin denominations

TEST(CoinDenominations, AValueBelongsToTheLargestDenominationItReaches) {
    // Pairs on both sides of a boundary show that it is inclusive: 2499 has index 3 and 2500 has
    // index 4. Zero reaches no coin and still gets index 0, and values above the largest coin stay
    // at index 20.
    const std::pair<u128, int> cases[] = {
        {0, 0},           {4, 0},          {5, 1},
        {9, 1},           {10, 2},         {2499, 3},
        {2500, 4},        {15624999999, 7}, {15625000000, 8},
        {world::COIN_DENOMS[20] - 1, 19}, {world::COIN_DENOMS[20], 20}, {world::MAX_DROP, 20},
        {U128_MAX, 20},
    };
    for (const auto& [v, want] : cases) {
        SCOPED_TRACE(text(v));
        EXPECT_EQ(world::denom_index(v), want);
    }
    // Each denomination must map back to its own index, which also requires the table to rise
    // strictly.
    for (std::size_t k = 0; k < world::DENOM_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(world::denom_index(world::COIN_DENOMS[k]), k);
    }
}

TEST(SplitDrop, PrefersSeveralDenominationsWithinTheBudget) {
    struct Case {
        u128 v;
        std::size_t limit;
        std::vector<u128> want;
    };
    // A limit of 0 still allows one piece. The split is not the one with the fewest coins: 10
    // becomes one 5 and five 1s. For 9999 the 24 pieces add up to 7500 + 500 + 50 + 25 + 1 = 8076.
    const Case cases[] = {
        {0, 24, {}},
        {10, 0, {10}},                 // a budget of one piece
        {5, 24, runs({{1, 5}})},       // the single 5 scores lower
        {7, 24, {5, 1, 1}},
        {10, 24, runs({{5, 1}, {1, 5}})},
        {137, 24, {50, 50, 10, 10, 10, 5, 1, 1}},
        {2500, 24, {2500}},
        {2600, 24, runs({{2500, 1}, {50, 1}, {10, 4}, {5, 1}, {1, 5}})},
        // The budget runs out: the search trades coverage for variety.
        {9999, 24, runs({{2500, 3}, {50, 10}, {10, 5}, {5, 5}, {1, 1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << text(c.v) << " limit " << c.limit);
        EXPECT_EQ(text(world::split_drop(c.v, c.limit)), text(c.want));
    }
    // The remainder is part of the contract: a split may leave value uncovered, here 9999 - 8076.
    EXPECT_EQ(text(9999 - sum(world::split_drop(9999, 24))), "1923");
}

TEST(SplitDrop, TopUpsFillTheRestGreedilyAndRescueWhatStaysUncovered) {
    // First top-up: six pieces of 50; rescue (1623 is over 8 percent of 9999): ten more.
    const auto pieces = world::coin_pieces(9999);
    // The rest of 1923 is below 2500, so the largest coin that fits is 50. Six of them leave 1623,
    // ten more leave 1123, and the 50s grow from 10 to 26.
    EXPECT_EQ(text(pieces), text(runs({{2500, 3}, {50, 26}, {10, 5}, {5, 5}, {1, 1}})));
    EXPECT_EQ(text(9999 - sum(pieces)), "1123");

    // A rain of 3000 is covered in full by 20 pieces; no top-up is needed.
    EXPECT_EQ(text(world::split_drop_extra(3000, 20, 24, 6)),
              text(runs({{2500, 1}, {50, 9}, {10, 4}, {5, 1}, {1, 5}})));

    // A billion: 30 pieces leave under 8 percent, so no rescue runs.
    const u128 billion = 1000000000;
    const auto big = world::coin_pieces(billion);
    EXPECT_EQ(big.size(), 30u);
    // Both sides are multiplied out so that the 8 percent limit is checked in integers without a
    // rounding division.
    EXPECT_LE((billion - sum(big)) * 100, billion * 8);

    // A total limit below the limit gives no first top-up; the rescue budget still applies.
    const auto no_first = world::split_drop_extra(9999, 24, 10, 0);
    // The last argument, the rescue budget, is 0 here, so neither top-up adds a piece and the
    // plain split remains.
    EXPECT_EQ(text(no_first), text(world::split_drop(9999, 24)));
}

TEST(SplitDrop, PiecesNeverExceedTheValueOrTheBudget) {
    std::vector<u128> values = {1, 4, 49, 51, 2501, 123456789, world::COIN_DENOMS[20] - 1, world::MAX_DROP,
                                U128_MAX};
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::uint64_t state = 12345;
    for (int i = 0; i < 60; ++i) {
        state = rng::step(state);
        // Two 64-bit steps fill the upper and lower halves. The last pass shifts by 118, which
        // leaves at most 10 bits.
        const u128 wide = (static_cast<u128>(state) << 64) | rng::step(state ^ 0x5555);
        values.push_back(wide >> (i * 2));  // values from 128 bits down to a few
    }
    for (u128 v : values) {
        SCOPED_TRACE(text(v));
        for (std::size_t limit : {std::size_t{1}, std::size_t{6}, std::size_t{24}}) {
            const auto pieces = world::split_drop(v, limit);
            EXPECT_LE(pieces.size(), limit);
            EXPECT_LE(sum(pieces), v);
            // Sorted when read backwards means largest first, with equal pieces allowed.
            EXPECT_TRUE(std::is_sorted(pieces.rbegin(), pieces.rend()));
        }
        const auto all = world::coin_pieces(v);
        // The bound is 24 pieces from the split, 6 from the first top-up and 10 from the rescue.
        EXPECT_LE(all.size(), 40u);
        EXPECT_LE(sum(all), v);
        EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));
        // A piece equals the denomination of its own index only if it is a real coin, so this
        // rules out odd remainders as pieces.
        for (u128 p : all) EXPECT_EQ(world::COIN_DENOMS[world::denom_index(p)], p);
    }
}

// ---------------------------------------------------------------------------------------------------
// Prestige

TEST(PrestigePoints, DoubleTheClimbPastTheOffsetLessTheClimbToTheOldRecord) {
    struct Case {
        std::uint32_t best, offset, record, want;
    };
    // With climb(n) = n * (n + 3) / 2, the result is 2 * climb(best - offset) less climb(min(best,
    // record) - offset), with distances below 0 taken as 0. For 12, 5, 10 that is 2 * 35 - 20 =
    // 50. Best 10 at offset 4 gives 2 * 27 = 54.
    const Case cases[] = {
        {4, 4, 0, 0},   {5, 4, 0, 4},  {10, 4, 0, 54}, {14, 4, 0, 130},
        {12, 5, 10, 50}, {10, 5, 10, 20}, {6, 5, 10, 2},  // one prestige done, a record of 10 before
        {10, 14, 0, 0},                                    // the offset has caught up
        {100000, 4, 0, 0xFFFFFFFFu},                       // saturates
        {0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu},                  // past 64 bits inside: no wrap-around
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.best << " " << c.offset << " " << c.record);
        EXPECT_EQ(world::prestige_points(c.best, c.offset, c.record), c.want);
    }
}

TEST(PrestigeCoins, AddTheBonusRoundingHalvesUpAndStayUnderTheCap) {
    struct Case {
        u128 v;
        std::uint32_t bonus;
        u128 want;
    };
    // The result is v * (100 + bonus) / 100 with halves rounded up: 3 at 50 percent is 4.5 and
    // gives 5, 10 at 54 percent is 15.4 and gives 15. The cap holds even with no bonus. In the
    // last row the product exceeds 128 bits, so it must be limited before it can wrap.
    const Case cases[] = {
        {10, 0, 10},  {10, 54, 15}, {1, 50, 2}, {3, 50, 5}, {1, 4, 1}, {0, 1000, 0},
        {U128_MAX, 0, world::MAX_DROP}, {world::MAX_DROP / 2, 100, world::MAX_DROP},
        {world::MAX_DROP, 0xFFFFFFFFu, world::MAX_DROP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << text(c.v) << " +" << c.bonus << "%");
        EXPECT_EQ(text(world::prestige_coins(c.v, c.bonus)), text(c.want));
    }
}
