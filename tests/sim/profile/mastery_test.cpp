// Weapon mastery: level thresholds, progress, dots, the order of the dots over the combo lists, the dot
// a chain earns, and experience carried over from version-6 saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "sim/world/fighter.hpp"
#include "sim/profile/mastery.hpp"

namespace {

using items::Held;
using items::ItemKind;
using mastery::Progress;
using mastery::u128;
using moves::MoveId;
using enum MoveId;

// Each entry is 150 * 1.74^i rounded to the nearest whole number, with the power taken from the
// base and not from the rounded entry before it. For i = 4 that is 150 * 9.16636 = 1374.95, hence
// 1375. The twelve entries are the twelve levels of the stick, two for each of its six combo
// lists, and they add up to 155914.
constexpr std::array<std::uint64_t, 12> STICK_THRESHOLDS = {150,  261,  454,   790,   1375,  2392,
                                                           4163, 7243, 12603, 21930, 38158, 66395};

// Experience of the stick's first n levels.
u128 stick_levels(std::size_t n) {
    // The u128 start value makes the whole sum run in u128. n may be at most 12, since a larger
    // one would step past the end of the array. stick_levels(2) is 150 + 261 = 411, the experience
    // at which the second level is just complete.
    return std::accumulate(STICK_THRESHOLDS.begin(), STICK_THRESHOLDS.begin() + n, u128{0});
}

using Dots = std::vector<std::uint8_t>;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Levels and progress

TEST(MasteryLevels, ThresholdsGrowBy174FromTheKindsBase) {
    for (std::uint32_t i = 0; i < STICK_THRESHOLDS.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mastery::dot_cost(ItemKind::Stick, i), u128{STICK_THRESHOLDS[i]});
    }
    // The bottle starts from 120 instead of 150: 120 * 1.74^9 is about 17543.8, which rounds to
    // 17544.
    EXPECT_EQ(mastery::dot_cost(ItemKind::Bottle, 9), u128{17544});  // the bottle's last level
    EXPECT_EQ(mastery::dot_cost(ItemKind::Pistol, 0), u128{400});   // defined for kinds without mastery too
}

// With a base of 150 the cost outgrows 128 bits a little past level 150, so at level 2000 it has
// long been pinned to the largest value. The calls with 5000 and 0xFFFFFFFF show that a huge level
// neither wraps round to a small cost nor gives a different result.
TEST(MasteryLevels, CostStopsGrowingAtLevel2000AndSaturates) {
    EXPECT_EQ(mastery::dot_cost(ItemKind::Stick, 5000), mastery::dot_cost(ItemKind::Stick, 2000));
    EXPECT_EQ(mastery::dot_cost(ItemKind::Stick, 2000), money::U128_MAX);
    EXPECT_EQ(mastery::dot_cost(ItemKind::Stick, 0xFFFFFFFFu), money::U128_MAX);
}

TEST(MasteryProgress, CountsCompletedLevelsAndTheRestInsideTheNext) {
    struct Case {
        ItemKind kind;
        u128 xp;
        Progress expected;
    };
    // The expected values read: experience inside the current level, cost of that level, completed
    // levels, number of dots. For 200 on a stick the first level takes 150, so 50 of 261 remain at
    // level 1. A finished weapon and a kind without mastery both show 0 of 0, and the last two
    // numbers tell them apart: 12 and 6 against 0 and 0.
    const Case cases[] = {
        {ItemKind::Stick, 0, {0, 150, 0, 6}},
        {ItemKind::Stick, 149, {149, 150, 0, 6}},
        {ItemKind::Stick, 150, {0, 261, 1, 6}},
        {ItemKind::Stick, 200, {50, 261, 1, 6}},
        {ItemKind::Stick, stick_levels(12) - 1, {66394, 66395, 11, 6}},
        {ItemKind::Stick, stick_levels(12), {0, 0, 12, 6}},
        {ItemKind::Stick, money::U128_MAX, {0, 0, 12, 6}},  // the surplus is not kept
        {ItemKind::BrightsaberPlus3, 59999, {59999, 60000, 0, 10}},
        {ItemKind::Pistol, 12345, {0, 0, 0, 0}},
        {ItemKind::Grenade, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(items::name(c.kind)) + " " + money::to_string(c.xp));
        EXPECT_EQ(mastery::progress(c.kind, c.xp), c.expected);
    }
}

TEST(MasteryProgress, FillIsTheShareOfTheCurrentLevelAndFullWhenNothingIsLeft) {
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the commas of the initializer would split it into several macro arguments. The
    // same holds for the Dots and vector literals further down.
    EXPECT_FLOAT_EQ((Progress{50, 261, 1, 6}.fill()), static_cast<float>(50.0 / 261.0));
    EXPECT_NEAR((Progress{50, 261, 1, 6}.fill()), 0.19157f, 1e-5f);
    EXPECT_EQ((Progress{0, 150, 0, 6}.fill()), 0.0f);
    // A cost of 0 has to be caught before the division, as 0 / 0 would give NaN instead of a full
    // bar. An amount above the cost, such as 500 of 261 below, is capped at 1.
    EXPECT_EQ((Progress{0, 0, 12, 6}.fill()), 1.0f);  // finished
    EXPECT_EQ((Progress{0, 0, 0, 0}.fill()), 1.0f);   // no mastery
    EXPECT_EQ((Progress{500, 261, 1, 6}.fill()), 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Dots and their order

TEST(MasteryDots, FirstHalfOfTheLevelsFillsDotsHalfwayThenTheSecondFillsThemFully) {
    struct Case {
        std::size_t levels;
        Dots dots;
        Dots by_combo;  // order of the stick: 5, 4, 2, 3, 1, 0
    };
    // Both columns hold the same states: dots lists them in the order they are earned, and
    // by_combo puts state i at the list named by order()[i]. Three levels give {1, 1, 1, 0, 0, 0};
    // the first three places of the order are lists 5, 4 and 2, so by_combo has its ones there.
    // The seventh level starts the second round and raises list 5 from 1 to 2.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {1, {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}},
        {3, {1, 1, 1, 0, 0, 0}, {0, 0, 1, 0, 1, 1}},
        {6, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
        {7, {2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 2}},
        {11, {2, 2, 2, 2, 2, 1}, {1, 2, 2, 2, 2, 2}},
        {12, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        EXPECT_EQ(mastery::dots(ItemKind::Stick, stick_levels(c.levels)), c.dots);
        EXPECT_EQ(mastery::by_combo(ItemKind::Stick, stick_levels(c.levels)), c.by_combo);
    }
    // A level only counts once it is complete.
    EXPECT_EQ(mastery::dots(ItemKind::Stick, stick_levels(7) - 1), (Dots{1, 1, 1, 1, 1, 1}));
}

TEST(MasteryDots, KindsWithoutMasteryHaveNoDots) {
    // The experience of 1000000 must make no difference here. Callers get empty vectors for these
    // kinds, not vectors of zeros, so code that indexes the result by list has to check the size
    // first.
    for (ItemKind k : {ItemKind::Pistol, ItemKind::Rifle, ItemKind::LaserRifle, ItemKind::Stone, ItemKind::Banana,
                       ItemKind::Grenade, ItemKind::Boomerang}) {
        SCOPED_TRACE(std::string(items::name(k)));
        EXPECT_TRUE(mastery::dots(k, 1000000).empty());
        EXPECT_TRUE(mastery::by_combo(k, 1000000).empty());
        EXPECT_TRUE(mastery::order(k).empty());
    }
}

TEST(MasteryOrder, StickListsGoFromWeakestToStrongest) {
    EXPECT_EQ(mastery::order(ItemKind::Stick), (std::vector<std::size_t>{5, 4, 2, 3, 1, 0}));
    // Damage per second of the lists in that order.
    const std::array<float, 6> dps = {12.02f, 12.25f, 12.75f, 13.21f, 13.66f, 13.78f};
    const std::array<std::size_t, 6> lists = {5, 4, 2, 3, 1, 0};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(lists[i]);
        // The closest neighbours in the order are 13.66 and 13.78, so a tolerance of 0.01 cannot
        // take one list for another.
        EXPECT_NEAR(mastery::combo_dps(ItemKind::Stick, items::combos(ItemKind::Stick)[lists[i]]), dps[i], 0.01f);
    }
    // The first dot goes to [SwordSlash, SwordRise], the last to [SwordSlash, SwordThrust].
    const auto first = items::combos(ItemKind::Stick)[5];
    const auto last = items::combos(ItemKind::Stick)[0];
    EXPECT_EQ(std::vector<MoveId>(first.begin(), first.end()), (std::vector<MoveId>{SwordSlash, SwordRise}));
    EXPECT_EQ(std::vector<MoveId>(last.begin(), last.end()), (std::vector<MoveId>{SwordSlash, SwordThrust}));
}

TEST(MasteryOrder, EveryMeleeKindSortsAllItsListsByDamagePerSecondKeepingTiesInTableOrder) {
    for (std::size_t v = 0; v < items::ITEM_KIND_COUNT; ++v) {
        const auto k = static_cast<ItemKind>(v);
        if (!items::is_melee(k)) continue;
        SCOPED_TRACE(std::string(items::name(k)));
        // The check has two halves. Sorting a copy of the order and comparing it with 0, 1, 2 and
        // so on proves that each list appears exactly once. The walk over neighbours then proves
        // the ranking. Together they leave just one order that passes for each kind.
        const std::vector<std::size_t> o = mastery::order(k);
        std::vector<std::size_t> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::size_t> all(items::combos(k).size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        // This is an ASSERT because the entries of the order are used as indices into the combo
        // lists right below; a wrong entry there would read out of bounds.
        ASSERT_EQ(sorted, all);
        for (std::size_t i = 1; i < o.size(); ++i) {
            const float a = mastery::combo_dps(k, items::combos(k)[o[i - 1]]);
            const float b = mastery::combo_dps(k, items::combos(k)[o[i]]);
            // Comparing the floats for exact equality is intended: a and b come from the same
            // function, and lists of equal strength must fall back to the lower index first.
            // Without that rule the dots of tied lists could change places between standard
            // libraries, and with them the lists that a given amount of experience has filled.
            EXPECT_TRUE(a < b || (a == b && o[i - 1] < o[i])) << i;
        }
    }
    // The crowbar fights with the bat's lists but hits harder: the same order.
    EXPECT_EQ(mastery::order(ItemKind::Crowbar), mastery::order(ItemKind::Bat));
}

TEST(MasteryOrder, DamagePerSecondAddsTheChainBonusAndIsZeroWithoutFrames) {
    // An empty list has no frames to divide by; the result has to be 0 and not NaN, which would
    // break the comparisons used for sorting.
    EXPECT_EQ(mastery::combo_dps(ItemKind::Stick, {}), 0.0f);
    // Two of the same move: the second one carries the 1.08 bonus, the frames simply add.
    const std::array<MoveId, 2> twice = {SwordSlash, SwordSlash};
    // The second argument is the position in the chain, counted from 0. Position 1 is what brings
    // in the bonus, so the same move yields 1.08 times the damage there.
    const items::DpsPart one = items::move_dps_part(ItemKind::Stick, 0, SwordSlash);
    const items::DpsPart two = items::move_dps_part(ItemKind::Stick, 1, SwordSlash);
    // Damage and frames are summed first and divided once, then multiplied by 60 to get from
    // frames to seconds. Averaging the rate of each move would give a slow move too little weight.
    EXPECT_FLOAT_EQ(mastery::combo_dps(ItemKind::Stick, twice),
                    (one.damage + two.damage) / (one.frames + two.frames) * 60.0f);
    EXPECT_FLOAT_EQ(two.damage, one.damage * 1.08f);
}

// ---------------------------------------------------------------------------------------------------
// The dot a chain earns

TEST(MasteryChain, AChainEarnsTheSmallestDotOfEveryListItCouldStillFollow) {
    const auto lists = items::combos(ItemKind::Stick);
    const Dots one_level = mastery::by_combo(ItemKind::Stick, stick_levels(1));  // half dot on list 5
    struct Case {
        const char* what;
        std::vector<MoveId> chain;
        Dots states;
        std::uint8_t expected;
    };
    // A list stays a candidate while it begins with the chain, and the lowest state among the
    // candidates wins. SwordSlash begins lists 0 and 5, so with one level the result is min(0, 1)
    // = 0; adding SwordRise leaves list 5 alone and gives 1. Taking the minimum means a chain
    // earns nothing it might lose again with its next move. No candidates, an empty chain or a
    // state beyond the end of the vector all give 0.
    const Case cases[] = {
        {"empty chain", {}, {2, 2, 2, 2, 2, 2}, 0},
        {"an open list without a dot", {SwordSlash}, one_level, 0},
        {"only the list with the dot", {SwordSlash, SwordRise}, one_level, 1},
        {"both slash lists full", {SwordSlash}, {2, 0, 0, 0, 0, 2}, 2},
        {"one full, one half", {SwordSlash}, {2, 0, 0, 0, 0, 1}, 1},
        {"longer than every list", {SwordSlash, SwordRise, SwordChop}, {2, 2, 2, 2, 2, 2}, 0},
        {"no list begins with it", {SwordChop}, {2, 2, 2, 2, 2, 2}, 0},
        {"a missing state counts as empty", {SwordSlash, SwordRise}, {2, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mastery::candidates_dot(lists, c.states, c.chain), c.expected);
    }
    EXPECT_EQ(mastery::candidates_dot({}, Dots{2}, std::vector<MoveId>{SwordSlash}), 0);
}

TEST(MasteryChain, AFightersChainIsJudgedByTheListsOfWhatItHolds) {
    const Held a_stick{ItemKind::Stick, 0, 0, 0, false};
    const Held whole_bottle{ItemKind::Bottle, 0, 0, 0, false};
    const Held broken_bottle{ItemKind::Bottle, 0, 0, 0, true};
    const Dots stick_one = mastery::by_combo(ItemKind::Stick, stick_levels(1));
    // The largest experience fills every dot of the bottle. In the bottle rows the result
    // therefore depends just on whether the whole or the broken bottle has a list that begins with
    // the chain, not on which dot belongs to which list.
    const Dots bottle_full = mastery::by_combo(ItemKind::Bottle, money::U128_MAX);
    const std::vector<MoveId> slash_rise = {SwordSlash, SwordRise};
    const std::vector<MoveId> stab = {KnifeStab};
    struct Case {
        const char* what;
        std::optional<Held> held;
        ItemKind kind;
        Dots dots;
        std::vector<MoveId> chain;
        std::uint8_t dot;
        float power;
    };
    // Two conditions come before the lists are looked at: something must be held, and its kind
    // must be the one the dots were made for. Then the dot sets the power: 0 gives 1.0, 1 gives
    // 1.25 and 2 gives 1.5. These three values are exact in binary, so the test can compare them
    // with EXPECT_EQ.
    const Case cases[] = {
        {"stick, half dot", a_stick, ItemKind::Stick, stick_one, slash_rise, 1, 1.25f},
        {"stick, chain still open", a_stick, ItemKind::Stick, stick_one, {SwordSlash}, 0, 1.0f},
        {"no dots", a_stick, ItemKind::Stick, {}, slash_rise, 0, 1.0f},
        {"holds nothing", std::nullopt, ItemKind::Stick, stick_one, slash_rise, 0, 1.0f},
        {"dots made for another kind", whole_bottle, ItemKind::Stick, stick_one, slash_rise, 0, 1.0f},
        {"broken bottle uses its knife lists", broken_bottle, ItemKind::Bottle, bottle_full, stab, 2, 1.5f},
        {"whole bottle has no knife list", whole_bottle, ItemKind::Bottle, bottle_full, stab, 0, 1.0f},
        {"broken bottle has no sword list", broken_bottle, ItemKind::Bottle, bottle_full, {SwordRise}, 0, 1.0f},
        {"whole bottle, full dots", whole_bottle, ItemKind::Bottle, bottle_full, {SwordRise}, 2, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mastery::chain_dot(c.held, c.kind, c.dots, c.chain), c.dot);
        EXPECT_EQ(mastery::chain_power(c.held, c.kind, c.dots, c.chain), c.power);

        // The same judged on a fighter: no dots means no mastery record at all.
        fighter::Fighter f;
        f.held = c.held;
        // The fighter versions must agree with the free functions, including the case without a
        // record. The chain is filled by hand through chain_len, so the moves have to go in from
        // the first one on.
        if (!c.dots.empty()) f.weapon_mastery = fighter::WeaponMastery{c.kind, c.dots};
        for (MoveId m : c.chain) f.chain[f.chain_len++] = m;
        EXPECT_EQ(fighter::chain_dot(f), c.dot);
        EXPECT_EQ(fighter::chain_power(f), c.power);
    }
}

// ---------------------------------------------------------------------------------------------------
// Version-6 experience

TEST(MasteryFromV6, OldLevelsBecomeTheSameLevelsAndAPartKeepsItsFraction) {
    struct Case {
        ItemKind kind;
        u128 old;
        u128 now;
    };
    // The old costs grew by 1.14 and the new ones grow by 1.74 from the same base. Completed old
    // levels are exchanged for new ones at full cost, and the rest is scaled by new cost / old
    // cost and rounded down. For 320 on a stick that is 150 for the first level plus 259, which
    // makes 409. Kinds without mastery end at 0 whatever they had.
    const Case cases[] = {
        {ItemKind::Stick, 0, 0},
        {ItemKind::Stick, 100, 100},
        {ItemKind::Stick, 150, 150},
        {ItemKind::Stick, 321, 411},  // 150 + 171 old are 150 + 261 now
        {ItemKind::Stick, 320, 409},  // 170 of 171 old: floor(170 / 171 * 261) = 259
        {ItemKind::Brightsaber, 20000, 26383},
        {ItemKind::Stick, 1000000000, stick_levels(12)},  // the surplus is dropped
        {ItemKind::Stick, money::U128_MAX, stick_levels(12)},
        {ItemKind::Pistol, 500, 0},
        {ItemKind::Grenade, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(items::name(c.kind)) + " " + money::to_string(c.old));
        EXPECT_EQ(mastery::xp_from_v6(c.kind, c.old), c.now);
    }
}

TEST(MasteryFromV6, APartlyFilledLevelStaysShortOfTheNext) {
    // One short of the old first level of a bottle (120): 119/120 of 120 is 119, still level 0.
    EXPECT_EQ(mastery::progress(ItemKind::Bottle, mastery::xp_from_v6(ItemKind::Bottle, 119)).level, 0u);
    // Every old level count gives the same level count now.
    for (std::uint32_t levels = 0; levels <= 12; ++levels) {
        SCOPED_TRACE(levels);
        u128 old = 0;
        // This rebuilds the old total for the given number of levels: 150, then 171, and so on. At
        // the exact total the level count must carry over unchanged.
        for (std::uint32_t i = 0; i < levels; ++i) old += money::grown(150, 1.14, i);
        EXPECT_EQ(mastery::progress(ItemKind::Stick, mastery::xp_from_v6(ItemKind::Stick, old)).level, levels);
        if (levels > 0) {
            // One point less must stay one level lower. The unfinished part is a fraction below 1
            // of the new cost and is rounded down, so it cannot reach that cost; rounding up could
            // hand out a level that was not earned.
            EXPECT_EQ(mastery::progress(ItemKind::Stick, mastery::xp_from_v6(ItemKind::Stick, old - 1)).level,
                      levels - 1);
        }
    }
}
