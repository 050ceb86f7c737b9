/*
 * Checks the stats and behaviour values computed from a tier number. Listed anchor tiers must
 * return their table rows, tiers between or past them are interpolated or extended, rounded and
 * held to limits, and the ends of the 32-bit range must neither wrap nor fail. Whole rows go
 * through one helper that compares field by field; exact float comparisons are added where the
 * rounding itself matters.
 */
#include "sim/catalog/tiers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The rows are filled by position, so the order of these fields has to match the order of the
// columns in both tables.
struct Row {
    std::uint32_t tier;
    float max_hp, max_stamina, attack, speed, weight;
    float aggression;
    int reaction_delay;
    float error_chance, dodge_bias, block_bias;
    int combo_len;
    std::uint32_t min_stage, combo_ahead;
};

// Values are compared within one ulp of the float they name.
void expect_row(const Row& r) {
    // Names the tier in each failure, because the loops call this helper for many rows.
    SCOPED_TRACE("tier " + std::to_string(r.tier));
    const tiers::TierValues v = tiers::for_tier(r.tier);
    EXPECT_FLOAT_EQ(v.stats.max_hp, r.max_hp);
    EXPECT_FLOAT_EQ(v.stats.max_stamina, r.max_stamina);
    EXPECT_FLOAT_EQ(v.stats.attack, r.attack);
    EXPECT_FLOAT_EQ(v.stats.speed, r.speed);
    EXPECT_FLOAT_EQ(v.stats.weight, r.weight);
    EXPECT_FLOAT_EQ(v.mind.aggression, r.aggression);
    EXPECT_EQ(v.mind.reaction_delay, r.reaction_delay);
    EXPECT_FLOAT_EQ(v.mind.error_chance, r.error_chance);
    EXPECT_FLOAT_EQ(v.mind.dodge_bias, r.dodge_bias);
    EXPECT_FLOAT_EQ(v.mind.block_bias, r.block_bias);
    EXPECT_EQ(v.combo_len, r.combo_len);
    EXPECT_EQ(v.min_stage, r.min_stage);
    EXPECT_EQ(v.combo_ahead, r.combo_ahead);
}

}  // namespace

TEST(Tiers, AnchorTiersGiveTheirRowsUnchanged) {
    // There is no row for tier 9: the anchors run from 1 to 8 and then 10.
    const Row rows[] = {
        {1, 100, 100, 1, 1, 1, 0.52f, 8, 0.13f, 0.38f, 0.28f, 2, 1, 0},
        {2, 122, 116, 1.08f, 1.03f, 1.02f, 0.58f, 7, 0.09f, 0.44f, 0.36f, 3, 3, 0},
        {3, 148, 132, 1.16f, 1.06f, 1.04f, 0.64f, 6, 0.06f, 0.5f, 0.44f, 5, 5, 0},
        {4, 172, 148, 1.24f, 1.09f, 1.06f, 0.69f, 5, 0.05f, 0.54f, 0.48f, 6, 7, 2},
        {5, 196, 164, 1.32f, 1.12f, 1.08f, 0.75f, 5, 0.04f, 0.58f, 0.52f, 7, 9, 4},
        {6, 220, 180, 1.4f, 1.15f, 1.1f, 0.8f, 4, 0.03f, 0.62f, 0.56f, 8, 11, 6},
        {7, 248, 195, 1.5f, 1.17f, 1.12f, 0.83f, 4, 0.03f, 0.65f, 0.6f, 8, 13, 8},
        {8, 275, 210, 1.62f, 1.19f, 1.14f, 0.86f, 4, 0.03f, 0.68f, 0.63f, 8, 15, 10},
        {10, 330, 240, 1.8f, 1.22f, 1.18f, 0.92f, 3, 0.02f, 0.74f, 0.7f, 8, 19, 14},
    };
    for (const Row& r : rows) expect_row(r);
    // The anchors are already at the rounding steps: the exact floats of the table come out.
    for (const tiers::Anchor& a : tiers::ANCHORS) {
        // Exact equality shows that rounding an anchor value returns the same float and not merely
        // a close one.
        const tiers::TierValues v = tiers::for_tier(a.tier);
        EXPECT_EQ(v.stats.attack, a.attack) << a.tier;
        EXPECT_EQ(v.mind.block_bias, a.block_bias) << a.tier;
        EXPECT_EQ(v.mind.error_chance, a.error_chance) << a.tier;
    }
}

TEST(Tiers, TiersBetweenAndBeyondTheAnchorsInterpolateRoundAndCap) {
    // Beyond tier 10 the slope between 8 and 10 continues. Health rises by (330 - 275) / 2 = 27.5
    // a tier, so tier 11 has 357.5, rounded to 358, and tier 20 has 330 + 10 * 27.5 = 605. The
    // reaction delay stops falling at 2 and block_bias stops rising at 0.8.
    const Row rows[] = {
        // Halfway between 8 and 10: halves round away from zero, and block_bias 0.665 comes out as
        // 0.67 only when the interpolation is done in single precision.
        {9, 303, 225, 1.71f, 1.21f, 1.16f, 0.89f, 4, 0.025f, 0.71f, 0.67f, 8, 17, 12},
        // Past the last anchor: aggression and dodge_bias capped, error_chance at its floor.
        {11, 358, 255, 1.89f, 1.24f, 1.2f, 0.92f, 3, 0.02f, 0.75f, 0.74f, 8, 21, 16},
        {12, 385, 270, 1.98f, 1.25f, 1.22f, 0.92f, 2, 0.02f, 0.75f, 0.77f, 8, 23, 18},
        {14, 440, 300, 2.16f, 1.28f, 1.26f, 0.92f, 2, 0.02f, 0.75f, 0.8f, 8, 27, 22},
        {20, 605, 390, 2.7f, 1.37f, 1.38f, 0.92f, 2, 0.02f, 0.75f, 0.8f, 8, 39, 34},
    };
    for (const Row& r : rows) expect_row(r);
    EXPECT_EQ(tiers::for_tier(9).mind.block_bias, 0.67f);
}

// Twice zero less one would be below the first stage, so tier 0 takes all its values from tier 1.
TEST(Tiers, TierZeroCountsAsTierOne) {
    EXPECT_EQ(tiers::for_tier(0), tiers::for_tier(1));
    EXPECT_EQ(tiers::for_tier(0).min_stage, 1u);
    EXPECT_EQ(tiers::for_tier(0).combo_ahead, 0u);
    EXPECT_EQ(tiers::min_stage(0), 1u);
}

TEST(Tiers, FirstStageIsTwiceTheTierLessOne) {
    struct Case {
        std::uint32_t tier, stage;
    };
    // The last row is the largest tier whose first stage still fits in 32 bits: 2 * 2147483648 - 1
    // = 4294967295.
    const Case cases[] = {{1, 1}, {2, 3}, {5, 9}, {10, 19}, {2147483648u, 4294967295u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        EXPECT_EQ(tiers::min_stage(c.tier), c.stage);
        EXPECT_EQ(tiers::for_tier(c.tier).min_stage, c.stage);
    }
}

TEST(Tiers, HugeTiersStopAtTheLargestStageInsteadOfWrapping) {
    // Twice this tier less one is 8589934589. Cut to 32 bits that would be 4294967293, so the
    // expected maximum tells saturation from wrapping.
    const tiers::TierValues v = tiers::for_tier(4294967295u);
    EXPECT_EQ(v.min_stage, 4294967295u);
    EXPECT_EQ(v.combo_ahead, 4294967295u);
    EXPECT_EQ(v.mind.reaction_delay, 2);
    EXPECT_EQ(v.combo_len, 8);
    EXPECT_EQ(v.mind.block_bias, 0.8f);
}

// The range runs well past the last anchor to show that extending the table does not lengthen the
// combo.
TEST(Tiers, ComboLengthStaysEightFromTierSixOn) {
    for (std::uint32_t t = 6; t <= 40; ++t) EXPECT_EQ(tiers::for_tier(t).combo_len, 8) << t;
}
