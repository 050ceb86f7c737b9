/*
 * Exercises the economy functions that price upgrades, combo steps and mastery, size and split
 * coin drops, score a prestige, and turn a profile into stats, a mind and a combo book. Many tests
 * walk a table of inputs and hand-computed results, with SCOPED_TRACE naming the failing row.
 * Amounts are mostly compared through the local text overloads, so a mismatch reads as decimal
 * digits. Combo tests that use a short list of their own run inside combos::with_catalog, because
 * positions and prices depend on everything earlier in the catalog; changing such a list moves the
 * expected numbers.
 */
#include "sim/profile/economy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "sim/catalog/combos.hpp"
#include "sim/world/fighter.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/money.hpp"
#include "sim/base/rng.hpp"
#include "sim/profile/profile.hpp"

using combos::ComboDef;
using combos::Unlock;
using money::u128;
using economy::ComboState;
using enum moves::MoveId;
using money::U128_MAX;

namespace {

// Turning both sides of a check into decimal text keeps a failure message readable whatever the
// test library does with a 128-bit integer.
std::string text(u128 v) { return money::to_string(v); }

// The order of the pieces is part of the text, so comparing two lists this way also checks their
// order. An empty list gives "[]".
std::string text(const std::vector<u128>& pieces) {
    std::string out = "[";
    for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? ", " : "") + text(pieces[i]);
    return out + "]";
}

// The start value is a u128 because std::accumulate adds in the type of its start value; a plain 0
// would add in int and cut large sums short.
u128 sum(const std::vector<u128>& pieces) { return std::accumulate(pieces.begin(), pieces.end(), u128{0}); }

// A list of pieces written as runs: {{2500, 3}, {50, 10}} is three of 2500 then ten of 50.
std::vector<u128> runs(std::initializer_list<std::pair<u128, std::size_t>> parts) {
    std::vector<u128> out;
    // The count form of insert appends n copies of one denomination, so the order of the runs
    // becomes the order of the pieces.
    for (const auto& [denom, n] : parts) out.insert(out.end(), n, denom);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Grown prices

TEST(GrownPrices, RoundHalvesAwayFromZeroAreAtLeastOneAndStopGrowingAtTheCap) {
    // Both prices are computed while the table is built; the loop below only compares them.
    struct Case {
        const char* what;
        u128 got;
        u128 want;
    };
    // Each combo step multiplies the base of 10 by 1.14 and rounds only at the end: step 10 is 10
    // * 1.14^10, about 37.07, hence 37. Two limits meet here, the exponent stopping at 2000 and
    // the result saturating at U128_MAX, so a pair of equal saturated prices says nothing about
    // the exponent limit.
    const Case cases[] = {
        {"combo step 0", economy::combo_price(0), 10},
        {"combo step 1 (11.4)", economy::combo_price(1), 11},
        {"combo step 2 (12.996)", economy::combo_price(2), 13},
        {"combo step 10", economy::combo_price(10), 37},
        {"0.4 rounds to 0, raised to 1", economy::grown_price(0.4, 0), 1},
        {"7.5 rounds up", economy::grown_price(7.5, 0), 8},
        {"step 5000 prices as step 2000", economy::combo_price(5000), economy::combo_price(2000)},
        {"the largest count prices as 2000", economy::grown_price_by(3.0, 1.5, 0xFFFFFFFFu),
         economy::grown_price_by(3.0, 1.5, 2000)},
        {"1.14^2000 * 10 saturates", economy::combo_price(2000), U128_MAX},
        // A slow growth stays far below saturation, so only the cap makes these equal.
        {"count 2001 prices as 2000", economy::grown_price_by(1.0, 1.01, 2001), economy::grown_price_by(1.0, 1.01, 2000)},
        {"the largest count prices as 2000, unsaturated", economy::grown_price_by(1.0, 1.01, 0xFFFFFFFFu),
         economy::grown_price_by(1.0, 1.01, 2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(c.got), text(c.want));
    }
    // Below the cap the exponent still counts: 1999 and 2000 differ for a slow growth.
    EXPECT_NE(text(economy::grown_price_by(1.0, 1.01, 1999)), text(economy::grown_price_by(1.0, 1.01, 2000)));
    // 1.01^2000 is about 4.4e8 and 2^40 about 1.1e12, which shows that the equal prices in the
    // table come from the capped exponent and not from saturation.
    EXPECT_LT(economy::grown_price_by(1.0, 1.01, 2000), u128{1} << 40);
}

// ---------------------------------------------------------------------------------------------------
// Upgrades

TEST(Upgrades, TheNextLevelCostsTheGrownBasePriceUpToLevel199) {
    using economy::ShopItem;
    // An empty want means that no further level is for sale.
    struct Case {
        ShopItem item;
        std::uint32_t level;
        std::optional<u128> want;
    };
    // The level held is the exponent: Attack at level 1 costs 9 * 1.14 = 10.26, so 10, and Speed
    // at level 5 costs 6 * 1.14^5, about 11.55, so 12. Level 200 is the first without a price, and
    // the largest count must give none either instead of a capped price.
    const Case cases[] = {
        {ShopItem::Hp, 0, 8},         // 7.5 rounds half away from zero
        {ShopItem::Stamina, 0, 6},    {ShopItem::Attack, 1, 10},  // 10.26
        {ShopItem::Reaction, 0, 8},   {ShopItem::Speed, 5, 12},   // 11.55
        {ShopItem::Hp, 200, std::nullopt}, {ShopItem::Speed, 0xFFFFFFFFu, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.item) << " at " << c.level);
        profile::Upgrades u;
        // With the same level in every field the row tests the price alone; whether an item reads
        // the right field is checked at the end of the test.
        u.hp = u.stamina = u.attack = u.reaction = u.speed = c.level;
        const auto got = economy::cost(u, c.item);
        // This has to be an ASSERT: it leaves the test on a mismatch, so c.want holds a value
        // whenever got does and can be dereferenced below.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(text(*got), text(*c.want));
        }
    }
    // The cast relies on the shop items being numbered from 0 in the order of UPGRADE_BASE. Level
    // 199 is the last one with a price, and cost, price and grown_price have to agree there for
    // each item.
    for (std::size_t i = 0; i < economy::SHOP_ITEM_COUNT; ++i) {
        const auto item = static_cast<ShopItem>(i);
        SCOPED_TRACE(i);
        profile::Upgrades u;
        u.hp = u.stamina = u.attack = u.reaction = u.speed = 199;
        ASSERT_TRUE(economy::cost(u, item));
        EXPECT_EQ(text(*economy::cost(u, item)), text(economy::price(item, 199)));
        EXPECT_EQ(text(economy::price(item, 199)), text(economy::grown_price(economy::UPGRADE_BASE[i], 199)));
    }
    // Each level reads its own field.
    profile::Upgrades u;
    // Only Attack is raised, so 10 against the unraised 8 for Hp shows that the two prices come
    // from different fields.
    u.attack = 1;
    EXPECT_EQ(text(*economy::cost(u, ShopItem::Attack)), "10");
    EXPECT_EQ(text(*economy::cost(u, ShopItem::Hp)), "8");
}

TEST(Upgrades, LevelsAboveTwentyCountLessAndLess) {
    // Up to level 20 a level counts in full. Beyond that the result is 20 + 20 * ln(1 + (level -
    // 20) / 20): level 40 gives 20 + 20 * ln 2, about 33.863, and level 100 gives 20 + 20 * ln 5,
    // about 52.189.
    EXPECT_EQ(economy::effective_level(0), 0.0f);
    EXPECT_EQ(economy::effective_level(20), 20.0f);
    EXPECT_NEAR(economy::effective_level(21), 20.976f, 1e-3f);
    EXPECT_NEAR(economy::effective_level(40), 33.863f, 1e-3f);
    EXPECT_NEAR(economy::effective_level(100), 52.189f, 1e-3f);
    EXPECT_NEAR(economy::effective_level(199), 65.951f, 1e-3f);
    EXPECT_FLOAT_EQ(economy::effective_level(21), std::log1p(1.0f / 20.0f) * 20.0f + 20.0f);
}

TEST(Upgrades, StatsGrowWithTheLevelsTheReactionLevelAside) {
    // The tolerance is wider for health and stamina because their values run into the hundreds,
    // where the expected figures are written with only two decimals.
    const auto expect_stats = [](const fighter::Stats& got, const fighter::Stats& want) {
        EXPECT_NEAR(got.max_hp, want.max_hp, 0.01f);
        EXPECT_NEAR(got.max_stamina, want.max_stamina, 0.01f);
        EXPECT_NEAR(got.attack, want.attack, 1e-4f);
        EXPECT_NEAR(got.speed, want.speed, 1e-4f);
        EXPECT_NEAR(got.weight, want.weight, 1e-4f);
    };
    // With no levels the base stats come out unchanged, so exact equality is expected. The extra
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(economy::stats(profile::Upgrades{}), (fighter::Stats{100.0f, 150.0f, 1.0f, 1.0f, 1.0f}));

    profile::Upgrades reaction_only;
    // Even the highest reaction level must leave the stats exactly equal; its effect belongs to
    // economy::mind, tested below.
    reaction_only.reaction = 199;
    EXPECT_EQ(economy::stats(reaction_only), economy::stats(profile::Upgrades{}));

    profile::Upgrades speed20;
    // Level 20 is the last on the steep part of the speed curve: 1 + 0.045 * 20 = 1.9.
    speed20.speed = 20;
    EXPECT_FLOAT_EQ(economy::stats(speed20).speed, 1.9f);
    profile::Upgrades speed40;
    // Past 20 the slope falls to 0.006 per effective level: 1.9 + 0.006 * 13.863, about 1.98318.
    speed40.speed = 40;
    EXPECT_NEAR(economy::stats(speed40).speed, 1.98318f, 1e-5f);

    profile::Upgrades all;
    all.hp = all.stamina = all.attack = all.reaction = all.speed = 199;
    // The effective level at 199 is about 65.951, which gives 100 + 8 * 65.951 = 627.61 health and
    // 1.9 + 0.006 * 45.951 = 2.1757 speed.
    expect_stats(economy::stats(all), fighter::Stats{627.61f, 941.42f, 5.6166f, 2.1757f, 1.7914f});
    // In single precision, step by step.
    const float e = economy::effective_level(199);
    // These checks repeat the arithmetic in float with the same constants, so they are much
    // tighter than the rounded figures above.
    EXPECT_FLOAT_EQ(economy::stats(all).max_hp, 100.0f + 8.0f * e);
    EXPECT_FLOAT_EQ(economy::stats(all).speed, (1.0f + 0.045f * 20.0f) + 0.006f * (e - 20.0f));
}

TEST(Upgrades, TheReactionLevelSharpensTheMindAndTheRestPassesThrough) {
    struct Case {
        std::uint32_t reaction;
        float error;
        float dodge;
        std::uint8_t delay;
    };
    // Error falls by 0.01 a level from 0.11 and stops at 0.03 from level 8; the delay falls by 1 a
    // level from 8 and stops at 3 from level 5. Dodge moves only past level 20, by 0.004 per
    // effective level above it: at 40 that is 0.42 + 0.004 * 13.863 = 0.47545.
    const Case cases[] = {
        {0, 0.11f, 0.42f, 8},  {1, 0.10f, 0.42f, 7},  {5, 0.06f, 0.42f, 3},  {6, 0.05f, 0.42f, 3},
        {8, 0.03f, 0.42f, 3},  {20, 0.03f, 0.42f, 3}, {40, 0.03f, 0.47545f, 3}, {199, 0.03f, 0.60381f, 3},
    };
    combos::ComboBook given = combos::ComboBook::basic();
    // A book that differs from the basic one lets the comparison below tell a book passed through
    // from one built anew.
    given.steps[3] = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reaction);
        profile::Upgrades u;
        u.reaction = c.reaction;
        const fighter::Mind m = economy::mind(u, 0.64f, given);
        EXPECT_FLOAT_EQ(m.error_chance, c.error);
        EXPECT_NEAR(m.dodge_bias, c.dodge, 1e-5f);
        EXPECT_EQ(m.reaction_delay, c.delay);
        EXPECT_EQ(m.block_bias, 0.0f);
        EXPECT_EQ(m.aggression, 0.64f);
        EXPECT_EQ(m.book, given);
    }
    // The other levels do not touch the mind.
    profile::Upgrades others;
    // All levels but reaction are at 199, so a mind that read any of these four fields would
    // differ from the one of an unraised profile.
    others.hp = others.stamina = others.attack = others.speed = 199;
    EXPECT_EQ(economy::mind(others, 0.3f, given), economy::mind(profile::Upgrades{}, 0.3f, given));
}

// ---------------------------------------------------------------------------------------------------
// Drops

TEST(CoinDrop, SpreadsTwentyPercentAroundTheStageMeanWithClampedRolls) {
    struct Case {
        std::uint32_t stage;
        float u;
        u128 want;
    };
    // The mean is 10 * 1.13^(stage - 1) and the roll scales it from 0.8 at 0 to 1.2 at 1. At stage
    // 2 that is 11.3 * 0.8 = 9.04 and 11.3 * 1.2 = 13.56. Stage 0 counts as stage 1, rolls outside
    // 0 to 1 move to the nearer end, and a NaN roll must act as 0, although plain comparisons with
    // NaN are all false.
    const Case cases[] = {
        {1, 0.5f, 10}, {1, 0.0f, 8},  {1, 1.0f, 12}, {0, 0.5f, 10}, {1, -3.0f, 8}, {1, 7.0f, 12},
        {1, NAN, 8},   {2, 0.0f, 9},  {2, 1.0f, 14},  // 9.04 and 13.56
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " u " << c.u);
        EXPECT_EQ(text(economy::coin_drop(c.stage, c.u)), text(c.want));
    }
}

TEST(CoinDrop, ReachesTheLargestDropExactlyAndNeverPassesIt) {
    const u128 max = economy::MAX_DROP;
    // The highest roll reaches the cap from stage 584 on, every roll from stage 587 on.
    EXPECT_LT(economy::coin_drop(583, 1.0f), max);
    // The highest roll is 1.5 times the lowest and three stages grow the mean by about 1.44, which
    // is why the two ends of the roll reach the cap only a few stages apart.
    EXPECT_EQ(text(economy::coin_drop(584, 1.0f)), text(max));
    EXPECT_LT(economy::coin_drop(586, 0.0f), max);
    EXPECT_EQ(text(economy::coin_drop(587, 0.0f)), text(max));
    // Far past the cap the roll no longer matters, and the largest stage number must not overflow
    // on the way.
    for (float u : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(u);
        EXPECT_EQ(text(economy::coin_drop(5000, u)), text(max));
        EXPECT_EQ(text(economy::coin_drop(0xFFFFFFFFu, u)), text(max));
    }
    // The digits pin the cap itself, since the checks above only compare it with the function's
    // own results.
    EXPECT_EQ(text(max), "95458828164010286408287448546250");
    // Exact equality is meant: the integer cap must convert to the very double that the
    // floating-point cap holds.
    EXPECT_EQ(money::to_double(max), economy::MAX_DROP_F64);
}

TEST(CoinDrop, TheMeanGrowsByTheSinglePrecisionRateUpToTheCap) {
    EXPECT_EQ(economy::coin_mean(1), 10.0);
    EXPECT_EQ(economy::coin_mean(0), 10.0);
    // 1.1299999952316284 is 1.13 stored as a float and widened to double. Growing by the double
    // 1.13 instead would miss this exact comparison.
    EXPECT_EQ(economy::coin_mean(2), 10.0 * 1.1299999952316284);
    // Stage 701 stands for 700 growth steps, the last that count; 700 and 701 still differ, while
    // later stages repeat the mean of 701.
    EXPECT_NE(economy::coin_mean(700), economy::coin_mean(701));
    EXPECT_EQ(economy::coin_mean(701), economy::coin_mean(702));
    EXPECT_EQ(economy::coin_mean(701), economy::coin_mean(0xFFFFFFFFu));
}

TEST(PotionDrop, DoublesFromOneInTenToCertainty) {
    // The chance is 100 * 2^n permille held at 1000: 3 gives 800, and 4 would give 1600. The huge
    // counts check that the doubling itself is bounded, because shifting by that many bits would
    // be undefined.
    const std::pair<std::size_t, std::uint32_t> cases[] = {{0, 100},  {1, 200},    {2, 400},  {3, 800},
                                                           {4, 1000}, {10, 1000}, {11, 1000}, {100, 1000},
                                                           {SIZE_MAX, 1000}};
    for (const auto& [n, want] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(economy::potion_drop_permille(n), want);
    }
}

// ---------------------------------------------------------------------------------------------------
// Coin denominations

TEST(CoinDenominations, AValueBelongsToTheLargestDenominationItReaches) {
    // The rows sit on both sides of a boundary: 2499 still belongs to index 3 and 2500 starts
    // index 4. Values under 5, including 0, fall to index 0, and everything from the top
    // denomination up stays at index 20.
    const std::pair<u128, int> cases[] = {
        {0, 0},           {4, 0},          {5, 1},
        {9, 1},           {10, 2},         {2499, 3},
        {2500, 4},        {15624999999, 7}, {15625000000, 8},
        {economy::COIN_DENOMS[20] - 1, 19}, {economy::COIN_DENOMS[20], 20}, {economy::MAX_DROP, 20},
        {U128_MAX, 20},
    };
    for (const auto& [v, want] : cases) {
        SCOPED_TRACE(text(v));
        EXPECT_EQ(economy::denom_index(v), want);
    }
    // A denomination belongs to its own index, so the lower bounds are inclusive and no two
    // entries may be equal.
    for (std::size_t k = 0; k < economy::DENOM_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(economy::denom_index(economy::COIN_DENOMS[k]), k);
    }
}

TEST(SplitDrop, PrefersSeveralDenominationsWithinTheBudget) {
    struct Case {
        u128 v;
        std::size_t limit;
        std::vector<u128> want;
    };
    // A value of 10 becomes one 5 and five 1s, not a single 10, since variety scores; a value of 0
    // gives no pieces, and a budget of 0 still yields one piece. For 9999 the 24 pieces add up to
    // 7500 + 500 + 50 + 25 + 1 = 8076, so a split may leave part of the value uncovered, here
    // 1923.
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
        EXPECT_EQ(text(economy::split_drop(c.v, c.limit)), text(c.want));
    }
    EXPECT_EQ(text(9999 - sum(economy::split_drop(9999, 24))), "1923");
}

TEST(SplitDrop, TopUpsFillTheRestGreedilyAndRescueWhatStaysUncovered) {
    // First top-up: six pieces of 50; rescue (1623 is over 8 percent of 9999): ten more.
    const auto pieces = economy::coin_pieces(9999);
    // The 26 pieces of 50 are 10 from the split, 6 from the first top-up and 10 from the rescue.
    // The uncovered part goes 1923, 1623, 1123, and 40 pieces in all is the most that coin_pieces
    // hands out.
    EXPECT_EQ(text(pieces), text(runs({{2500, 3}, {50, 26}, {10, 5}, {5, 5}, {1, 1}})));
    EXPECT_EQ(text(9999 - sum(pieces)), "1123");

    // A rain of 3000 is covered in full by 20 pieces; no top-up is needed.
    EXPECT_EQ(text(economy::split_drop_extra(3000, 20, 24, 6)),
              text(runs({{2500, 1}, {50, 9}, {10, 4}, {5, 1}, {1, 5}})));

    // A billion: 30 pieces leave under 8 percent, so no rescue runs.
    const u128 billion = 1000000000;
    const auto big = economy::coin_pieces(billion);
    EXPECT_EQ(big.size(), 30u);
    // Multiplying both sides compares the uncovered share with 8 percent without the loss of an
    // integer division.
    EXPECT_LE((billion - sum(big)) * 100, billion * 8);

    // A total limit below the limit gives no first top-up; the rescue budget still applies.
    const auto no_first = economy::split_drop_extra(9999, 24, 10, 0);
    // The total limit of 10 is less than the 24 pieces already made, so the first top-up must
    // count as zero; an unsigned 10 - 24 would wrap to a huge budget. With a rescue budget of 0
    // the split stays as it was, though 1923 is over 8 percent.
    EXPECT_EQ(text(no_first), text(economy::split_drop(9999, 24)));
}

TEST(SplitDrop, PiecesNeverExceedTheValueOrTheBudget) {
    std::vector<u128> values = {1, 4, 49, 51, 2501, 123456789, economy::COIN_DENOMS[20] - 1, economy::MAX_DROP,
                                U128_MAX};
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::uint64_t state = 12345;
    for (int i = 0; i < 60; ++i) {
        state = rng::step(state);
        // Two 64-bit results fill the high and low halves. The low half comes from an altered copy
        // of the state and does not advance the sequence.
        const u128 wide = (static_cast<u128>(state) << 64) | rng::step(state ^ 0x5555);
        values.push_back(wide >> (i * 2));  // values from 128 bits down to a few
    }
    for (u128 v : values) {
        SCOPED_TRACE(text(v));
        for (std::size_t limit : {std::size_t{1}, std::size_t{6}, std::size_t{24}}) {
            const auto pieces = economy::split_drop(v, limit);
            EXPECT_LE(pieces.size(), limit);
            EXPECT_LE(sum(pieces), v);
            // Read backwards the pieces must not fall, which means largest first with repeats
            // allowed.
            EXPECT_TRUE(std::is_sorted(pieces.rbegin(), pieces.rend()));
        }
        const auto all = economy::coin_pieces(v);
        // 40 is the split's 24, plus 6 from the first top-up, plus 10 from the rescue.
        EXPECT_LE(all.size(), 40u);
        EXPECT_LE(sum(all), v);
        EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));
        // denom_index gives the largest denomination a piece reaches, so equality holds only when
        // the piece is exactly a denomination.
        for (u128 p : all) EXPECT_EQ(economy::COIN_DENOMS[economy::denom_index(p)], p);
    }
}

// ---------------------------------------------------------------------------------------------------
// Prestige

TEST(PrestigePoints, DoubleTheClimbPastTheOffsetLessTheClimbToTheOldRecord) {
    struct Case {
        std::uint32_t best, offset, record, want;
    };
    // With d stages past the offset the climb is worth d * (d + 3) / 2. The points are twice the
    // climb to best, less the climb to the record or to best if that is lower. For 12, 5, 10 that
    // is 70 - 20 = 50; for 6, 5, 10 it is 4 - 2 = 2. In the row with the largest best and offset 0
    // the doubled climb is 2^64 + 2^32 - 2, which in 64 bits would wrap to just one below the
    // expected maximum.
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
        EXPECT_EQ(economy::prestige_points(c.best, c.offset, c.record), c.want);
    }
}

TEST(PrestigeCoins, AddTheBonusRoundingHalvesUpAndStayUnderTheCap) {
    struct Case {
        u128 v;
        std::uint32_t bonus;
        u128 want;
    };
    // Ten with 54 percent is 15.4, so 15, and one with 50 percent is 1.5, so 2. The cap holds even
    // without a bonus, as the U128_MAX row shows. In the last row the cap times about 4.3e9
    // exceeds what 128 bits can hold, so a plain multiplication would wrap instead of ending at
    // the cap.
    const Case cases[] = {
        {10, 0, 10},  {10, 54, 15}, {1, 50, 2}, {3, 50, 5}, {1, 4, 1}, {0, 1000, 0},
        {U128_MAX, 0, economy::MAX_DROP}, {economy::MAX_DROP / 2, 100, economy::MAX_DROP},
        {economy::MAX_DROP, 0xFFFFFFFFu, economy::MAX_DROP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << text(c.v) << " +" << c.bonus << "%");
        EXPECT_EQ(text(economy::prestige_coins(c.v, c.bonus)), text(c.want));
    }
}

TEST(Prestige, AFreshProfileCannotPrestigeAndGainsNothing) {
    // A fixed creation time keeps the profile independent of the clock.
    profile::Profile p = profile::fresh_at(std::chrono::system_clock::time_point{std::chrono::seconds{1700000000}});
    EXPECT_EQ(economy::prestige_gain(p), 0u);
    EXPECT_EQ(economy::prestige_percent(p), 100u);
    // The copy proves that a refused prestige changes no compared field, not just that it returns
    // false.
    const profile::Profile before = p;
    EXPECT_FALSE(economy::prestige(p));
    EXPECT_EQ(p, before);

    p.best_stage = 4;  // one below the threshold
    EXPECT_FALSE(economy::prestige(p));
    EXPECT_EQ(p.prestiges, 0u);
}

TEST(Prestige, AtStageTenGivesItsBonusResetsTheRunAndKeepsTheRest) {
    // A fresh profile whose first run reached stage 10, with something of everything.
    profile::Profile p = profile::fresh_at(std::chrono::system_clock::time_point{std::chrono::seconds{1700000000}});
    // Every field that the reset touches gets a value other than its reset value, since one left
    // at the default would pass even if prestige forgot it. Wins, losses, options and outfits are
    // filled to show that they survive.
    p.wins = 40;
    p.losses = 3;
    p.options.scale = 4;
    p.outfit.emplace("ninja");
    p.outfits = {"ninja", "chef"};
    p.outfit_streak = {{"enemy3", 12}};
    p.best_stage = 10;
    p.coins = money::Money{123456};
    // The two flags at the end are set as well, because the reset replaces the whole upgrades
    // value.
    p.upgrades = profile::Upgrades{5, 4, 3, 2, 1, true, true};
    p.combos = {{"Rush", 2}};
    p.combo_buys = 2;
    p.mastery = {{"Rush", 1}};
    p.weapon_xp = {{items::ItemKind{}, 900}};
    p.potions = 3;
    p.energy_potions = 2;
    p.strength_potions = 1;
    p.speed_potions = 4;
    p.held = items::Held{};
    // Without earlier prestiges the offset is 4, so stage 10 is a climb of 6 and gives 6 * 9 = 54
    // points.
    EXPECT_EQ(economy::prestige_gain(p), 54u);
    EXPECT_EQ(economy::prestige_percent(p), 154u);

    // The expectation starts as a copy and changes only what a prestige may change, so any other
    // compared field must come through untouched. A new profile field therefore needs a decision
    // here: kept as it is, or listed with its reset value.
    profile::Profile want = p;
    want.prestige_bonus = 54;
    want.stage_record = 10;
    want.record_before_run = 10;
    want.prestiges = 1;
    want.best_stage = 1;
    want.coins = money::Money{};
    want.upgrades = profile::Upgrades{};
    want.combos.clear();
    want.combo_buys = 0;
    want.mastery.clear();
    want.weapon_xp.clear();
    want.potions = want.energy_potions = want.strength_potions = want.speed_potions = 0;
    want.held.reset();
    EXPECT_TRUE(economy::prestige(p));
    EXPECT_EQ(p, want);

    // The next run scores one stage later and only above the old record: the gain counts and the bonus
    // grows; the percentage shows both.
    p.best_stage = 12;
    // One prestige moves the offset to 5 and the old record is 10, so the climb of 7 gives 70 less
    // 20. The percentage adds this pending gain to the 54 already earned.
    EXPECT_EQ(economy::prestige_gain(p), 50u);
    EXPECT_EQ(economy::prestige_percent(p), 100u + 54u + 50u);
}

TEST(Prestige, AGainOfNothingStillResetsAndCountsAndNothingWrapsAround) {
    profile::Profile p;
    // Ten prestiges put the offset at 14, past stage 10, so there is nothing to gain. The prestige
    // still goes through, because the threshold looks at the stage reached and not at the gain.
    p.prestiges = 10;
    p.best_stage = 10;
    p.stage_record = 30;
    p.record_before_run = 30;
    p.coins = money::Money{5};
    EXPECT_EQ(economy::prestige_gain(p), 0u);
    EXPECT_TRUE(economy::prestige(p));
    EXPECT_EQ(p.prestiges, 11u);
    EXPECT_EQ(p.prestige_bonus, 0u);
    EXPECT_EQ(p.stage_record, 30u);  // never falls
    EXPECT_EQ(p.record_before_run, 30u);
    EXPECT_EQ(p.coins, money::Money{});

    profile::Profile top;
    top.prestiges = 0xFFFFFFFFu;  // the offset stops at the largest count instead of wrapping to 3
    top.best_stage = 0xFFFFFFFFu;
    top.prestige_bonus = 0xFFFFFFF0u;
    EXPECT_EQ(economy::prestige_gain(top), 0u);
    top.prestiges = 0;
    // With the offset back at 4 the same stage gives more points than 32 bits hold, so the gain
    // stops at the maximum.
    EXPECT_EQ(economy::prestige_gain(top), 0xFFFFFFFFu);
    // The sum 100 + 0xFFFFFFF0 + 0xFFFFFFFF is past 32 bits and must saturate too.
    EXPECT_EQ(economy::prestige_percent(top), 0xFFFFFFFFu);
    // The count has room for exactly one more. The offset is already at its limit, so the gain is
    // 0 and the bonus stays as it was.
    top.prestiges = 0xFFFFFFFFu - 1;
    EXPECT_TRUE(economy::prestige(top));
    EXPECT_EQ(top.prestiges, 0xFFFFFFFFu);
    EXPECT_EQ(top.prestige_bonus, 0xFFFFFFF0u);
    // The prestige just done reset the stage to 1 and stored a record, so stage, count and record
    // are set again for a run with a large gain.
    top.best_stage = 100000;
    top.prestiges = 0;
    top.record_before_run = 0;
    EXPECT_TRUE(economy::prestige(top));
    // The saturated gain is added to 0xFFFFFFF0, so the stored bonus must stop at the maximum too.
    EXPECT_EQ(top.prestige_bonus, 0xFFFFFFFFu);
    EXPECT_EQ(top.prestiges, 1u);
}

// ---------------------------------------------------------------------------------------------------
// Potion pool

TEST(PotionPool, AKindsLastPotionSitsAfterTheKindsBeforeIt) {
    using items::PotionKind;
    struct Case {
        std::uint8_t heal, energy, strength, speed;
        std::optional<std::uint8_t> want[4];
    };
    // The pool is ordered heal, energy, strength, speed, and a kind's last slot is the number of
    // potions up to and including that kind, less one. With 3, 0, 2, 1 strength ends at 3 + 0 + 2
    // - 1 = 4. A kind with no potions has no slot, not that of its neighbour.
    const Case cases[] = {
        {3, 0, 2, 1, {2, std::nullopt, 4, 5}},
        {0, 0, 0, 0, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {0, 1, 0, 0, {std::nullopt, 0, std::nullopt, std::nullopt}},
        {0, 0, 0, 15, {std::nullopt, std::nullopt, std::nullopt, 14}},
    };
    for (const auto& c : cases) {
        // The unary plus turns the 8-bit counts into int; otherwise the stream would print them as
        // characters.
        SCOPED_TRACE(testing::Message() << +c.heal << " " << +c.energy << " " << +c.strength << " " << +c.speed);
        profile::Profile p;
        p.potions = c.heal;
        p.energy_potions = c.energy;
        p.strength_potions = c.strength;
        p.speed_potions = c.speed;
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // The cast needs the potion kinds numbered from 0 in the same order as the want
            // entries.
            EXPECT_EQ(economy::pool_slot_of(p, static_cast<PotionKind>(k)), c.want[k]);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Combo progress

namespace {

// A bought combo of two moves, then one unlocked at stage 3 with three, then one at stage 6 with four.
const std::vector<ComboDef> LADDER = {
    ComboDef{"Pair", {Jab, Cross}, Unlock::buy()},
    ComboDef{"Trio", {Elbow, Knee, Sweep}, Unlock::at_stage(3)},
    ComboDef{"Quad", {LowKick, AxeKick, SpinKick, BodyHook}, Unlock::at_stage(6)},
};

// An absent price prints as "none", so it cannot be confused with a price of 0.
std::string text(const std::optional<u128>& v) { return v ? text(*v) : "none"; }

std::string text(const ComboState& s) {
    // The names are looked up by the number of the kind and must stay in the order of the
    // enumerators; a new kind needs an entry here or the lookup runs past the end.
    const char* kinds[] = {"Locked", "NextStep", "NextMastery", "Mastered", "Unavailable"};
    return std::string(kinds[static_cast<int>(s.kind)]) + "(stage " + std::to_string(s.stage) + ", steps " +
           std::to_string(s.steps) + "/" + std::to_string(s.length) + ", price " + text(s.price) + ")";
}

}  // namespace

TEST(ComboLadder, BuyableStepsAreNumberedAcrossTheCatalogAndFreeStepsHaveNoPosition) {
    combos::with_catalog(LADDER, [] {
        struct Case {
            std::size_t place;
            std::uint8_t step;
            std::optional<std::uint32_t> want;
        };
        // Positions run on from one combo to the next: the pair takes 0 and 1, the trio 2 and 3,
        // the quad 4 to 6. A step equal to the combo's length, or a place equal to the catalog's
        // size, is already outside and has no position.
        const Case cases[] = {
            {0, 0, 0}, {0, 1, 1}, {0, 2, std::nullopt},             // the bought pair
            {1, 0, std::nullopt}, {1, 1, 2}, {1, 2, 3},              // the trio's first step is free
            {2, 0, std::nullopt}, {2, 1, 4}, {2, 3, 6}, {2, 4, std::nullopt},
            {3, 0, std::nullopt}, {1000, 1, std::nullopt},           // outside the catalog
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.place << "/" << +c.step);
            EXPECT_EQ(economy::step_position(c.place, c.step), c.want);
        }
    });
    // The built-in catalog: its first buyable step is at position 0.
    const auto builtin = combos::catalog();
    // Combos whose steps are all free are passed over. The first with a step left to buy must
    // start the numbering, and the loop ends there because later combos have higher positions.
    for (std::size_t i = 0; i < builtin.size(); ++i) {
        const std::uint8_t first = economy::free_step_count(builtin[i]);
        if (first < builtin[i].moves.size()) {
            EXPECT_EQ(economy::step_position(i, first), 0u);
            break;
        }
    }
}

TEST(ComboLadder, MasteryCostsTwiceTheLadderStepBeforeRounding) {
    // A first combo without a buyable step must not use up a position: the pair after it still
    // starts at 0 and so costs 20 to master.
    const std::vector<ComboDef> odd = {
        ComboDef{"Single", {Jab}, Unlock::at_stage(1)},  // no buyable step
        ComboDef{"Pair", {Jab, Cross}, Unlock::buy()},
    };
    struct Case {
        std::size_t place;
        std::uint8_t mastered;
        std::optional<u128> want;
    };
    combos::with_catalog(LADDER, [] {
        // The exponent is the position of the combo's first buyable step plus the steps already
        // mastered: the trio starts at 2, so with two mastered it is 4. Doubling comes before
        // rounding: the second mastery of the pair is 22.8, so 23, while twice the rounded step
        // price of 11 would be 22.
        const Case cases[] = {
            {0, 0, 20},
            {0, 1, 23},  // 22.8
            {0, 2, std::nullopt},  // every step mastered
            {1, 0, economy::grown_price(20, 2)},
            {1, 2, economy::grown_price(20, 4)},
            {1, 3, std::nullopt},
            {3, 0, std::nullopt},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.place << "/" << +c.mastered);
            EXPECT_EQ(text(economy::mastery_price(c.place, c.mastered)), text(c.want));
        }
        EXPECT_EQ(text(economy::grown_price(20, 2)), "26");  // 25.992
    });
    combos::with_catalog(odd, [] {
        EXPECT_EQ(text(economy::mastery_price(0, 0)), "none");
        EXPECT_EQ(economy::step_position(1, 0), 0u);
        EXPECT_EQ(text(economy::mastery_price(1, 0)), "20");
    });
}

TEST(ComboProgress, TheShopStateFollowsStageBoughtAndMasteredSteps) {
    // The last three numbers are what combo_steps, mastered_steps and free_steps must return for
    // the same profile.
    struct Case {
        const char* what;
        std::uint32_t best_stage;
        std::map<std::string, std::uint8_t> bought, mastery;
        std::size_t place;
        ComboState want;
        std::uint8_t usable, mastered, free;
    };
    // Prices on the ladder: step positions 0..6 cost 10, 11, 13, 15, 17, 19, 22.
    const Case cases[] = {
        {"stage combo not yet reached", 5, {}, {}, 2, ComboState::locked(6), 0, 0, 0},
        {"stage reached: the first step is free", 6, {}, {}, 2, ComboState::next_step(1, 4, economy::combo_price(4)),
         1, 0, 1},
        {"bought combo, nothing bought", 1, {}, {}, 0, ComboState::next_step(0, 2, 10), 0, 0, 0},
        {"one step bought", 1, {{"Pair", 1}}, {}, 0, ComboState::next_step(1, 2, 11), 1, 0, 0},
        {"all steps usable", 1, {{"Pair", 2}}, {}, 0, ComboState::next_mastery(0, 2, 20), 2, 0, 0},
        {"more bought than the length", 1, {{"Pair", 9}}, {{"Pair", 1}}, 0, ComboState::next_mastery(1, 2, 23),
         2, 1, 0},
        {"every step mastered", 1, {{"Pair", 2}}, {{"Pair", 2}}, 0, ComboState::mastered(2, 2), 2, 2, 0},
        {"mastery above the length", 1, {{"Pair", 2}}, {{"Pair", 200}}, 0, ComboState::mastered(2, 2), 2, 2, 0},
        {"mastery counts only once every step is usable", 9, {{"Trio", 1}}, {{"Trio", 3}}, 1,
         ComboState::next_step(2, 3, economy::combo_price(3)), 2, 0, 1},
        {"free and bought steps together", 9, {{"Trio", 2}}, {}, 1,
         ComboState::next_mastery(0, 3, economy::grown_price(20, 2)), 3, 0, 1},
        {"names match byte for byte", 1, {{"pair", 2}}, {}, 0, ComboState::next_step(0, 2, 10), 0, 0, 0},
        {"a place beyond the catalog", 99, {{"Pair", 2}}, {}, 3, ComboState::unavailable(), 0, 0, 0},
    };
    // The lambda captures by reference to reach the table, which is built before the short catalog
    // is in place; the calls that depend on the profile run inside it.
    combos::with_catalog(LADDER, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            profile::Profile p;
            p.best_stage = c.best_stage;
            p.combos = c.bought;
            p.mastery = c.mastery;
            EXPECT_EQ(text(economy::combo_state(p, c.place)), text(c.want));
            EXPECT_EQ(economy::combo_steps(p, c.place), c.usable);
            EXPECT_EQ(economy::mastered_steps(p, c.place), c.mastered);
            EXPECT_EQ(economy::free_steps(p, c.place), c.free);
            // Only these two states have something to buy. combo_cost must give no price for the
            // locked, mastered and unavailable ones.
            const bool priced = c.want.kind == ComboState::Kind::NextStep || c.want.kind == ComboState::Kind::NextMastery;
            EXPECT_EQ(text(economy::combo_cost(p, c.place)), priced ? text(c.want.price) : "none");
        }
    });
}

TEST(ComboProgress, AFreshBookKnowsOnlyTheFreeFirstStepsOfCombosOpenAtStageOne) {
    // The built-in catalog opens no combo at stage 1: a fresh profile's book is the basic book.
    const profile::Profile fresh;
    EXPECT_EQ(economy::book(fresh), combos::ComboBook::basic());

    // Unlock stages 0, 1 and 2 surround the fresh profile's stage: 0 and 1 are open and give one
    // free step each, 2 is still closed, and a bought combo gives nothing for free.
    const std::vector<ComboDef> list = {
        ComboDef{"Bought", {Elbow, Knee}, Unlock::buy()},
        ComboDef{"Open", {LowKick, AxeKick}, Unlock::at_stage(1)},
        ComboDef{"Zero", {SpinKick, Jab}, Unlock::at_stage(0)},
        ComboDef{"Later", {BodyHook, Jab}, Unlock::at_stage(2)},
    };
    combos::with_catalog(list, [&] {
        const combos::ComboBook b = economy::book(fresh);
        // Entries follow catalog places. Copying them into int vectors makes a failure print
        // numbers, and the parentheses protect the commas from the macro.
        EXPECT_EQ((std::vector<int>(b.steps.begin(), b.steps.begin() + 4)), (std::vector<int>{0, 1, 1, 0}));
        EXPECT_EQ((std::vector<int>(b.mastered.begin(), b.mastered.begin() + 4)), (std::vector<int>{0, 0, 0, 0}));
        // The expected set is the basic moves plus the first move of each open combo, so a second
        // move such as AxeKick must not slip in.
        auto known = combos::ComboBook::basic().known_moves;
        known.set(static_cast<std::size_t>(LowKick));
        known.set(static_cast<std::size_t>(SpinKick));
        EXPECT_EQ(b.known_moves, known);
    });
}

TEST(ComboProgress, TheBookCarriesUsableAndMasteredSteps) {
    combos::with_catalog(LADDER, [] {
        profile::Profile p;
        p.best_stage = 3;
        // Stage 3 opens the trio but not the quad. The trio has one free and one bought step, 2 of
        // 3, so its stored mastery of 2 must not show. The quad has no free step yet, so its three
        // bought ones reach SpinKick and stop short of BodyHook.
        p.combos = {{"Pair", 2}, {"Trio", 1}, {"Quad", 3}};
        p.mastery = {{"Pair", 1}, {"Trio", 2}};
        const combos::ComboBook b = economy::book(p);
        EXPECT_EQ(b.steps[0], 2);
        EXPECT_EQ(b.mastered[0], 1);
        EXPECT_EQ(b.steps[1], 2);  // free and bought; not all usable, so nothing mastered
        EXPECT_EQ(b.mastered[1], 0);
        EXPECT_EQ(b.steps[2], 3);  // bought steps count before the stage is reached
        EXPECT_TRUE(b.knows_move(Cross));
        EXPECT_TRUE(b.knows_move(SpinKick));
        EXPECT_FALSE(b.knows_move(BodyHook));  // the fourth step of the quad is not usable
    });
}
