// mastery: weapon mastery. Experience gathered with a melee weapon fills its levels; every level fills a
// dot halfway or fully, and a dot belongs to one of the weapon's combo lists, weakest list first. A chain
// that can only be following lists whose dots are filled hits harder.
//
// The world keeps the experience per kind in the profile and the dots of the held kind on the player's
// fighter; the painter draws them. Guns and throwables have no mastery: every operation gives the empty
// result for them. Pure functions of their arguments and the constant tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/catalog/traits.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/money.hpp"
#include "sim/tables/moves.hpp"

namespace mastery {

using items::ItemKind;
using money::u128;
using moves::MoveId;

// ---------------------------------------------------------------------------------------------------
// Constants

// Experience of a kind's first level, by kind value; every further level needs 1.74 times the one before.
inline constexpr std::array<std::uint32_t, items::ITEM_KIND_COUNT> MASTERY_BASE = {
    150,    // Stick
    600,    // IronSword
    2400,   // DiamondSword
    9000,   // Brightsaber
    80,     // Stone
    400,    // Pistol
    900,    // Rifle
    3200,   // LaserRifle
    350,    // Knife
    550,    // Nunchucks
    120,    // Banana
    450,    // Grenade
    700,    // Boomerang
    17000,  // BrightsaberPlus
    32000,  // BrightsaberPlus2
    4800,   // MagicSword
    250,    // Bat
    220,    // LongStick
    1500,   // WarAxe
    60000,  // BrightsaberPlus3
    650,    // Spear
    1000,   // Halberd
    3600,   // Zweihander
    420,    // Crowbar
    120,    // Bottle
};
static_assert(MASTERY_BASE.size() == items::ITEM_KIND_COUNT);

inline constexpr double LEVEL_GROWTH = 1.74;
// The growth of the levels in saves of version 6.
inline constexpr double V6_LEVEL_GROWTH = 1.14;
// Levels past this one cost what it costs.
inline constexpr std::uint32_t MAX_COST_LEVEL = 2000;

// Dot states: 0 empty, 1 half (its first level reached), 2 full (its second level reached).
inline constexpr std::uint8_t DOT_EMPTY = 0;
inline constexpr std::uint8_t DOT_HALF = 1;
inline constexpr std::uint8_t DOT_FULL = 2;

// The damage factor by dot state.
inline constexpr std::array<float, 3> MASTERY_FACTORS = {1.0f, 1.25f, 1.5f};

// ---------------------------------------------------------------------------------------------------
// Levels and dots

// The mastery of one kind at some experience.
struct Progress {
    u128 xp = 0;             // experience gathered inside the current level
    u128 next = 0;           // threshold of the current level; 0 when all are done or the kind has none
    std::uint32_t level = 0; // levels completed
    std::uint32_t count = 0; // the kind's dot count: its number of combo lists; levels are twice as many

    // How full the current level is, 0 to 1; 1 when there is no level left to fill.
    float fill() const;

    friend bool operator==(const Progress&, const Progress&) = default;
};

// Experience that level `level` (from 0) of the kind needs; levels past 2000 cost what level 2000 costs.
// Defined for every kind, also those without mastery.
u128 dot_cost(ItemKind k, std::uint32_t level);

// Levels completed at that much experience and the fill of the next one. Experience past the last level
// is not kept.
Progress progress(ItemKind k, u128 xp);

// One dot state per dot, in filling order: the first half of the levels fills the dots halfway one by
// one, the second half fills them fully in the same order.
std::vector<std::uint8_t> dots(ItemKind k, u128 xp);

// ---------------------------------------------------------------------------------------------------
// Which dot belongs to which combo list

// Damage per second of a chain of moves with the weapon, chain bonus included (0 for a chain of no
// frames).
float combo_dps(ItemKind k, std::span<const MoveId> moves);

// Indices of the kind's combo lists from the weakest to the strongest by `combo_dps`; equal lists keep
// their table order.
std::vector<std::size_t> order(ItemKind k);

// One dot state per combo list of the kind, in the lists' own order: the weakest list gets the first dot.
std::vector<std::uint8_t> by_combo(ItemKind k, u128 xp);

// ---------------------------------------------------------------------------------------------------
// The dot a chain earns

// The smallest state among the lists (at least as long as the chain) that begin with the chain; a
// missing state counts as empty. 0 for an empty chain, no lists or no list that matches.
std::uint8_t candidates_dot(std::span<const items::Combo> lists, std::span<const std::uint8_t> states,
                            std::span<const MoveId> chain);

// The dot a fighter's current chain has reached, from the parts of the fighter it reads: the held item,
// the kind its mastery dots were made for, the dots (empty when it carries none) and the chain. 0 when
// it has no dots, holds nothing or holds another kind. A broken bottle is judged by its five lists
// against the bottle's dots. At most 12 moves of the chain count.
std::uint8_t chain_dot(const std::optional<items::Held>& held, ItemKind dots_kind, std::span<const std::uint8_t> dots,
                       std::span<const MoveId> chain);

// The damage factor of that dot: 1.0, 1.25 or 1.5.
float chain_power(const std::optional<items::Held>& held, ItemKind dots_kind, std::span<const std::uint8_t> dots,
                  std::span<const MoveId> chain);

// ---------------------------------------------------------------------------------------------------
// Older saves

// Experience of a version-6 save (same levels, growth 1.14) in today's levels: completed old levels
// become the same completed levels, a partly filled one keeps its fill fraction (just short of the
// next level), and experience past the last level is dropped.
u128 xp_from_v6(ItemKind k, u128 old);

}  // namespace mastery
