// tiers: the anchor rows and the interpolation between them.
#include "sim/catalog/tiers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/base/fmath.hpp"

namespace tiers {

namespace {

constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// Rounds half away from zero to a step of 1 / scale, in single precision.
float round_to(float v, float scale) { return fmath::round(v * scale) / scale; }

// A rounded float as a byte: clamped to 0..255 first.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// 2 x t - k (for 2 x t >= k), stopping at the largest u32 instead of wrapping.
std::uint32_t twice_less(std::uint32_t t, std::uint32_t k) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * std::uint64_t{t} - k, U32_MAX));
}

}  // namespace

std::uint32_t min_stage(std::uint32_t tier) { return twice_less(std::max(tier, 1u), 1); }

TierValues for_tier(std::uint32_t tier) {
    const std::uint32_t t1 = std::max(tier, 1u);
    // The anchor pair: (1, 2) up to tier 1, (t, t + 1) for tiers 2 to 7, (8, 10) from tier 8 on.
    std::size_t ai = 0;
    if (tier >= 8) ai = 7;
    else if (tier >= 2) ai = tier - 1;
    const Anchor& a = ANCHORS[ai];
    const Anchor& b = ANCHORS[ai + 1];

    const float c = (static_cast<float>(t1) - static_cast<float>(a.tier)) /
                    (static_cast<float>(b.tier) - static_cast<float>(a.tier));
    // On an anchor the row is taken as it stands; elsewhere (B - A) x c + A.
    auto lerp = [c](float av, float bv) { return c == 0.0f ? av : (bv - av) * c + av; };

    TierValues out;
    out.stats.max_hp = fmath::round(lerp(a.max_hp, b.max_hp));
    out.stats.max_stamina = fmath::round(lerp(a.max_stamina, b.max_stamina));
    out.stats.attack = round_to(lerp(a.attack, b.attack), 100.0f);
    out.stats.speed = round_to(lerp(a.speed, b.speed), 100.0f);
    out.stats.weight = round_to(lerp(a.weight, b.weight), 100.0f);
    out.mind.aggression = std::min(round_to(lerp(a.aggression, b.aggression), 100.0f), 0.92f);
    out.mind.error_chance = std::max(round_to(lerp(a.error_chance, b.error_chance), 1000.0f), 0.02f);
    out.mind.dodge_bias = std::min(round_to(lerp(a.dodge_bias, b.dodge_bias), 100.0f), 0.75f);
    out.mind.block_bias = std::min(round_to(lerp(a.block_bias, b.block_bias), 100.0f), 0.8f);
    out.mind.reaction_delay = to_byte(std::max(fmath::round(lerp(a.reaction_delay, b.reaction_delay)), 2.0f));
    out.combo_len = to_byte(std::clamp(fmath::round(lerp(a.combo_len, b.combo_len)), 1.0f, 12.0f));
    out.min_stage = twice_less(t1, 1);
    out.combo_ahead = t1 < 3 ? 0 : twice_less(t1, 6);
    return out;
}

}  // namespace tiers
