// tiers: everything an enemy type's tier fixes about its strength. One anchor table for the tiers 1 to 8
// and 10; every other tier is interpolated between (or extrapolated beyond) two anchor rows in single
// precision, then rounded and capped. Enemy files carry only the tier; the campaign module turns it into
// stats, AI values and combo knowledge here.
#pragma once

#include <cstdint>

#include "sim/catalog/traits.hpp"

namespace tiers {

// The AI values of an enemy type.
struct EnemyMind {
    float aggression = 0.0f;          // how readily it attacks (0 to 1)
    std::uint8_t reaction_delay = 0;  // ticks
    float error_chance = 0.0f;        // chance of a wrong decision (0 to 1)
    float dodge_bias = 0.0f;          // preference for dodging (0 to 1)
    float block_bias = 0.0f;          // preference for blocking (0 to 1)

    friend bool operator==(const EnemyMind&, const EnemyMind&) = default;
};

// What a tier fixes for an enemy type.
struct TierValues {
    std::uint32_t min_stage = 1;    // first stage at which the type may come
    traits::Stats stats;
    EnemyMind mind;
    std::uint32_t combo_ahead = 0;  // stages by which its combo knowledge runs ahead
    std::uint8_t combo_len = 0;     // steps it knows of each combo

    friend bool operator==(const TierValues&, const TierValues&) = default;
};

// One row of the anchor table; every value but the tier is used as a float.
struct Anchor {
    std::uint32_t tier;
    float max_hp, max_stamina, attack, speed, weight;
    float aggression, reaction_delay, error_chance, dodge_bias, block_bias;
    float combo_len;
};

inline constexpr Anchor ANCHORS[] = {
    // tier  hp    stamina attack speed  weight  aggr  delay error  dodge  block  combo
    {1, 100.0f, 100.0f, 1.0f, 1.0f, 1.0f, 0.52f, 8.0f, 0.13f, 0.38f, 0.28f, 2.0f},
    {2, 122.0f, 116.0f, 1.08f, 1.03f, 1.02f, 0.58f, 7.0f, 0.09f, 0.44f, 0.36f, 3.0f},
    {3, 148.0f, 132.0f, 1.16f, 1.06f, 1.04f, 0.64f, 6.0f, 0.06f, 0.5f, 0.44f, 5.0f},
    {4, 172.0f, 148.0f, 1.24f, 1.09f, 1.06f, 0.69f, 5.0f, 0.05f, 0.54f, 0.48f, 6.0f},
    {5, 196.0f, 164.0f, 1.32f, 1.12f, 1.08f, 0.75f, 5.0f, 0.04f, 0.58f, 0.52f, 7.0f},
    {6, 220.0f, 180.0f, 1.4f, 1.15f, 1.1f, 0.8f, 4.0f, 0.03f, 0.62f, 0.56f, 8.0f},
    {7, 248.0f, 195.0f, 1.5f, 1.17f, 1.12f, 0.83f, 4.0f, 0.03f, 0.65f, 0.6f, 8.0f},
    {8, 275.0f, 210.0f, 1.62f, 1.19f, 1.14f, 0.86f, 4.0f, 0.03f, 0.68f, 0.63f, 8.0f},
    {10, 330.0f, 240.0f, 1.8f, 1.22f, 1.18f, 0.92f, 3.0f, 0.02f, 0.74f, 0.7f, 8.0f},
};
static_assert(sizeof(ANCHORS) / sizeof(ANCHORS[0]) == 9);

// The values of a tier. Any tier is accepted; 0 counts as 1, and tiers above 10 extrapolate.
TierValues for_tier(std::uint32_t tier);

// First stage of a tier: 2 x max(tier, 1) - 1 (stops at the largest stage instead of wrapping).
std::uint32_t min_stage(std::uint32_t tier);

}  // namespace tiers
