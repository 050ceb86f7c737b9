// mastery: levels, dots, their order over the combo lists, the dot of a chain, and version-6 experience.
#include "sim/profile/mastery.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace mastery {

namespace {

constexpr std::size_t MAX_CHAIN = 12;

// The kind's dot count, 0 for a kind without mastery.
std::uint32_t dot_count(ItemKind k) {
    // The zero carries through: `progress` returns its default, `dots` and `order` give empty
    // lists, and `xp_from_v6` gives 0.
    if (!items::is_melee(k)) return 0;
    return static_cast<std::uint32_t>(items::combos(k).size());
}

double base_of(ItemKind k) {
    // `items::valid` must come first, since the kind is used directly as an array index.
    return items::valid(k) ? static_cast<double>(MASTERY_BASE[static_cast<std::size_t>(k)]) : 0.0;
}

// Level i's threshold with the given growth.
u128 threshold(ItemKind k, double growth, std::uint32_t i) {
    return money::grown(base_of(k), growth, static_cast<double>(i));
}

bool begins_with(std::span<const MoveId> list, std::span<const MoveId> chain) {
    // The size test comes first because this form of `std::equal` reads as many moves from the
    // list as the chain has.
    return list.size() >= chain.size() && std::equal(chain.begin(), chain.end(), list.begin());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Levels and dots

float Progress::fill() const {
    // `next` is 0 once every level is done, or for a kind without mastery; both show as full, and
    // the division below never sees a zero.
    if (next == 0) return 1.0f;
    return static_cast<float>(std::min(money::to_double(xp) / money::to_double(next), 1.0));
}

u128 dot_cost(ItemKind k, std::uint32_t level) {
    return threshold(k, LEVEL_GROWTH, std::min(level, MAX_COST_LEVEL));
}

Progress progress(ItemKind k, u128 xp) {
    const std::uint32_t c = dot_count(k);
    if (c == 0) return {};
    // Each dot takes two levels, hence 2 * c. `xp` is a local copy that pays for each level in
    // turn, so what is left counts within the current level. With costs of 100 and 114, 150
    // experience gives level 1 with 50 of 114; exactly 100 already gives level 1 with 0.
    for (std::uint32_t i = 0; i < 2 * c; ++i) {
        const u128 t = dot_cost(k, i);
        if (xp < t) return {xp, t, i, c};
        xp -= t;
    }
    return {0, 0, 2 * c, c};
}

std::vector<std::uint8_t> dots(ItemKind k, u128 xp) {
    const Progress p = progress(k, xp);
    std::vector<std::uint8_t> out(p.count, DOT_EMPTY);
    for (std::uint32_t j = 0; j < p.count; ++j) {
        // The first `count` levels half-fill the dots in order, the next `count` complete them in
        // the same order. With 3 dots, level 4 gives full, half, half.
        if (p.level > p.count + j) out[j] = DOT_FULL;
        else if (p.level > j) out[j] = DOT_HALF;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Which dot belongs to which combo list

float combo_dps(ItemKind k, std::span<const MoveId> moves) {
    float damage = 0.0f;
    float frames = 0.0f;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const items::DpsPart part = items::move_dps_part(k, i, moves[i]);
        damage += part.damage;
        frames += part.frames;
    }
    // Damage per 60 frames: 30 damage over 45 frames gives 40. Empty lists, with no frames, give
    // 0.
    return frames > 0.0f ? damage / frames * 60.0f : 0.0f;
}

std::vector<std::size_t> order(ItemKind k) {
    const std::uint32_t c = dot_count(k);
    const std::span<const items::Combo> lists = items::combos(k);
    std::vector<float> dps(c);
    for (std::size_t i = 0; i < c; ++i) dps[i] = combo_dps(k, lists[i]);

    // Insertion sort: stable, so equal lists keep the lower index first.
    std::vector<std::size_t> out;
    out.reserve(c);
    // Ascending by dps, so the weakest list gets the first dot. `std::strong_order` is total even
    // for NaN. Values 5, 3, 5 give the order 1, 0, 2.
    for (std::size_t i = 0; i < c; ++i) {
        auto at = out.end();
        while (at != out.begin() && std::strong_order(dps[i], dps[*(at - 1)]) < 0) --at;
        out.insert(at, i);
    }
    return out;
}

std::vector<std::uint8_t> by_combo(ItemKind k, u128 xp) {
    const std::vector<std::uint8_t> states = dots(k, xp);
    const std::vector<std::size_t> places = order(k);
    std::vector<std::uint8_t> out(states.size(), DOT_EMPTY);
    // `states` runs in earning order, the result in list order. With order 1, 0, 2 the first dot
    // lands on list 1. Both vectors have `dot_count` entries, so the indices stay in range.
    for (std::size_t i = 0; i < states.size(); ++i) out[places[i]] = states[i];
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The dot a chain earns

std::uint8_t candidates_dot(std::span<const items::Combo> lists, std::span<const std::uint8_t> states,
                            std::span<const MoveId> chain) {
    // An empty chain would otherwise count as the start of every list.
    if (chain.empty() || lists.empty()) return DOT_EMPTY;
    std::optional<std::uint8_t> smallest;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!begins_with(lists[i], chain)) continue;
        const std::uint8_t state = i < states.size() ? states[i] : DOT_EMPTY;
        // While several lists still fit the chain, the lowest state counts: a half and a full
        // match give half. `value_or(state)` lets the first match stand as it is.
        smallest = std::min(smallest.value_or(state), state);
    }
    return smallest.value_or(DOT_EMPTY);
}

std::uint8_t chain_dot(const std::optional<items::Held>& held, ItemKind dots_kind, std::span<const std::uint8_t> dots,
                       std::span<const MoveId> chain) {
    // The dots are indexed by the lists of `dots_kind`, so they say nothing about another held
    // kind.
    if (dots.empty() || !held || held->kind != dots_kind) return DOT_EMPTY;
    // Only the first 12 moves are compared; later ones don't change the dot.
    return candidates_dot(items::combos(*held), dots, chain.first(std::min(chain.size(), MAX_CHAIN)));
}

float chain_power(const std::optional<items::Held>& held, ItemKind dots_kind, std::span<const std::uint8_t> dots,
                  std::span<const MoveId> chain) {
    // A state past "full" (only a damaged dot list holds one) counts as full.
    const std::uint8_t state = std::min(chain_dot(held, dots_kind, dots, chain), DOT_FULL);
    return MASTERY_FACTORS[state];
}

// ---------------------------------------------------------------------------------------------------
// Older saves

u128 xp_from_v6(ItemKind k, u128 old) {
    const std::uint32_t c = dot_count(k);
    u128 acc = 0;
    // Walks the old thresholds while adding up the new ones, so completed levels stay completed.
    // Experience beyond the last old level is dropped.
    for (std::uint32_t i = 0; i < 2 * c; ++i) {
        const u128 o = threshold(k, V6_LEVEL_GROWTH, i);
        const u128 n = dot_cost(k, i);
        if (old < o) {
            // The started level keeps its fraction: 50 of an old 200 becomes 30 of a new 120. The
            // cap at n - 1 stops rounding in the doubles from completing the level.
            const double part = std::floor(money::to_double(old) / money::to_double(o) * money::to_double(n));
            return money::sat_add(acc, std::min(money::from_double(part), n - 1));
        }
        old -= o;
        acc = money::sat_add(acc, n);
    }
    return acc;
}

}  // namespace mastery
